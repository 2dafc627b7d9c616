#include "platform/clock_ticks.h"

#include <atomic>
#include <thread>

#include "platform/worker_threads.h"

namespace prtupg {

namespace {

constexpr int kIdleTicks = 100;  // unread ticks after which the thread stops

struct Ticker {
  std::atomic<uint32_t> count{0};
  std::atomic<bool> read{false};  // read since the last tick
  std::atomic<bool> running{false};
  std::atomic<bool> unavailable{false};
};

Ticker& ticker() {
  // Never destroyed: the thread may still tick while the process exits.
  static Ticker* shared = new Ticker;
  return *shared;
}

void tick(Ticker& ticker) {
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

uint32_t clock_ticks() {
  Ticker& shared = ticker();
  shared.read.store(true, std::memory_order_relaxed);
  if (shared.running.load(std::memory_order_relaxed)) {
    return shared.count.load(std::memory_order_relaxed);
  }
  uint32_t fresh = shared.count.fetch_add(1, std::memory_order_relaxed) + 1;
  bool stopped = false;
  if (!shared.unavailable.load() && shared.running.compare_exchange_strong(stopped, true)) {
    std::thread thread;
    if (start_platform_thread(thread, [&shared] { tick(shared); })) {
      thread.detach();
    } else {
      shared.unavailable.store(true);
      shared.running.store(false);
    }
  }
  return fresh;
}

}  // namespace prtupg
