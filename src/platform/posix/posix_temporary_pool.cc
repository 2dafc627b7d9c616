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
  std::lock_guard<std::mutex> lock(mutex_);
  if (ready_.empty()) {
    wanted_.notify_one();
    return false;
  }
  *file = std::move(ready_.front());
  ready_.pop_front();
  if (ready_.size() <= round_ / 4) wanted_.notify_one();
  return true;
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
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (ready_.size() > round_ / 4) {
      wanted_.wait(lock);
      continue;
    }
    // Fills the pool, the lock left while each file is made.
    while (!stop_ && ready_.size() < round_) {
      lock.unlock();
      ReadyTemporary file;
      file.fd = create_new_temporary_file(folder, kTemporaryPrefix, &file.path);
      struct stat info;
      bool made = file.fd >= 0 && (!first || fstat(file.fd, &info) == 0);
      if (made && first) mode = info.st_mode & 07777;
      if (made) {
        first = false;
        file.mode = mode;
        file.slot = register_temporary(file.path);
        if (file.slot < 0) {
          remove_file(file);
          made = false;
        }
      } else if (file.fd >= 0) {
        remove_file_only(file);
      }
      lock.lock();
      // The run meets the cause when it makes a file itself.
      if (!made) {
        stop_ = true;
        break;
      }
      ready_.push_back(std::move(file));
    }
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
  for (const ReadyTemporary& file : ready_) remove_file(file);
  ready_.clear();
}

size_t TemporaryPool::ready() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_.size();
}

}  // namespace prtupg
