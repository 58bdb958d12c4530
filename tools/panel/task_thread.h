// A thread that owns the library tasks of one part of the page: every library call for
// them is made on it (one thread per task, as the library's header asks). Jobs run in the
// order posted; an optional tick runs between jobs at a fixed period.
#ifndef AXI_TOOL_PANEL_TASK_THREAD_H
#define AXI_TOOL_PANEL_TASK_THREAD_H

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace axitool::panel {

class TaskThread {
 public:
  using Job = std::function<void()>;

  // `tick` (may be empty) runs every `period` while no job waits.
  explicit TaskThread(Job tick = {},
                      std::chrono::milliseconds period = std::chrono::milliseconds(50));
  // Runs the jobs already posted (the last ones close tasks), then ends the thread.
  ~TaskThread();
  TaskThread(const TaskThread&) = delete;
  TaskThread& operator=(const TaskThread&) = delete;

  void Post(Job job);
  // Jobs that loop (a waveform, a stream) look at this to end early.
  bool JobsWaiting();

 private:
  void Loop();

  Job tick_;
  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;  // guarded by mutex_
  bool ending_ = false;   // guarded by mutex_
  std::thread thread_;
};

}  // namespace axitool::panel

#endif
