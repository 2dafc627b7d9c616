#include "platform/posix/posix_temporary_pool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/atomic_file.h"
#include "platform/posix/posix_cleanup.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_threads.h"

namespace prtupg {

namespace {

// Files made in a round: enough to stay ahead of the run between rounds,
// few enough that their descriptors are a small share of those the process
// may hold open.
constexpr size_t kRoundFiles = 64;

size_t round_files() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kRoundFiles;
  }
  return std::min<size_t>(kRoundFiles, static_cast<size_t>(limit.rlim_cur / 16));
}

void remove_file(const ReadyTemporary& file) {
  ::close(file.fd);
  unlink(file.path.c_str());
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
  bool taken = false;
  size_t left = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ready_.empty()) {
      *file = std::move(ready_.front());
      ready_.pop_front();
      taken = true;
    }
    left = ready_.size();
  }
  if (left <= round_ / 4 && !making_) start_round();
  return taken;
}

void TemporaryPool::start_round() {
  if (maker_.joinable()) maker_.join();  // the last round is made
  // The mode of new files is learnt from the umask, which is the process's:
  // here, before another thread makes files.
  new_file_mode();
  making_ = true;
  if (!start_thread_without_signals(
          maker_, [this, folder = folder_, count = round_] { make(folder, count); })) {
    making_ = false;
    unavailable_ = true;  // the run makes its own files
  }
}

void TemporaryPool::make(const std::string& folder, size_t count) {
  for (size_t i = 0; i < count && !stop_; ++i) {
    ReadyTemporary file;
    file.fd = create_temporary_file(folder, kTemporaryPrefix, &file.path);
    if (file.fd < 0) break;  // the run meets the cause when it makes one itself
    file.slot = register_temporary(file.path);
    if (file.slot < 0) {
      remove_file(file);
      break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.push_back(std::move(file));
  }
  making_ = false;
}

void TemporaryPool::clear() {
  stop_ = true;
  if (maker_.joinable()) maker_.join();
  stop_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const ReadyTemporary& file : ready_) remove_file(file);
  ready_.clear();
}

size_t TemporaryPool::ready() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_.size();
}

}  // namespace prtupg
