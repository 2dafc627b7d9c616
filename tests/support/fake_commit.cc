// The fake platform's group commit and its model of a power cut: what the
// disk holds of each file and of each folder's entries, step by step. The
// group commit is the production one; FakeCommit executes its plans over
// the model.
#include <utility>

#include "support/fake_platform.h"

namespace prtupg {

// The names of the fake's folders (one spelling each, only files) and the
// steps of a barrier, each a step on the model's disk. A barrier begun in
// the background is made when it is settled, as one running beside the run
// may reach the disk only after the next batch's files are written.
class FakeCommit final : public CommitNames, public CommitExecutor {
 public:
  explicit FakeCommit(FakePlatform& platform) : platform_(platform) {}

  static std::string key(const std::string& folder, const std::string& name) {
    return folder.ends_with('\\') ? folder + name : folder + "\\" + name;
  }

  bool regular_file(const std::string& folder, const std::string& name) override {
    return platform_.files_.count(key(folder, name)) != 0;
  }
  void discard(const PendingFile& file) override { platform_.temporaries_.erase(file.temporary); }
  void failed(const CommitFailure&) override {}

  bool prepare(const BarrierPlan& plan, CommitFailure*) override {
    of_barrier_ = plan.sync_data;
    return true;
  }
  bool sync_data(const BarrierPlan& plan, CommitFailure* failure) override {
    ++platform_.barriers;
    if (plan.files.empty()) return true;
    *failure = CommitFailure{"sync", "", 0};
    if (platform_.barriers == platform_.failing_barrier ||
        !platform_.disk_step("sync the data of the batch")) {
      return false;  // nothing named; the temporary files are gone
    }
    for (const PendingFile& file : plan.files) {
      auto temporary = platform_.temporaries_.find(file.temporary);
      if (temporary != platform_.temporaries_.end()) {
        temporary->second->durable = temporary->second->data;
      }
    }
    return true;
  }
  bool rename(const PendingFile& file, const std::string& name, CommitFailure* failure) override {
    std::string target = key(file.folder, name);
    *failure = CommitFailure{"rename", target, 0};
    auto temporary = platform_.temporaries_.find(file.temporary);
    if (temporary == platform_.temporaries_.end()) return false;
    if (!platform_.disk_step("rename into " + target)) return false;
    platform_.name_file(target, temporary->second);
    platform_.temporaries_.erase(temporary);
    return true;
  }
  bool sync_folder(const std::string& folder, CommitFailure* failure) override {
    *failure = CommitFailure{"fsync", folder, 5};
    // A file made durable at once is no barrier's.
    return platform_.disk_step((of_barrier_ ? "sync the folder " : "sync the name's folder ") +
                               folder) &&
           platform_.sync_folder_for_barrier(folder);
  }
  void remove(const std::vector<BarrierPlan::Removal*>& removals) override {
    for (BarrierPlan::Removal* removal : removals) {
      std::string entry = key(removal->folder, removal->name);
      removal->done = platform_.files_.count(entry) != 0 && platform_.in_writable_folder(entry) &&
                      platform_.disk_step("remove " + entry);
      if (removal->done) platform_.remove_entry(entry);
    }
  }
  bool begin(std::function<void()> work) override {
    begun_ = std::move(work);
    return true;
  }
  void finish() override {
    std::function<void()> work = std::move(begun_);
    begun_ = nullptr;
    if (work) work();
  }
  // Forgets a barrier begun: the power went before it was made.
  void drop() { begun_ = nullptr; }

 private:
  FakePlatform& platform_;
  std::function<void()> begun_;
  bool of_barrier_ = false;  // the plan prepared last is a barrier's
};

FakePlatform::FakePlatform() : screen_(kScreenRows) {
  blank_screen();
  start_afresh();
}

FakePlatform::~FakePlatform() {
  commit_system_->drop();
  group_.reset();
}

void FakePlatform::start_afresh() {
  if (commit_system_) commit_system_->drop();
  group_.reset();
  temporaries_.clear();
  commit_system_ = std::make_unique<FakeCommit>(*this);
  group_ = std::make_unique<GroupCommit>(*commit_system_, *commit_system_);
  group_->plan_hook = [this](BarrierPlan& plan) {
    if (plan_hook) plan_hook(plan);
  };
  if (grouping_) group_->start_grouping();
}

void FakePlatform::start_group_commit() {
  grouping_ = true;
  group_->start_grouping();
}

void FakePlatform::program_changed(const std::string& key) {
  changed(key);
  group_->changed(folder_of(key));
}

void FakePlatform::settle_if_in_flight(const std::string& key) {
  size_t slash = key.rfind('\\');
  if (group_->in_flight(folder_of(key), key.substr(slash + 1))) group_->settle();
}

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
  start_afresh();
  files_ = disk;
  durable_files_ = std::move(disk);
  changed_.clear();
  removed_.clear();
  powered_off_ = false;
  cut_power_at.reset();
}

bool FakePlatform::sync_directory(std::string_view dos_path) {
  group_->settle();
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
  files_[key] = std::move(file);
  changed(key);
  commits.emplace_back(key, files_[key]->data);
}

bool FakePlatform::commit_file(const std::string& key, const std::string& contents, bool read_only,
                               bool now) {
  if (!disk_step("commit " + key)) return false;
  auto file = std::make_shared<FakeFile>();
  file->data = contents;
  file->read_only = read_only;
  std::string temporary = "~" + std::to_string(++temporaries_made_);
  temporaries_[temporary] = file;
  size_t slash = key.rfind('\\');
  bool at_once = !grouping_ || now;
  PendingFile pending{folder_of(key), key.substr(slash + 1), temporary, -1, contents.size(),
                      at_once};
  if (!at_once) return group_->add(std::move(pending));
  // Synced, renamed over the target, the folder synced.
  file->durable = file->data;
  return group_->name_now(pending);
}

bool FakePlatform::sync_folder_for_barrier(const std::string& folder) {
  if (folder_sync_fails && folder_sync_fails(folder)) return false;
  sync_folder(folder);
  changed_.erase(folder);
  return true;
}

std::shared_ptr<FakeFile> FakePlatform::pending_file(const std::string& key) const {
  size_t slash = key.rfind('\\');
  std::optional<std::string> temporary =
      group_->pending_path(folder_of(key), key.substr(slash + 1));
  if (!temporary) return nullptr;
  auto file = temporaries_.find(*temporary);
  return file == temporaries_.end() ? nullptr : file->second;
}

Platform::BatchFill FakePlatform::batch_fill() {
  if (group_->files() >= batch_limit || group_->full()) return BatchFill::kFull;
  return group_->empty() ? BatchFill::kEmpty : BatchFill::kPending;
}

bool FakePlatform::remove_file_after_commit(std::string_view dos_path) {
  std::optional<std::string> key = key_of(dos_path);
  if (!key) return false;
  settle_if_in_flight(*key);
  if (files_.count(*key) == 0) return false;
  size_t slash = key->rfind('\\');
  group_->remove_after(folder_of(*key), key->substr(slash + 1));
  return true;
}

bool FakePlatform::begin_commit() {
  if (!overlap_barriers) return commit_pending();
  return group_->commit_in_background();
}

bool FakePlatform::commit_pending() { return group_->commit(); }

}  // namespace prtupg
