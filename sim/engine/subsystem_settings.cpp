#include "engine/subsystem_settings.h"

#include <cmath>

#include "description/clock_rule.h"

namespace vxsim {

Settings DefaultSettings(const SubsystemDesc& desc) {
  Settings s;
  s.channelList.resize(1);
  s.rangeMin = desc.rangeMin;
  s.rangeMax = desc.rangeMax;
  if (desc.clock) {
    s.clockRequested = kDefaultClockFrequency;
    s.clockActual = ActualFrequency(*desc.clock, kDefaultClockFrequency);
  }
  s.sensors.resize(static_cast<std::size_t>(desc.channels));
  return s;
}

int RetriggerSource(const Settings& settings) {
  switch (settings.retriggerMode) {
    case VX_RETRIG_INTERNAL:
      return VX_TRIG_SOFTWARE;
    case VX_RETRIG_EXTERNAL:
      return VX_TRIG_EXTERNAL_POSITIVE;
    default:
      return settings.retriggerSource;
  }
}

double KeptGain(const SubsystemDesc& desc, double requested) {
  if (desc.gains.empty()) return requested;
  double best = desc.gains.front();
  for (double gain : desc.gains) {
    // Ascending order: a later gain wins only when strictly nearer, so ties go low.
    if (std::abs(gain - requested) < std::abs(best - requested)) best = gain;
  }
  return best;
}

}  // namespace vxsim
