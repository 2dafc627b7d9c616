#include "platform/clock_ticks.h"

#include <gtest/gtest.h>

#include <thread>

namespace prtupg {
namespace {

TEST(ClockTicks, MovesWhileReadAndAgainAfterAnUnreadWhile) {
  clock_ticks();
  uint32_t before = clock_ticks();
  std::this_thread::sleep_for(5 * kClockTick);
  EXPECT_NE(clock_ticks(), before);

  // Long enough unread for the thread to stop: it ticks again once read.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  clock_ticks();
  before = clock_ticks();
  std::this_thread::sleep_for(5 * kClockTick);
  EXPECT_NE(clock_ticks(), before);
}

}  // namespace
}  // namespace prtupg
