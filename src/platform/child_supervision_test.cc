/*
 * Runs supervise_child against a scripted child and a clock that stands still except inside the
 * child's wait, so a bound of three seconds is tested without real waiting. Each wait moves the
 * clock to the earliest of the child's end, its next request and the timeout, and reports which of
 * them it reached. Passing on a request or killing the child records the time and can set the
 * child's end, which the next wait then finds. The clock is static state shared by the cases, so
 * it goes back to zero before each child is built.
 */
#include "platform/child_supervision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace prtupg {
namespace {

using std::chrono::milliseconds;

// A clock that moves only when the fake child's wait lets time pass.
struct FakeClock {
  using duration = milliseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<FakeClock>;
  static inline time_point current{};
  static time_point now() { return current; }
};

milliseconds elapsed() { return FakeClock::current.time_since_epoch(); }

constexpr int kNever = -1;

std::optional<milliseconds> at(int ms) {
  return ms == kNever ? std::nullopt : std::optional<milliseconds>(ms);
}

// A child whose life is a script (times in ms, kNever for none): requests
// to end the run come at given times, and the child ends by itself at a
// time, or a while after a request is passed on to it, or only when killed.
struct Script {
  int requests[2];
  int ends_at;
  int ends_after_pass_on;
};

struct FakeChild {
  // Drops the kNever slots and keeps the order of the rest. The wait takes requests in that order
  // without sorting, so a script must list them by rising time.
  explicit FakeChild(const Script& script)
      : ends_at(at(script.ends_at)), ends_after_pass_on(at(script.ends_after_pass_on)) {
    for (int request : script.requests) {
      if (request != kNever) requests.emplace_back(request);
    }
  }

  std::vector<milliseconds> requests;
  std::optional<milliseconds> ends_at;
  std::optional<milliseconds> ends_after_pass_on;
  size_t next_request = 0;
  std::vector<int> passed_on;
  int killed_at = kNever;

  ChildEvent wait(std::optional<milliseconds> timeout) {
    milliseconds now = elapsed();
    milliseconds end = ends_at.value_or(milliseconds::max());
    // With no request left, the end stands in for it, which leaves the minimum as it was.
    milliseconds request = next_request < requests.size() ? requests[next_request] : end;
    milliseconds woken = timeout ? now + *timeout : milliseconds::max();
    milliseconds next = std::min({end, request, woken});
    EXPECT_NE(next, milliseconds::max()) << "the wait would never end";
    // Reached with no end, request or timeout to come. Reporting an end after the failed
    // expectation lets supervise_child return instead of looping for ever.
    if (next == milliseconds::max()) return ChildEvent::kEnded;
    FakeClock::current = FakeClock::time_point(next);
    if (next == end) return ChildEvent::kEnded;
    if (next == request) {
      ++next_request;
      return ChildEvent::kRequest;
    }
    return ChildEvent::kWoke;
  }
  void pass_on() {
    passed_on.push_back(static_cast<int>(elapsed().count()));
    if (ends_after_pass_on) {
      // The minimum keeps a later request from putting off an end already set: passed on at 100
      // with a delay of 50, the child ends at 150.
      ends_at = std::min(ends_at.value_or(milliseconds::max()), elapsed() + *ends_after_pass_on);
    }
  }
  void kill() {
    killed_at = static_cast<int>(elapsed().count());
    // Lets the wait without a timeout that follows a kill return kEnded at once, with the clock
    // unmoved.
    ends_at = elapsed();
  }
};

TEST(SuperviseChild, ARequestIsPassedOnAndAChildThatOutlivesTheBoundIsKilled) {
  struct Case {
    const char* what;
    Script script;
    bool requested;
    int passed_on[2];
    int killed_at;
    int ended_at;
  };
  // With the bound of 3000, a first request at 100 sets the deadline to 3100. The second request
  // at 2000 leaves 1100 to wait, so the kill still falls at 3100.
  const Case cases[] = {
      {"no request", {{kNever, kNever}, 500, kNever}, false, {kNever, kNever}, kNever, 500},
      {"the child honours the request",
       {{100, kNever}, kNever, 50},
       true,
       {100, kNever},
       kNever,
       150},
      {"the child ignores it", {{100, kNever}, kNever, kNever}, true, {100, kNever}, 3100, 3100},
      {"each request is passed on, the bound runs from the first",
       {{100, 2000}, kNever, kNever},
       true,
       {100, 2000},
       3100,
       3100},
      {"the child ends by itself just within the bound",
       {{100, kNever}, 3099, kNever},
       true,
       {100, kNever},
       kNever,
       3099},
  };
  for (const Case& c : cases) {
    FakeClock::current = FakeClock::time_point();
    FakeChild child(c.script);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((supervise_child<FakeChild, FakeClock>(child, milliseconds(3000))), c.requested)
        << c.what;
    std::vector<int> passed_on;
    for (int time : c.passed_on) {
      if (time != kNever) passed_on.push_back(time);
    }
    EXPECT_EQ(child.passed_on, passed_on) << c.what;
    EXPECT_EQ(child.killed_at, c.killed_at) << c.what;
    EXPECT_EQ(elapsed(), milliseconds(c.ended_at)) << c.what;
  }
}

}  // namespace
}  // namespace prtupg
