// A count that a thread of the platform's own moves on every tick while it
// is read, for code that would otherwise read the clock on every call to
// see whether some time has passed: while the count stands still, less
// than a tick (scheduling aside) has passed since it last moved, so the
// clock need be read only once it has moved.
#ifndef PRTUPG_PLATFORM_CLOCK_TICKS_H_
#define PRTUPG_PLATFORM_CLOCK_TICKS_H_

#include <atomic>
#include <chrono>
#include <cstdint>

namespace prtupg {

inline constexpr auto kClockTick = std::chrono::milliseconds(10);

// The count and its thread's state. Trivially destroyed: the thread may
// still tick while the process exits.
struct ClockTicker {
  std::atomic<uint32_t> count{0};
  std::atomic<bool> read{false};  // read since the last tick
  std::atomic<bool> running{false};
  std::atomic<bool> unavailable{false};
};
inline ClockTicker clock_ticker;

// Starts the thread when none runs (and none has failed to start), and
// gives a count of its own, so that the caller reads the clock.
uint32_t restart_clock_ticks();

// The count. The first read starts the thread, which stops after a second
// unread; a read that finds no thread running starts it again. Where no
// thread can be had, every read gives a new count.
inline uint32_t clock_ticks() {
  clock_ticker.read.store(true, std::memory_order_relaxed);
  if (clock_ticker.running.load(std::memory_order_relaxed)) {
    return clock_ticker.count.load(std::memory_order_relaxed);
  }
  return restart_clock_ticks();
}

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_CLOCK_TICKS_H_
