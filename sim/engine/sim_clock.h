// Model time: seconds since reset, either following the real clock (scaled by the
// speed) or moved only by Advance (manual). Not thread-safe by itself: the simulator's
// lock guards it like the rest of the model.
#ifndef VXSIM_SIM_CLOCK_H
#define VXSIM_SIM_CLOCK_H

#include <chrono>

namespace vxsim {

class SimClock {
 public:
  SimClock() { Restart(false, 1.0); }

  // Back to time 0 in the given mode.
  void Restart(bool manual, double speed);

  double Now() const;
  bool IsManual() const { return manual_; }
  double Speed() const { return speed_; }

  // Switching keeps the current time, so signals do not jump.
  void SetManual(bool manual);

  // Manual clock only: moves to `time` unless it is there already.
  void AdvanceTo(double time) {
    if (time > manualTime_) manualTime_ = time;
  }

 private:
  using Steady = std::chrono::steady_clock;

  // Speed 0 ("as fast as the buffers allow") still lets real time pass for signals.
  double EffectiveSpeed() const { return speed_ > 0.0 ? speed_ : 1.0; }

  bool manual_ = false;
  double speed_ = 1.0;
  double manualTime_ = 0.0;    // current time while manual
  double realtimeBase_ = 0.0;  // model time at realtimeStart_
  Steady::time_point realtimeStart_;
};

}  // namespace vxsim

#endif
