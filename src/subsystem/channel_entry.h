// One selected channel of a subsystem's channel list, copied by value into the list.
#pragma once

#include <cstdint>

namespace axi {

// Measurement kinds of a channel (the Kind field).
enum MeasurementKind : int32_t {
  kKindVoltage = 0,
  kKindStrain = 1,
  kKindBridgeSensor = 2,
  kKindTemperature = 3,
  kKindResistance = 4,
  kKindCurrent = 5,
  kKindFloatVoltage = 6,
};

constexpr int kSensorParamCount = 8;

struct ChannelEntry {
  int32_t Channel = 0;
  double Gain = 1.0;
  bool Flag = false;        // loaded with vxDaSetChannelListFlag where the driver supports it
  double Multiplier = 1.0;  // applied after conversion to volts
  double Addend = 0.0;      // added after the multiplier
  int32_t Kind = kKindVoltage;

  // Sensor settings of analog-input channels (strain and bridge sensors); unused by the
  // other kinds.
  int32_t BridgeConfig = 0;
  int32_t ExcitationSource = 0;  // 0 internal, 1 external
  double ExcitationVoltage = 0.0;
  double SensorParam[kSensorParamCount] = {};
};

}  // namespace axi
