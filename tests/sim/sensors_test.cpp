// Sensor settings, unit conversions and TEDS records of the sensor board.
#include <cmath>
#include <cstring>

#include "sim_fixture.h"

namespace {

int32_t IntAt(const unsigned char* bytes, size_t offset) {
  int32_t v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

}  // namespace

using Sensors = SimTest;

TEST_F(Sensors, SettingsNeedAnAnalogInputAChannelAndTheCapability) {
  const VxSubsystemHandle sim1 = Subsystem("SIM1", VX_SS_AI, 0);
  const VxSubsystemHandle sim0 = Subsystem("SIM0", VX_SS_AI, 0);
  EXPECT_EQ(vxDaSetThermocoupleType(sim1, 3, 1500), 0);
  EXPECT_EQ(vxDaSetThermocoupleType(sim1, 8, 1500), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaSetThermocoupleType(sim0, 3, 1500), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaSetChannelMeasurementType(sim1, 0, 10), 0);
  EXPECT_EQ(vxDaSetRtdType(sim1, 1, 1609), 0);
  EXPECT_EQ(vxDaSetRtdCustomParam(sim1, 1, NAN), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetStrainBridgeConfig(sim1, 0, 6), 0);
  EXPECT_EQ(vxDaSetStrainBridgeConfig(sim1, 0, 7), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetExcitationSource(sim1, 0), 0);
  EXPECT_EQ(vxDaSetExcitationSource(sim1, 2), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetExcitationVoltage(sim1, 10.0), 0);  // limits 1..10 V are accepted
  EXPECT_EQ(vxDaSetExcitationVoltage(sim1, 10.5), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetDataFilterType(sim0, 1700), 0);  // no filters: only 1700
  EXPECT_EQ(vxDaSetDataFilterType(sim0, 1701), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaSetDataFilterType(sim1, 1701), 0);
  EXPECT_EQ(vxDaSetTerminationResistor(sim0, 2, 1), 0);
  EXPECT_EQ(vxDaSetShuntResistor(Subsystem("SIM0", VX_SS_AO, 0), 0, 1), VXE_NOT_SUPPORTED);
}

TEST_F(Sensors, FloatValuesAreEngineeringUnits) {
  const VxSubsystemHandle ss = Subsystem("SIM1", VX_SS_AI, 0);
  ASSERT_EQ(vxSimSetInput("SIM1", VX_SS_AI, 0, 4, 23.5), 0);  // e.g. degrees
  float value = 0;
  ASSERT_EQ(vxDaGetSingleFloatValue(ss, &value, 4, 1.0), 0);
  EXPECT_FLOAT_EQ(value, 23.5f);
  EXPECT_EQ(vxDaGetSingleFloatValue(ss, &value, 8, 1.0), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaGetSingleFloatValue(Subsystem("SIM0", VX_SS_DIN, 0), &value, 0, 1.0),
            VXE_NOT_SUPPORTED);
}

TEST_F(Sensors, StrainFromBridgeVolts) {
  struct Case {
    int config;
    double expected;
  };
  // Vr = (0.001 - 0) / 5 = 0.0002; gage factor 2, Poisson 0.3, no lead resistance.
  const double vr = 0.0002;
  const Case cases[] = {
      {0, -4 * vr / (2 * (1 + 2 * vr))},
      {2, -4 * vr / (2 * (1.3 - 2 * vr * (0.3 - 1)))},
      {3, -2 * vr / 2},
      {4, -vr / 2},
      {5, -2 * vr / (2 * 1.3)},
      {6, -2 * vr / (2 * (1.3 - vr * (0.3 - 1)))},
  };
  for (const Case& c : cases) {
    double strain = 0;
    ASSERT_EQ(vxDaConvertVoltsToStrain(c.config, 2.0, 0.001, 5.0, 0.3, 350, 0, 0, 0, &strain), 0);
    EXPECT_DOUBLE_EQ(strain, c.expected) << "bridge " << c.config;
  }
  double strain = 0;
  ASSERT_EQ(vxDaConvertVoltsToStrain(4, 2.0, 0.002, 5.0, 0.3, 350, 0, 0.001, 1.0, &strain), 0);
  EXPECT_DOUBLE_EQ(strain, -vr / 2);  // the offset is taken off first
  ASSERT_EQ(vxDaConvertVoltsToStrain(0, 2.0, 0.001, 5.0, 0.3, 350, 35, 0, 0, &strain), 0);
  EXPECT_DOUBLE_EQ(strain, -4 * vr / (2 * (1 + 2 * vr)) * 1.1);  // lead resistance
  EXPECT_EQ(vxDaConvertVoltsToStrain(7, 2.0, 0.001, 5.0, 0.3, 350, 0, 0, 0, &strain),
            VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaConvertVoltsToStrain(0, 2.0, 0.001, 0.0, 0.3, 350, 0, 0, 0, &strain),
            VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaConvertVoltsToStrain(0, 2.0, 0.001, 5.0, 0.3, 350, 0, 0, 0, nullptr),
            VXE_INVALID_ARGUMENT);
}

TEST_F(Sensors, BridgeUnitsFromRatedOutputOrSensitivity) {
  double units = 0;
  // 10 mV at 10 V excitation is 1 mV/V; rated 2 mV/V at 500 units full scale.
  ASSERT_EQ(vxDaConvertVoltsToBridgeUnits(500, 0.010, 10.0, 0, 0, 0, 2.0, 0, &units), 0);
  EXPECT_DOUBLE_EQ(units, 250.0);
  ASSERT_EQ(vxDaConvertVoltsToBridgeUnits(0, 0.010, 10.0, 0.004, 0, 0.2, 0, 2.0, &units), 0);
  EXPECT_DOUBLE_EQ(units, (1.0 - 0.2) / 0.004 * 2.0);
  EXPECT_EQ(vxDaConvertVoltsToBridgeUnits(500, 0.010, 10.0, 0, 0, 0, 0, 0, &units),
            VXE_INVALID_ARGUMENT);
}

TEST_F(Sensors, TedsRecordsByChannelAndBySerialNumber) {
  const VxSubsystemHandle ss = Subsystem("SIM1", VX_SS_AI, 0);
  VxTedsStrainRecord strain{};
  VxTedsBridgeRecord bridge{};
  ASSERT_EQ(vxDaGetTedsStrain(ss, 0, &strain), 0);
  EXPECT_EQ(IntAt(strain.bytes, 0), 17);      // manufacturer
  EXPECT_EQ(IntAt(strain.bytes, 4), 3350);    // model
  EXPECT_EQ(strain.bytes[8], 'B');            // version letter
  EXPECT_EQ(IntAt(strain.bytes, 12), 2);      // version
  EXPECT_EQ(IntAt(strain.bytes, 16), 40001);  // serial
  ASSERT_EQ(vxDaGetTedsBridgeSensor(ss, 1, &bridge), 0);
  EXPECT_EQ(IntAt(bridge.bytes, 16), 40002);
  EXPECT_EQ(vxDaGetTedsBridgeSensor(ss, 0, &bridge), VXE_NO_VALUE);  // channel 0 is strain
  EXPECT_EQ(vxDaGetTedsStrain(ss, 2, &strain), VXE_NO_VALUE);
  EXPECT_EQ(vxDaGetTedsStrain(ss, 8, &strain), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaGetTedsStrain(ss, 0, nullptr), VXE_INVALID_ARGUMENT);

  VxTedsStrainRecord decoded{};
  ASSERT_EQ(vxDaDecodeTedsStrain(40001, &decoded), 0);
  EXPECT_EQ(std::memcmp(decoded.bytes, strain.bytes, sizeof strain.bytes), 0);
  EXPECT_EQ(vxDaDecodeTedsStrain(40002, &decoded), VXE_NO_VALUE);  // that one is a bridge
  EXPECT_EQ(vxDaDecodeTedsBridgeSensor(40002, &bridge), 0);
}

TEST_F(Sensors, TedsFieldsCanBeSetByOffset) {
  Load(R"({"boards": [{"name": "A", "subsystems": [{"type": 0, "element": 0, "teds": {
           "3": {"kind": "strain", "serial": 5, "fields": {"20": 2.5, "92": "FUL", "72": 1.25}}}}]}]})");
  VxTedsStrainRecord record{};
  ASSERT_EQ(vxDaGetTedsStrain(Subsystem("A", VX_SS_AI, 0), 3, &record), 0);
  float f;
  double d;
  std::memcpy(&f, record.bytes + 20, sizeof f);
  std::memcpy(&d, record.bytes + 72, sizeof d);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(d, 1.25);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.bytes + 92), 3), "FUL");
  EXPECT_EQ(IntAt(record.bytes, 16), 5);
}
