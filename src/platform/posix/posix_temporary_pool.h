// Empty temporary files made ahead on a thread of their own. Creating a file
// in a folder of thousands is one of the costliest steps of writing a
// replacement; with group commit the run takes its files from here, made
// while it converts, and makes one itself only when none is ready. One
// thread makes them for as long as the pool serves a folder, woken when few
// are left, so that neither a thread nor many unused files are spent on
// each round.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_TEMPORARY_POOL_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_TEMPORARY_POOL_H_

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace prtupg {

// A temporary file made ahead: empty, open for writing and recorded for
// removal on a signal (see register_temporary), with the permission bits it
// was made with.
struct ReadyTemporary {
  int fd = -1;
  std::string path;
  int slot = -1;
  mode_t mode = 0;
};

class TemporaryPool {
 public:
  TemporaryPool() = default;
  // Stops making files and removes those not taken.
  ~TemporaryPool() { clear(); }
  TemporaryPool(const TemporaryPool&) = delete;
  TemporaryPool& operator=(const TemporaryPool&) = delete;

  // Takes a file made ahead in the folder; false when none is ready. Has
  // another round of files made once few are left.
  bool take(const std::string& folder, ReadyTemporary* file);
  // Takes back a file taken from the pool (or made as it makes them) and
  // emptied, to be taken again first; removes it when the pool serves
  // another folder.
  void give_back(const std::string& folder, ReadyTemporary file);
  // Stops making files and removes those not taken: before anything that
  // removes temporary files of its own accord.
  void clear();
  // The files ready now (for tests).
  size_t ready();

 private:
  void start_maker();
  void make(const std::string& folder);

  std::mutex mutex_;                // guards ready_, stop_ and waking_
  std::condition_variable wanted_;  // few files are left, or the maker is to stop
  std::deque<ReadyTemporary> ready_;
  std::string folder_;  // where the files ready or being made lie
  std::thread maker_;
  bool stop_ = false;
  bool waking_ = false;       // the maker was woken and has not filled the pool yet
  size_t round_ = 0;          // files the pool holds at most; 0 until known
  bool unavailable_ = false;  // no thread could be had
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_TEMPORARY_POOL_H_
