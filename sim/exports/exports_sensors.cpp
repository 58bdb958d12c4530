// Exports: sensor settings, unit conversions and TEDS.
#include <cstring>
#include <string>
#include <type_traits>

#include "description/teds_layout.h"
#include "engine/sensor_math.h"
#include "exports/call_frame.h"
#include "vxdaapi.h"

using namespace vxsim;

namespace {

using S = ChannelSensorSettings;

// The per-channel settings share one shape: channel, value, the capability they need.
template <typename T>
int ChannelSetting(const char* name, VxSubsystemHandle ss, int channel, T value,
                   T ChannelSensorSettings::*field, int cap) {
  const LogArg valueArg = std::is_floating_point_v<T> ? DoubleArg(static_cast<double>(value))
                                                      : SignedArg(static_cast<long long>(value));
  return SubsystemCall(
      name, ss, {HandleArg(ss), SignedArg(channel), valueArg},
      [&](Subsystem& s) -> int { return s.SetSensor(channel, field, value, cap); });
}

// Decoding from a source value: the source is the serial number of a TEDS record in
// the description, the only TEDS memories a simulated board has.
int Decode(Simulator& sim, TedsKind kind, uint64_t source, unsigned char* record) {
  if (record == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the record");
  for (const auto& board : sim.boards) {
    for (const auto& s : board->subsystems) {
      for (const auto& [channel, teds] : s->Desc().teds) {
        if (teds.kind == kind && teds.serial == source) {
          std::memcpy(record, teds.bytes.data(), TedsRecordSize(kind));
          return VX_OK;
        }
      }
    }
  }
  return Fail(VXE_NO_VALUE, "no TEDS of that kind has serial number " + std::to_string(source));
}

}  // namespace

extern "C" {

VXDAAPI int vxDaSetChannelMeasurementType(VxSubsystemHandle ss, int channel, int type) {
  return ChannelSetting("vxDaSetChannelMeasurementType", ss, channel, type, &S::measurementType,
                        VX_CAP_CHANNEL_TYPE);
}

VXDAAPI int vxDaSetThermocoupleType(VxSubsystemHandle ss, int channel, int type) {
  return ChannelSetting("vxDaSetThermocoupleType", ss, channel, type, &S::thermocoupleType, 111);
}

VXDAAPI int vxDaSetChannelCurrentSource(VxSubsystemHandle ss, int channel, int source) {
  return ChannelSetting("vxDaSetChannelCurrentSource", ss, channel, source, &S::currentSource, 0);
}

VXDAAPI int vxDaSetChannelOption(VxSubsystemHandle ss, int channel, int option) {
  return ChannelSetting("vxDaSetChannelOption", ss, channel, option, &S::option, 0);
}

VXDAAPI int vxDaSetExcitationSource(VxSubsystemHandle ss, int source) {
  return SubsystemCall("vxDaSetExcitationSource", ss, {HandleArg(ss), SignedArg(source)},
                       [&](Subsystem& s) -> int { return s.SetExcitationSource(source); });
}

VXDAAPI int vxDaSetExcitationVoltage(VxSubsystemHandle ss, double volts) {
  return SubsystemCall("vxDaSetExcitationVoltage", ss, {HandleArg(ss), DoubleArg(volts)},
                       [&](Subsystem& s) -> int { return s.SetExcitationVoltage(volts); });
}

VXDAAPI int vxDaSetStrainBridgeConfig(VxSubsystemHandle ss, int channel, int config) {
  return SubsystemCall(
      "vxDaSetStrainBridgeConfig", ss, {HandleArg(ss), SignedArg(channel), SignedArg(config)},
      [&](Subsystem& s) -> int { return s.SetStrainBridgeConfig(channel, config); });
}

VXDAAPI int vxDaSetShuntResistor(VxSubsystemHandle ss, int channel, int enable) {
  return ChannelSetting("vxDaSetShuntResistor", ss, channel, enable, &S::shuntResistor, 134);
}

VXDAAPI int vxDaSetDataFilterType(VxSubsystemHandle ss, int filterType) {
  return SubsystemCall("vxDaSetDataFilterType", ss, {HandleArg(ss), SignedArg(filterType)},
                       [&](Subsystem& s) -> int { return s.SetDataFilterType(filterType); });
}

VXDAAPI int vxDaSetRtdType(VxSubsystemHandle ss, int channel, int type) {
  return ChannelSetting("vxDaSetRtdType", ss, channel, type, &S::rtdType, 122);
}

VXDAAPI int vxDaSetRtdCustomParam(VxSubsystemHandle ss, int channel, double value) {
  return ChannelSetting("vxDaSetRtdCustomParam", ss, channel, value, &S::rtdCustom, 122);
}

VXDAAPI int vxDaSetRtdCoefficientA(VxSubsystemHandle ss, int channel, double value) {
  return ChannelSetting("vxDaSetRtdCoefficientA", ss, channel, value, &S::rtdA, 122);
}

VXDAAPI int vxDaSetRtdCoefficientB(VxSubsystemHandle ss, int channel, double value) {
  return ChannelSetting("vxDaSetRtdCoefficientB", ss, channel, value, &S::rtdB, 122);
}

VXDAAPI int vxDaSetRtdCoefficientC(VxSubsystemHandle ss, int channel, double value) {
  return ChannelSetting("vxDaSetRtdCoefficientC", ss, channel, value, &S::rtdC, 122);
}

VXDAAPI int vxDaSetResistiveSensorConfig(VxSubsystemHandle ss, int channel, int config) {
  return ChannelSetting("vxDaSetResistiveSensorConfig", ss, channel, config, &S::resistiveConfig,
                        0);
}

VXDAAPI int vxDaSetThermistorCoefficientA(VxSubsystemHandle ss, int channel, double value) {
  return ChannelSetting("vxDaSetThermistorCoefficientA", ss, channel, value, &S::thermistorA, 144);
}

VXDAAPI int vxDaSetThermistorCoefficientB(VxSubsystemHandle ss, int channel, double value) {
  return ChannelSetting("vxDaSetThermistorCoefficientB", ss, channel, value, &S::thermistorB, 144);
}

VXDAAPI int vxDaSetThermistorCoefficientC(VxSubsystemHandle ss, int channel, double value) {
  return ChannelSetting("vxDaSetThermistorCoefficientC", ss, channel, value, &S::thermistorC, 144);
}

VXDAAPI int vxDaSetChannelExcitationCurrent(VxSubsystemHandle ss, int channel, double amps) {
  return ChannelSetting("vxDaSetChannelExcitationCurrent", ss, channel, amps, &S::excitationCurrent,
                        106);
}

VXDAAPI int vxDaSetBridgeConfiguration(VxSubsystemHandle ss, int channel, int config) {
  return SubsystemCall(
      "vxDaSetBridgeConfiguration", ss, {HandleArg(ss), SignedArg(channel), SignedArg(config)},
      [&](Subsystem& s) -> int { return s.SetBridgeConfiguration(channel, config); });
}

VXDAAPI int vxDaSetTerminationResistor(VxSubsystemHandle ss, int channel, int enable) {
  return ChannelSetting("vxDaSetTerminationResistor", ss, channel, enable, &S::terminationResistor,
                        0);
}

VXDAAPI int vxDaConvertVoltsToStrain(int bridgeConfig, double gageFactor, double volts,
                                     double excitationVolts, double poissonRatio,
                                     double gageResistance, double leadResistance,
                                     double offsetVolts, double shuntCalibration, double* strain) {
  return DriverCall(
      "vxDaConvertVoltsToStrain",
      {SignedArg(bridgeConfig), DoubleArg(gageFactor), DoubleArg(volts), DoubleArg(excitationVolts),
       DoubleArg(poissonRatio), DoubleArg(gageResistance), DoubleArg(leadResistance),
       DoubleArg(offsetVolts), DoubleArg(shuntCalibration), OutArg(strain)},
      [&](Simulator&, Lock&) -> int {
        return VoltsToStrain(bridgeConfig, gageFactor, volts, excitationVolts, poissonRatio,
                             gageResistance, leadResistance, offsetVolts, shuntCalibration, strain);
      });
}

VXDAAPI int vxDaConvertVoltsToBridgeUnits(double fullScale, double volts, double excitationVolts,
                                          double sensitivity, double offsetVolts,
                                          double zeroBalance, double ratedOutput,
                                          double calibration, double* units) {
  return DriverCall("vxDaConvertVoltsToBridgeUnits",
                    {DoubleArg(fullScale), DoubleArg(volts), DoubleArg(excitationVolts),
                     DoubleArg(sensitivity), DoubleArg(offsetVolts), DoubleArg(zeroBalance),
                     DoubleArg(ratedOutput), DoubleArg(calibration), OutArg(units)},
                    [&](Simulator&, Lock&) -> int {
                      return VoltsToBridgeUnits(fullScale, volts, excitationVolts, sensitivity,
                                                offsetVolts, zeroBalance, ratedOutput, calibration,
                                                units);
                    });
}

VXDAAPI int vxDaGetTedsStrain(VxSubsystemHandle ss, int channel, VxTedsStrainRecord* record) {
  return SubsystemCall("vxDaGetTedsStrain", ss, {HandleArg(ss), SignedArg(channel), OutArg(record)},
                       [&](Subsystem& s) -> int {
                         return s.GetTeds(TedsKind::kStrain, channel,
                                          record ? record->bytes : nullptr);
                       });
}

VXDAAPI int vxDaGetTedsBridgeSensor(VxSubsystemHandle ss, int channel, VxTedsBridgeRecord* record) {
  return SubsystemCall(
      "vxDaGetTedsBridgeSensor", ss, {HandleArg(ss), SignedArg(channel), OutArg(record)},
      [&](Subsystem& s) -> int {
        return s.GetTeds(TedsKind::kBridge, channel, record ? record->bytes : nullptr);
      });
}

VXDAAPI int vxDaDecodeTedsStrain(uint64_t source, VxTedsStrainRecord* record) {
  return DriverCall("vxDaDecodeTedsStrain", {UnsignedArg(source), OutArg(record)},
                    [&](Simulator& sim, Lock&) -> int {
                      return Decode(sim, TedsKind::kStrain, source,
                                    record ? record->bytes : nullptr);
                    });
}

VXDAAPI int vxDaDecodeTedsBridgeSensor(uint64_t source, VxTedsBridgeRecord* record) {
  return DriverCall("vxDaDecodeTedsBridgeSensor", {UnsignedArg(source), OutArg(record)},
                    [&](Simulator& sim, Lock&) -> int {
                      return Decode(sim, TedsKind::kBridge, source,
                                    record ? record->bytes : nullptr);
                    });
}

}  // extern "C"
