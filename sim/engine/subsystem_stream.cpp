// Clocked buffered runs: an analog input fills the buffers of its ready queue scan by
// scan, an analog output plays them, both at the actual clock rate. The clock engine
// calls StreamTicks in time order across subsystems; everything here runs under the
// simulator's lock and posts nothing itself, except the bulk of an input's batch, which
// StreamTicks may leave to its caller to make with the lock released.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "description/description_limits.h"
#include "description/type_defaults.h"
#include "engine/signal_model.h"
#include "engine/subsystem.h"

namespace vxsim {
namespace {

// Measurement types whose samples stay raw codes on a float-data board: the host
// converts strain and bridge-sensor volts itself.
constexpr int kStrainType = 10;
constexpr int kBridgeType = 12;

void WriteSample(Buffer& buffer, unsigned index, uint32_t word) {
  unsigned char* at = buffer.data.get() + static_cast<std::size_t>(index) * buffer.bytesPerSample;
  if (buffer.bytesPerSample == 2) {
    const auto half = static_cast<uint16_t>(word);
    std::memcpy(at, &half, sizeof half);
  } else {
    std::memcpy(at, &word, sizeof word);
  }
}

uint32_t ReadSample(const Buffer& buffer, unsigned index) {
  const unsigned char* at =
      buffer.data.get() + static_cast<std::size_t>(index) * buffer.bytesPerSample;
  if (buffer.bytesPerSample == 2) {
    uint16_t half = 0;
    std::memcpy(&half, at, sizeof half);
    return half;
  }
  uint32_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace

double Subsystem::RunRate() const {
  // An external clock runs at the frequency last set, but no faster than a described clock
  // may: faster, its ticks would fall on one instant of model time.
  return active_.clockSource == VX_CLOCK_EXTERNAL
             ? std::min(active_.clockRequested, kHighestClockHz)
             : active_.clockActual;
}

bool Subsystem::WritesFloats() const {
  if (!Has(VX_CAP_FLOAT_DATA) || BytesPerSample() != 4) return false;
  // The first entry of the channel list decides for the whole scan.
  const auto channel = static_cast<std::size_t>(active_.channelList.front().channel);
  const ChannelSensorSettings& sensor = active_.sensors[channel];
  if (sensor.measurementType == kStrainType) return false;
  if (sensor.measurementType == kBridgeType) return sensor.bridgeInBoard;
  return true;
}

void Subsystem::BeginStream(double now) {
  stream_ = StreamRun{};
  const double rate = RunRate();
  if (!IsAnalog(desc_.type) || !desc_.clock || active_.dataFlow != VX_DATAFLOW_CONTINUOUS ||
      !(rate > 0.0) || !std::isfinite(rate)) {
    return;
  }
  stream_.active = true;
  stream_.input = Is(VX_SS_AI);
  stream_.floats = stream_.input && WritesFloats();
  stream_.wrap = active_.wrapMode == VX_WRAP_MULTIPLE;
  stream_.start = now;
  stream_.rate = rate;
  stream_.fifo.assign(active_.channelList.size(), 0);
  if (stream_.input) stream_.sampler.Prepare(desc_, active_, now, rate, stream_.floats);
  ArmTriggers();
  stream_.resumeAt = std::max<std::size_t>(1, (ready.size() + inProcess.size()) / 2);
  // The first buffer is in process from the start.
  if (inProcess.empty() && !ready.empty()) {
    inProcess.push_back(ready.front());
    ready.pop_front();
  }
}

bool Subsystem::StreamCanEndNow() const {
  if (inProcess.empty()) return true;
  return stream_.input ? inProcess.front()->valid == 0 : stream_.position == 0;
}

void Subsystem::EndStream() {
  if (!inProcess.empty()) {
    const bool untouched = StreamCanEndNow();
    Buffer* current = inProcess.front();
    inProcess.pop_front();
    if (untouched) {
      ready.push_front(current);  // it goes first in the next run
    } else {
      done.push_back(current);  // an input's valid count says how much it holds
    }
  }
  stream_.active = false;
}

bool Subsystem::TickAllowed(uint64_t tick, double target, double limit, bool atLimit) const {
  const double t = stream_.TickTime(tick);
  if (t > target + kTimeSlack) return false;
  return t < limit || (atLimit && t == limit);
}

uint64_t Subsystem::AllowedTicks(double target, double limit, bool atLimit) const {
  const uint64_t tick = stream_.tick;
  if (!TickAllowed(tick, target, limit, atLimit)) return 0;
  const double bound = std::min(target + kTimeSlack, limit);
  // Unbounded (as fast as the buffers allow): as many as anything else permits.
  if (!std::isfinite(bound)) return std::numeric_limits<uint64_t>::max() / 2;
  const double reach = std::floor((bound - stream_.start) * stream_.rate);
  constexpr double kFurthest = 9.0e15;  // ticks a double still counts one by one
  uint64_t count = 1;
  if (reach > static_cast<double>(tick)) {
    count = static_cast<uint64_t>(std::min(reach, kFurthest)) - tick + 1;
  }
  // The estimate may be off by rounding: the exact test decides at both ends. Past the
  // furthest tick it is no estimate but a cap, and counting on up to the bound would
  // take longer than any run lasts.
  while (count > 1 && !TickAllowed(tick + count - 1, target, limit, atLimit)) --count;
  if (reach > kFurthest) return count;
  while (TickAllowed(tick + count, target, limit, atLimit)) ++count;
  return count;
}

double Subsystem::StreamTicks(double target, double limit, bool atLimit,
                              std::vector<unsigned>& messages, bool waitForBuffers,
                              PendingFill* deferred) {
  const std::size_t before = messages.size();
  double reached = -std::numeric_limits<double>::infinity();
  uint64_t steps = 0;
  // A run that begins to wait for a retrigger returns: the caller keeps a waiting run to
  // real time, which an unbounded target would pass.
  const bool awaited = StreamAwaitsTrigger();
  while (Streaming() && messages.size() == before && steps++ < kMostStepsAtOnce &&
         (awaited || !StreamAwaitsTrigger()) && TickAllowed(stream_.tick, target, limit, atLimit)) {
    if (stream_.trigger.Waiting()) {
      reached = stream_.TickTime(stream_.tick);
      if (!TriggerComes(stream_.trigger, ThresholdLevel())) {
        ++stream_.tick;
        continue;
      }
      BeginAtTrigger();  // this tick is the run's first: it is processed below
    }
    if (!stream_.input) {
      SkipPlayedScans(target, limit, atLimit);
      reached = stream_.TickTime(stream_.tick);
      OutputTick(messages);
      continue;
    }
    WatchReference();
    if (SkipToRetrigger(target, limit, atLimit)) {
      reached = stream_.TickTime(stream_.tick - 1);
      continue;
    }
    // A threshold reference is looked for tick by tick; a batch never passes the last
    // post-trigger scan, nor the end of a triggered scan's group (every tick of a batch
    // takes a scan).
    uint64_t allowed = AllowedTicks(target, limit, atLimit);
    if (stream_.reference.source == TriggerSource::kThreshold) allowed = 0;
    allowed = std::min(allowed, stream_.scansLeft);
    if (stream_.scan.on) {
      allowed = std::min(allowed, stream_.scan.groupEnd - std::min(stream_.scan.groupEnd,
                                                                   stream_.tick));
    }
    const uint64_t batch = InputBatch(allowed);
    if (batch > 0) {
      reached = stream_.TickTime(stream_.tick + batch - 1);
      if (deferred != nullptr && (batch - 1) * active_.channelList.size() >= kDeferredFillWords) {
        *deferred = BeginInputBatch(batch);
        break;
      }
      InputTicks(batch);
      continue;
    }
    reached = stream_.TickTime(stream_.tick);
    InputTick(messages, waitForBuffers);
    if (stream_.starved) break;  // model time waits for a buffer
  }
  return reached;
}

// ---- Input --------------------------------------------------------------------------

Buffer* Subsystem::InputBuffer() {
  if (!inProcess.empty()) return inProcess.front();
  Buffer* next = nullptr;
  if (!ready.empty()) {
    next = ready.front();
    ready.pop_front();
  } else if (stream_.wrap && !done.empty()) {
    // Wrap mode: the oldest finished buffer the host did not take is filled again.
    next = done.front();
    done.pop_front();
  } else {
    return nullptr;
  }
  next->valid = 0;
  inProcess.push_back(next);
  return next;
}

void Subsystem::RefreshLevels() {
  ScanSampler& sampler = stream_.sampler;
  for (std::size_t i = 0; i < sampler.Entries(); ++i) {
    const int channel = sampler.Channel(i);
    const auto fixed = fixedInputs_.find(channel);
    const bool rampCodes =
        !stream_.floats && desc_.signals[static_cast<std::size_t>(channel)].shape ==
                               SignalShape::kRamp;  // raw codes whatever is wired
    if (fixed != fixedInputs_.end()) {
      sampler.SetLevel(i, fixed->second);
    } else if (!rampCodes && SensorGivesValue(channel)) {
      sampler.UseSource(i, &Subsystem::SensedValue, this);
    } else if (sampler.FollowsOutput(i)) {
      const Subsystem* source = loopSources_[static_cast<std::size_t>(channel)];
      const int output = desc_.signals[static_cast<std::size_t>(channel)].channel;
      sampler.SetLevel(i, source == nullptr ? 0.0 : source->OutputVolts(output));
    } else {
      sampler.UseSignal(i);
    }
  }
}

void Subsystem::SampleScan() {
  stream_.sampler.Fill(stream_.tick, 1, reinterpret_cast<unsigned char*>(stream_.fifo.data()),
                       sizeof(uint32_t));
  stream_.fifoFull = true;
  stream_.fifoWritten = 0;
}

uint64_t Subsystem::InputBatch(uint64_t allowed) const {
  if (allowed == 0 || inProcess.empty() || stream_.fifoWritten != 0) return 0;
  const Buffer& buffer = *inProcess.front();
  const uint64_t n = active_.channelList.size();
  if (buffer.valid >= buffer.samples) return 0;
  // k ticks write the scan in the FIFO (if any) and k - 1 more; none of them may fill
  // the buffer, which the tick-by-tick path reports.
  const uint64_t scansBelowFull = (buffer.samples - buffer.valid - 1) / n;
  const uint64_t waiting = stream_.fifoFull ? 1 : 0;
  if (scansBelowFull < waiting) return 0;
  return std::min(allowed, scansBelowFull - waiting + 1);
}

PendingFill Subsystem::BeginInputBatch(uint64_t count) {
  Buffer& buffer = *inProcess.front();
  RefreshLevels();  // fixed inputs and followed outputs hold still between events
  if (stream_.fifoFull) {
    for (const uint32_t word : stream_.fifo) WriteSample(buffer, buffer.valid++, word);
  }
  PendingFill fill;
  fill.sampler = &stream_.sampler;
  fill.first = stream_.tick;
  fill.count = count - 1;
  fill.width = buffer.bytesPerSample;
  fill.out = buffer.data.get() + static_cast<std::size_t>(buffer.valid) * fill.width;
  return fill;
}

void Subsystem::EndInputBatch(const PendingFill& fill) {
  Buffer& buffer = *inProcess.front();
  buffer.valid += static_cast<unsigned>(fill.count * active_.channelList.size());
  stream_.tick += fill.count;
  if (stream_.scansLeft != TriggeredScan::kNever) stream_.scansLeft -= fill.count;
  TakeScan();
}

void Subsystem::TakeScan() {
  SampleScan();
  if (stream_.scansLeft != TriggeredScan::kNever) --stream_.scansLeft;
  ++stream_.tick;
}

void Subsystem::InputTicks(uint64_t count) {
  const PendingFill fill = BeginInputBatch(count);
  fill.Make();
  EndInputBatch(fill);
}

void Subsystem::InputTick(std::vector<unsigned>& messages, bool waitForBuffers) {
  if (stream_.fifoFull) {
    while (stream_.fifoWritten < stream_.fifo.size()) {
      Buffer* buffer = InputBuffer();
      if (buffer == nullptr) {
        if (waitForBuffers) {  // the scan waits in the FIFO until a buffer is given
          if (!stream_.starved) stream_.starvedSince = std::chrono::steady_clock::now();
          stream_.starved = true;
          return;
        }
        EndStarvedRun(messages);  // the scan is lost, the run ends
        return;
      }
      WriteSample(*buffer, buffer->valid++, stream_.fifo[stream_.fifoWritten++]);
      if (buffer->valid < buffer->samples) continue;
      inProcess.pop_front();
      FinishBuffer(buffer, messages);
      if (stream_.stopping) {
        EndStream();
        running_ = false;
        messages.push_back(VX_MSG_QUEUE_STOPPED);
        return;
      }
      if (!ready.empty()) InputBuffer();  // the next buffer is in process at once
    }
  }
  stream_.starved = false;
  if (stream_.scansLeft == 0) {
    EndWithScansTaken(messages);  // the last post-trigger scan is written
    return;
  }
  if (stream_.scan.Between(stream_.tick)) {
    // No scan comes before the next group: an orderly stop ends the run here.
    if (stream_.stopping) {
      EndWithScansTaken(messages);
      return;
    }
    if (!RetriggerComes()) {
      stream_.fifoFull = false;  // a tick between groups samples nothing
      stream_.fifoWritten = 0;
      ++stream_.tick;
      return;
    }
    BeginGroup();  // this tick takes the group's first scan
  }
  RefreshLevels();
  TakeScan();
}

void Subsystem::EndStarvedRun(std::vector<unsigned>& messages) {
  EndStream();
  running_ = false;
  messages.push_back(VX_MSG_QUEUE_DONE);
}

// ---- Output -------------------------------------------------------------------------

void Subsystem::SkipPlayedScans(double target, double limit, bool atLimit) {
  // Between two events nothing can observe the outputs, so whole scans of the buffer
  // being played are passed over, keeping its last scan for the tick that finishes it.
  const auto n = static_cast<unsigned>(active_.channelList.size());
  if (inProcess.empty() || stream_.played % n != 0) return;
  const Buffer& buffer = *inProcess.front();
  if (stream_.position > buffer.valid) return;
  const uint64_t scansLeft = (buffer.valid - stream_.position) / n;
  if (scansLeft < 2) return;
  const double bound = std::min(target + kTimeSlack, limit);
  if (!std::isfinite(bound)) return;
  const double reach = std::floor((bound - stream_.start) * stream_.rate);
  if (!(reach > static_cast<double>(stream_.tick))) return;
  const double room = reach - static_cast<double>(stream_.tick);  // may pass any count
  uint64_t skip =
      room < static_cast<double>(scansLeft - 1) ? static_cast<uint64_t>(room) : scansLeft - 1;
  while (skip > 0 && !TickAllowed(stream_.tick + skip, target, limit, atLimit)) --skip;
  stream_.position += static_cast<unsigned>(skip * n);
  stream_.played += skip * n;
  stream_.tick += skip;
}

Buffer* Subsystem::OutputBuffer(std::vector<unsigned>& messages) {
  // Every buffer queued now, plus one: passing more than that in one look means a
  // wrap-mode ring without a single sample, which plays nothing and ends.
  const std::size_t ring = ready.size() + inProcess.size() + 1;
  std::size_t passed = 0;
  while (true) {
    if (inProcess.empty()) {
      if (ready.empty() || passed > ring) break;
      inProcess.push_back(ready.front());
      ready.pop_front();
      stream_.position = 0;
    }
    Buffer* buffer = inProcess.front();
    if (stream_.position < buffer->valid) return buffer;
    // Played to its end: finished, or replayed later in wrap mode.
    inProcess.pop_front();
    stream_.position = 0;
    ++passed;
    if (stream_.wrap && !stream_.stopping) {
      ready.push_back(buffer);
      continue;
    }
    FinishBuffer(buffer, messages);
    if (stream_.stopping) {
      EndStream();
      running_ = false;
      messages.push_back(VX_MSG_QUEUE_STOPPED);
      messages.push_back(VX_MSG_IO_COMPLETE);
      return nullptr;
    }
  }
  // Nothing left to play: the run ends and the outputs keep their last codes.
  EndStream();
  running_ = false;
  messages.push_back(VX_MSG_IO_COMPLETE);
  return nullptr;
}

void Subsystem::OutputTick(std::vector<unsigned>& messages) {
  const std::size_t n = active_.channelList.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Buffer* buffer = OutputBuffer(messages);
    if (buffer == nullptr) return;
    const int channel = active_.channelList[stream_.played % n].channel;
    const int64_t raw = ReadSample(*buffer, stream_.position++);
    outputCodes_[static_cast<std::size_t>(channel)] =
        NormaliseCode(raw, desc_.resolution, desc_.encoding);
    ++stream_.played;
  }
  ++stream_.tick;
}

}  // namespace vxsim
