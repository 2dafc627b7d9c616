#include "platform/posix/posix_commit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/posix/posix_cleanup.h"
#include "platform/posix/posix_drives.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_mounts.h"
#include "platform/thread_shares.h"

namespace prtupg {

namespace {

// The removals of a barrier share out among at most this many threads, each
// with this many removals at least: a removal waits for the file system to
// free the file's blocks (and, on a disk mounted to discard them, for the
// discard), which the folder's lock does not hold back.
constexpr size_t kRemovingThreads = 4;
constexpr size_t kRemovalsPerThread = 32;
// On a disk mounted with online discard each removal waits about half a
// millisecond for the device: the removals share out among this many
// threads, one a removal at the most.
constexpr size_t kDiscardingThreads = 16;

// A folder sync that the file system cannot make (EINVAL, ENOTSUP) counts
// as made.
bool sync_failed(int fd) { return fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP; }

bool failed_with(CommitFailure* failure, std::string operation, std::string path) {
  *failure = CommitFailure{std::move(operation), std::move(path), errno};
  return false;
}

}  // namespace

PosixCommit::~PosixCommit() {
  finish();
  for (const auto& [folder, fd] : folders_) {
    if (fd >= 0) ::close(fd);
  }
}

std::string PosixCommit::spelling_taken(const std::string& folder, const std::string& dos_name) {
  return listings_.find(folder, dos_name).value_or(dos_name);
}

std::vector<std::string> PosixCommit::spellings(const std::string& folder,
                                                const std::string& dos_name) {
  return listings_.spellings(folder, dos_name);
}

bool PosixCommit::regular_file(const std::string& folder, const std::string& name) {
  return listings_.kind(folder, name) == HostKind::kRegular;
}

void PosixCommit::named(const PendingFile& file, const std::string& name) {
  unregister_temporary(file.slot);
  listings_.added(file.folder, name, HostKind::kRegular);
}

void PosixCommit::removed(const std::string& folder, const std::string& name) {
  listings_.removed(folder, name);
}

void PosixCommit::discard(const PendingFile& file) {
  unlink(file.temporary.c_str());
  unregister_temporary(file.slot);
}

void PosixCommit::failed(const CommitFailure& failure) {
  errno = failure.number;
  fail(failure.operation, failure.path);
}

int PosixCommit::folder_descriptor(const std::string& folder) {
  auto it = folders_.find(folder);
  if (it != folders_.end()) return it->second;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) folders_.emplace(folder, fd);  // else the next barrier tries again
  return fd;
}

bool PosixCommit::discarding(const std::string& folder) {
  auto known = discarding_.find(folder);
  if (known != discarding_.end()) return known->second;
  int fd = folder_descriptor(folder);
  bool discards = fd >= 0 && mounted_with_discard(fd);
  discarding_.emplace(folder, discards);
  return discards;
}

bool PosixCommit::prepare(const BarrierPlan& plan, CommitFailure* failure) {
  // A folder that cannot be opened cannot be synced: the barrier fails
  // before its first step.
  bool discards = false;
  for (const std::string& folder : plan.folders) {
    if (folder_descriptor(folder) < 0) return failed_with(failure, "open", folder);
    discards = discards || discarding(folder);
  }
  discards_.store(discards, std::memory_order_release);
  for (const std::string& folder : plan.data_folders) {
    if (folder_descriptor(folder) < 0) return failed_with(failure, "open", folder);
  }
  return true;
}

bool PosixCommit::sync_data(const BarrierPlan& plan, CommitFailure* failure) {
#ifdef __linux__
  // One syncfs per file system writes out every file of the batch and
  // commits them in one go; the folders of a batch are all but always one.
  for (const std::string& folder : plan.data_folders) {
    if (syncfs(folders_.at(folder)) != 0) return failed_with(failure, "syncfs", folder);
  }
#else
  // Every file is written already; each is flushed in turn. A failure is
  // told of the file it stands in for: the temporary name means nothing to
  // a user.
  for (size_t i = 0; i < plan.files.size(); ++i) {
    if (plan.files[i].synced) continue;
    std::string target = join_host_path(plan.files[i].folder, plan.names[i]);
    int fd = ::open(plan.files[i].temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed_with(failure, "open", target);
    bool synced = fsync(fd) == 0 || failed_with(failure, "fsync", target);
    if (::close(fd) != 0 && synced) return failed_with(failure, "close", target);
    if (!synced) return false;
  }
#endif
  return true;
}

bool PosixCommit::rename(const PendingFile& file, const std::string& name, CommitFailure* failure) {
  std::string target = join_host_path(file.folder, name);
  return ::rename(file.temporary.c_str(), target.c_str()) == 0 ||
         failed_with(failure, "rename", target);
}

bool PosixCommit::sync_folder(const std::string& folder, CommitFailure* failure) {
  auto it = folders_.find(folder);
  int fd = it != folders_.end() ? it->second : -1;
  if (fd < 0) return true;  // outside a barrier's plan: nothing to sync
  return !sync_failed(fd) || failed_with(failure, "fsync", folder);
}

void PosixCommit::remove(const std::vector<BarrierPlan::Removal*>& removals) {
  auto remove_every = [&removals](size_t first, size_t step) {
    for (size_t i = first; i < removals.size(); i += step) {
      BarrierPlan::Removal& removal = *removals[i];
      // unlink() leaves a folder of the name alone.
      removal.done = unlink(join_host_path(removal.folder, removal.name).c_str()) == 0;
    }
  };
  if (discards_.load(std::memory_order_acquire)) {
    share_out(removals.size(), std::min(kDiscardingThreads, removals.size()), 1, remove_every);
  } else {
    share_out(removals.size(), kRemovingThreads, kRemovalsPerThread, remove_every);
  }
}

bool PosixCommit::begin(std::function<void()> work) { return worker_.start(std::move(work)); }

void PosixCommit::finish() { worker_.wait(); }

}  // namespace prtupg
