/*
 * Runs posted jobs one at a time on its own thread, and the tick when none waits. Callers and
 * Loop() share jobs_ and ending_ under mutex_, and wake_ announces a change to either.
 */
#include "task_thread.h"

#include <utility>

namespace axitool::panel {

TaskThread::TaskThread(Job tick, std::chrono::milliseconds period)
    : tick_(std::move(tick)), period_(period), thread_([this] { Loop(); }) {}

TaskThread::~TaskThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TaskThread::Post(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

bool TaskThread::JobsWaiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !jobs_.empty() || ending_;
}

void TaskThread::Loop() {
  auto nextTick = std::chrono::steady_clock::now() + period_;
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (tick_) {
        wake_.wait_until(lock, nextTick, [this] { return !jobs_.empty() || ending_; });
      } else {
        wake_.wait(lock, [this] { return !jobs_.empty() || ending_; });
      }
      // Jobs are looked at before ending_, so those still queued run before the thread ends.
      if (!jobs_.empty()) {
        job = std::move(jobs_.front());
        jobs_.pop_front();
      } else if (ending_) {
        return;
      }
    }
    // Called without the lock, so a job may itself call Post() or JobsWaiting().
    if (job) {
      job();
      continue;
    }
    if (tick_ && std::chrono::steady_clock::now() >= nextTick) {
      tick_();
      // Counted from the tick's end, so a slow tick is not followed by a burst.
      nextTick = std::chrono::steady_clock::now() + period_;
    }
  }
}

}  // namespace axitool::panel
