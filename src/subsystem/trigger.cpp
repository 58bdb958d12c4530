// Triggering of AxSubsystem: start and reference triggers, triggered scan, and the two
// queries of trigger settings and capabilities. A threshold start trigger either uses
// the subsystem's own level comparison (when the driver lists the channels that have
// one) or a threshold DAC: the board's highest analog-output element, opened once and
// kept for the life of the subsystem.
#include <cstdint>
#include <cstring>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "subsystem/conversion.h"
#include "subsystem/subsystem.h"
#include "task/task.h"

namespace axi {

namespace {

constexpr int kDriverNoValue = VXE_NO_VALUE;  // tolerated where the driver may have nothing
constexpr int kThresholdDacResolution = 8;
constexpr double kRefusedGain = -1.0;  // a channel entry with this gain cannot carry a level

// Trigger capabilities.
constexpr int kCapSoftwareTrigger = AXI_CAP_TRIGGER_SOFTWARE;
constexpr int kCapExternalPositive = AXI_CAP_TRIGGER_EXTERNAL_POSITIVE;
constexpr int kCapExternalNegative = AXI_CAP_TRIGGER_EXTERNAL_NEGATIVE;
constexpr int kCapThresholdPositive = AXI_CAP_TRIGGER_THRESHOLD_POSITIVE;
constexpr int kCapThresholdNegative = AXI_CAP_TRIGGER_THRESHOLD_NEGATIVE;
constexpr int kCapReferenceExternalPositive = AXI_CAP_REFERENCE_EXTERNAL_POSITIVE;
constexpr int kCapReferenceExternalNegative = AXI_CAP_REFERENCE_EXTERNAL_NEGATIVE;
constexpr int kCapReferenceThresholdPositive = AXI_CAP_REFERENCE_THRESHOLD_POSITIVE;
constexpr int kCapReferenceThresholdNegative = AXI_CAP_REFERENCE_THRESHOLD_NEGATIVE;
constexpr int kCapPostTriggerCount = AXI_CAP_POST_TRIGGER_COUNT;
constexpr int kCapTriggeredScan = AXI_CAP_TRIGGERED_SCAN;
constexpr int kCapLargestTriggeredScanCount = AXI_CAP_TRIGGERED_SCAN_COUNT_MAX;
constexpr int kCapRetriggerSource = AXI_CAP_RETRIGGER_SOURCE;
constexpr int kCapRetriggerInternal = AXI_CAP_RETRIGGER_INTERNAL;
constexpr int kCapRetriggerExternal = AXI_CAP_RETRIGGER_EXTERNAL;
constexpr int kNoCapability = 0;  // the choice needs no capability

// Host trigger types.
constexpr int kTypeExternal = AXI_TRIGGER_EXTERNAL;
constexpr int kTypeThreshold = AXI_TRIGGER_THRESHOLD;
constexpr int kTypeSoftware = AXI_TRIGGER_SOFTWARE;

struct TriggerChoice {
  int capability;
  unsigned code;
};

// The driver code of a host trigger choice and the capability it needs, for the start
// trigger or the reference trigger; AXI_E_INVALID_TRIGGER_SETTING for a choice that does not exist.
TriggerChoice ChooseTrigger(int type, int polarity, bool reference) {
  if (type == kTypeSoftware) {
    return {reference ? kNoCapability : kCapSoftwareTrigger, VX_TRIG_SOFTWARE};
  }
  if ((type != kTypeExternal && type != kTypeThreshold) ||
      (polarity != AXI_POLARITY_POSITIVE && polarity != AXI_POLARITY_NEGATIVE)) {
    throw AxException(AXI_E_INVALID_TRIGGER_SETTING);
  }
  const bool negative = polarity == AXI_POLARITY_NEGATIVE;
  if (type == kTypeExternal) {
    if (negative) {
      return {reference ? kCapReferenceExternalNegative : kCapExternalNegative,
              VX_TRIG_EXTERNAL_NEGATIVE};
    }
    return {reference ? kCapReferenceExternalPositive : kCapExternalPositive,
            VX_TRIG_EXTERNAL_POSITIVE};
  }
  if (negative) {
    return {reference ? kCapReferenceThresholdNegative : kCapThresholdNegative,
            VX_TRIG_THRESHOLD_NEGATIVE};
  }
  return {reference ? kCapReferenceThresholdPositive : kCapThresholdPositive,
          VX_TRIG_THRESHOLD_POSITIVE};
}

// Collected by the VX_CAP_THRESHOLD_CHANNELS enumeration of one SetTrigger call.
struct ThresholdChannelScan {
  int channel = 0;
  int count = 0;
  bool found = false;
};

int CollectThresholdChannel(double first, double /*second*/, int64_t userValue) {
  auto* scan = reinterpret_cast<ThresholdChannelScan*>(static_cast<intptr_t>(userValue));
  ++scan->count;
  if (first == static_cast<double>(scan->channel)) scan->found = true;
  return 1;
}

// Collected by the subsystem enumeration of one SetTrigger call.
struct AnalogOutputScan {
  bool any = false;
  int highestElement = 0;
};

int CollectAnalogOutput(int type, int element, int64_t userValue) {
  auto* scan = reinterpret_cast<AnalogOutputScan*>(static_cast<intptr_t>(userValue));
  if (type == VX_SS_AO && (!scan->any || element > scan->highestElement)) {
    scan->any = true;
    scan->highestElement = element;
  }
  return 1;
}

template <typename Scan>
int64_t AsUserValue(Scan* scan) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(scan));
}

// Boards whose threshold DAC range differs from what the DAC itself reports.
struct DacRangeOverride {
  const char* model;
  double minVolts;
  double maxVolts;
};
constexpr DacRangeOverride kDacRangeOverrides[] = {
    {"KR1108", -10.0, 10.0},
    {"KR4414", 0.0, 10.0},
    {"KR4416", 0.0, 10.0},
};

// The first entry of the list for that channel, or null.
const ChannelEntry* FindEntry(IndexedList<ChannelEntry>& list, int channel) {
  const int count = list.Count();
  for (int i = 0; i < count; ++i) {
    const ChannelEntry& entry = list.At(i);
    if (entry.Channel == channel) return &entry;
  }
  return nullptr;
}

// Outputs the threshold level on the board's threshold DAC, opening it into `dac` first
// when it is not open yet (it stays open for the subsystem's life).
void OutputThresholdLevel(AxTask& task, IndexedList<ChannelEntry>& channels, VxSubsystemHandle& dac,
                          double level) {
  if (dac == 0) {
    AnalogOutputScan outputs;
    ThrowOnVxError(
        vxDaEnumSubsystems(task.BoardHandle(), &CollectAnalogOutput, AsUserValue(&outputs)));
    if (!outputs.any) throw AxException(AXI_E_NO_THRESHOLD_DAC);
    VxSubsystemHandle opened = 0;
    // Busy or missing: either way this board has no DAC for the level.
    if (vxDaGetDASS(task.BoardHandle(), VX_SS_AO, outputs.highestElement, &opened) != 0 ||
        opened == 0) {
      throw AxException(AXI_E_NO_THRESHOLD_DAC);
    }
    dac = opened;
  }

  int resolution = 0;
  ThrowOnVxError(vxDaGetResolution(dac, &resolution));
  if (resolution != kThresholdDacResolution) {
    // An output that can never serve as the DAC is given back rather than kept from
    // the tasks that could use it.
    vxDaReleaseDASS(dac);
    dac = 0;
    throw AxException(AXI_E_NO_THRESHOLD_DAC);
  }
  ThrowOnVxError(vxDaConfig(dac));
  int encoding = 0;
  ThrowOnVxError(vxDaGetEncoding(dac, &encoding));

  // The level is measured on channel 0 whatever the threshold channel is.
  const ChannelEntry* entry = FindEntry(channels, 0);
  if (entry == nullptr || entry->Gain == kRefusedGain) {
    throw AxException(AXI_E_CHANNEL_NOT_IN_LIST);
  }
  const double gain = entry->Gain;

  double maxVolts = 0.0;
  double minVolts = 0.0;
  ThrowOnVxError(vxDaGetRange(dac, &maxVolts, &minVolts));
  const char* model = task.BoardModel();
  for (const DacRangeOverride& board : kDacRangeOverrides) {
    if (std::strcmp(model, board.model) == 0) {
      minVolts = board.minVolts;
      maxVolts = board.maxVolts;
      break;
    }
  }

  const int64_t code = VoltsToCode(minVolts, maxVolts, 1.0, resolution, encoding, level * gain);
  ThrowOnVxError(vxDaPutSingleValue(dac, static_cast<int32_t>(code), 0, 1.0));
}

// A read of a trigger setting: VXE_NO_VALUE gives 0, other failures are thrown.
unsigned ReadTriggerSetting(int (*read)(VxSubsystemHandle, unsigned*), VxSubsystemHandle handle) {
  unsigned value = 0;
  const int result = read(handle, &value);
  if (result == kDriverNoValue) return 0;
  ThrowOnVxError(result);
  return value;
}

}  // namespace

void AxSubsystem::SetTriggerThresholdChannel(int channel) {
  m_ThresholdChannel = static_cast<unsigned>(channel);
}

void AxSubsystem::SetTrigger(int type, int polarity, double level, unsigned thresholdChannel) {
  Trace("Entering AxSubsystem::SetTrigger()");
  int supported[kCapThresholdNegative + 1] = {};
  for (int capability : {kCapExternalPositive, kCapExternalNegative, kCapThresholdPositive,
                         kCapThresholdNegative, kCapSoftwareTrigger}) {
    supported[capability] = Capability(capability);
  }
  const TriggerChoice choice = ChooseTrigger(type, polarity, false);
  if (supported[choice.capability] == 0) throw AxException(AXI_E_INVALID_TRIGGER_TYPE);
  ThrowOnVxError(vxDaSetTrigger(m_Handle, choice.code));

  if (type == kTypeThreshold) {
    const int channel = static_cast<int>(thresholdChannel);
    ThresholdChannelScan scan;
    scan.channel = channel;
    const int enumerated = vxDaEnumCapabilityValues(m_Handle, VX_CAP_THRESHOLD_CHANNELS,
                                                    &CollectThresholdChannel, AsUserValue(&scan));
    if (enumerated != kDriverNoValue) ThrowOnVxError(enumerated);
    if (scan.count > 0) {
      // The subsystem compares the level itself on the channels it listed.
      if (!scan.found) throw AxException(AXI_E_CHANNEL_NO_TRIGGER_MODE);
      if (FindEntry(m_ChannelList, channel) == nullptr) {
        throw AxException(AXI_E_CHANNEL_NOT_IN_LIST);
      }
      ThrowOnVxError(vxDaSetThresholdChannel(m_Handle, channel));
      ThrowOnVxError(vxDaSetThresholdLevel(m_Handle, level));
    } else {
      OutputThresholdLevel(*m_Task, m_ChannelList, m_ThresholdDac, level);
    }
  }

  ThrowOnVxError(vxDaConfig(m_Handle));
  m_State = SubsystemState::Configured;
}

void AxSubsystem::SetReferenceTrigger(int type, int polarity, unsigned postTriggerScans,
                                      double level, int thresholdChannel) {
  Trace("Entering AxSubsystem::SetReferenceTrigger()");
  int supported[kCapReferenceThresholdNegative + 1] = {};
  for (int capability : {kCapReferenceExternalPositive, kCapReferenceExternalNegative,
                         kCapReferenceThresholdPositive, kCapReferenceThresholdNegative}) {
    supported[capability] = Capability(capability);
  }
  const TriggerChoice choice = ChooseTrigger(type, polarity, true);
  if (choice.capability != kNoCapability && supported[choice.capability] == 0) {
    throw AxException(AXI_E_INVALID_TRIGGER_TYPE);
  }
  ThrowOnVxError(vxDaSetReferenceTrigger(m_Handle, choice.code));

  if (type == kTypeSoftware) {
    ThrowOnVxError(vxDaConfig(m_Handle));
    m_State = SubsystemState::Configured;
    return;
  }
  if (type == kTypeThreshold) {
    if (FindEntry(m_ChannelList, thresholdChannel) == nullptr) {
      throw AxException(AXI_E_CHANNEL_NOT_IN_LIST);
    }
    ThrowOnVxError(vxDaSetReferenceThresholdChannel(m_Handle, thresholdChannel));
    ThrowOnVxError(vxDaSetReferenceThresholdLevel(m_Handle, level));
  }
  if (Capability(kCapPostTriggerCount) == 0 && postTriggerScans != 0) {
    throw AxException(AXI_E_NO_POST_TRIGGER_COUNT);
  }
  ThrowOnVxError(vxDaSetPostTriggerScanCount(m_Handle, postTriggerScans));
  Config();
}

void AxSubsystem::SetTriggeredScan(bool enable, unsigned scanCount, int retriggerSource,
                                   double retriggerFrequency) {
  Trace("Entering AxSubsystem::SetTriggeredScan()");
  if (Capability(kCapTriggeredScan) == 0) throw AxException(AXI_E_NO_TRIGGERED_SCAN);
  ThrowOnVxError(vxDaSetTriggeredScanEnable(m_Handle, enable ? 1 : 0));
  if (!enable) return;

  // The largest count is unsigned on the driver's side.
  const unsigned largest = static_cast<unsigned>(Capability(kCapLargestTriggeredScanCount));
  if (scanCount > largest) throw AxException(AXI_E_TRIGGERED_SCAN_COUNT_TOO_LARGE);
  ThrowOnVxError(vxDaSetTriggeredScanCount(m_Handle, scanCount));

  if (Capability(kCapRetriggerSource) != 0) {
    ThrowOnVxError(vxDaSetRetriggerMode(m_Handle, VX_RETRIG_SOURCE));
    ThrowOnVxError(vxDaSetRetriggerSource(m_Handle, retriggerSource));
    if (retriggerSource == VX_TRIG_SOFTWARE) {
      ThrowOnVxError(vxDaSetRetriggerFrequency(m_Handle, retriggerFrequency));
    }
  } else if (retriggerSource == VX_TRIG_SOFTWARE) {
    if (Capability(kCapRetriggerInternal) == 0) throw AxException(AXI_E_TRIGGERED_SCAN_CONFIG);
    ThrowOnVxError(vxDaSetRetriggerMode(m_Handle, VX_RETRIG_INTERNAL));
    ThrowOnVxError(vxDaSetRetriggerFrequency(m_Handle, retriggerFrequency));
  } else if (retriggerSource == VX_TRIG_EXTERNAL_POSITIVE) {
    if (Capability(kCapRetriggerExternal) == 0) throw AxException(AXI_E_TRIGGERED_SCAN_CONFIG);
    ThrowOnVxError(vxDaSetRetriggerMode(m_Handle, VX_RETRIG_EXTERNAL));
  } else {
    throw AxException(AXI_E_TRIGGERED_SCAN_CONFIG);
  }
  Config();
}

void AxSubsystem::TriggerSettings(unsigned* triggerCode, unsigned* secondSetting, bool setTrigger,
                                  bool setSecondSetting) {
  if ((setTrigger && triggerCode == nullptr) || (setSecondSetting && secondSetting == nullptr)) {
    throw AxException(AXI_E_INVALID_RESULT_POINTER);
  }
  if (setTrigger) ThrowOnVxError(vxDaSetTrigger(m_Handle, *triggerCode));
  if (setSecondSetting) ThrowOnVxError(vxDaSetSecondaryTrigger(m_Handle, *secondSetting));
  if (setTrigger || setSecondSetting) ThrowOnVxError(vxDaConfig(m_Handle));

  const unsigned code = ReadTriggerSetting(&vxDaGetTrigger, m_Handle);
  const unsigned second = ReadTriggerSetting(&vxDaGetSecondaryTrigger, m_Handle);
  if (triggerCode != nullptr) *triggerCode = code;
  if (secondSetting != nullptr) *secondSetting = second;
}

void AxSubsystem::TriggerProperties(unsigned char* flags[8]) {
  // Queried in the driver's order, stored in the host's order of the flags.
  struct Query {
    int capability;
    int flag;
  };
  static constexpr Query kQueries[8] = {
      {AXI_CAP_TRIGGER_FLAG_21, 0},  {kCapExternalNegative, 1},    {kCapExternalPositive, 3},
      {kCapThresholdNegative, 2},    {kCapThresholdPositive, 4},   {kCapSoftwareTrigger, 5},
      {AXI_CAP_TRIGGER_FLAG_120, 6}, {AXI_CAP_TRIGGER_FLAG_119, 7}};
  for (const Query& query : kQueries) {
    const int value = Capability(query.capability);
    if (flags[query.flag] != nullptr) *flags[query.flag] = value != 0 ? 1 : 0;
  }
}

}  // namespace axi
