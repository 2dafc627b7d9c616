// Threads of the POSIX platform's own, beside the run's.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_THREADS_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_THREADS_H_

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <thread>
#include <utility>

namespace prtupg {

// Starts the work on a thread of its own, which begins with every signal
// blocked: signals stay the main thread's to handle (see posix_cleanup.h).
// False, the work not started, when no thread can be had.
template <typename Work>
bool start_thread_without_signals(std::thread& thread, Work work) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  bool started = true;
  try {
    thread = std::thread(std::move(work));
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_THREADS_H_
