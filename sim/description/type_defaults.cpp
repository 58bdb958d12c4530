#include "description/type_defaults.h"

#include "vxdaapi.h"

namespace vxsim {
namespace {

constexpr double kBaseClock = 20000000.0;

// Capabilities every clocked streaming subsystem shares.
void AddStreaming(std::map<int, double>& caps) {
  for (int cap : {9, 16, 17, 21, 24, 25, 35, 36, 40, 51, 91, 99, 124}) caps[cap] = 1;
}

}  // namespace

bool IsKnownType(int type) {
  return type == VX_SS_AI || type == VX_SS_AO || type == VX_SS_DIN || type == VX_SS_DOUT ||
         type == VX_SS_CT;
}

bool IsAnalog(int type) {
  return type == VX_SS_AI || type == VX_SS_AO;
}

bool IsInput(int type) {
  return type == VX_SS_AI || type == VX_SS_DIN || type == VX_SS_CT;
}

const char* TypeName(int type) {
  switch (type) {
    case VX_SS_AI:
      return "analog input";
    case VX_SS_AO:
      return "analog output";
    case VX_SS_DIN:
      return "digital input";
    case VX_SS_DOUT:
      return "digital output";
    case VX_SS_CT:
      return "counter/timer";
    default:
      return "unknown subsystem type";
  }
}

TypeDefaults DefaultsFor(int type) {
  TypeDefaults d;
  switch (type) {
    case VX_SS_AI:
      d.channels = 16;
      d.resolution = 16;
      d.rangeMin = -10.0;
      d.rangeMax = 10.0;
      d.clock = ClockDesc{kBaseClock, 0.5, 500000.0};
      AddStreaming(d.capabilities);
      for (int cap : {12, 13, 18, 19, 23, 32, 49, 86, 87, 92, 119, 120, 129, 130, 131, 132, 133}) {
        d.capabilities[cap] = 1;
      }
      d.capabilities[VX_CAP_CHANNEL_LIST_SIZE] = 256;
      d.capabilities[88] = 256;  // largest triggered-scan count
      break;
    case VX_SS_AO:
      d.channels = 2;
      d.resolution = 16;
      d.rangeMin = -10.0;
      d.rangeMax = 10.0;
      d.clock = ClockDesc{kBaseClock, 0.5, 500000.0};
      AddStreaming(d.capabilities);
      d.capabilities[VX_CAP_SINGLE_ENDED] = 1;
      break;
    case VX_SS_DIN:
    case VX_SS_DOUT:
      d.lines = 32;
      d.capabilities[VX_CAP_SINGLE_VALUE] = 1;
      break;
    case VX_SS_CT:
      d.resolution = 32;
      d.clock = ClockDesc{kBaseClock, kBaseClock / 4294967295.0, kBaseClock / 2.0};
      for (int cap : {24, 25, 36, 51}) d.capabilities[cap] = 1;
      d.capabilities[VX_CAP_MEASURE_EDGES] = 15;
      break;
    default:
      break;
  }
  return d;
}

std::map<int, double> DerivedCapabilities(const SubsystemDesc& s) {
  std::map<int, double> caps;
  if (s.type == VX_SS_AO) caps[VX_CAP_CHANNEL_LIST_SIZE] = s.channels;
  const ClockDesc clock = s.clock.value_or(ClockDesc{});
  const bool clocked = s.clock.has_value();
  caps[61] = clock.max;
  caps[62] = clock.min;
  caps[65] = clocked ? 4294967295.0 : 0.0;  // largest external clock divider
  caps[66] = clocked ? 1.0 : 0.0;           // smallest external clock divider
  caps[67] = clock.base;
  caps[kCapChannelCount] = s.channels;
  return caps;
}

std::map<int, ValuePairs> DerivedValues(const SubsystemDesc& s) {
  std::map<int, ValuePairs> values;
  if (!IsAnalog(s.type)) return values;
  values[kCapRanges] = {{s.rangeMin, s.rangeMax}};
  if (!s.gains.empty()) {
    ValuePairs& gains = values[kCapGains];
    for (double gain : s.gains) gains.emplace_back(gain, 0.0);
  }
  return values;
}

SignalDesc DefaultSignal(const SubsystemDesc& s, int channel) {
  SignalDesc signal;
  switch (s.type) {
    case VX_SS_AI:
      // A sine at channel+1 Hz over half the range, so channels tell apart on a plot.
      signal.shape = SignalShape::kSine;
      signal.amplitude = (s.rangeMax - s.rangeMin) / 4.0;
      signal.offset = (s.rangeMax + s.rangeMin) / 2.0;
      signal.frequency = channel + 1.0;
      break;
    case VX_SS_CT:
      signal.shape = SignalShape::kRamp;
      signal.start = 0.0;
      signal.step = 1.0;
      signal.rate = 1000.0;
      break;
    default:
      signal.shape = SignalShape::kDc;
      signal.value = 0.0;
      break;
  }
  return signal;
}

}  // namespace vxsim
