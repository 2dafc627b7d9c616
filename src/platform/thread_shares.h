// Work shared out among a few threads of the platform's own (see
// worker_threads.h).
#ifndef PRTUPG_PLATFORM_THREAD_SHARES_H_
#define PRTUPG_PLATFORM_THREAD_SHARES_H_

#include <algorithm>
#include <cstddef>

#include "platform/worker_threads.h"

namespace prtupg {

// Does the work on `items` items on at most `threads` threads, one more
// for each `per_thread` items: share(first, step) does items first,
// first + step, ... Where no more threads can be had, this one takes their
// shares. Returns once every share is done.
template <typename Share>
void share_out(size_t items, size_t threads, size_t per_thread, Share share) {
  size_t stride =
      std::max<size_t>(1, std::min(threads, 1 + items / std::max<size_t>(1, per_thread)));
  WorkerThreads::shared().run_all(stride, [&share, stride](size_t first) { share(first, stride); });
}

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_THREAD_SHARES_H_
