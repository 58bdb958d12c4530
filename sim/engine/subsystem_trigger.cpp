// Start and reference triggers and triggered scans of clocked runs: which triggers a run
// watches for, the level a threshold compares with, and the tick at which a trigger or a
// retrigger comes. Runs under the simulator's lock, called from the run's ticks
// (subsystem_stream.cpp).
#include <algorithm>
#include <limits>

#include "engine/board.h"
#include "engine/subsystem.h"

namespace vxsim {
namespace {

// The watch for a driver trigger code; threshold triggers watch `channel` at `level`.
TriggerWatch WatchFor(unsigned code, int channel, double level) {
  TriggerWatch w;
  switch (code) {
    case VX_TRIG_EXTERNAL_POSITIVE:
    case VX_TRIG_EXTERNAL_NEGATIVE:
      w.source = TriggerSource::kExternal;
      w.rising = code == VX_TRIG_EXTERNAL_POSITIVE;
      break;
    case VX_TRIG_THRESHOLD_POSITIVE:
    case VX_TRIG_THRESHOLD_NEGATIVE:
      w.source = TriggerSource::kThreshold;
      w.rising = code == VX_TRIG_THRESHOLD_POSITIVE;
      w.channel = channel;
      w.level = level;
      break;
    default:
      break;  // software: nothing to wait for
  }
  return w;
}

}  // namespace

void Subsystem::ArmTriggers() {
  stream_.trigger = WatchFor(active_.trigger, active_.thresholdChannel, active_.thresholdLevel);
  stream_.reference = TriggerWatch{};
  stream_.scansLeft = TriggeredScan::kNever;
  stream_.scan = TriggeredScan{};
  if (!Is(VX_SS_AI)) {
    // Only an input has a channel to watch, a reference trigger to end on and scans to
    // group.
    if (stream_.trigger.source == TriggerSource::kThreshold) stream_.trigger = TriggerWatch{};
    return;
  }
  stream_.reference = WatchFor(active_.referenceTrigger, active_.referenceThresholdChannel,
                               active_.referenceThresholdLevel);
  CompareAsTheStartTrigger(stream_.trigger);
  if (active_.triggeredScanEnable != 0) ArmTriggeredScan();
}

void Subsystem::CompareAsTheStartTrigger(TriggerWatch& watch) const {
  // A board's own comparator sees the input. The DAC's comparator sees the amplified
  // input: its level is the host's level times the gain of the channel's first entry.
  if (watch.source != TriggerSource::kThreshold || ComparesLevelsItself()) return;
  for (const ChannelListEntry& entry : active_.channelList) {
    if (entry.channel == watch.channel) {
      watch.gain = entry.gain;
      break;
    }
  }
}

void Subsystem::ArmTriggeredScan() {
  TriggeredScan& scan = stream_.scan;
  const int source = RetriggerSource(active_);
  const double frequency = active_.retriggerFrequency;
  if (source == VX_TRIG_SOFTWARE) {
    if (!(frequency > 0.0)) return;  // refused by vxDaConfig: nothing would retrigger
    scan.internal = true;
    // Faster than the sample clock, a retrigger comes at every tick: groups follow each
    // other without a gap, as at the clock rate itself.
    scan.ticksPerRetrigger = std::max(1.0, stream_.rate / frequency);
    scan.slackTicks = kTimeSlack * stream_.rate;
  } else {
    // The threshold sources watch the start trigger's channel and level.
    scan.retrigger = WatchFor(static_cast<unsigned>(source), active_.thresholdChannel,
                              active_.thresholdLevel);
    CompareAsTheStartTrigger(scan.retrigger);
  }
  scan.on = true;
  scan.count = std::max(1u, active_.triggeredScanCount);
  scan.BeginGroup(0);  // the first group begins with the run, at its start trigger
}

bool Subsystem::RetriggerComes() {
  TriggeredScan& scan = stream_.scan;
  if (scan.internal) return stream_.tick >= scan.nextStart;
  return scan.retrigger.Waiting() && TriggerComes(scan.retrigger, ThresholdLevel());
}

void Subsystem::BeginGroup() {
  stream_.scan.BeginGroup(stream_.tick);
  // The next wait begins afresh: an edge during the group is not the next retrigger, and
  // the value at its first tick is where the comparison begins.
  TriggerWatch& watch = stream_.scan.retrigger;
  watch.edge = false;
  watch.seenOne = false;
  watch.lookedAt = std::numeric_limits<uint64_t>::max();
}

bool Subsystem::SkipToRetrigger(double target, double limit, bool atLimit) {
  // Between groups an internal retrigger's tick is known: the ticks before it sample
  // nothing and pass at once, unless something is still to be done at one of them.
  const TriggeredScan& scan = stream_.scan;
  if (!scan.internal || !scan.Between(stream_.tick) || scan.nextStart <= stream_.tick ||
      stream_.fifoFull || stream_.stopping || stream_.scansLeft == 0 ||
      stream_.reference.source == TriggerSource::kThreshold) {
    return false;
  }
  const uint64_t skip =
      std::min(AllowedTicks(target, limit, atLimit), scan.nextStart - stream_.tick);
  stream_.tick += skip;
  return skip > 0;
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

bool Subsystem::TriggerComes(TriggerWatch& watch, double level) {
  const uint64_t tick = stream_.tick;
  if (watch.lookedAt == tick) return false;  // looked at already: it did not come
  watch.lookedAt = tick;
  if (watch.source == TriggerSource::kExternal) {
    bool came = watch.edge;
    watch.edge = false;
    if (triggerSource_ != nullptr) {  // the wired input's edge, between two ticks
      const bool high = TriggerInputHigh(stream_.TickTime(tick));
      const bool before = watch.previous != 0.0;
      came = came || (watch.seenOne && (watch.rising ? !before && high : before && !high));
      watch.previous = high ? 1.0 : 0.0;
      watch.seenOne = true;
    }
    return came;
  }
  const double compared = InputValue(watch.channel, stream_.TickTime(tick), tick) * watch.gain;
  const bool came = watch.seenOne && Crosses(watch.previous, compared, level, watch.rising);
  watch.previous = compared;
  watch.seenOne = true;
  return came;
}

bool Subsystem::TriggerInputHigh(double now) const {
  const TriggerInputDesc& wired = *desc_.triggerInput;
  switch (triggerSource_->Type()) {
    case VX_SS_AO:
      return triggerSource_->OutputVolts(wired.channel) >= wired.level;
    case VX_SS_DOUT:
      return ((triggerSource_->OutputPort() >> wired.line) & 1u) != 0;
    default:
      return ((triggerSource_->InputPort(now) >> wired.line) & 1u) != 0;
  }
}

void Subsystem::BeginAtTrigger() {
  stream_.trigger.source = TriggerSource::kNone;
  stream_.start = stream_.TickTime(stream_.tick);
  stream_.tick = 0;
  if (stream_.input) {
    stream_.sampler.Prepare(desc_, active_, stream_.start, stream_.rate, stream_.floats);
  }
}

void Subsystem::WatchReference() {
  TriggerWatch& reference = stream_.reference;
  if (!reference.Waiting() || !TriggerComes(reference, reference.level)) return;
  reference.source = TriggerSource::kNone;
  // The scan of the trigger's tick (or, between groups, the next scan) is the first of
  // the post-trigger scans.
  stream_.scansLeft = active_.postTriggerScanCount;
}

void Subsystem::EndWithScansTaken(std::vector<unsigned>& messages) {
  if (!inProcess.empty() && inProcess.front()->valid > 0) {
    done.push_back(inProcess.front());
    inProcess.pop_front();
    messages.push_back(VX_MSG_BUFFER_DONE);
  }
  EndStream();  // a buffer in process without a sample goes back to the ready queue
  running_ = false;
  messages.push_back(VX_MSG_QUEUE_STOPPED);
}

void Subsystem::ExternalEdge() {
  if (!Streaming()) return;
  // The edge goes to what the run waits for first: its start, a retrigger between
  // groups, its reference.
  TriggerWatch* watch = &stream_.reference;
  if (stream_.trigger.Waiting()) {
    watch = &stream_.trigger;
  } else if (stream_.scan.Between(stream_.tick) &&
             stream_.scan.retrigger.source == TriggerSource::kExternal) {
    watch = &stream_.scan.retrigger;
  }
  if (watch->source == TriggerSource::kExternal) watch->edge = true;
}

}  // namespace vxsim
