#include <system_error>
#include <utility>

#include "platform/worker_threads.h"

namespace prtupg {

// Windows has no signal masks: a console control event comes on a thread
// of its own whatever the others do.
bool start_platform_thread(std::thread& thread, std::function<void()> work) {
  try {
    thread = std::thread(std::move(work));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace prtupg
