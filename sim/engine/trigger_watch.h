// What a clocked run watches for: its start trigger (until it comes the run samples and
// plays nothing, and the tick at which it comes becomes tick 0 of the run) and, for an
// input, its reference trigger (the run ends a post-trigger count of scans after it).
// Owned by the run's StreamRun and guarded, like it, by the simulator's lock.
#ifndef VXSIM_TRIGGER_WATCH_H
#define VXSIM_TRIGGER_WATCH_H

#include <cstdint>
#include <limits>

namespace vxsim {

enum class TriggerSource {
  kNone,       // software trigger: nothing to wait for
  kThreshold,  // an analog input channel crossing a level
  kExternal,   // an edge at the trigger input (vxSimTrigger)
};

struct TriggerWatch {
  TriggerSource source = TriggerSource::kNone;
  bool rising = true;  // the direction of the crossing or edge
  // Threshold: the channel watched, the gain its value is compared at (a threshold DAC's
  // level is the host's level times the gain) and the level (for the start trigger, the
  // DAC's output is read at each look instead, when the board has one).
  int channel = 0;
  double gain = 1.0;
  double level = 0.0;
  // The value at the last tick looked at, and that tick (a tick is looked at once, even
  // when the run stands still at it waiting for a buffer).
  bool seenOne = false;
  double previous = 0.0;
  uint64_t lookedAt = std::numeric_limits<uint64_t>::max();
  // External: an edge came; the next tick the run reaches is the trigger's.
  bool edge = false;

  bool Waiting() const { return source != TriggerSource::kNone; }
};

// True when a signal going from `previous` to `value` between two ticks crosses `level` in
// the chosen direction: rising from below the level to at or above it, falling from above
// it to at or below it.
inline bool Crosses(double previous, double value, double level, bool rising) {
  return rising ? previous < level && value >= level : previous > level && value <= level;
}

}  // namespace vxsim

#endif
