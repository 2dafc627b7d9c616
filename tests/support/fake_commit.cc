// The fake platform's group commit and its model of a power cut: what the
// disk holds of each file and of each folder's entries, step by step.
#include "support/fake_platform.h"

namespace prtupg {

std::string FakePlatform::folder_of(const std::string& key) {
  size_t slash = key.rfind('\\');
  std::string folder = key.substr(0, slash);
  if (folder.size() == 2) folder += '\\';  // the root keeps its backslash
  return folder;
}

bool FakePlatform::disk_step(std::string name) {
  if (powered_off_) return false;
  disk_steps_.push_back(std::move(name));
  if (cut_power_at && static_cast<long>(disk_steps_.size()) == *cut_power_at) {
    powered_off_ = true;
    throw PowerCut{};
  }
  return true;
}

void FakePlatform::restore_power(CutModel model) {
  std::map<std::string, std::shared_ptr<FakeFile>> disk;
  switch (model) {
    case CutModel::kSyncedOnly:
      disk = durable_files_;
      break;
    case CutModel::kEntriesWritten:
    case CutModel::kProcessKilled:
      disk = files_;
      break;
    case CutModel::kRemovalsFirst:
      disk = durable_files_;
      for (const std::string& key : removed_) disk.erase(key);
      break;
  }
  for (const auto& [key, file] : disk) {
    if (model != CutModel::kProcessKilled) file->data = file->durable;
    file->durable = file->data;
  }
  files_ = disk;
  durable_files_ = std::move(disk);
  pending_.clear();
  begun_ = 0;
  begun_failed_ = false;
  changed_.clear();
  removed_.clear();
  powered_off_ = false;
  cut_power_at.reset();
}

bool FakePlatform::sync_directory(std::string_view dos_path) {
  synced_directories.emplace_back(dos_path);
  std::optional<std::string> key = key_of(dos_path);
  if (!key || !disk_step("sync the folder " + *key)) return false;
  sync_folder(*key);
  changed_.erase(*key);
  return true;
}

void FakePlatform::remove_entry(const std::string& key) {
  files_.erase(key);
  removed_.insert(key);
  changed(key);
}

void FakePlatform::sync_folder(const std::string& folder) {
  for (auto it = durable_files_.begin(); it != durable_files_.end();) {
    it = folder_of(it->first) == folder ? durable_files_.erase(it) : std::next(it);
  }
  for (const auto& [key, file] : files_) {
    if (folder_of(key) == folder) durable_files_[key] = file;
  }
  for (auto it = removed_.begin(); it != removed_.end();) {
    it = folder_of(*it) == folder ? removed_.erase(it) : std::next(it);
  }
}

void FakePlatform::name_file(const std::string& key, std::shared_ptr<FakeFile> file) {
  file->durable = file->data;  // synced before its rename
  files_[key] = file;
  changed(key);
  commits.emplace_back(key, file->data);
}

bool FakePlatform::commit_file(const std::string& key, const std::string& contents, bool read_only,
                               bool now) {
  if (!disk_step("commit " + key)) return false;
  auto file = std::make_shared<FakeFile>();
  file->data = contents;
  file->read_only = read_only;
  if (grouping_ && !now) {
    pending_.push_back(PendingStep{key, std::move(file)});
    return true;
  }
  // Synced, renamed over the target, the folder synced.
  name_file(key, std::move(file));
  return sync_folder_for_barrier(folder_of(key));
}

bool FakePlatform::sync_folder_for_barrier(const std::string& folder) {
  if (folder_sync_fails && folder_sync_fails(folder)) return false;
  sync_folder(folder);
  changed_.erase(folder);
  return true;
}

std::shared_ptr<FakeFile> FakePlatform::pending_file(const std::string& key) const {
  for (auto step = pending_.rbegin(); step != pending_.rend(); ++step) {
    if (step->file && step->key == key) return step->file;
  }
  return nullptr;
}

size_t FakePlatform::pending_files() const {
  size_t count = 0;
  for (const PendingStep& step : pending_) {
    if (step.file) ++count;
  }
  return count;
}

Platform::BatchFill FakePlatform::batch_fill() {
  size_t files = 0;  // those after a begun barrier
  for (size_t i = begun_; i < pending_.size(); ++i) files += pending_[i].file != nullptr;
  if (files >= batch_limit) return BatchFill::kFull;
  return files == 0 ? BatchFill::kEmpty : BatchFill::kPending;
}

bool FakePlatform::remove_file_after_commit(std::string_view dos_path) {
  std::optional<std::string> key = key_of(dos_path);
  if (!key || files_.count(*key) == 0) return false;
  if (pending_files() == 0) return remove_file(dos_path);
  if (!disk_step("queue the removal of " + *key)) return false;
  pending_.push_back(PendingStep{*key, nullptr});
  return true;
}

bool FakePlatform::settle() {
  if (begun_ != 0) {
    std::vector<PendingStep> steps(pending_.begin(), pending_.begin() + static_cast<long>(begun_));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(begun_));
    begun_ = 0;
    if (!barrier(std::move(steps))) {
      pending_.clear();
      begun_failed_ = true;
    }
  }
  return !begun_failed_;
}

bool FakePlatform::failed_before() {
  if (settle()) return false;
  begun_failed_ = false;  // told once
  return true;
}

bool FakePlatform::begin_commit() {
  if (!overlap_barriers) return commit_pending();
  if (failed_before()) return false;
  begun_ = pending_.size();
  return true;
}

bool FakePlatform::commit_pending() {
  if (failed_before()) return false;
  std::vector<PendingStep> steps = std::move(pending_);
  pending_.clear();
  return barrier(std::move(steps));
}

bool FakePlatform::barrier(std::vector<PendingStep> steps) {
  if (steps.empty() && changed_.empty()) return true;
  ++barriers;
  bool any_file = false;
  for (const PendingStep& step : steps) any_file = any_file || step.file;
  if (any_file && (barriers == failing_barrier || !disk_step("sync the data of the batch"))) {
    return false;  // nothing named; the temporary files are gone
  }
  for (const PendingStep& step : steps) {
    if (!step.file) continue;
    if (!disk_step("rename into " + step.key)) return false;
    name_file(step.key, step.file);
  }
  // A folder that cannot be synced fails the barrier: no deletion is taken.
  bool synced = true;
  for (const std::string& folder : std::set<std::string>(changed_)) {
    if (!disk_step("sync the folder " + folder)) return false;
    synced = sync_folder_for_barrier(folder) && synced;
  }
  if (!synced) return false;
  for (const PendingStep& step : steps) {
    if (!step.file && files_.count(step.key) != 0) {
      if (!disk_step("remove " + step.key)) return false;
      remove_entry(step.key);
    }
  }
  return true;
}

}  // namespace prtupg
