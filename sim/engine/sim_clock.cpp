#include "engine/sim_clock.h"

namespace vxsim {

void SimClock::Restart(bool manual, double speed) {
  manual_ = manual;
  speed_ = speed;
  manualTime_ = 0.0;
  realtimeBase_ = 0.0;
  realtimeStart_ = Steady::now();
}

double SimClock::Now() const {
  if (manual_) return manualTime_;
  const std::chrono::duration<double> elapsed = Steady::now() - realtimeStart_;
  return realtimeBase_ + elapsed.count() * EffectiveSpeed();
}

void SimClock::SetManual(bool manual) {
  if (manual == manual_) return;
  const double now = Now();
  manual_ = manual;
  manualTime_ = now;
  realtimeBase_ = now;
  realtimeStart_ = Steady::now();
}

}  // namespace vxsim
