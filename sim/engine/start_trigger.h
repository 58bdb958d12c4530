// The start trigger a clocked run waits for. Until it comes the run samples and plays
// nothing: at each of its ticks the board looks for the trigger, and the tick at which it
// comes becomes tick 0 of the run (its first scan). Owned by the run's StreamRun and
// guarded, like it, by the simulator's lock.
#ifndef VXSIM_START_TRIGGER_H
#define VXSIM_START_TRIGGER_H

namespace vxsim {

enum class StartWait {
  kNone,       // software trigger: the run begins when it is started
  kThreshold,  // an analog input channel crossing a level
  kExternal,   // an edge at the trigger input (vxSimTrigger)
};

struct StartTrigger {
  StartWait wait = StartWait::kNone;
  bool rising = true;  // the direction of the crossing or edge
  // Threshold: the channel watched and the gain its value is compared at (the threshold
  // DAC's level is the level times the gain), and its value at the last tick looked at.
  int channel = 0;
  double gain = 1.0;
  bool seenOne = false;
  double previous = 0.0;
  // External: an edge came; the next tick the run reaches is its first scan.
  bool edge = false;
};

// True when a signal going from `previous` to `value` between two ticks crosses `level` in
// the chosen direction: rising from below the level to at or above it, falling from above
// it to at or below it.
inline bool Crosses(double previous, double value, double level, bool rising) {
  return rising ? previous < level && value >= level : previous > level && value <= level;
}

}  // namespace vxsim

#endif
