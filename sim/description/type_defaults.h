// What a subsystem of each type is when the description says nothing more: a good
// board of that type.
#ifndef VXSIM_TYPE_DEFAULTS_H
#define VXSIM_TYPE_DEFAULTS_H

#include <map>
#include <optional>

#include "description/description.h"

namespace vxsim {

bool IsKnownType(int type);
bool IsAnalog(int type);  // AI or AO
bool IsInput(int type);   // AI, DIN or counter/timer
const char* TypeName(int type);

struct TypeDefaults {
  int channels = 1;
  int lines = 0;
  int resolution = 0;
  int encoding = 200;
  double rangeMin = 0.0;
  double rangeMax = 0.0;
  std::optional<ClockDesc> clock;
  std::map<int, double> capabilities;  // before the values derived from the subsystem
};

TypeDefaults DefaultsFor(int type);

// Capabilities that tell a host what the description says of the subsystem (beyond
// what the driver API has calls for): its number of channels, its ranges and its gains.
constexpr int kCapChannelCount = 150;  // integer: channels (1 for ports and counters)
constexpr int kCapRanges = 151;        // values: [min, max] volts at gain 1 (analog only)
constexpr int kCapGains = 152;         // values: [gain, 0] for each described gain (analog only)

// Capabilities that follow from the subsystem's own keys (list size of an output,
// clock limits, channel count); the description's "capabilities" still override them.
std::map<int, double> DerivedCapabilities(const SubsystemDesc& subsystem);

// Value lists that follow from the subsystem's own keys (ranges, gains); the
// description's "values" still override them.
std::map<int, ValuePairs> DerivedValues(const SubsystemDesc& subsystem);

// The signal of a channel the description leaves alone.
SignalDesc DefaultSignal(const SubsystemDesc& subsystem, int channel);

}  // namespace vxsim

#endif
