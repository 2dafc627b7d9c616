/*
 * Passes the work to start_thread_without_signals, so it begins with every signal blocked.
 */
#include "platform/posix/posix_threads.h"

#include "platform/worker_threads.h"

namespace prtupg {

bool start_platform_thread(std::thread& thread, std::function<void()> work) {
  return start_thread_without_signals(thread, std::move(work));
}

}  // namespace prtupg
