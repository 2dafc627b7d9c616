#include "platform/posix/posix_batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/posix/posix_cleanup.h"
#include "platform/posix/posix_drives.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_mounts.h"
#include "platform/posix/posix_threads.h"

namespace prtupg {

namespace {

// The key of a name in a folder whatever its case.
std::string name_key(const std::string& folder, std::string_view name) {
  std::string key = join_host_path(folder, name);
  for (size_t i = folder.size(); i < key.size(); ++i) {
    if (key[i] >= 'a' && key[i] <= 'z') key[i] = static_cast<char>(key[i] - 'a' + 'A');
  }
  return key;
}

// The removals of a barrier share out among at most this many threads, each
// with this many removals at least; on a disk mounted with online discard,
// where each removal waits about half a millisecond for the device, among
// this many, one a removal at the most.
constexpr size_t kRemovingThreads = 4;
constexpr size_t kRemovalsPerThread = 32;
constexpr size_t kDiscardingThreads = 16;

// A folder sync that the file system cannot make (EINVAL, ENOTSUP) counts
// as made.
bool sync_failed(int fd) { return fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP; }

}  // namespace

PendingBatch::~PendingBatch() {
  settle();
  discard_batch();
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
  settle();
  std::string name = spelling_taken(file);
  std::string target = join_host_path(file.folder, name);
  if (rename(file.temporary.c_str(), target.c_str()) != 0) {
    fail("rename", target);
    discard(file);
    return false;
  }
  unregister_temporary(file.slot);
  listings_.added(file.folder, name, HostKind::kRegular);
  changed_.insert(file.folder);
  // The file has its name, but the name may not survive a power loss: the
  // other spellings stay, since their removal could reach the disk first.
  int fd = folder_descriptor(file.folder);
  if (fd < 0) return false;
  if (sync_failed(fd)) return fail("fsync", file.folder);
  // One file carries the name: the spelling it took.
  for (const std::string& other : spellings_besides(file, name)) {
    // unlink() leaves a folder of the name alone.
    if (unlink(join_host_path(file.folder, other).c_str()) == 0) {
      listings_.removed(file.folder, other);
      changed_.insert(file.folder);
    }
  }
  return true;
}

std::string PendingBatch::spelling_taken(const PendingFile& file) {
  // The spelling of the entry it replaces, else capitals.
  return listings_.find(file.folder, file.dos_name).value_or(file.dos_name);
}

std::vector<std::string> PendingBatch::spellings_besides(const PendingFile& file,
                                                         const std::string& name) {
  std::vector<std::string> others = listings_.spellings(file.folder, file.dos_name);
  std::erase(others, name);
  return others;
}

void PendingBatch::remove_after(const std::string& folder, const std::string& name) {
  if (files_ != 0) {
    steps_.push_back(Step{false, PendingFile{folder, name, "", -1, 0}});
    return;
  }
  if (in_flight(folder, name)) settle();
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

bool PendingBatch::in_flight(const std::string& folder, std::string_view name) const {
  return background_ && background_->names_in_flight.contains(name_key(folder, name));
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

bool PendingBatch::discarding(const std::string& folder) {
  auto known = discarding_.find(folder);
  if (known != discarding_.end()) return known->second;
  int fd = folder_descriptor(folder);
  bool discards = fd >= 0 && mounted_with_discard(fd);
  discarding_.emplace(folder, discards);
  return discards;
}

PendingBatch::Barrier PendingBatch::prepare() {
  Barrier barrier;
  std::set<std::string> file_systems;
  std::set<std::string> targets;  // host paths the renames give
  for (size_t step = 0; step < steps_.size(); ++step) {
    const PendingFile& file = steps_[step].file;
    barrier.names_in_flight.insert(name_key(file.folder, file.dos_name));
    if (!steps_[step].is_file) {
      // A regular file, or one the renames before it give that name.
      if (listings_.kind(file.folder, file.dos_name) == HostKind::kRegular ||
          targets.contains(join_host_path(file.folder, file.dos_name))) {
        barrier.deletions.push_back(Deletion{step, file.folder, file.dos_name});
        if (!barrier.discarding) barrier.discarding = discarding(file.folder);
      }
      barrier.names.emplace_back();
      continue;
    }
    if (file_systems.insert(file.folder).second) {
      barrier.file_systems.emplace_back(file.folder, folder_descriptor(file.folder));
    }
    std::string name = spelling_taken(file);
    targets.insert(join_host_path(file.folder, name));
    changed_.insert(file.folder);
    // The other spellings go once the file has the name: one file carries it.
    for (std::string& other : spellings_besides(file, name)) {
      barrier.deletions.push_back(Deletion{step, file.folder, std::move(other)});
    }
    barrier.names.push_back(std::move(name));
  }
  // A folder that cannot be opened cannot be synced: the barrier fails
  // before its first step.
  for (const std::string& folder : changed_) {
    int fd = folder_descriptor(folder);
    if (fd < 0 && !barrier.failure) barrier.failure = Barrier::Failure{"open", folder, errno};
    barrier.folders.emplace_back(folder, fd);
  }
  changed_.clear();
  barrier.steps = std::move(steps_);
  steps_.clear();
  newest_.clear();
  files_ = bytes_ = 0;
  return barrier;
}

std::string PendingBatch::Barrier::target(size_t step) const {
  return join_host_path(steps[step].file.folder, names[step]);
}

void PendingBatch::Barrier::run() {
  auto failed = [this](std::string_view operation, const std::string& path) {
    failure = Failure{std::string(operation), path, errno};
  };
  // The data of every pending file made durable.
#ifdef __linux__
  // One syncfs per file system writes out every file of the batch and
  // commits them in one go; the folders of a batch are all but always one.
  done = !failure;  // a folder that could not be opened
  for (size_t i = 0; i < file_systems.size() && done; ++i) {
    if (syncfs(file_systems[i].second) != 0) {
      failed("syncfs", file_systems[i].first);
      done = false;
    }
  }
#else
  // Every file is written already; each is flushed in turn. A failure is
  // told of the file it stands in for: the temporary name means nothing to
  // a user.
  done = !failure;  // a folder that could not be opened
  for (size_t i = 0; i < steps.size() && done; ++i) {
    if (!steps[i].is_file) continue;
    int fd = ::open(steps[i].file.temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      failed("open", target(i));
      done = false;
      continue;
    }
    if (fsync(fd) != 0) {
      failed("fsync", target(i));
      done = false;
    }
    if (::close(fd) != 0 && done) {
      failed("close", target(i));
      done = false;
    }
  }
#endif
  // The renames in order; the steps up to the first that fails take effect.
  named = 0;
  while (done && named < steps.size()) {
    if (steps[named].is_file &&
        rename(steps[named].file.temporary.c_str(), target(named).c_str()) != 0) {
      failed("rename", target(named));
      done = false;
    } else {
      ++named;
    }
  }
  // The folders whose entries changed. A sync that fails fails the
  // barrier: the names stay in place, but may not survive a power loss, so
  // nothing they replace is removed (a sync tried again and succeeding
  // would prove nothing: the system reports a lost write once).
  bool synced = true;
  for (const auto& [folder, fd] : folders) {
    if (fd < 0 || !sync_failed(fd)) continue;
    if (done) failed("fsync", folder);
    done = synced = false;
  }
  if (!synced) return;
  // Only then what the new files replace, on a few threads at once: a
  // removal waits for the file system to free the file's blocks (and, on a
  // disk mounted to discard them, for the discard), which the folder's lock
  // does not hold back.
  auto remove_every = [this](size_t first, size_t step) {
    for (size_t i = first; i < deletions.size(); i += step) {
      Deletion& deletion = deletions[i];
      if (deletion.step < named) {
        deletion.done = unlink(join_host_path(deletion.folder, deletion.name).c_str()) == 0;
      }
    }
  };
  size_t stride = discarding
                      ? std::clamp<size_t>(deletions.size(), 1, kDiscardingThreads)
                      : 1 + std::min(kRemovingThreads - 1, deletions.size() / kRemovalsPerThread);
  std::vector<std::thread> removers;
  size_t first = 1;
  for (; first < stride; ++first) {
    try {
      removers.emplace_back(remove_every, first, stride);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: this one takes their shares
    }
  }
  for (size_t share = first; share < stride; ++share) remove_every(share, stride);
  remove_every(0, stride);
  for (std::thread& remover : removers) remover.join();
}

bool PendingBatch::take_in(Barrier& barrier) {
  for (size_t i = 0; i < barrier.steps.size(); ++i) {
    if (!barrier.steps[i].is_file) continue;
    const PendingFile& file = barrier.steps[i].file;
    if (i < barrier.named) {
      unregister_temporary(file.slot);
      listings_.added(file.folder, barrier.names[i], HostKind::kRegular);
    } else {
      discard(file);
    }
  }
  for (const Deletion& deletion : barrier.deletions) {
    if (!deletion.done) continue;
    listings_.removed(deletion.folder, deletion.name);
    changed_.insert(deletion.folder);
  }
  if (barrier.failure) {
    errno = barrier.failure->number;
    fail(barrier.failure->operation, barrier.failure->path);
  }
  return barrier.done;
}

bool PendingBatch::settle() {
  if (!background_) return true;
  if (worker_.joinable()) worker_.join();
  std::unique_ptr<Barrier> barrier = std::move(background_);
  if (take_in(*barrier)) return true;
  background_failure_ = barrier->failure.value_or(Barrier::Failure{"sync", "", 0});
  return false;
}

void PendingBatch::discard(const PendingFile& file) {
  unlink(file.temporary.c_str());
  unregister_temporary(file.slot);
}

void PendingBatch::discard_batch() {
  for (const Step& step : steps_) {
    if (step.is_file) discard(step.file);
  }
  steps_.clear();
  newest_.clear();
  files_ = bytes_ = 0;
}

bool PendingBatch::failed_before() {
  settle();
  if (!background_failure_) return false;
  // Told once, as the cause of the commit's failure: what waited behind the
  // failed barrier is given up.
  errno = background_failure_->number;
  fail(background_failure_->operation, background_failure_->path);
  background_failure_.reset();
  discard_batch();
  return true;
}

bool PendingBatch::commit() {
  if (failed_before()) return false;
  if (steps_.empty() && changed_.empty()) return true;
  Barrier barrier = prepare();
  barrier.run();
  return take_in(barrier);
}

bool PendingBatch::commit_in_background() {
  if (failed_before()) return false;
  if (steps_.empty() && changed_.empty()) return true;
  background_ = std::make_unique<Barrier>(prepare());
  Barrier* barrier = background_.get();
  if (!start_thread_without_signals(worker_, [barrier] { barrier->run(); })) {
    barrier->run();  // no thread to be had: the barrier is made in place
  }
  return true;
}

}  // namespace prtupg
