// What the host can set on a subsystem. Each subsystem keeps two copies: the pending
// settings that the set calls change and the get calls report, and the active settings
// that vxDaConfig copies from them and that the running subsystem uses.
#ifndef VXSIM_SUBSYSTEM_SETTINGS_H
#define VXSIM_SUBSYSTEM_SETTINGS_H

#include <vector>

#include "description/description.h"
#include "vxdaapi.h"

namespace vxsim {

struct ChannelListEntry {
  int channel = 0;
  double gain = 1.0;
  int flag = 0;
};

// Per-channel sensor settings; stored as sent, so a measurement can use them later.
struct ChannelSensorSettings {
  int measurementType = 0;
  int thermocoupleType = 0;
  int currentSource = 0;
  int option = 0;
  int strainBridgeConfig = 0;
  int shuntResistor = 0;
  int rtdType = 0;
  double rtdCustom = 0.0;
  double rtdA = 0.0;
  double rtdB = 0.0;
  double rtdC = 0.0;
  int resistiveConfig = 0;
  double thermistorA = 0.0;
  double thermistorB = 0.0;
  double thermistorC = 0.0;
  double excitationCurrent = 0.0;
  int bridgeConfiguration = 0;
  // The bridge was last set up by vxDaSetBridgeConfiguration (the board computes the
  // bridge and delivers floats), not by vxDaSetStrainBridgeConfig (raw codes for the
  // host's own conversion).
  bool bridgeInBoard = false;
  int terminationResistor = 0;
};

struct Settings {
  int channelType = VX_INPUT_SINGLE_ENDED;
  std::vector<ChannelListEntry> channelList;
  double rangeMin = 0.0;
  double rangeMax = 0.0;

  int clockSource = VX_CLOCK_INTERNAL;
  double clockRequested = 0.0;  // the frequency last set
  double clockActual = 0.0;     // what the internal clock makes of it
  unsigned externalDivider = 1;
  unsigned syncMode = 0;
  int dataFlow = VX_DATAFLOW_CONTINUOUS;
  int wrapMode = VX_WRAP_NONE;

  unsigned trigger = VX_TRIG_SOFTWARE;
  unsigned secondaryTrigger = 0;
  unsigned referenceTrigger = VX_TRIG_SOFTWARE;
  int thresholdChannel = 0;
  double thresholdLevel = 0.0;
  int referenceThresholdChannel = 0;
  double referenceThresholdLevel = 0.0;
  unsigned postTriggerScanCount = 0;
  int triggeredScanEnable = 0;
  unsigned triggeredScanCount = 1;
  int retriggerMode = VX_RETRIG_INTERNAL;
  int retriggerSource = VX_TRIG_SOFTWARE;
  double retriggerFrequency = 0.0;

  int excitationSource = 0;
  double excitationVoltage = 0.0;
  int dataFilterType = 1700;
  std::vector<ChannelSensorSettings> sensors;

  int counterMode = VX_CTR_COUNT;
  int gateType = VX_GATE_NONE;
  unsigned pulseType = 0;
  double pulseWidth = 50.0;
  unsigned measureStartEdge = VX_EDGE_GATE_RISING;
  unsigned measureStopEdge = VX_EDGE_GATE_RISING;
  unsigned quadPrescale = 1;
  int quadIndexEnable = 0;
  unsigned quadScaleMode = 0;
};

// The settings of a subsystem fresh from vxDaGetDASS or vxDaResetSubsystem: a one-entry
// channel list (channel 0, gain 1), the described range, internal clock at 1 kHz.
Settings DefaultSettings(const SubsystemDesc& desc);

// The trigger code a triggered scan's later groups wait for: the retrigger mode decides
// (internal: the retrigger clock, 300; external: a rising edge, 301), or with mode 1302
// the source last set.
int RetriggerSource(const Settings& settings);

// Frequency every clocked subsystem starts with.
constexpr double kDefaultClockFrequency = 1000.0;

// The gain a channel-list entry keeps: the nearest described gain (ties to the lower),
// or the gain as given when the subsystem describes none.
double KeptGain(const SubsystemDesc& desc, double requested);

}  // namespace vxsim

#endif
