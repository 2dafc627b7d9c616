#include "platform/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/thread_shares.h"

namespace prtupg {
namespace {

// Every task of a call runs exactly once, whatever the count, and the call
// returns only once all are done.
TEST(WorkerThreadsTest, RunsEveryTaskOnce) {
  for (size_t count : {0u, 1u, 2u, 7u, 64u, 200u}) {
    std::vector<std::atomic<int>> runs(count);
    WorkerThreads::shared().run_all(count, [&runs](size_t i) { runs[i].fetch_add(1); });
    for (size_t i = 0; i < count; ++i)
      EXPECT_EQ(runs[i].load(), 1) << count << " tasks, task " << i;
  }
}

// The workers are kept: many calls make no more of them than one call of
// the same width.
TEST(WorkerThreadsTest, KeepsItsWorkers) {
  WorkerThreads& workers = WorkerThreads::shared();
  workers.run_all(8, [](size_t) {});
  size_t made = workers.workers();
  for (int round = 0; round < 100; ++round) workers.run_all(8, [](size_t) {});
  EXPECT_EQ(workers.workers(), made);
}

// Calls from several threads at once, and a call from inside a task (as a
// barrier on a worker shares out its removals), all finish.
TEST(WorkerThreadsTest, CallsAtOnceAndWithinATask) {
  std::atomic<size_t> done{0};
  std::vector<std::thread> callers;
  for (int caller = 0; caller < 4; ++caller) {
    callers.emplace_back([&done] {
      for (int round = 0; round < 20; ++round) {
        WorkerThreads::shared().run_all(4, [&done](size_t) {
          WorkerThreads::shared().run_all(3, [&done](size_t) { done.fetch_add(1); });
        });
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(done.load(), 4u * 20u * 4u * 3u);
}

TEST(WorkerThreadsTest, BackgroundWorkIsDoneByWait) {
  std::atomic<int> value{0};
  BackgroundWork work;
  ASSERT_TRUE(work.start([&value] { value.store(1); }));
  work.wait();
  EXPECT_EQ(value.load(), 1);
  // Started again, it waits for nothing left over; the destructor waits.
  {
    BackgroundWork again;
    ASSERT_TRUE(again.start([&value] {
      WorkerThreads::shared().run_all(5, [&value](size_t) { value.fetch_add(1); });
    }));
  }
  EXPECT_EQ(value.load(), 6);
}

// share_out gives each item to exactly one share.
TEST(WorkerThreadsTest, ShareOutCoversEveryItem) {
  for (size_t items : {0u, 1u, 31u, 1000u}) {
    std::vector<std::atomic<int>> seen(items);
    share_out(items, 16, 1, [&seen, items](size_t first, size_t step) {
      for (size_t i = first; i < items; i += step) seen[i].fetch_add(1);
    });
    for (size_t i = 0; i < items; ++i)
      EXPECT_EQ(seen[i].load(), 1) << items << " items, item " << i;
  }
}

}  // namespace
}  // namespace prtupg
