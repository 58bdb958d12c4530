// Channel list, range, clock, data flow, triggers and counter settings. Set calls
// change the pending settings; get calls report them; vxDaConfig makes them active.
#include <cmath>
#include <cstdio>
#include <string>

#include "description/clock_rule.h"
#include "description/type_defaults.h"
#include "engine/subsystem.h"
#include "log/last_error.h"

namespace vxsim {
namespace {

bool Finite(double v) {
  return std::isfinite(v);
}

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

constexpr int kStartTriggerCaps[5] = {16, 17, 9, 18, 19};  // software, external +/-, threshold +/-
constexpr int kReferenceTriggerCaps[5] = {0, 129, 130, 131, 132};  // software needs nothing

}  // namespace

// ---- Shared checks ------------------------------------------------------------------

int Subsystem::CheckChannel(int channel) const {
  if (channel < 0 || channel >= desc_.channels) {
    return Fail(VXE_BAD_CHANNEL, "channel " + std::to_string(channel) + " is outside 0.." +
                                     std::to_string(desc_.channels - 1));
  }
  return VX_OK;
}

int Subsystem::CheckPosition(unsigned position) const {
  if (position >= pending_.channelList.size()) {
    return Fail(VXE_INVALID_ARGUMENT, "position " + std::to_string(position) +
                                          " is beyond the channel list of " +
                                          std::to_string(pending_.channelList.size()));
  }
  return VX_OK;
}

int Subsystem::RequireClock() const {
  if (!desc_.clock) return Fail(VXE_NOT_SUPPORTED, "this subsystem has no clock");
  return VX_OK;
}

int Subsystem::RequireAnalog() const {
  if (!IsAnalog(desc_.type)) {
    return Fail(VXE_NOT_SUPPORTED, std::string("not available on a ") + TypeName(desc_.type));
  }
  return VX_OK;
}

bool Subsystem::HasTriggers() const {
  for (int cap : kStartTriggerCaps) {
    if (Has(cap)) return true;
  }
  return false;
}

int Subsystem::CheckTriggerCode(unsigned trigger, const int (&caps)[5]) const {
  static constexpr unsigned kCodes[5] = {VX_TRIG_SOFTWARE, VX_TRIG_EXTERNAL_POSITIVE,
                                         VX_TRIG_EXTERNAL_NEGATIVE, VX_TRIG_THRESHOLD_POSITIVE,
                                         VX_TRIG_THRESHOLD_NEGATIVE};
  for (int i = 0; i < 5; ++i) {
    if (kCodes[i] != trigger) continue;
    if (caps[i] != 0 && !Has(caps[i])) {
      return Fail(VXE_NOT_SUPPORTED, "trigger " + std::to_string(trigger) + " needs capability " +
                                         std::to_string(caps[i]));
    }
    return VX_OK;
  }
  return Fail(VXE_INVALID_ARGUMENT, "unknown trigger code " + std::to_string(trigger));
}

// ---- Channel list -------------------------------------------------------------------

int Subsystem::SetChannelListSize(unsigned size) {
  const double largest = Capability(VX_CAP_CHANNEL_LIST_SIZE);
  if (largest <= 0.0) return Fail(VXE_NOT_SUPPORTED, "this subsystem has no channel list");
  if (size == 0) return Fail(VXE_INVALID_ARGUMENT, "a channel list needs at least one entry");
  if (size > largest) {
    return Fail(VXE_LIST_TOO_LONG, "the channel list holds at most " + Num(largest) + " entries");
  }
  pending_.channelList.resize(size);
  return VX_OK;
}

int Subsystem::SetChannelListEntry(unsigned position, int channel) {
  int r = CheckPosition(position);
  if (r == VX_OK) r = CheckChannel(channel);
  if (r != VX_OK) return r;
  pending_.channelList[position].channel = channel;
  return VX_OK;
}

int Subsystem::SetChannelListGain(unsigned position, double gain) {
  if (!Has(VX_CAP_CHANNEL_LIST_GAIN)) return Fail(VXE_NOT_SUPPORTED, "gains are not settable");
  const int r = CheckPosition(position);
  if (r != VX_OK) return r;
  if (!Finite(gain) || gain <= 0.0) return Fail(VXE_INVALID_ARGUMENT, "a gain must be positive");
  pending_.channelList[position].gain = KeptGain(desc_, gain);
  return VX_OK;
}

int Subsystem::GetChannelListGain(unsigned position, double* gain) const {
  if (gain == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the gain");
  const int r = CheckPosition(position);
  if (r != VX_OK) return r;
  *gain = pending_.channelList[position].gain;
  return VX_OK;
}

int Subsystem::SetChannelListFlag(unsigned position, int flag) {
  if (!Has(VX_CAP_CHANNEL_LIST_FLAG)) return Fail(VXE_NOT_SUPPORTED, "flags are not settable");
  const int r = CheckPosition(position);
  if (r != VX_OK) return r;
  pending_.channelList[position].flag = flag;
  return VX_OK;
}

// ---- Range, resolution, encoding, input configuration -------------------------------

int Subsystem::SetRange(double maxVolts, double minVolts) {
  const int r = RequireAnalog();
  if (r != VX_OK) return r;
  if (!Finite(maxVolts) || !Finite(minVolts) || !(minVolts < maxVolts)) {
    return Fail(VXE_INVALID_ARGUMENT, "the range needs finite max above min (max comes first)");
  }
  // Conversions use the span and the middle: a range whose span overflows converts
  // every code to a non-finite value.
  if (!Finite(maxVolts - minVolts) || !Finite(maxVolts + minVolts)) {
    return Fail(VXE_INVALID_ARGUMENT, "the range's span or middle is too large to be finite");
  }
  pending_.rangeMax = maxVolts;
  pending_.rangeMin = minVolts;
  return VX_OK;
}

int Subsystem::GetRange(double* maxVolts, double* minVolts) const {
  if (maxVolts == nullptr || minVolts == nullptr) {
    return Fail(VXE_INVALID_ARGUMENT, "no place for the range");
  }
  const int r = RequireAnalog();
  if (r != VX_OK) return r;
  *maxVolts = pending_.rangeMax;
  *minVolts = pending_.rangeMin;
  return VX_OK;
}

int Subsystem::GetResolution(int* bits) const {
  if (bits == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the resolution");
  *bits = desc_.resolution;
  return VX_OK;
}

int Subsystem::GetEncoding(int* encoding) const {
  if (encoding == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the encoding");
  *encoding = desc_.encoding;
  return VX_OK;
}

int Subsystem::SetChannelType(int configuration) {
  int cap = 0;
  if (configuration == VX_INPUT_SINGLE_ENDED) {
    cap = VX_CAP_SINGLE_ENDED;
  } else if (configuration == VX_INPUT_DIFFERENTIAL) {
    cap = VX_CAP_DIFFERENTIAL;
  } else {
    return Fail(VXE_INVALID_ARGUMENT, "the input configuration must be 100 or 101");
  }
  if (!Has(cap)) {
    return Fail(VXE_NOT_SUPPORTED, "input configuration " + std::to_string(configuration) +
                                       " needs capability " + std::to_string(cap));
  }
  pending_.channelType = configuration;
  return VX_OK;
}

// ---- Clock and data flow ------------------------------------------------------------

int Subsystem::SetClockSource(int source) {
  const int r = RequireClock();
  if (r != VX_OK) return r;
  if (source != VX_CLOCK_INTERNAL && source != VX_CLOCK_EXTERNAL) {
    return Fail(VXE_INVALID_ARGUMENT, "the clock source must be 400 or 401");
  }
  pending_.clockSource = source;
  return VX_OK;
}

int Subsystem::GetClockSource(int* source) const {
  if (source == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the clock source");
  if (!desc_.clock) return Fail(VXE_NO_VALUE, "this subsystem has no clock");
  *source = pending_.clockSource;
  return VX_OK;
}

int Subsystem::SetClockFrequency(double hertz) {
  const int r = RequireClock();
  if (r != VX_OK) return r;
  if (!Finite(hertz) || hertz <= 0.0) {
    return Fail(VXE_INVALID_ARGUMENT, "the frequency must be positive");
  }
  pending_.clockRequested = hertz;
  pending_.clockActual = ActualFrequency(*desc_.clock, hertz);
  return VX_OK;
}

int Subsystem::GetClockFrequency(double* hertz) const {
  if (hertz == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the frequency");
  if (!desc_.clock) return Fail(VXE_NO_VALUE, "this subsystem has no clock");
  *hertz =
      pending_.clockSource == VX_CLOCK_EXTERNAL ? pending_.clockRequested : pending_.clockActual;
  return VX_OK;
}

int Subsystem::SetExternalClockDivider(unsigned divider) {
  const int r = RequireClock();
  if (r != VX_OK) return r;
  if (divider == 0) return Fail(VXE_INVALID_ARGUMENT, "the divider must be at least 1");
  pending_.externalDivider = divider;
  return VX_OK;
}

int Subsystem::GetExternalClockDivider(unsigned* divider) const {
  if (divider == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the divider");
  if (!desc_.clock) return Fail(VXE_NO_VALUE, "this subsystem has no clock");
  *divider = pending_.externalDivider;
  return VX_OK;
}

int Subsystem::SetSyncMode(unsigned mode) {
  if (!Has(VX_CAP_SYNC_MODE)) return Fail(VXE_NOT_SUPPORTED, "the sync mode is not settable");
  pending_.syncMode = mode;
  return VX_OK;
}

int Subsystem::SetDataFlow(int flow) {
  int cap = 0;
  if (flow == VX_DATAFLOW_CONTINUOUS) {
    cap = VX_CAP_CONTINUOUS;
  } else if (flow == VX_DATAFLOW_SINGLE_VALUE) {
    cap = VX_CAP_SINGLE_VALUE;
  } else {
    return Fail(VXE_INVALID_ARGUMENT, "the data flow must be 800 or 801");
  }
  if (!Has(cap)) {
    return Fail(VXE_NOT_SUPPORTED,
                "data flow " + std::to_string(flow) + " needs capability " + std::to_string(cap));
  }
  pending_.dataFlow = flow;
  return VX_OK;
}

int Subsystem::GetDataFlow(int* flow) const {
  if (flow == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the data flow");
  *flow = pending_.dataFlow;
  return VX_OK;
}

int Subsystem::SetWrapMode(int mode) {
  if (!Has(VX_CAP_BUFFERING)) return Fail(VXE_NOT_SUPPORTED, "this subsystem has no buffers");
  if (mode != VX_WRAP_NONE && mode != VX_WRAP_MULTIPLE) {
    return Fail(VXE_INVALID_ARGUMENT, "the wrap mode must be 1000 or 1002");
  }
  pending_.wrapMode = mode;
  return VX_OK;
}

// ---- Triggers -----------------------------------------------------------------------

int Subsystem::SetTrigger(unsigned trigger) {
  const int r = CheckTriggerCode(trigger, kStartTriggerCaps);
  if (r != VX_OK) return r;
  pending_.trigger = trigger;
  return VX_OK;
}

int Subsystem::GetTrigger(unsigned* trigger) const {
  if (trigger == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the trigger");
  if (!HasTriggers()) return Fail(VXE_NO_VALUE, "this subsystem has no triggers");
  *trigger = pending_.trigger;
  return VX_OK;
}

int Subsystem::SetSecondaryTrigger(unsigned value) {
  if (!HasTriggers()) return Fail(VXE_NOT_SUPPORTED, "this subsystem has no triggers");
  pending_.secondaryTrigger = value;
  return VX_OK;
}

int Subsystem::GetSecondaryTrigger(unsigned* value) const {
  if (value == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the value");
  if (!HasTriggers()) return Fail(VXE_NO_VALUE, "this subsystem has no triggers");
  *value = pending_.secondaryTrigger;
  return VX_OK;
}

int Subsystem::SetReferenceTrigger(unsigned trigger) {
  const int r = CheckTriggerCode(trigger, kReferenceTriggerCaps);
  if (r != VX_OK) return r;
  pending_.referenceTrigger = trigger;
  return VX_OK;
}

int Subsystem::SetThresholdChannel(int channel) {
  const int r = CheckChannel(channel);
  if (r != VX_OK) return r;
  if (const ValuePairs* allowed = Values(VX_CAP_THRESHOLD_CHANNELS)) {
    bool found = false;
    for (const auto& pair : *allowed) found = found || pair.first == channel;
    if (!found) {
      return Fail(VXE_BAD_CHANNEL,
                  "channel " + std::to_string(channel) + " has no threshold trigger");
    }
  }
  pending_.thresholdChannel = channel;
  return VX_OK;
}

int Subsystem::SetThresholdLevel(double volts) {
  if (!Finite(volts)) return Fail(VXE_INVALID_ARGUMENT, "the level must be a finite number");
  pending_.thresholdLevel = volts;
  return VX_OK;
}

int Subsystem::SetReferenceThresholdChannel(int channel) {
  const int r = CheckChannel(channel);
  if (r != VX_OK) return r;
  pending_.referenceThresholdChannel = channel;
  return VX_OK;
}

int Subsystem::SetReferenceThresholdLevel(double volts) {
  if (!Finite(volts)) return Fail(VXE_INVALID_ARGUMENT, "the level must be a finite number");
  pending_.referenceThresholdLevel = volts;
  return VX_OK;
}

int Subsystem::SetPostTriggerScanCount(unsigned count) {
  if (count != 0 && !Has(133)) {
    return Fail(VXE_NOT_SUPPORTED, "post-trigger scan counts need capability 133");
  }
  pending_.postTriggerScanCount = count;
  return VX_OK;
}

int Subsystem::SetTriggeredScanEnable(int enable) {
  if (enable != 0 && !Has(23)) return Fail(VXE_NOT_SUPPORTED, "triggered scan needs capability 23");
  pending_.triggeredScanEnable = enable;
  return VX_OK;
}

int Subsystem::SetTriggeredScanCount(unsigned count) {
  if (!Has(23)) return Fail(VXE_NOT_SUPPORTED, "triggered scan needs capability 23");
  if (count == 0 || count > Capability(88)) {
    return Fail(VXE_INVALID_ARGUMENT, "the scan count must be 1 to " + Num(Capability(88)));
  }
  pending_.triggeredScanCount = count;
  return VX_OK;
}

int Subsystem::SetRetriggerMode(int mode) {
  int cap = 0;
  if (mode == VX_RETRIG_INTERNAL) {
    cap = 86;
  } else if (mode == VX_RETRIG_EXTERNAL) {
    cap = 87;
  } else if (mode == VX_RETRIG_SOURCE) {
    cap = 92;
  } else {
    return Fail(VXE_INVALID_ARGUMENT, "the retrigger mode must be 1300, 1301 or 1302");
  }
  if (!Has(cap)) {
    return Fail(VXE_NOT_SUPPORTED, "retrigger mode " + std::to_string(mode) + " needs capability " +
                                       std::to_string(cap));
  }
  pending_.retriggerMode = mode;
  return VX_OK;
}

int Subsystem::SetRetriggerSource(int source) {
  if (!Has(92)) return Fail(VXE_NOT_SUPPORTED, "the retrigger source needs capability 92");
  // Software is the board's retrigger clock; the threshold sources use the start trigger's
  // comparator, so they need its capabilities.
  static constexpr int kRetriggerCaps[5] = {0, 0, 0, 18, 19};
  const int r = CheckTriggerCode(static_cast<unsigned>(source), kRetriggerCaps);
  if (r != VX_OK) return r;
  pending_.retriggerSource = source;
  return VX_OK;
}

int Subsystem::SetRetriggerFrequency(double hertz) {
  if (!Finite(hertz) || hertz <= 0.0) {
    return Fail(VXE_INVALID_ARGUMENT, "the frequency must be positive");
  }
  pending_.retriggerFrequency = hertz;
  return VX_OK;
}

// ---- Counters and quadrature decoders -----------------------------------------------

namespace {

int RequireCounter(const Subsystem& s) {
  if (!s.Is(VX_SS_CT)) return Fail(VXE_NOT_SUPPORTED, "not a counter/timer");
  return VX_OK;
}

}  // namespace

int Subsystem::SetCounterMode(int mode) {
  const int r = RequireCounter(*this);
  if (r != VX_OK) return r;
  if (mode < VX_CTR_COUNT || mode > VX_CTR_CONT_MEASURE) {
    return Fail(VXE_INVALID_ARGUMENT, "the counter mode must be within 700..706");
  }
  pending_.counterMode = mode;
  return VX_OK;
}

int Subsystem::SetGateType(int gate) {
  const int r = RequireCounter(*this);
  if (r != VX_OK) return r;
  if (gate < VX_GATE_NONE || gate > VX_GATE_LOW_EDGE) {
    return Fail(VXE_INVALID_ARGUMENT, "the gate type must be within 500..504");
  }
  pending_.gateType = gate;
  return VX_OK;
}

int Subsystem::SetPulseType(unsigned type) {
  const int r = RequireCounter(*this);
  if (r != VX_OK) return r;
  pending_.pulseType = type;
  return VX_OK;
}

int Subsystem::SetPulseWidth(double percent) {
  const int r = RequireCounter(*this);
  if (r != VX_OK) return r;
  if (!Finite(percent) || percent <= 0.0 || percent > 100.0) {
    return Fail(VXE_INVALID_ARGUMENT, "the pulse width is a percentage above 0, at most 100");
  }
  pending_.pulseWidth = percent;
  return VX_OK;
}

namespace {

int CheckEdge(const Subsystem& s, unsigned edge) {
  const int r = RequireCounter(s);
  if (r != VX_OK) return r;
  if (edge < VX_EDGE_GATE_RISING || edge > VX_EDGE_CLOCK_FALLING) {
    return Fail(VXE_INVALID_ARGUMENT, "the edge must be within 750..753");
  }
  const int mask = 1 << (edge - VX_EDGE_GATE_RISING);
  if ((static_cast<int>(s.Capability(VX_CAP_MEASURE_EDGES)) & mask) == 0) {
    return Fail(VXE_NOT_SUPPORTED, "edge " + std::to_string(edge) + " needs bit " +
                                       std::to_string(mask) + " of capability 96");
  }
  return VX_OK;
}

}  // namespace

int Subsystem::SetMeasureStartEdge(unsigned edge) {
  const int r = CheckEdge(*this, edge);
  if (r != VX_OK) return r;
  pending_.measureStartEdge = edge;
  return VX_OK;
}

int Subsystem::SetMeasureStopEdge(unsigned edge) {
  const int r = CheckEdge(*this, edge);
  if (r != VX_OK) return r;
  pending_.measureStopEdge = edge;
  return VX_OK;
}

int Subsystem::SetQuadDecoder(unsigned prescale, int indexEnable, unsigned scaleMode) {
  if (!Is(VX_SS_CT) || !Has(VX_CAP_QUADRATURE)) {
    return Fail(VXE_NOT_SUPPORTED, "not a quadrature decoder");
  }
  pending_.quadPrescale = prescale;
  pending_.quadIndexEnable = indexEnable;
  pending_.quadScaleMode = scaleMode;
  return VX_OK;
}

}  // namespace vxsim
