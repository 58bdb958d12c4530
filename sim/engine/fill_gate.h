// A clocked input's bulk of samples made with the simulator's lock released, and the
// calls that must not run meanwhile.
//
// The thread running the clock marks the fill under the lock, releases the lock, writes
// the samples into the buffer in process, takes the lock again and ends the fill. While
// the mark is set, nothing the fill uses may change or be freed: the buffer it writes,
// its subsystem's run and settings, the boards and their description. Calls that could
// disturb it wait (Wait) until it ends; the few pure queries a host makes during a run
// go on. Everything here is guarded by the simulator's lock, except the count of
// waiting callers, which the thread running the clock reads without it.
#ifndef VXSIM_FILL_GATE_H
#define VXSIM_FILL_GATE_H

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vxsim {

// What a driver call does while a fill is under way.
enum class DuringFill {
  kWait,  // it could disturb the fill: it waits for the fill to end (the default)
  kGoOn,  // a query that touches nothing the fill uses
};

class FillGate {
 public:
  // A test's hook, called on the filling thread with the lock released, before the
  // samples are made.
  using Hook = void (*)(void* context);

  // Lock held: a fill begins; the caller releases the lock next.
  void Begin();
  // Lock held again: the fill ended; the waiting calls go on.
  void End();
  bool Active() const { return active_; }

  // Lock held (released while waiting): returns once no fill is under way.
  void Wait(std::unique_lock<std::mutex>& lock);

  // Callers that want the lock or wait for a fill to end, for the thread running the
  // clock to let them in between its steps. Each Enter is matched by a Leave.
  void EnterWaiting() { waiting_.fetch_add(1, std::memory_order_relaxed); }
  void LeaveWaiting() { waiting_.fetch_sub(1, std::memory_order_relaxed); }
  bool Waiting() const { return waiting_.load(std::memory_order_relaxed) != 0; }
  // Lock held: calls waiting now for the fill under way to end.
  unsigned FillWaiters() const { return fillWaiters_; }

  // Lock held for both.
  void SetHook(Hook hook, void* context) {
    hook_ = hook;
    hookContext_ = context;
  }
  // Lock held: the hook to call during the fill that begins now (null for none).
  Hook TakeHook(void** context) const {
    *context = hookContext_;
    return hook_;
  }

 private:
  bool active_ = false;
  unsigned fillWaiters_ = 0;
  std::condition_variable ended_;
  std::atomic<unsigned> waiting_{0};
  Hook hook_ = nullptr;
  void* hookContext_ = nullptr;
};

}  // namespace vxsim

#endif
