#include "platform/posix/posix_batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/posix_cleanup.h"
#include "platform/posix/posix_drives.h"
#include "platform/posix/posix_errors.h"

namespace prtupg {

PendingBatch::~PendingBatch() {
  for (const Step& step : steps_) {
    if (step.is_file) discard(step.file);
  }
  for (const auto& [folder, fd] : folders_) {
    if (fd >= 0) ::close(fd);
  }
}

bool PendingBatch::add(PendingFile file) {
  if (!grouping_) return name_now(file);
  bytes_ += file.bytes;
  ++files_;
  newest_[join_host_path(file.folder, file.dos_name)] = steps_.size();
  steps_.push_back(Step{true, std::move(file)});
  return true;
}

bool PendingBatch::name_now(const PendingFile& file) {
  if (!give_name(file)) {
    discard(file);
    return false;
  }
  int fd = folder_descriptor(file.folder);
  if (fd >= 0 && fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) fail("fsync", file.folder);
  remove_other_spellings(file);
  return true;
}

void PendingBatch::remove_after(const std::string& folder, const std::string& name) {
  if (files_ != 0) {
    steps_.push_back(Step{false, PendingFile{folder, name, "", -1, 0}});
    return;
  }
  if (listings_.kind(folder, name) == HostKind::kRegular &&
      unlink(join_host_path(folder, name).c_str()) == 0) {
    listings_.removed(folder, name);
    changed(folder);
  }
}

void PendingBatch::changed(const std::string& folder) {
  if (grouping_) changed_.insert(folder);
}

std::optional<std::string> PendingBatch::pending_path(const std::string& folder,
                                                      std::string_view dos_name) const {
  if (newest_.empty()) return std::nullopt;
  auto newest = newest_.find(join_host_path(folder, dos_name));
  if (newest == newest_.end()) return std::nullopt;
  return steps_[newest->second].file.temporary;
}

int PendingBatch::folder_descriptor(const std::string& folder) {
  auto it = folders_.find(folder);
  if (it != folders_.end()) return it->second;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    fail("open", folder);
    return fd;  // not kept: the next barrier tries again
  }
  folders_.emplace(folder, fd);
  return fd;
}

bool PendingBatch::make_durable() {
#ifdef __linux__
  // One syncfs per file system writes out every file of the batch and
  // commits them in one go; the folders of a batch are all but always one.
  std::set<std::string> synced;
  for (const Step& step : steps_) {
    if (!step.is_file || !synced.insert(step.file.folder).second) continue;
    int fd = folder_descriptor(step.file.folder);
    if (fd < 0) return false;
    if (syncfs(fd) != 0) return fail("syncfs", step.file.folder);
  }
#else
  // Every file is written already; each is flushed in turn. A failure is
  // told of the file it stands in for: the temporary name means nothing to
  // a user.
  for (const Step& step : steps_) {
    if (!step.is_file) continue;
    std::string target = join_host_path(step.file.folder, step.file.dos_name);
    int fd = ::open(step.file.temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("open", target);
    bool synced = fsync(fd) == 0 || fail("fsync", target);
    if (::close(fd) != 0) synced = fail("close", target);
    if (!synced) return false;
  }
#endif
  return true;
}

bool PendingBatch::give_name(const PendingFile& file) {
  // The name keeps the spelling of the entry it replaces, else capitals.
  std::string name = listings_.find(file.folder, file.dos_name).value_or(file.dos_name);
  std::string target = join_host_path(file.folder, name);
  if (rename(file.temporary.c_str(), target.c_str()) != 0) return fail("rename", target);
  unregister_temporary(file.slot);
  listings_.added(file.folder, name, HostKind::kRegular);
  changed_.insert(file.folder);
  return true;
}

void PendingBatch::sync_changed_folders() {
  for (const std::string& folder : changed_) {
    int fd = folder_descriptor(folder);
    // A file system that cannot sync a folder (EINVAL, ENOTSUP) counts as
    // synced; any other failure is recorded, and the names stay in place.
    if (fd >= 0 && fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) fail("fsync", folder);
  }
  changed_.clear();
}

void PendingBatch::take_deletions(size_t steps) {
  for (size_t i = 0; i < steps; ++i) {
    const PendingFile& file = steps_[i].file;
    if (!steps_[i].is_file) {
      if (listings_.kind(file.folder, file.dos_name) == HostKind::kRegular &&
          unlink(join_host_path(file.folder, file.dos_name).c_str()) == 0) {
        listings_.removed(file.folder, file.dos_name);
        changed_.insert(file.folder);
      }
      continue;
    }
    remove_other_spellings(file);
  }
}

void PendingBatch::remove_other_spellings(const PendingFile& file) {
  // One file carries the name: the first spelling, which it took.
  std::vector<std::string> spellings = listings_.spellings(file.folder, file.dos_name);
  for (size_t other = 1; other < spellings.size(); ++other) {
    // unlink() leaves a folder of the name alone.
    if (unlink(join_host_path(file.folder, spellings[other]).c_str()) == 0) {
      listings_.removed(file.folder, spellings[other]);
      changed_.insert(file.folder);
    }
  }
}

void PendingBatch::discard(const PendingFile& file) {
  unlink(file.temporary.c_str());
  unregister_temporary(file.slot);
}

bool PendingBatch::commit() {
  if (steps_.empty() && changed_.empty()) return true;
  bool done = make_durable();
  // The steps up to the first rename that fails take effect.
  size_t named = 0;
  while (done && named < steps_.size()) {
    if (steps_[named].is_file && !give_name(steps_[named].file)) {
      done = false;
    } else {
      ++named;
    }
  }
  sync_changed_folders();
  take_deletions(named);
  for (size_t i = named; i < steps_.size(); ++i) {
    if (steps_[i].is_file) discard(steps_[i].file);
  }
  steps_.clear();
  newest_.clear();
  files_ = bytes_ = 0;
  return done;
}

}  // namespace prtupg
