#include "engine/fill_gate.h"

namespace vxsim {

void FillGate::Begin() {
  active_ = true;
}

void FillGate::End() {
  active_ = false;
  if (fillWaiters_ != 0) ended_.notify_all();
}

void FillGate::Wait(std::unique_lock<std::mutex>& lock) {
  if (!active_) return;
  ++fillWaiters_;
  EnterWaiting();
  ended_.wait(lock, [&] { return !active_; });
  LeaveWaiting();
  --fillWaiters_;
}

}  // namespace vxsim
