// Start triggers of clocked runs: which trigger a run waits for, the level a threshold
// trigger compares with, and the tick at which the trigger comes. Runs under the
// simulator's lock, called from the run's ticks (subsystem_stream.cpp).
#include "engine/board.h"
#include "engine/subsystem.h"

namespace vxsim {

void Subsystem::ArmStartTrigger() {
  StartTrigger& t = stream_.trigger;
  t = StartTrigger{};
  switch (active_.trigger) {
    case VX_TRIG_EXTERNAL_POSITIVE:
    case VX_TRIG_EXTERNAL_NEGATIVE:
      t.wait = StartWait::kExternal;
      t.rising = active_.trigger == VX_TRIG_EXTERNAL_POSITIVE;
      break;
    case VX_TRIG_THRESHOLD_POSITIVE:
    case VX_TRIG_THRESHOLD_NEGATIVE:
      if (!Is(VX_SS_AI)) break;  // only an input has a channel to watch
      t.wait = StartWait::kThreshold;
      t.rising = active_.trigger == VX_TRIG_THRESHOLD_POSITIVE;
      t.channel = active_.thresholdChannel;
      // A board's own comparator sees the input. The DAC's comparator sees the amplified
      // input: its level is the host's level times the gain of the channel's first entry.
      if (ComparesLevelsItself()) break;
      for (const ChannelListEntry& entry : active_.channelList) {
        if (entry.channel == t.channel) {
          t.gain = entry.gain;
          break;
        }
      }
      break;
    default:
      break;  // software: the run begins at once
  }
}

bool Subsystem::ComparesLevelsItself() const {
  const ValuePairs* own = Values(VX_CAP_THRESHOLD_CHANNELS);
  return own != nullptr && !own->empty();
}

double Subsystem::ThresholdLevel() const {
  if (ComparesLevelsItself()) return active_.thresholdLevel;
  // The threshold DAC: the board's analog output of the highest element, at the code
  // last written to its channel 0 (0 V before any).
  const Subsystem* dac = nullptr;
  for (const auto& s : board_.subsystems) {
    if (s->Is(VX_SS_AO) && (dac == nullptr || s->Element() > dac->Element())) dac = s.get();
  }
  return dac == nullptr ? active_.thresholdLevel : dac->OutputVolts(0);
}

bool Subsystem::StartTriggerComes() {
  StartTrigger& t = stream_.trigger;
  if (t.wait == StartWait::kExternal) {
    const bool came = t.edge;
    t.edge = false;
    return came;
  }
  const uint64_t tick = stream_.tick;
  const double compared = InputValue(t.channel, stream_.TickTime(tick), tick) * t.gain;
  const bool came = t.seenOne && Crosses(t.previous, compared, ThresholdLevel(), t.rising);
  t.previous = compared;
  t.seenOne = true;
  return came;
}

void Subsystem::BeginAtTrigger() {
  stream_.trigger.wait = StartWait::kNone;
  stream_.start = stream_.TickTime(stream_.tick);
  stream_.tick = 0;
  if (stream_.input) {
    stream_.sampler.Prepare(desc_, active_, stream_.start, stream_.rate, stream_.floats);
  }
}

void Subsystem::ExternalEdge() {
  if (StreamAwaitsTrigger() && stream_.trigger.wait == StartWait::kExternal) {
    stream_.trigger.edge = true;
  }
}

}  // namespace vxsim
