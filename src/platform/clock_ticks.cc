#include "platform/clock_ticks.h"

#include <thread>

#include "platform/worker_threads.h"

namespace prtupg {

namespace {

constexpr int kIdleTicks = 100;  // unread ticks after which the thread stops

void tick(ClockTicker& ticker) {
  int idle = 0;
  for (;;) {
    std::this_thread::sleep_for(kClockTick);
    // Moved before the thread stops, so that a reader that last read the
    // count before the idle second reads the clock.
    ticker.count.fetch_add(1, std::memory_order_relaxed);
    if (ticker.read.exchange(false, std::memory_order_relaxed)) {
      idle = 0;
    } else if (++idle >= kIdleTicks) {
      ticker.running.store(false);
      return;
    }
  }
}

}  // namespace

uint32_t restart_clock_ticks() {
  ClockTicker& ticker = clock_ticker;
  uint32_t fresh = ticker.count.fetch_add(1, std::memory_order_relaxed) + 1;
  bool stopped = false;
  if (!ticker.unavailable.load() && ticker.running.compare_exchange_strong(stopped, true)) {
    std::thread thread;
    if (start_platform_thread(thread, [] { tick(clock_ticker); })) {
      thread.detach();
    } else {
      ticker.unavailable.store(true);
      ticker.running.store(false);
    }
  }
  return fresh;
}

}  // namespace prtupg
