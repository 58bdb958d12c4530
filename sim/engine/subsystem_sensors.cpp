// Sensor settings of analog inputs and their TEDS records. The driver stores what it
// is sent; the checks are those a sensor board makes: analog input only, channel in
// range, the feature's capability present.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "description/teds_layout.h"
#include "engine/sensor_math.h"
#include "engine/signal_model.h"
#include "engine/subsystem.h"
#include "log/last_error.h"

namespace vxsim {
namespace {

// Measurement types the board answers in engineering units.
constexpr int kTypeCurrent = 7;
constexpr int kTypeThermocouple = 8;
constexpr int kTypeRtd = 9;
constexpr int kTypeThermistor = 13;
constexpr int kTypeResistance = 14;

bool Measures(SensorKind kind, int type) {
  switch (kind) {
    case SensorKind::kTemperature:
      return type == kTypeThermocouple || type == kTypeRtd || type == kTypeThermistor;
    case SensorKind::kResistance:
      return type == kTypeResistance;
    case SensorKind::kCurrent:
      return type == kTypeCurrent;
    case SensorKind::kStrain:
    case SensorKind::kBridge:
      break;
  }
  return true;  // a bridge's output is on the wire whatever the channel measures
}

int RequireInput(const Subsystem& s) {
  if (!s.Is(VX_SS_AI)) return Fail(VXE_NOT_SUPPORTED, "sensor settings need an analog input");
  return VX_OK;
}

int RequireCap(const Subsystem& s, int cap) {
  if (cap != 0 && !s.Has(cap)) {
    return Fail(VXE_NOT_SUPPORTED, "this setting needs capability " + std::to_string(cap));
  }
  return VX_OK;
}

}  // namespace

template <typename T>
int Subsystem::SetSensor(int channel, T ChannelSensorSettings::*field, T value, int requiredCap) {
  int r = RequireInput(*this);
  if (r == VX_OK) r = CheckChannel(channel);
  if (r == VX_OK) r = RequireCap(*this, requiredCap);
  if (r != VX_OK) return r;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return Fail(VXE_INVALID_ARGUMENT, "the value must be finite");
  }
  pending_.sensors[static_cast<std::size_t>(channel)].*field = value;
  return VX_OK;
}

template int Subsystem::SetSensor<int>(int, int ChannelSensorSettings::*, int, int);
template int Subsystem::SetSensor<double>(int, double ChannelSensorSettings::*, double, int);

int Subsystem::SetExcitationSource(int source) {
  int r = RequireInput(*this);
  if (r != VX_OK) return r;
  if (source != 0 && source != 1) {
    return Fail(VXE_INVALID_ARGUMENT, "the excitation source must be 0 (internal) or 1 (external)");
  }
  r = RequireCap(*this, source == 0 ? 135 : 136);
  if (r != VX_OK) return r;
  pending_.excitationSource = source;
  return VX_OK;
}

int Subsystem::SetExcitationVoltage(double volts) {
  const int r = RequireInput(*this);
  if (r != VX_OK) return r;
  if (!std::isfinite(volts)) return Fail(VXE_INVALID_ARGUMENT, "the voltage must be finite");
  const double lowest = Capability(137);
  const double highest = Capability(138);
  if (highest > 0.0 && (volts < lowest || volts > highest)) {
    char text[96];
    std::snprintf(text, sizeof text, "the excitation voltage must be within %g..%g", lowest,
                  highest);
    return Fail(VXE_INVALID_ARGUMENT, text);
  }
  pending_.excitationVoltage = volts;
  return VX_OK;
}

int Subsystem::SetStrainBridgeConfig(int channel, int config) {
  if (config < 0 || config > 6) {
    return Fail(VXE_INVALID_ARGUMENT, "the bridge configuration must be within 0..6");
  }
  const int r = SetSensor(channel, &ChannelSensorSettings::strainBridgeConfig, config, 134);
  if (r == VX_OK) pending_.sensors[static_cast<std::size_t>(channel)].bridgeInBoard = false;
  return r;
}

int Subsystem::SetBridgeConfiguration(int channel, int config) {
  const int r = SetSensor(channel, &ChannelSensorSettings::bridgeConfiguration, config, 146);
  if (r == VX_OK) pending_.sensors[static_cast<std::size_t>(channel)].bridgeInBoard = true;
  return r;
}

int Subsystem::SetDataFilterType(int filter) {
  const int r = RequireInput(*this);
  if (r != VX_OK) return r;
  if (filter != 1700 && !Has(125)) {
    return Fail(VXE_NOT_SUPPORTED, "data filters other than 1700 need capability 125");
  }
  pending_.dataFilterType = filter;
  return VX_OK;
}

bool Subsystem::SensorGivesValue(int channel) const {
  const auto it = desc_.sensors.find(channel);
  if (it == desc_.sensors.end()) return false;
  return Measures(it->second.kind,
                  active_.sensors[static_cast<std::size_t>(channel)].measurementType);
}

double Subsystem::SensedValue(const void* self, int channel, double t, uint64_t k) {
  double value = 0.0;
  static_cast<const Subsystem*>(self)->SensorInput(channel, t, k, &value);
  return value;
}

bool Subsystem::SensorInput(int channel, double now, uint64_t k, double* value) const {
  const auto it = desc_.sensors.find(channel);
  if (it == desc_.sensors.end()) return false;
  const SensorDesc& sensor = it->second;
  const int type = active_.sensors[static_cast<std::size_t>(channel)].measurementType;
  if (!Measures(sensor.kind, type)) return false;
  const double quantity = AnalogValue(sensor.value, channel, now, k);
  const double excitation = active_.excitationVoltage;
  switch (sensor.kind) {
    case SensorKind::kStrain:
      *value = StrainBridgeVolts(sensor.bridge, sensor.gaugeFactor, sensor.poisson, quantity,
                                 excitation);
      break;
    case SensorKind::kBridge:
      *value = LoadBridgeVolts(sensor.ratedOutput, sensor.fullScale, quantity, excitation);
      break;
    default:
      *value = quantity;
      break;
  }
  return true;
}

int Subsystem::GetTeds(TedsKind kind, int channel, unsigned char* record) const {
  if (record == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the record");
  int r = RequireInput(*this);
  if (r == VX_OK) r = CheckChannel(channel);
  if (r != VX_OK) return r;
  const auto it = desc_.teds.find(channel);
  if (it == desc_.teds.end() || it->second.kind != kind) {
    return Fail(VXE_NO_VALUE, "channel " + std::to_string(channel) + " has no " +
                                  (kind == TedsKind::kStrain ? "strain" : "bridge-sensor") +
                                  " TEDS");
  }
  std::memcpy(record, it->second.bytes.data(), TedsRecordSize(kind));
  return VX_OK;
}

}  // namespace vxsim
