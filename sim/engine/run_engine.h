// Moves the clocked buffered runs of every subsystem through model time, in time order
// across subsystems, and posts what they report. Two paces drive it:
// - manual: vxSimAdvance runs every clocked run through the interval before it returns;
// - real time: one clock thread follows the model clock (real time times the speed; at
//   speed 0 a run that ends by itself moves as fast as its buffers allow, and an input
//   that finds no free buffer waits for one). The thread starts with the first clocked
//   run and ends itself a while after the last one ended, when the clock turns manual,
//   and at reset.
//
// Everything here runs under the simulator's lock, released while notifications are
// posted, while the bulk of an input's batch of scans is made (FillGate: the calls that
// could disturb it wait) and between steps when host calls are waiting for the lock;
// after each post or pause the engine looks at the world afresh (a reset may have
// replaced every board meanwhile).
#ifndef VXSIM_RUN_ENGINE_H
#define VXSIM_RUN_ENGINE_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vxsim {

class Simulator;
class Subsystem;
struct PendingFill;

class RunEngine {
 public:
  // vxSimAdvance on the manual clock: every clocked run moves `seconds` forward and
  // its notifications are posted, in time order, before this returns. VXE_BUSY when
  // called from a notification posted by an advance under way on this thread.
  int AdvanceManual(Simulator& sim, std::unique_lock<std::mutex>& lock, double seconds);

  // A run started or the clock changed mode (lock held): on the real-time clock the
  // thread runs while any clocked run needs it. False when the thread could not be
  // started (the reason is recorded).
  bool Wake(Simulator& sim);

  // At reset (lock held; released while waiting): ends the clock thread and waits for
  // it, unless this is the clock thread itself, which then ends once it returns.
  void Shutdown(std::unique_lock<std::mutex>& lock);

  // At library unload: asks the thread to end. Waits briefly for it where that is safe.
  void StopAtUnload(Simulator& sim);

 private:
  enum class Pace { kManual, kRealTime };

  // Runs every clocked run up to its target (manual: `manualTarget`).
  void Pass(Simulator& sim, std::unique_lock<std::mutex>& lock, Pace pace, double manualTarget);
  void ThreadMain(Simulator* sim);
  // Makes a batch's bulk with the lock released, then ends the batch under the lock.
  static void FillUnlocked(Simulator& sim, std::unique_lock<std::mutex>& lock, Subsystem& s,
                           const PendingFill& fill);
  // Between steps: callers waiting for the lock get it before the next step.
  static void LetWaitersIn(Simulator& sim, std::unique_lock<std::mutex>& lock);
  // Real seconds the clock thread may sleep before a run needs it again.
  double SleepBefore(const Simulator& sim) const;
  // Before a sleep (lock held; released while spinning): true when Wake (or a reset) came
  // within a short spin, made only while an input waits for its buffers.
  bool SpinForWake(const Simulator& sim, std::unique_lock<std::mutex>& lock);
  // Exclusive right to run a pass; false when this thread holds it already.
  bool BeginPass(std::unique_lock<std::mutex>& lock);
  void EndPass();

  // Guarded by the simulator's lock.
  std::thread thread_;
  bool threadRunning_ = false;
  bool passActive_ = false;
  std::thread::id passOwner_;
  std::condition_variable wake_;      // the clock thread's sleep
  std::condition_variable passDone_;  // a pass ended

  // Resets under way (each waits for the thread to end; one made from the thread's own
  // notification does not, and leaves the thread to carry on afterwards).
  unsigned stopping_ = 0;
  bool MustEnd() const { return quit_ || stopping_ > 0; }

  std::atomic<bool> quit_{false};         // the thread must end (unload)
  std::atomic<bool> threadAlive_{false};  // set while the thread function runs
  std::atomic<uint64_t> wakes_{0};        // calls of Wake, seen by a spinning thread
};

}  // namespace vxsim

#endif
