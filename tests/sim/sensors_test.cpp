// Sensor settings, unit conversions and TEDS records of the sensor board.
#include <cmath>
#include <cstring>
#include <string>

#include "sim_fixture.h"

namespace {

// Copies four bytes out in the host's byte order. The memcpy avoids the alignment and aliasing
// trouble of casting the byte pointer to int32_t. The caller must keep offset + 4 within the
// record, as nothing here checks it.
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
  // SIM1 takes channels 0 to 7, so 3 passes and 8 is a bad channel. SIM0 refuses the same channel
  // 3 for lack of the capability, which gives a different code.
  EXPECT_EQ(vxDaSetThermocoupleType(sim1, 3, 1500), 0);
  EXPECT_EQ(vxDaSetThermocoupleType(sim1, 8, 1500), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaSetThermocoupleType(sim0, 3, 1500), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaSetChannelMeasurementType(sim1, 0, 10), 0);
  EXPECT_EQ(vxDaSetRtdType(sim1, 1, 1609), 0);
  EXPECT_EQ(vxDaSetRtdCustomParam(sim1, 1, NAN), VXE_INVALID_ARGUMENT);
  // Bridge configurations run from 0 to 6, so 6 is the last one accepted.
  EXPECT_EQ(vxDaSetStrainBridgeConfig(sim1, 0, 6), 0);
  EXPECT_EQ(vxDaSetStrainBridgeConfig(sim1, 0, 7), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetExcitationSource(sim1, 0), 0);
  EXPECT_EQ(vxDaSetExcitationSource(sim1, 2), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetExcitationVoltage(sim1, 10.0), 0);  // limits 1..10 V are accepted
  EXPECT_EQ(vxDaSetExcitationVoltage(sim1, 10.5), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetDataFilterType(sim0, 1700), 0);  // no filters: only 1700
  EXPECT_EQ(vxDaSetDataFilterType(sim0, 1701), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaSetDataFilterType(sim1, 1701), 0);
  // SIM0 refuses thermocouple types above but accepts this, so support is decided setting by
  // setting and not for the board as a whole.
  EXPECT_EQ(vxDaSetTerminationResistor(sim0, 2, 1), 0);
  EXPECT_EQ(vxDaSetShuntResistor(Subsystem("SIM0", VX_SS_AO, 0), 0, 1), VXE_NOT_SUPPORTED);
}

TEST_F(Sensors, FloatValuesAreEngineeringUnits) {
  const VxSubsystemHandle ss = Subsystem("SIM1", VX_SS_AI, 0);
  ASSERT_EQ(vxSimSetInput("SIM1", VX_SS_AI, 0, 4, 23.5), 0);  // e.g. degrees
  float value = 0;
  // The value comes back as it was put in, 23.5, with no conversion to a code and no scaling to
  // volts.
  ASSERT_EQ(vxDaGetSingleFloatValue(ss, &value, 4, 1.0), 0);
  EXPECT_FLOAT_EQ(value, 23.5f);
  EXPECT_EQ(vxDaGetSingleFloatValue(ss, &value, 8, 1.0), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaGetSingleFloatValue(Subsystem("SIM0", VX_SS_DIN, 0), &value, 0, 1.0),
            VXE_NOT_SUPPORTED);
}

// Checks the volts-to-strain conversion against the closed formula of each bridge type, then the
// offset, the lead resistance and the refused arguments. The numbers after the bridge type are
// gage factor, measured volts, excitation, Poisson ratio, gage resistance, lead resistance and
// unstrained volts.
TEST_F(Sensors, StrainFromBridgeVolts) {
  struct Case {
    int config;
    double expected;
  };
  // Vr = (0.001 - 0) / 5 = 0.0002; gage factor 2, Poisson 0.3, no lead resistance.
  const double vr = 0.0002;
  // With vr = 0.0002, bridge 4 gives -0.0002 / 2 = -0.0001, and bridge 3, with twice the output
  // for the same strain, -0.0002. Bridge 5 also divides by 1 + 0.3, giving about -0.000154. The
  // extra vr terms for 0, 2 and 6 correct for the bridge not being linear.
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
  // (0.002 - 0.001) / 5 is again 0.0002, so the result must equal the bridge 4 row of the table.
  ASSERT_EQ(vxDaConvertVoltsToStrain(4, 2.0, 0.002, 5.0, 0.3, 350, 0, 0.001, 1.0, &strain), 0);
  EXPECT_DOUBLE_EQ(strain, -vr / 2);  // the offset is taken off first
  // 35 ohms of lead on a 350 ohm gage scales the strain by 1 + 35 / 350 = 1.1.
  ASSERT_EQ(vxDaConvertVoltsToStrain(0, 2.0, 0.001, 5.0, 0.3, 350, 35, 0, 0, &strain), 0);
  EXPECT_DOUBLE_EQ(strain, -4 * vr / (2 * (1 + 2 * vr)) * 1.1);  // lead resistance
  EXPECT_EQ(vxDaConvertVoltsToStrain(7, 2.0, 0.001, 5.0, 0.3, 350, 0, 0, 0, &strain),
            VXE_INVALID_ARGUMENT);
  // The excitation is a divisor, so zero has to be refused before the ratio is formed.
  EXPECT_EQ(vxDaConvertVoltsToStrain(0, 2.0, 0.001, 0.0, 0.3, 350, 0, 0, 0, &strain),
            VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaConvertVoltsToStrain(0, 2.0, 0.001, 5.0, 0.3, 350, 0, 0, 0, nullptr),
            VXE_INVALID_ARGUMENT);
}

TEST_F(Sensors, BridgeUnitsFromRatedOutputOrSensitivity) {
  double units = 0;
  // 10 mV at 10 V excitation is 1 mV/V; rated 2 mV/V at 500 units full scale.
  ASSERT_EQ(vxDaConvertVoltsToBridgeUnits(500, 0.010, 10.0, 0, 0, 0, 2.0, 0, &units), 0);
  // 1 mV/V is half of the rated 2 mV/V, hence half of 500.
  EXPECT_DOUBLE_EQ(units, 250.0);
  // With no rated output the sensitivity is used: 1 mV/V less the 0.2 offset is 0.8, divided by
  // 0.004 is 200, times the factor 2 is 400.
  ASSERT_EQ(vxDaConvertVoltsToBridgeUnits(0, 0.010, 10.0, 0.004, 0, 0.2, 0, 2.0, &units), 0);
  EXPECT_DOUBLE_EQ(units, (1.0 - 0.2) / 0.004 * 2.0);
  // Rated output and sensitivity are both 0 here, so there is nothing to scale the volts by.
  EXPECT_EQ(vxDaConvertVoltsToBridgeUnits(500, 0.010, 10.0, 0, 0, 0, 0, 0, &units),
            VXE_INVALID_ARGUMENT);
}

TEST_F(Sensors, TedsRecordsByChannelAndBySerialNumber) {
  const VxSubsystemHandle ss = Subsystem("SIM1", VX_SS_AI, 0);
  VxTedsStrainRecord strain{};
  VxTedsBridgeRecord bridge{};
  ASSERT_EQ(vxDaGetTedsStrain(ss, 0, &strain), 0);
  // The record is raw bytes with fields at fixed offsets. The version letter takes one byte at 8,
  // and the next integer starts at 12, not 9.
  EXPECT_EQ(IntAt(strain.bytes, 0), 17);      // manufacturer
  EXPECT_EQ(IntAt(strain.bytes, 4), 3350);    // model
  EXPECT_EQ(strain.bytes[8], 'B');            // version letter
  EXPECT_EQ(IntAt(strain.bytes, 12), 2);      // version
  EXPECT_EQ(IntAt(strain.bytes, 16), 40001);  // serial
  ASSERT_EQ(vxDaGetTedsBridgeSensor(ss, 1, &bridge), 0);
  // The serial number sits at offset 16 in a bridge record too.
  EXPECT_EQ(IntAt(bridge.bytes, 16), 40002);
  // A valid channel without a record of the requested kind gives VXE_NO_VALUE, whether it holds
  // the other kind (channel 0) or none (channel 2). A channel the board does not have gives
  // VXE_BAD_CHANNEL.
  EXPECT_EQ(vxDaGetTedsBridgeSensor(ss, 0, &bridge), VXE_NO_VALUE);  // channel 0 is strain
  EXPECT_EQ(vxDaGetTedsStrain(ss, 2, &strain), VXE_NO_VALUE);
  EXPECT_EQ(vxDaGetTedsStrain(ss, 8, &strain), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaGetTedsStrain(ss, 0, nullptr), VXE_INVALID_ARGUMENT);

  VxTedsStrainRecord decoded{};
  ASSERT_EQ(vxDaDecodeTedsStrain(40001, &decoded), 0);
  // strain must still hold channel 0's record here, so this also relies on the failed reads above
  // leaving the caller's buffer alone.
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
  // The keys under "fields" are byte offsets, and the offset decides how the value is stored: a
  // 4-byte float at 20, an 8-byte double at 72, text at 92.
  std::memcpy(&f, record.bytes + 20, sizeof f);
  std::memcpy(&d, record.bytes + 72, sizeof d);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(d, 1.25);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.bytes + 92), 3), "FUL");
  EXPECT_EQ(IntAt(record.bytes, 16), 5);
}

namespace {

// One analog input with sensors on the board's float-data and channel-type support; the
// other channels carry a steady 1.25 V.
std::string SensorBoard(const std::string& sensors) {
  // The sensors text is pasted in unchanged, so it must be a complete JSON object keyed by channel
  // number, 0 to 3, such as {"1": {...}}. A syntax error in it makes the Load call fail.
  return R"({"boards": [{"name": "G", "subsystems": [{"type": 0, "element": 0, "channels": 4,
    "resolution": 24, "encoding": 201,
    "capabilities": {"116": 1, "134": 1, "135": 1, "137": 1, "138": 10, "143": 1},
    "signals": {"default": {"shape": "dc", "value": 1.25}},
    "sensors": )" +
         sensors + "}]}]}";
}

}  // namespace

// A strain gauge in each bridge configuration puts the bridge output of its strain on
// the channel; the driver's own conversion takes that output back to the strain.
TEST_F(Sensors, DescribedStrainGaugeGivesTheBridgeOutputOfItsStrain) {
  // Each pass loads a fresh description, so the handle is fetched again, and the 5 V set in the
  // previous pass is gone before the check without excitation.
  for (int config = 0; config <= 6; ++config) {
    SCOPED_TRACE("bridge " + std::to_string(config));
    Load(SensorBoard(R"({"1": {"kind": "strain", "bridge": )" + std::to_string(config) +
                     R"(, "gaugeFactor": 2.1, "poisson": 0.3, "strain": 0.0008}})"));
    const VxSubsystemHandle ss = Subsystem("G", VX_SS_AI, 0);
    // Starts at a non-zero value so that the 0 expected below can only come from the read.
    float volts = 1.0f;
    ASSERT_EQ(vxDaGetSingleFloatValue(ss, &volts, 1, 1.0), 0);
    EXPECT_EQ(volts, 0.0f) << "no excitation, no output";

    ASSERT_EQ(vxDaSetExcitationVoltage(ss, 5.0), 0);
    // The excitation reaches the readings only through this configure.
    ASSERT_EQ(vxDaConfig(ss), 0);
    ASSERT_EQ(vxDaGetSingleFloatValue(ss, &volts, 1, 1.0), 0);
    EXPECT_LT(volts, 0.0f) << "tension unbalances the bridge negative";
    double strain = 0;
    // The conversion must be given the same gauge factor, Poisson ratio and excitation as the
    // description and the setting, or the strain would not come back. The tolerance covers the
    // rounding of the volts to float.
    ASSERT_EQ(vxDaConvertVoltsToStrain(config, 2.1, volts, 5.0, 0.3, 350, 0, 0, 0, &strain), 0);
    EXPECT_NEAR(strain, 0.0008, 1e-9);
  }
  // Quarter bridge by hand: Vr = -GF e / (4 + 2 GF e).
  Load(SensorBoard(R"({"0": {"kind": "strain", "strain": 0.001}})"));
  const VxSubsystemHandle ss = Subsystem("G", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetExcitationVoltage(ss, 10.0), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  float volts = 0;
  ASSERT_EQ(vxDaGetSingleFloatValue(ss, &volts, 0, 1.0), 0);
  // The description leaves out bridge type and gauge factor, and the expected value uses a factor
  // of 2: GF e = 2 * 0.001 = 0.002, so -10 * 0.002 / 4.004 is about -4.995 mV.
  EXPECT_FLOAT_EQ(volts, static_cast<float>(-10.0 * 0.002 / (4.0 + 2.0 * 0.002)));
  ASSERT_EQ(vxDaGetSingleFloatValue(ss, &volts, 2, 1.0), 0);
  EXPECT_FLOAT_EQ(volts, 1.25f) << "a channel without a sensor keeps its signal";
}

TEST_F(Sensors, DescribedLoadCellGivesItsRatedOutputForTheLoad) {
  // 2 mV/V at 200 N, loaded with 50 N at 10 V excitation: 5 mV.
  Load(SensorBoard(
      R"({"3": {"kind": "bridge", "ratedOutput": 2.0, "fullScale": 200.0, "load": 50.0}})"));
  const VxSubsystemHandle ss = Subsystem("G", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetExcitationVoltage(ss, 10.0), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  float volts = 0;
  ASSERT_EQ(vxDaGetSingleFloatValue(ss, &volts, 3, 1.0), 0);
  // Full scale would give 2 mV/V * 10 V = 20 mV, and 50 N is a quarter of 200 N.
  EXPECT_FLOAT_EQ(volts, 0.005f);
  double load = 0;
  // The way back: 5 mV / 10 V is 0.5 mV/V, a quarter of the rated 2, times 200 gives 50.
  ASSERT_EQ(vxDaConvertVoltsToBridgeUnits(200.0, volts, 10.0, 0, 0, 0, 2.0, 0, &load), 0);
  EXPECT_NEAR(load, 50.0, 1e-4);
}

// Engineering values appear while the channel measures their quantity (after the
// configure); in any other measurement type the channel reads its signal.
TEST_F(Sensors, TemperatureResistanceAndCurrentWhileTheChannelMeasuresThem) {
  Load(SensorBoard(R"({"0": {"kind": "temperature", "value": 23.5},
                       "1": {"kind": "resistance", "value": 110.0},
                       "2": {"kind": "current", "value": {"shape": "dc", "value": 0.012}}})"));
  struct Case {
    int channel;
    int type;
    float expected;
  };
  // The temperature sensor answers to types 8, 9 and 13, the resistance to 14 and the current to
  // 7. The rows with 1.25 pair a sensor with a type that does not measure its quantity, so the
  // board's default signal shows through.
  const Case cases[] = {
      {0, 8, 23.5f},   {0, 9, 23.5f}, {0, 13, 23.5f}, {0, 14, 1.25f}, {0, 0, 1.25f},
      {1, 14, 110.0f}, {1, 8, 1.25f}, {2, 7, 0.012f}, {2, 0, 1.25f},
  };
  const VxSubsystemHandle ss = Subsystem("G", VX_SS_AI, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE("channel " + std::to_string(c.channel) + " type " + std::to_string(c.type));
    // The type must be set before the configure in each pass, because a reading uses the type that
    // was last configured.
    ASSERT_EQ(vxDaSetChannelMeasurementType(ss, c.channel, c.type), 0);
    float value = 0;
    ASSERT_EQ(vxDaConfig(ss), 0);
    ASSERT_EQ(vxDaGetSingleFloatValue(ss, &value, c.channel, 1.0), 0);
    EXPECT_FLOAT_EQ(value, c.expected);
  }
  // A fixed input still wins.
  ASSERT_EQ(vxSimSetInput("G", VX_SS_AI, 0, 1, 2.0), 0);
  // The loop left channel 1 at type 8, where its resistance sensor has no part. Going back to 14
  // makes the fixed 2.0 compete with the sensor's 110.
  ASSERT_EQ(vxDaSetChannelMeasurementType(ss, 1, 14), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  float value = 0;
  ASSERT_EQ(vxDaGetSingleFloatValue(ss, &value, 1, 1.0), 0);
  EXPECT_FLOAT_EQ(value, 2.0f);
}
