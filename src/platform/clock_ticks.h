// A count that a thread of the platform's own moves on every tick while it
// is read, for code that would otherwise read the clock on every call to
// see whether some time has passed: while the count stands still, less
// than a tick (scheduling aside) has passed since it last moved, so the
// clock need be read only once it has moved.
#ifndef PRTUPG_PLATFORM_CLOCK_TICKS_H_
#define PRTUPG_PLATFORM_CLOCK_TICKS_H_

#include <chrono>
#include <cstdint>

namespace prtupg {

inline constexpr auto kClockTick = std::chrono::milliseconds(10);

// The count. The first read starts the thread, which stops after a second
// unread; a read that finds no thread running starts it again, and gives a
// count of its own, so that the caller reads the clock. Where no thread
// can be had, every read gives a new count.
uint32_t clock_ticks();

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_CLOCK_TICKS_H_
