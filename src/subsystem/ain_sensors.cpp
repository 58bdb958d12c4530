// AxAinSubsystem: sensor channel settings, channel scaling, the conversions of strain and
// bridge-sensor volts, and TEDS read through the task's subsystem.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "subsystem/ain.h"
#include "subsystem/teds_records.h"

namespace axi {

namespace {

// Capabilities of the sensor settings.
constexpr int kCapInternalCurrentSource = AXI_CAP_INTERNAL_CURRENT_SOURCE;
constexpr int kCapRtd = AXI_CAP_RTD;
constexpr int kCapDataFilter = AXI_CAP_DATA_FILTERS;
constexpr int kCapStrain = AXI_CAP_STRAIN;
constexpr int kCapInternalExcitation = AXI_CAP_INTERNAL_EXCITATION;
constexpr int kCapExternalExcitation = AXI_CAP_EXTERNAL_EXCITATION;
constexpr int kCapLowestExcitation = AXI_CAP_EXCITATION_VOLTAGE_MIN;
constexpr int kCapHighestExcitation = AXI_CAP_EXCITATION_VOLTAGE_MAX;
constexpr int kCapThermistor = AXI_CAP_THERMISTOR;
constexpr int kCapCurrent = AXI_CAP_CURRENT;
constexpr int kCapBridge = AXI_CAP_BRIDGE;
constexpr int kCapResistance = AXI_CAP_RESISTANCE;

// The driver's measurement types.
constexpr int kTypeVoltage = 0;
constexpr int kTypeCurrent = 7;
constexpr int kTypeThermocouple = 8;
constexpr int kTypeRtd = 9;
constexpr int kTypeStrain = 10;
// Shared by SensorSettings and BridgeConfigSettings, so this type does not say who does the bridge
// arithmetic. The Kind recorded in the channel entry does: kKindBridgeSensor is converted by the
// host, kKindFloatVoltage arrives computed.
constexpr int kTypeBridge = 12;
constexpr int kTypeThermistor = 13;
constexpr int kTypeResistance = 14;

constexpr int kExcitationInternal = AXI_EXCITATION_INTERNAL;
constexpr int kExcitationExternal = AXI_EXCITATION_EXTERNAL;
constexpr unsigned kLargestBridgeConfig = AXI_BRIDGE_FULL_III;
constexpr int kFilterNone = AXI_FILTER_NONE;  // accepted without data-filter support
constexpr int kRtdCustom = AXI_RTD_TYPE_CUSTOM_PARAMETER;
constexpr int kRtdCoefficients = AXI_RTD_TYPE_CUSTOM_COEFFICIENTS;

}  // namespace

// ---- Shared steps ----

int AxAinSubsystem::FindChannelEntry(int channel, int missingCode) {
  // Linear search from the front. With channels 3, 5, 3 in the list, channel 3 gives position 0,
  // and the entry at position 2 keeps its own settings. Callers hold the position, not a
  // reference, across their driver calls, so the list must not change before they use it.
  const int count = m_ChannelList.Count();
  for (int i = 0; i < count; ++i) {
    if (m_ChannelList.At(i).Channel == channel) return i;
  }
  throw AxException(missingCode);
}

void AxAinSubsystem::SendMeasurementType(int channel, int type) {
  // A board without channel types is passed over silently, which lets each setting call this
  // without a check of its own.
  if (m_ChannelTypeSupport != 0) {
    ThrowOnVxError(vxDaSetChannelMeasurementType(m_Handle, channel, type));
  }
}

void AxAinSubsystem::SendDataFilter(int filterType) {
  if (Capability(kCapDataFilter) == 0 && filterType != kFilterNone) {
    throw AxException(AXI_E_NO_DATA_FILTER);
  }
  // Also reached with kFilterNone on a board that lacks data filters, so the driver is told in
  // that case too. The call takes no channel: the filter goes to the subsystem handle, not to the
  // channel being set up.
  ThrowOnVxError(vxDaSetDataFilterType(m_Handle, filterType));
}

void AxAinSubsystem::CheckExcitation(int excitationSource, double excitationVoltage) {
  // Nothing is sent to the driver in this method, so a refusal here leaves both driver and channel
  // entry untouched. The order of the tests decides which code the host sees when several
  // capabilities are missing.
  if (Capability(kCapStrain) == 0) throw AxException(AXI_E_NO_STRAIN);
  const int external = Capability(kCapExternalExcitation);
  if (excitationSource == kExcitationExternal && external == 0) {
    throw AxException(AXI_E_NO_EXTERNAL_EXCITATION);
  }
  const int internal = Capability(kCapInternalExcitation);
  if (excitationSource == kExcitationInternal && internal == 0) {
    throw AxException(AXI_E_NO_INTERNAL_EXCITATION);
  }
  // The board's excitation limits, themselves accepted.
  if (internal != 0) {
    // The limits depend on what the board has, not on the source chosen. With internal excitation
    // present and an upper limit of 10 V, 10 V passes and 12 V is refused even for an external
    // source; on a board with external excitation alone the voltage is not tested here.
    if (excitationVoltage < CapabilityValue(kCapLowestExcitation)) {
      throw AxException(AXI_E_EXCITATION_TOO_LOW);
    }
    if (excitationVoltage > CapabilityValue(kCapHighestExcitation)) {
      throw AxException(AXI_E_EXCITATION_TOO_HIGH);
    }
  }
}

// Last step of the sensor settings. The position must come from FindChannelEntry on the unchanged
// list, and `update` fills in whatever parameters the kind's conversion needs.
template <typename Update>
void AxAinSubsystem::ConfigureAndRecord(int position, int kind, Update&& update) {
  // Must come before the entry is touched: if configuring throws, the entry and the published
  // conversion settings still describe the previous kind.
  Config();
  ChannelEntry& entry = m_ChannelList.At(position);
  update(entry);
  entry.Kind = kind;
  // Published after both the parameters and the kind are in place, so the handler cannot convert a
  // buffer with a new kind and old parameters.
  PublishConversionSettings();
}

void AxAinSubsystem::RequireCapabilities(std::initializer_list<CapabilityNeed> needs) {
  for (const CapabilityNeed& need : needs) {
    // Stops at the first missing capability, so the order of the list is part of the behaviour: an
    // RTD request on a board with neither RTD nor float data reports AXI_E_NO_RTD.
    if (Capability(need.capability) == 0) throw AxException(need.code);
  }
}

namespace {

// The `update` for kinds the host needs no sensor parameters for. Only Kind changes; excitation,
// SensorParam, Multiplier and Addend keep what earlier settings left there.
void KeepParameters(ChannelEntry&) {}

}  // namespace

// ---- Scaling and driver options ----

void AxAinSubsystem::SetChannelOption(unsigned channel, double addend, double multiplier,
                                      int currentSourceOption, int channelOption,
                                      unsigned char applyScaling,
                                      unsigned char applyDriverOptions) {
  const int ch = static_cast<int>(channel);
  // Looked up before either flag is tested, so an unlisted channel is refused even when nothing is
  // to be applied. The code differs from the AXI_E_CHANNEL_NOT_IN_LIST of the sensor settings.
  const int position = FindChannelEntry(ch, AXI_E_INVALID_CHANNEL_NUMBER);
  if (applyScaling) {
    // The channel measures volts again: the driver must stop delivering a sensor's units.
    // A float-data board delivers volts as floats, so the kind follows the board.
    SendMeasurementType(ch, kTypeVoltage);
    ChannelEntry& entry = m_ChannelList.At(position);
    // Applied as value * Multiplier + Addend: with multiplier 2 and addend 0.5, a reading of 1.5 V
    // becomes 3.5.
    entry.Addend = addend;
    entry.Multiplier = multiplier;
    // Replacing the kind also ends any strain or bridge conversion of the channel. The old
    // SensorParam values stay in the entry but ConvertSensorVolts no longer uses them.
    entry.Kind = Capability(AXI_CAP_FLOAT_DATA) != 0 ? kKindFloatVoltage : kKindVoltage;
    PublishConversionSettings();
  }
  if (applyDriverOptions) {
    ThrowOnVxError(vxDaSetChannelCurrentSource(m_Handle, ch, currentSourceOption));
    ThrowOnVxError(vxDaSetChannelOption(m_Handle, ch, channelOption));
  }
  // Reached with either flag, or with none set. Config() is not called here, unlike in the sensor
  // settings.
  m_State = SubsystemState::Idle;
}

// ---- Strain gauges and bridge sensors ----

void AxAinSubsystem::StrainSettings(int channel, int bridgeConfig, int excitationSource,
                                    double excitationVoltage, double p1, double p2, double p3,
                                    double p4, double p5, double p6) {
  Trace("Entering AxAinSubsystem::StrainSettings()");
  CheckExcitation(excitationSource, excitationVoltage);
  const int position = FindChannelEntry(channel, AXI_E_CHANNEL_NOT_IN_LIST);
  SendMeasurementType(channel, kTypeStrain);
  // The cast lets one comparison refuse both ends of the range: -1 becomes the largest unsigned
  // value and fails like any number above the last bridge type.
  if (static_cast<unsigned>(bridgeConfig) > kLargestBridgeConfig) {
    throw AxException(AXI_E_INVALID_BRIDGE_TYPE);
  }
  // Source and voltage are sent without a channel, while each entry records its own
  // ExcitationVoltage, which is the one its conversion uses.
  ThrowOnVxError(vxDaSetExcitationSource(m_Handle, excitationSource));
  ThrowOnVxError(vxDaSetExcitationVoltage(m_Handle, excitationVoltage));
  ThrowOnVxError(vxDaSetStrainBridgeConfig(m_Handle, channel, bridgeConfig));
  // Switches off a shunt left on by an earlier SetShuntResistor. A host that wants the shunt on
  // must therefore enable it after this call, not before.
  ThrowOnVxError(vxDaSetShuntResistor(m_Handle, channel, 0));
  ConfigureAndRecord(position, kKindStrain, [&](ChannelEntry& entry) {
    entry.ExcitationSource = excitationSource;
    entry.BridgeConfig = bridgeConfig;
    entry.ExcitationVoltage = excitationVoltage;
    const double params[] = {p1, p2, p3, p4, p5, p6};
    // p1 to p6 land in SensorParam[0] to [5] in order; [6] and [7] belong to the bridge-sensor
    // conversion and are not touched.
    for (int i = 0; i < 6; ++i) entry.SensorParam[i] = params[i];
  });
}

void AxAinSubsystem::SensorSettings(int channel, int excitationSource, double excitationVoltage,
                                    double p1, double p2, double p3, double p4, double p5,
                                    double p6) {
  Trace("Entering AxAinSubsystem::SensorSettings()");
  CheckExcitation(excitationSource, excitationVoltage);
  const int position = FindChannelEntry(channel, AXI_E_CHANNEL_NOT_IN_LIST);
  SendMeasurementType(channel, kTypeBridge);
  ThrowOnVxError(vxDaSetExcitationSource(m_Handle, excitationSource));
  ThrowOnVxError(vxDaSetExcitationVoltage(m_Handle, excitationVoltage));
  // Bridge 0 through the strain call: the board delivers codes for the host's conversion.
  ThrowOnVxError(vxDaSetStrainBridgeConfig(m_Handle, channel, 0));
  // As in StrainSettings, the shunt ends up off and has to be enabled afterwards if wanted.
  ThrowOnVxError(vxDaSetShuntResistor(m_Handle, channel, 0));
  ConfigureAndRecord(position, kKindBridgeSensor, [&](ChannelEntry& entry) {
    entry.ExcitationSource = excitationSource;
    entry.ExcitationVoltage = excitationVoltage;
    // Where the bridge conversion takes them; BridgeConfig, [1] and [3] keep their values.
    entry.SensorParam[6] = p1;
    // The positions must match the reads in ConvertSensorVolts, which passes [4], [6], [0], [2],
    // [7], [5] to the driver: that is p5, p1, p3, p4, p2, p6. Changing an index here means
    // changing it there as well.
    entry.SensorParam[7] = p2;
    entry.SensorParam[0] = p3;
    entry.SensorParam[2] = p4;
    entry.SensorParam[4] = p5;
    entry.SensorParam[5] = p6;
  });
}

void AxAinSubsystem::SetShuntResistor(int channel, unsigned char enable) {
  // Called for its check alone; the position is not needed because the shunt state is not kept in
  // the entry, and so nothing is published either.
  FindChannelEntry(channel, AXI_E_CHANNEL_NOT_IN_LIST);
  ThrowOnVxError(vxDaSetShuntResistor(m_Handle, channel, enable));
  Config();
}

double AxAinSubsystem::ConvertSensorVolts(const ChannelEntry& entry, double volts) {
  const double* p = entry.SensorParam;
  // Starts as the input, so a kind that needs no conversion returns its volts unchanged.
  double result = volts;
  if (entry.Kind == kKindStrain) {
    // Expects volts that are already scaled. The arguments do not follow the order of the array:
    // SensorParam[4] goes first and [1] before [0]. A driver error throws, which costs the handler
    // the whole buffer and leaves a gap marker.
    ThrowOnVxError(vxDaConvertVoltsToStrain(entry.BridgeConfig, p[4], volts,
                                            entry.ExcitationVoltage, p[1], p[0], p[2], p[3], p[5],
                                            &result));
  } else if (entry.Kind == kKindBridgeSensor) {
    ThrowOnVxError(vxDaConvertVoltsToBridgeUnits(p[4], volts, entry.ExcitationVoltage, p[6], p[0],
                                                 p[2], p[7], p[5], &result));
  }
  return result;
}

double AxAinSubsystem::ConvertFloatValue(const ChannelEntry& entry, double value) {
  if (entry.Kind != kKindFloatVoltage) return value;
  return value * entry.Multiplier + entry.Addend;
}

// Takes the entries as an argument instead of reading m_ChannelList, which the handler's thread
// must not touch. Works channel by channel, so the kind is tested once per column. With no entries
// the outer loop does not run and the zero stride is never used.
void AxAinSubsystem::ConvertFloatScans(const std::vector<ChannelEntry>& entries, double* values,
                                       unsigned count) {
  const unsigned n = static_cast<unsigned>(entries.size());
  for (unsigned c = 0; c < n; ++c) {
    const ChannelEntry& entry = entries[c];
    const bool volts = entry.Kind == kKindFloatVoltage || entry.Kind == kKindStrain ||
                       entry.Kind == kKindBridgeSensor;
    if (!volts) continue;  // the device's own units
    // Exact comparison is enough: it only detects factors that change nothing. The shortcut is for
    // float voltages alone, since strain and bridge channels need their conversion even when
    // unscaled.
    const bool unscaled = entry.Multiplier == 1.0 && entry.Addend == 0.0;
    if (entry.Kind == kKindFloatVoltage && unscaled) continue;
    // Every n-th value belongs to the same entry: with 3 entries and count 6, entry 1 covers
    // values 1 and 4. `count` is the number of values, not of scans.
    for (unsigned i = c; i < count; i += n) {
      const double scaled = values[i] * entry.Multiplier + entry.Addend;
      values[i] = entry.Kind == kKindFloatVoltage ? scaled : ConvertSensorVolts(entry, scaled);
    }
  }
}

// ---- Temperature, resistance, current and bridge measured by the board ----

void AxAinSubsystem::ThermocoupleSettings(int channel, int thermocoupleType, unsigned char,
                                          int filterType) {
  Trace("Entering AxAinSubsystem::ThermocoupleSettings()");
  // Thermocouple and temperature-stream support come from members, float data from a capability
  // query. All three are required before anything is sent.
  if (m_ThermocoupleSupport == 0) throw AxException(AXI_E_NO_THERMOCOUPLE);
  if (Capability(AXI_CAP_FLOAT_DATA) == 0) throw AxException(AXI_E_NO_FLOAT_DATA);
  if (m_TemperatureStreamSupport == 0) throw AxException(AXI_E_NO_TEMPERATURE_STREAM);
  SendDataFilter(filterType);
  const int position = FindChannelEntry(channel, AXI_E_CHANNEL_NOT_IN_LIST);
  SendMeasurementType(channel, kTypeThermocouple);
  ThrowOnVxError(vxDaSetThermocoupleType(m_Handle, channel, thermocoupleType));
  // Thermocouples, RTDs and thermistors share this kind, since their values are passed on as the
  // device delivers them, without Multiplier or Addend.
  ConfigureAndRecord(position, kKindTemperature, KeepParameters);
}

void AxAinSubsystem::RtdSettings(int channel, int rtdType, int resistiveConfig, double d1,
                                 double d2, double d3, double d4, int filterType) {
  Trace("Entering AxAinSubsystem::RtdSettings()");
  RequireCapabilities({{kCapRtd, AXI_E_NO_RTD}, {AXI_CAP_FLOAT_DATA, AXI_E_NO_FLOAT_DATA}});
  SendDataFilter(filterType);
  const int position = FindChannelEntry(channel, AXI_E_CHANNEL_NOT_IN_LIST);
  SendMeasurementType(channel, kTypeRtd);
  ThrowOnVxError(vxDaSetRtdType(m_Handle, channel, rtdType));
  // How many of the d arguments count depends on the type: the custom-parameter type sends d4
  // alone, the coefficients type sends d4 and then d1, d2, d3 as A, B, C, and other types ignore
  // all four.
  if (rtdType == kRtdCustom || rtdType == kRtdCoefficients) {
    ThrowOnVxError(vxDaSetRtdCustomParam(m_Handle, channel, d4));
  }
  if (rtdType == kRtdCoefficients) {
    ThrowOnVxError(vxDaSetRtdCoefficientA(m_Handle, channel, d1));
    ThrowOnVxError(vxDaSetRtdCoefficientB(m_Handle, channel, d2));
    ThrowOnVxError(vxDaSetRtdCoefficientC(m_Handle, channel, d3));
  }
  ThrowOnVxError(vxDaSetResistiveSensorConfig(m_Handle, channel, resistiveConfig));
  ConfigureAndRecord(position, kKindTemperature, KeepParameters);
}

void AxAinSubsystem::ThermistorSettings(int channel, double t1, double t2, double t3,
                                        int resistiveConfig, int filterType) {
  Trace("Entering AxAinSubsystem::ThermistorSettings()");
  RequireCapabilities(
      {{kCapThermistor, AXI_E_NO_THERMISTOR}, {AXI_CAP_FLOAT_DATA, AXI_E_NO_FLOAT_DATA}});
  SendDataFilter(filterType);
  const int position = FindChannelEntry(channel, AXI_E_CHANNEL_NOT_IN_LIST);
  SendMeasurementType(channel, kTypeThermistor);
  // The three coefficients are sent on every call; unlike the RTD settings, no type selects
  // whether they apply.
  ThrowOnVxError(vxDaSetThermistorCoefficientA(m_Handle, channel, t1));
  ThrowOnVxError(vxDaSetThermistorCoefficientB(m_Handle, channel, t2));
  ThrowOnVxError(vxDaSetThermistorCoefficientC(m_Handle, channel, t3));
  ThrowOnVxError(vxDaSetResistiveSensorConfig(m_Handle, channel, resistiveConfig));
  ConfigureAndRecord(position, kKindTemperature, KeepParameters);
}

void AxAinSubsystem::ResistanceSettings(int channel, double excitationCurrent,
                                        int resistiveConfig) {
  Trace("Entering AxAinSubsystem::ResistanceSettings()");
  // The internal current source is a requirement because it is selected unconditionally below,
  // before the excitation current is set.
  RequireCapabilities({{kCapResistance, AXI_E_NO_RESISTANCE},
                       {AXI_CAP_FLOAT_DATA, AXI_E_NO_FLOAT_DATA},
                       {kCapInternalCurrentSource, AXI_E_NO_INTERNAL_CURRENT_SOURCE}});
  const int position = FindChannelEntry(channel, AXI_E_CHANNEL_NOT_IN_LIST);
  SendMeasurementType(channel, kTypeResistance);
  ThrowOnVxError(vxDaSetChannelCurrentSource(m_Handle, channel, AXI_CURRENT_SOURCE_INTERNAL));
  ThrowOnVxError(vxDaSetChannelExcitationCurrent(m_Handle, channel, excitationCurrent));
  ThrowOnVxError(vxDaSetResistiveSensorConfig(m_Handle, channel, resistiveConfig));
  ConfigureAndRecord(position, kKindResistance, KeepParameters);
}

void AxAinSubsystem::CurrentSettings(int channel, double) {
  Trace("Entering AxAinSubsystem::CurrentSettings()");
  RequireCapabilities({{kCapCurrent, AXI_E_NO_CURRENT}, {AXI_CAP_FLOAT_DATA, AXI_E_NO_FLOAT_DATA}});
  const int position = FindChannelEntry(channel, AXI_E_CHANNEL_NOT_IN_LIST);
  SendMeasurementType(channel, kTypeCurrent);
  // The measurement type is the one channel setting sent for current. On a board without channel
  // types that step does nothing, and what remains is configuring and recording the kind.
  ConfigureAndRecord(position, kKindCurrent, KeepParameters);
}

void AxAinSubsystem::BridgeConfigSettings(int channel, int bridgeConfig, double) {
  Trace("Entering AxAinSubsystem::BridgeConfigSettings()");
  RequireCapabilities({{kCapBridge, AXI_E_NO_BRIDGE}, {AXI_CAP_FLOAT_DATA, AXI_E_NO_FLOAT_DATA}});
  const int position = FindChannelEntry(channel, AXI_E_CHANNEL_NOT_IN_LIST);
  SendMeasurementType(channel, kTypeBridge);
  // Set up through this call the board computes the bridge itself and delivers floats.
  ThrowOnVxError(vxDaSetBridgeConfiguration(m_Handle, channel, bridgeConfig));
  // Recorded as a float voltage, so ConvertSensorVolts leaves the values alone while the channel's
  // Multiplier and Addend still apply. bridgeConfig goes to the driver and is not stored in the
  // entry.
  ConfigureAndRecord(position, kKindFloatVoltage, KeepParameters);
}

void AxAinSubsystem::SetTerminationResistor(int channel, unsigned char enable) {
  Trace("Entering AxAinSubsystem::SetTerminationResistor()");
  // No list lookup or capability test comes first: whether the channel and board accept this is
  // left to the driver's return code.
  ThrowOnVxError(vxDaSetTerminationResistor(m_Handle, channel, enable));
  Config();
}

// ---- TEDS ----

void AxAinSubsystem::GetTedsStrainInfo(TedsBasicInfo* basic, TedsStrainInfo* strain, int channel) {
  VxTedsStrainRecord record{};  // cleared: fields the driver leaves alone read as 0
  // A driver error throws before the copy, so the caller's structures are written only after a
  // successful read.
  ThrowOnVxError(vxDaGetTedsStrain(m_Handle, channel, &record));
  CopyTedsStrain(record, basic, strain);
}

void AxAinSubsystem::GetTedsBridgeSensorInfo(TedsBasicInfo* basic, TedsBridgeSensorInfo* bridge,
                                             int channel) {
  // Cleared for the same reason as the strain record, and likewise copied out only once the driver
  // has succeeded.
  VxTedsBridgeRecord record{};
  ThrowOnVxError(vxDaGetTedsBridgeSensor(m_Handle, channel, &record));
  CopyTedsBridgeSensor(record, basic, bridge);
}

}  // namespace axi
