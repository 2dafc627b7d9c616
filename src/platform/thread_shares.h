// Work shared out among a few threads of the platform's own.
#ifndef PRTUPG_PLATFORM_THREAD_SHARES_H_
#define PRTUPG_PLATFORM_THREAD_SHARES_H_

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace prtupg {

// Does the work on `items` items on at most `threads` threads, one more
// for each `per_thread` items: share(first, step) does items first,
// first + step, ... Where no more threads can be had, this one takes their
// shares. Returns once every share is done.
template <typename Share>
void share_out(size_t items, size_t threads, size_t per_thread, Share share) {
  size_t stride =
      std::max<size_t>(1, std::min(threads, 1 + items / std::max<size_t>(1, per_thread)));
  std::vector<std::thread> workers;
  size_t first = 1;
  for (; first < stride; ++first) {
    try {
      workers.emplace_back(share, first, stride);
    } catch (const std::system_error&) {
      break;
    }
  }
  for (size_t rest = first; rest < stride; ++rest) share(rest, stride);
  share(0, stride);
  for (std::thread& worker : workers) worker.join();
}

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_THREAD_SHARES_H_
