#include "platform/worker_threads.h"

#include <utility>

namespace prtupg {

namespace {

// The signal a thread waits on for the end of its jobs. A worker that lets
// the owner go touches it after the job may be gone, so it lives as long as
// the thread.
Signal& own_signal() {
  thread_local Signal signal;
  return signal;
}

}  // namespace

WorkerThreads& WorkerThreads::shared() {
  // Never destroyed: a worker may still wait on it while the process exits.
  static WorkerThreads* workers = new WorkerThreads;
  return *workers;
}

std::vector<WorkerThreads::Worker*> WorkerThreads::take_idle(size_t wanted) {
  std::vector<Worker*> taken;
  taken.reserve(wanted);
  {
    std::lock_guard<SpinLock> lock(idle_lock_);
    while (taken.size() < wanted && !idle_.empty()) {
      taken.push_back(idle_.back());
      idle_.pop_back();
    }
  }
  if (taken.size() == wanted) return taken;
  std::lock_guard<std::mutex> lock(making_);
  if (all_.empty()) {
    std::lock_guard<SpinLock> idle(idle_lock_);
    idle_.reserve(kMostWorkers);
  }
  while (taken.size() < wanted && all_.size() < kMostWorkers && !unavailable_) {
    auto worker = std::make_unique<Worker>();
    Worker* made = worker.get();
    std::thread thread;
    if (!start_platform_thread(thread, [this, made] { serve(*made); })) {
      unavailable_ = true;
      break;
    }
    thread.detach();
    all_.push_back(std::move(worker));
    taken.push_back(made);
  }
  return taken;
}

void WorkerThreads::assign(Worker& worker, std::function<void()> assignment) {
  worker.assignment = std::move(assignment);
  worker.go.raise_kept();
}

void WorkerThreads::let_go(Job& job, size_t finished) {
  if (job.pending.fetch_sub(finished, std::memory_order_acq_rel) == finished) job.done->raise();
}

void WorkerThreads::work_on(Job& job) {
  for (;;) {
    size_t i = job.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= job.count) return;
    (*job.task)(i);
    let_go(job, 1);
  }
}

void WorkerThreads::become_idle(Worker& worker) {
  std::lock_guard<SpinLock> lock(idle_lock_);
  idle_.push_back(&worker);
}

void WorkerThreads::serve(Worker& worker) {
  for (;;) {
    worker.go.wait();
    std::function<void()> assignment = std::move(worker.assignment);
    worker.assignment = nullptr;
    assignment();
  }
}

void WorkerThreads::run_all(size_t count, const std::function<void(size_t)>& task) {
  if (count == 0) return;
  if (count == 1) {
    task(0);
    return;
  }
  std::vector<Worker*> helpers = take_idle(count - 1);
  Job job;
  job.task = &task;
  job.count = count;
  job.pending.store(count + helpers.size(), std::memory_order_relaxed);
  job.done = &own_signal();
  for (Worker* helper : helpers) {
    assign(*helper, [&job, helper] {
      work_on(job);
      // Idle again before the owner goes on, so that its next job finds
      // this worker; then the job is touched no more.
      shared().become_idle(*helper);
      let_go(job, 1);
    });
  }
  work_on(job);
  job.done->wait();
}

bool WorkerThreads::Background::start(std::function<void()> work) {
  wait();
  WorkerThreads& workers = shared();
  std::vector<Worker*> helper = workers.take_idle(1);
  if (helper.empty()) return false;
  state_ = std::make_shared<State>();
  state_->work = std::move(work);
  assign(*helper[0], [state = state_, worker = helper[0]] {
    state->work();
    state->work = nullptr;
    shared().become_idle(*worker);
    state->done.raise();
  });
  return true;
}

void WorkerThreads::Background::wait() {
  if (state_ == nullptr) return;
  state_->done.wait();
  state_.reset();
}

size_t WorkerThreads::workers() {
  std::lock_guard<std::mutex> lock(making_);
  return all_.size();
}

}  // namespace prtupg
