#include "platform/posix/posix_temporary_pool.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/atomic_file.h"
#include "platform/posix/posix_cleanup.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_threads.h"

namespace prtupg {

namespace {

// The files the pool holds at most: enough to stay ahead of the run while
// the maker wakes, few enough that their descriptors are a small share of
// those the process may hold open and that few are left unused at the end.
constexpr size_t kRoundFiles = 32;
// The files made between two takings of the lock: few, so that the run
// seldom finds the pool empty while they are made.
constexpr size_t kFilesPerLock = 4;

size_t round_files() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kRoundFiles;
  }
  return std::min<size_t>(kRoundFiles, static_cast<size_t>(limit.rlim_cur / 16));
}

void remove_file_only(const ReadyTemporary& file) {
  ::close(file.fd);
  unlink(file.path.c_str());
}

void remove_file(const ReadyTemporary& file) {
  remove_file_only(file);
  unregister_temporary(file.slot);
}

}  // namespace

bool TemporaryPool::take(const std::string& folder, ReadyTemporary* file) {
  if (unavailable_) return false;
  if (round_ == 0) round_ = round_files();
  if (round_ == 0) return false;
  if (folder != folder_) {
    clear();
    folder_ = folder;
  }
  if (!maker_.joinable()) {
    start_maker();
    return false;
  }
  bool taken = false;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ready_.empty()) {
      *file = std::move(ready_.front());
      ready_.pop_front();
      taken = true;
    }
    // The maker is woken once, as the pool runs low; it fills it before it
    // waits again.
    wake = ready_.size() <= round_ / 4 && !waking_;
    if (wake) waking_ = true;
  }
  // Woken outside the lock, so that the maker does not wait for it at once.
  if (wake) wanted_.notify_one();
  return taken;
}

void TemporaryPool::start_maker() {
  // The mode of new files is learnt from the umask, which is the process's:
  // here, before another thread makes files.
  new_file_mode();
  if (!start_thread_without_signals(maker_, [this, folder = folder_] { make(folder); })) {
    unavailable_ = true;  // the run makes its own files
  }
}

void TemporaryPool::make(const std::string& folder) {
  // Every new file of the folder gets the same permission bits: those the
  // first one shows.
  mode_t mode = 0;
  bool first = true;
  ReadyTemporary made[kFilesPerLock];
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (ready_.size() > round_ / 4 && !waking_) {
      wanted_.wait(lock);
      continue;
    }
    // Fills the pool a few files at a time, the lock left while they are made.
    while (!stop_ && ready_.size() < round_) {
      size_t wanted = std::min(kFilesPerLock, round_ - ready_.size());
      lock.unlock();
      size_t count = 0;
      bool failed = false;
      while (count < wanted && !failed) {
        ReadyTemporary& file = made[count];
        file = ReadyTemporary{};
        file.fd = create_new_temporary_file(folder, kTemporaryPrefix, &file.path);
        struct stat info;
        bool ok = file.fd >= 0 && (!first || fstat(file.fd, &info) == 0);
        if (ok && first) mode = info.st_mode & 07777;
        if (ok) {
          first = false;
          file.mode = mode;
          file.slot = register_temporary(file.path);
          if (file.slot < 0) {
            remove_file(file);
            ok = false;
          }
        } else if (file.fd >= 0) {
          remove_file_only(file);
        }
        if (ok) {
          ++count;
        } else {
          failed = true;
        }
      }
      lock.lock();
      for (size_t i = 0; i < count; ++i) ready_.push_back(std::move(made[i]));
      // The run meets the cause when it makes a file itself.
      if (failed) stop_ = true;
    }
    waking_ = false;
  }
}

void TemporaryPool::give_back(const std::string& folder, ReadyTemporary file) {
  if (folder != folder_) {
    remove_file(file);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ready_.push_front(std::move(file));
}

void TemporaryPool::clear() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wanted_.notify_one();
  if (maker_.joinable()) maker_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = false;
  waking_ = false;
  for (const ReadyTemporary& file : ready_) remove_file(file);
  ready_.clear();
}

size_t TemporaryPool::ready() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_.size();
}

}  // namespace prtupg
