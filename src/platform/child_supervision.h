// The wait for a child process that may be writing into a drive, and what a
// request to end the run (a terminating signal, a console control event)
// does meanwhile. The run neither ends nor gives up its directory locks
// while the child runs: the request is passed on to the child, which then
// has kChildStopBound to end; a child still running after that is killed.
// Once the child is gone the caller ends the run as the request would have
// ended it at once.
//
// The platforms give the system's side through a Child object:
//   ChildEvent wait(std::optional<std::chrono::milliseconds> timeout)
//     waits until the child has ended (kEnded), a request came (kRequest),
//     or the timeout passed or the wait woke without either (kWoke); no
//     timeout waits as long as it takes;
//   void pass_on()  passes the latest request on to the child;
//   void kill()     ends the child at once.
#ifndef PRTUPG_PLATFORM_CHILD_SUPERVISION_H_
#define PRTUPG_PLATFORM_CHILD_SUPERVISION_H_

#include <chrono>
#include <optional>

namespace prtupg {

enum class ChildEvent { kEnded, kRequest, kWoke };

inline constexpr std::chrono::milliseconds kChildStopBound{3000};

// Waits for the child to end, as above. True when a request to end the run
// came meanwhile.
template <typename Child, typename Clock = std::chrono::steady_clock>
bool supervise_child(Child& child, std::chrono::milliseconds bound = kChildStopBound) {
  std::optional<typename Clock::time_point> deadline;
  while (true) {
    std::optional<std::chrono::milliseconds> timeout;
    if (deadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      timeout = left.count() > 0 ? left : std::chrono::milliseconds(0);
    }
    switch (child.wait(timeout)) {
      case ChildEvent::kEnded:
        return deadline.has_value();
      case ChildEvent::kRequest:
        child.pass_on();
        if (!deadline) deadline = Clock::now() + bound;
        break;
      case ChildEvent::kWoke:
        if (deadline && Clock::now() >= *deadline) {
          child.kill();
          while (child.wait(std::nullopt) != ChildEvent::kEnded) {
          }
          return true;
        }
        break;
    }
  }
}

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_CHILD_SUPERVISION_H_
