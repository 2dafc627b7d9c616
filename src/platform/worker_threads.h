// A few threads of the platform's own, made when first wanted and kept for
// the rest of the process: the barriers of a run share out their work among
// them many times, and a thread made and joined for each share costs more
// system calls than the share saves. A worker asleep is woken by a signal
// of its own, and takes its tasks without a lock, so that handing out work
// costs about one wake-up a worker.
#ifndef PRTUPG_PLATFORM_WORKER_THREADS_H_
#define PRTUPG_PLATFORM_WORKER_THREADS_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace prtupg {

// Starts a thread of the platform's own (on POSIX with every signal
// blocked, so that signals stay the main thread's). False when no thread
// can be had. Each system defines it.
bool start_platform_thread(std::thread& thread, std::function<void()> work);

// A flag one thread raises and another waits for, waking it at once: a
// condition variable, which (unlike a semaphore) never spins.
class Signal {
 public:
  // Raises the flag. The waiter may destroy the signal as soon as it is
  // woken: the lock is held until the wake-up is made.
  void raise() {
    std::lock_guard<std::mutex> lock(mutex_);
    raised_ = true;
    raised_changed_.notify_one();
  }
  // Raises the flag of a signal that outlives the waiter: woken once the
  // lock is let go, the waiter need not wait for it.
  void raise_kept() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      raised_ = true;
    }
    raised_changed_.notify_one();
  }
  // Waits until raised, and lowers it.
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    raised_changed_.wait(lock, [this] { return raised_; });
    raised_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable raised_changed_;
  bool raised_ = false;
};

class WorkerThreads {
 public:
  // The process's workers. They are never joined: an idle worker waits
  // until the process ends.
  static WorkerThreads& shared();

  // Does task(i) for every i below count, on this thread and on up to
  // count - 1 workers; where no more workers can be had this thread does
  // their part. Returns once every task is done.
  void run_all(size_t count, const std::function<void(size_t)>& task);

  // Has a worker do the work while this thread goes on; wait() then waits
  // for it. False, the work not begun, when no worker can be had.
  class Background {
   public:
    Background() = default;
    ~Background() { wait(); }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    bool start(std::function<void()> work);
    void wait();

   private:
    // Shared with the worker, which lets it go only after its last touch.
    struct State {
      std::function<void()> work;
      Signal done;
    };
    std::shared_ptr<State> state_;
  };

  // Workers made so far (for tests).
  size_t workers();

 private:
  struct Job {
    const std::function<void(size_t)>* task = nullptr;
    size_t count = 0;
    std::atomic<size_t> next{0};
    // Tasks not yet done plus workers still holding the job: whoever
    // takes it to 0 lets the owner go, and touches the job no more.
    std::atomic<size_t> pending{0};
    Signal* done = nullptr;
  };
  struct Worker {
    Signal go;
    std::function<void()> assignment;  // set before go is released
  };

  static constexpr size_t kMostWorkers = 64;

  // Takes up to `wanted` idle workers, making new ones as needed.
  std::vector<Worker*> take_idle(size_t wanted);
  // Gives the worker what to do and wakes it.
  static void assign(Worker& worker, std::function<void()> assignment);
  // Takes tasks of the job until none are left.
  static void work_on(Job& job);
  static void let_go(Job& job, size_t finished);
  void become_idle(Worker& worker);
  void serve(Worker& worker);

  // Workers coming back all at once would queue on a lock that sleeps: the
  // idle list, a few instructions at a time, is guarded by a spin lock.
  class SpinLock {
   public:
    void lock() {
      while (held_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    void unlock() { held_.clear(std::memory_order_release); }

   private:
    std::atomic_flag held_;
  };

  SpinLock idle_lock_;         // guards idle_
  std::vector<Worker*> idle_;  // room for the most workers is kept
  std::mutex making_;          // guards the fields below
  std::vector<std::unique_ptr<Worker>> all_;
  bool unavailable_ = false;  // a thread could not be had: make no more
};

// One piece of work beside the caller, on a worker.
using BackgroundWork = WorkerThreads::Background;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WORKER_THREADS_H_
