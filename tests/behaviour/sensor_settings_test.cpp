// Sensor channel settings of an analog input through the exports: which board capability
// each setting needs and the code it answers without it, the excitation limits, the driver
// calls each setting makes in order, and channel entries that keep their kind when a
// setting fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "axi/axi.h"
#include "fixture.h"
#include "unit/sim_log.h"
#include "vxsim.h"

namespace axi::testing_support {
namespace {

// An analog input with every sensor capability (excitation 1..10 V) and an analog output.
const char* const kSensorBoard = R"({
  "clock": "manual",
  "boards": [ { "name": "SENS", "subsystems": [
    { "type": 0, "element": 0, "channels": 8, "resolution": 24, "encoding": 201,
      "range": [-10.0, 10.0], "gains": [1],
      "capabilities": { "106": 1, "111": 1, "112": 1, "116": 1, "122": 1, "125": 1,
                        "134": 1, "135": 1, "136": 1, "137": 1.0, "138": 10.0, "143": 1,
                        "144": 1, "145": 1, "146": 1, "147": 1 },
      "signals": { "default": { "shape": "dc", "value": 1.25 } } },
    { "type": 1, "element": 0 } ] } ]
})";

// Capability numbers in this file are positive, so -1 cannot collide with one.
constexpr int kNone = -1;  // no capability switched off

using Call = std::function<int(int* task)>;

// Strain on a channel with the given excitation; gauge 350 ohms, Poisson 0.3, factor 2.
Call Strain(int channel, int bridge, int source, double volts) {
  // The parameters are captured by value because the returned Call runs long after this helper has
  // returned; a reference capture would dangle. The other helpers do the same.
  return [=](int* t) {
    return AxiStrainChannelSettings(t, channel, bridge, source, volts, 350, 0.3, 0, 0, 2.0, 0);
  };
}
// A 2 mV/V bridge sensor of 100 units full scale.
Call Bridge(int channel, int source, double volts) {
  // The zeros are parameters these tests leave unused; 2.0 is the rated output and 100.0 the full
  // scale.
  return [=](int* t) {
    return AxiBridgeSensorChannelSettings(t, channel, source, volts, 0, 2.0, 0, 0, 100.0, 0);
  };
}
// The thermocouple type is fixed at 1502. A filter of 1700 stands for no filtering, which a board
// without the filter capability still accepts; 1701 needs that capability.
Call Thermocouple(int channel, int filter) {
  return [=](int* t) { return AxiThermocoupleChannelSettings(t, channel, 1502, 0, filter); };
}
// The sensor configuration 2, the coefficients 1.5, 2.5 and 3.5 and the custom parameter 100 all
// differ, so the call log shows whether each one reached its own driver call.
Call Rtd(int channel, int type, int filter) {
  return [=](int* t) {
    return AxiRtdChannelSettings(t, channel, type, 2, 1.5, 2.5, 3.5, 100, filter);
  };
}
// The three coefficients differ by orders of magnitude, so a swapped pair would show in the logged
// calls.
Call Thermistor(int channel, int filter) {
  return [=](int* t) {
    return AxiThermistorChannelSettings(t, channel, 0.0011, 0.00023, 1e-07, 2, filter);
  };
}
// Sends an excitation current of 0.001 and a sensor configuration of 3, which the expected calls
// check separately.
Call Resistance(int channel) {
  return [=](int* t) { return AxiResistanceChannelSettings(t, channel, 0.001, 3); };
}
Call Current(int channel) {
  return [=](int* t) { return AxiCurrentChannelSettings(t, channel, 0.5); };
}
Call BridgeConfig(int channel, int config) {
  return [=](int* t) { return AxiBridgeConfigChannelSettings(t, channel, config, 0.0); };
}
// Offset 1.0 and factor 2.0 are the host's scaling; 3 and 4 go to the driver as current source and
// channel option. The last two flags switch these halves on separately: with only the second set,
// no measurement type is sent.
Call Scaling(unsigned channel) {
  return [=](int* t) { return AxiSubsystemSetChannelOption(t, channel, 1.0, 2.0, 3, 4, 1, 1); };
}

// Tests get their input task from OpenInput, which does not register it with the base class, so
// each test closes the task itself. Tasks made with Create are closed by the base class.
class SensorSettingsTest : public SimulatedBoardTest {
 protected:
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    ASSERT_EQ(vxSimLoadConfig(kSensorBoard), 0) << vxSimLastError();
  }

  // A fresh board, with one capability off when asked, and an input task on channels 0..3.
  int OpenInput(int capabilityOff) {
    // Loading the configuration again restores every capability, so one switched off for an
    // earlier case does not leak into the next.
    EXPECT_EQ(vxSimLoadConfig(kSensorBoard), 0) << vxSimLastError();
    if (capabilityOff != kNone) {
      // The capability goes off before the task is made, so the task never sees the board with it
      // on.
      EXPECT_EQ(vxSimSetCapability("SENS", 0, 0, capabilityOff, 0.0), 0);
    }
    int task = 0;
    EXPECT_EQ(AxiCreateTask(&task, "SENS", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED), AXI_OK);
    int count = 0;
    // Only channels 0 to 3 of the board's eight are selected. Cases that use 4 to 7 therefore name
    // channels that exist on the board but are missing from the task's list.
    EXPECT_EQ(AxiSelectChannels(&count, &task, "0:3", 1, -10.0, 10.0), AXI_OK);
    return task;
  }
};

// Each case changes one thing against a setting that would otherwise succeed, so the returned code
// points to a single check. A few cases break two conditions to pin down which check comes first.
TEST_F(SensorSettingsTest, EachSettingAnswersTheCodeOfTheCapabilityItLacks) {
  struct Case {
    const char* what;
    int capabilityOff;
    Call call;
    int expected;
  };
  // Excitation limits are inclusive and come from capabilities 137 and 138: 1.0 and 10.0 V pass,
  // 0.999 and 10.001 V do not. They apply only when internal excitation (135) exists; with it off,
  // 12.0 V from the external source gets past the host and is refused by the driver. Channel 7
  // with capability 134 off answers AXI_E_NO_STRAIN, so the capability is checked before the
  // channel. Termination is the exception that accepts an unselected channel.
  const Case cases[] = {
      {"strain without strain support", 134, Strain(0, 0, 0, 5.0), AXI_E_NO_STRAIN},
      {"strain, external excitation missing", 136, Strain(0, 0, 1, 5.0),
       AXI_E_NO_EXTERNAL_EXCITATION},
      {"strain, internal excitation without external", 136, Strain(0, 0, 0, 5.0), AXI_OK},
      {"strain, internal excitation missing", 135, Strain(0, 0, 0, 5.0),
       AXI_E_NO_INTERNAL_EXCITATION},
      {"strain, external excitation without internal", 135, Strain(0, 0, 1, 5.0), AXI_OK},
      {"strain, a source neither internal nor external", 135, Strain(0, 0, 2, 5.0),
       VXE_INVALID_ARGUMENT},  // passes both checks; the driver refuses it
      {"strain at the lowest excitation", kNone, Strain(0, 0, 0, 1.0), AXI_OK},
      {"strain just below it", kNone, Strain(0, 0, 0, 0.999), AXI_E_EXCITATION_TOO_LOW},
      {"strain at the highest excitation", kNone, Strain(0, 0, 0, 10.0), AXI_OK},
      {"strain just above it", kNone, Strain(0, 0, 0, 10.001), AXI_E_EXCITATION_TOO_HIGH},
      {"strain above the limit, no internal excitation: no limit check", 135, Strain(0, 0, 1, 12.0),
       VXE_INVALID_ARGUMENT},  // the driver's own limit
      {"strain on a channel not selected", kNone, Strain(7, 0, 0, 5.0), AXI_E_CHANNEL_NOT_IN_LIST},
      {"capability before the channel look-up", 134, Strain(7, 0, 0, 5.0), AXI_E_NO_STRAIN},
      {"strain, bridge 6", kNone, Strain(0, 6, 0, 5.0), AXI_OK},
      {"strain, bridge 7", kNone, Strain(0, 7, 0, 5.0), AXI_E_INVALID_BRIDGE_TYPE},
      {"strain, bridge -1", kNone, Strain(0, -1, 0, 5.0), AXI_E_INVALID_BRIDGE_TYPE},
      {"bridge sensor without strain support", 134, Bridge(1, 0, 5.0), AXI_E_NO_STRAIN},
      {"bridge sensor, external excitation missing", 136, Bridge(1, 1, 5.0),
       AXI_E_NO_EXTERNAL_EXCITATION},
      {"bridge sensor, internal excitation missing", 135, Bridge(1, 0, 5.0),
       AXI_E_NO_INTERNAL_EXCITATION},
      {"bridge sensor just below the lowest excitation", kNone, Bridge(1, 0, 0.999),
       AXI_E_EXCITATION_TOO_LOW},
      {"bridge sensor just above the highest excitation", kNone, Bridge(1, 0, 10.001),
       AXI_E_EXCITATION_TOO_HIGH},
      {"bridge sensor at the highest excitation", kNone, Bridge(1, 1, 10.0), AXI_OK},
      {"bridge sensor on a channel not selected", kNone, Bridge(5, 0, 5.0),
       AXI_E_CHANNEL_NOT_IN_LIST},
      {"thermocouple without thermocouples", 111, Thermocouple(0, 1700), AXI_E_NO_THERMOCOUPLE},
      {"thermocouple without float data", 116, Thermocouple(0, 1700), AXI_E_NO_FLOAT_DATA},
      {"thermocouple without temperature in the stream", 112, Thermocouple(0, 1700),
       AXI_E_NO_TEMPERATURE_STREAM},
      {"thermocouple filter without filters", 125, Thermocouple(0, 1701), AXI_E_NO_DATA_FILTER},
      {"thermocouple, no filter needs no filters", 125, Thermocouple(0, 1700), AXI_OK},
      {"thermocouple on a channel not selected", kNone, Thermocouple(4, 1700),
       AXI_E_CHANNEL_NOT_IN_LIST},
      {"RTD without RTDs", 122, Rtd(0, 1600, 1700), AXI_E_NO_RTD},
      {"RTD without float data", 116, Rtd(0, 1600, 1700), AXI_E_NO_FLOAT_DATA},
      {"RTD filter without filters", 125, Rtd(0, 1600, 1702), AXI_E_NO_DATA_FILTER},
      {"RTD on a channel not selected", kNone, Rtd(4, 1600, 1700), AXI_E_CHANNEL_NOT_IN_LIST},
      {"thermistor without thermistors", 144, Thermistor(0, 1700), AXI_E_NO_THERMISTOR},
      {"thermistor without float data", 116, Thermistor(0, 1700), AXI_E_NO_FLOAT_DATA},
      {"thermistor filter without filters", 125, Thermistor(0, 1701), AXI_E_NO_DATA_FILTER},
      {"resistance without resistance", 147, Resistance(0), AXI_E_NO_RESISTANCE},
      {"resistance without float data", 116, Resistance(0), AXI_E_NO_FLOAT_DATA},
      {"resistance without a current source", 106, Resistance(0), AXI_E_NO_INTERNAL_CURRENT_SOURCE},
      {"resistance on a channel not selected", kNone, Resistance(4), AXI_E_CHANNEL_NOT_IN_LIST},
      {"current without current", 145, Current(0), AXI_E_NO_CURRENT},
      {"current without float data", 116, Current(0), AXI_E_NO_FLOAT_DATA},
      {"current on a channel not selected", kNone, Current(4), AXI_E_CHANNEL_NOT_IN_LIST},
      {"bridge without bridges", 146, BridgeConfig(0, 1), AXI_E_NO_BRIDGE},
      {"bridge without float data", 116, BridgeConfig(0, 1), AXI_E_NO_FLOAT_DATA},
      {"bridge on a channel not selected", kNone, BridgeConfig(4, 1), AXI_E_CHANNEL_NOT_IN_LIST},
      {"shunt on a channel not selected", kNone,
       [](int* t) { return AxiSetShuntResistor(t, 4, 1); }, AXI_E_CHANNEL_NOT_IN_LIST},
      {"termination on a channel not selected", kNone,
       [](int* t) { return AxiSetTerminationResistor(t, 4, 1); }, AXI_OK},
      {"scaling of a channel not selected", kNone, Scaling(4), AXI_E_INVALID_CHANNEL_NUMBER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own task and board, so a setting that succeeds cannot influence the cases
    // after it.
    int task = OpenInput(c.capabilityOff);
    EXPECT_EQ(c.call(&task), c.expected);
    // The task must be closed before the next case loads a configuration, since OpenInput starts
    // by replacing the board.
    AxiCloseTask(&task);
  }
}

// The driver calls of each setting, in order, on a board with channel types.
TEST_F(SensorSettingsTest, EachSettingSendsItsCallsInOrderAndConfigures) {
  // The calls are compared as text, including arguments and result, so a changed argument value
  // fails a case just as a missing call does.
  struct Case {
    const char* what;
    Call call;
    std::vector<std::string> calls;
  };
  // The queries shared by strain and bridge sensors, in the order sent. Both excitation
  // capabilities and both limits are read whichever source is chosen: the strain case uses source
  // 0 and the bridge sensor case source 1, with the same five lines.
  const std::vector<std::string> excitationChecks = {
      "vxDaGetCapability(S1, 134, *) = 0",      "vxDaGetCapability(S1, 136, *) = 0",
      "vxDaGetCapability(S1, 135, *) = 0",      "vxDaGetCapabilityValue(S1, 137, *) = 0",
      "vxDaGetCapabilityValue(S1, 138, *) = 0",
  };
  // Takes its first list by value and appends to that copy, so excitationChecks stays unchanged
  // for the next case.
  auto join = [](std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
  };
  // The measurement type identifies the kind of channel: 0 for voltage, 7 current, 8 thermocouple,
  // 9 RTD, 10 strain, 12 for both sorts of bridge, 13 thermistor and 14 resistance. RTD types
  // differ in what follows vxDaSetRtdType: 1600 sends nothing more, 1609 adds the custom
  // parameter, and 1614 adds that parameter and then coefficients A, B and C. The sensor settings
  // end with vxDaConfig, while AxiSubsystemSetChannelOption sends none. The thermocouple list has
  // no query for 111 or 112, although the setting depends on both.
  const Case cases[] = {
      {"scaling with driver options",
       Scaling(2),
       {"vxDaSetChannelMeasurementType(S1, 2, 0) = 0", "vxDaGetCapability(S1, 116, *) = 0",
        "vxDaSetChannelCurrentSource(S1, 2, 3) = 0", "vxDaSetChannelOption(S1, 2, 4) = 0"}},
      {"driver options only",
       [](int* t) { return AxiSubsystemSetChannelOption(t, 1, 0.0, 1.0, 5, 6, 0, 1); },
       {"vxDaSetChannelCurrentSource(S1, 1, 5) = 0", "vxDaSetChannelOption(S1, 1, 6) = 0"}},
      {"strain", Strain(2, 4, 0, 5.0),
       join(excitationChecks,
            {"vxDaSetChannelMeasurementType(S1, 2, 10) = 0", "vxDaSetExcitationSource(S1, 0) = 0",
             "vxDaSetExcitationVoltage(S1, 5) = 0", "vxDaSetStrainBridgeConfig(S1, 2, 4) = 0",
             "vxDaSetShuntResistor(S1, 2, 0) = 0", "vxDaConfig(S1) = 0"})},
      {"bridge sensor", Bridge(3, 1, 10.0),
       join(excitationChecks,
            {"vxDaSetChannelMeasurementType(S1, 3, 12) = 0", "vxDaSetExcitationSource(S1, 1) = 0",
             "vxDaSetExcitationVoltage(S1, 10) = 0", "vxDaSetStrainBridgeConfig(S1, 3, 0) = 0",
             "vxDaSetShuntResistor(S1, 3, 0) = 0", "vxDaConfig(S1) = 0"})},
      {"shunt",
       [](int* t) { return AxiSetShuntResistor(t, 1, 1); },
       {"vxDaSetShuntResistor(S1, 1, 1) = 0", "vxDaConfig(S1) = 0"}},
      {"thermocouple",
       Thermocouple(0, 1701),
       {"vxDaGetCapability(S1, 116, *) = 0", "vxDaGetCapability(S1, 125, *) = 0",
        "vxDaSetDataFilterType(S1, 1701) = 0", "vxDaSetChannelMeasurementType(S1, 0, 8) = 0",
        "vxDaSetThermocoupleType(S1, 0, 1502) = 0", "vxDaConfig(S1) = 0"}},
      {"RTD of a standard type",
       Rtd(1, 1600, 1700),
       {"vxDaGetCapability(S1, 122, *) = 0", "vxDaGetCapability(S1, 116, *) = 0",
        "vxDaGetCapability(S1, 125, *) = 0", "vxDaSetDataFilterType(S1, 1700) = 0",
        "vxDaSetChannelMeasurementType(S1, 1, 9) = 0", "vxDaSetRtdType(S1, 1, 1600) = 0",
        "vxDaSetResistiveSensorConfig(S1, 1, 2) = 0", "vxDaConfig(S1) = 0"}},
      {"RTD with a custom parameter",
       Rtd(1, 1609, 1700),
       {"vxDaGetCapability(S1, 122, *) = 0", "vxDaGetCapability(S1, 116, *) = 0",
        "vxDaGetCapability(S1, 125, *) = 0", "vxDaSetDataFilterType(S1, 1700) = 0",
        "vxDaSetChannelMeasurementType(S1, 1, 9) = 0", "vxDaSetRtdType(S1, 1, 1609) = 0",
        "vxDaSetRtdCustomParam(S1, 1, 100) = 0", "vxDaSetResistiveSensorConfig(S1, 1, 2) = 0",
        "vxDaConfig(S1) = 0"}},
      {"RTD with coefficients",
       Rtd(1, 1614, 1700),
       {"vxDaGetCapability(S1, 122, *) = 0", "vxDaGetCapability(S1, 116, *) = 0",
        "vxDaGetCapability(S1, 125, *) = 0", "vxDaSetDataFilterType(S1, 1700) = 0",
        "vxDaSetChannelMeasurementType(S1, 1, 9) = 0", "vxDaSetRtdType(S1, 1, 1614) = 0",
        "vxDaSetRtdCustomParam(S1, 1, 100) = 0", "vxDaSetRtdCoefficientA(S1, 1, 1.5) = 0",
        "vxDaSetRtdCoefficientB(S1, 1, 2.5) = 0", "vxDaSetRtdCoefficientC(S1, 1, 3.5) = 0",
        "vxDaSetResistiveSensorConfig(S1, 1, 2) = 0", "vxDaConfig(S1) = 0"}},
      {"thermistor",
       Thermistor(2, 1700),
       {"vxDaGetCapability(S1, 144, *) = 0", "vxDaGetCapability(S1, 116, *) = 0",
        "vxDaGetCapability(S1, 125, *) = 0", "vxDaSetDataFilterType(S1, 1700) = 0",
        "vxDaSetChannelMeasurementType(S1, 2, 13) = 0",
        "vxDaSetThermistorCoefficientA(S1, 2, 0.0011) = 0",
        "vxDaSetThermistorCoefficientB(S1, 2, 0.00023) = 0",
        "vxDaSetThermistorCoefficientC(S1, 2, 1e-07) = 0",
        "vxDaSetResistiveSensorConfig(S1, 2, 2) = 0", "vxDaConfig(S1) = 0"}},
      {"resistance",
       Resistance(3),
       {"vxDaGetCapability(S1, 147, *) = 0", "vxDaGetCapability(S1, 116, *) = 0",
        "vxDaGetCapability(S1, 106, *) = 0", "vxDaSetChannelMeasurementType(S1, 3, 14) = 0",
        "vxDaSetChannelCurrentSource(S1, 3, 0) = 0",
        "vxDaSetChannelExcitationCurrent(S1, 3, 0.001) = 0",
        "vxDaSetResistiveSensorConfig(S1, 3, 3) = 0", "vxDaConfig(S1) = 0"}},
      {"current",
       Current(0),
       {"vxDaGetCapability(S1, 145, *) = 0", "vxDaGetCapability(S1, 116, *) = 0",
        "vxDaSetChannelMeasurementType(S1, 0, 7) = 0", "vxDaConfig(S1) = 0"}},
      {"bridge measured by the board",
       BridgeConfig(1, 9),
       {"vxDaGetCapability(S1, 146, *) = 0", "vxDaGetCapability(S1, 116, *) = 0",
        "vxDaSetChannelMeasurementType(S1, 1, 12) = 0", "vxDaSetBridgeConfiguration(S1, 1, 9) = 0",
        "vxDaConfig(S1) = 0"}},
      {"termination, channel not selected",
       [](int* t) { return AxiSetTerminationResistor(t, 6, 1); },
       {"vxDaSetTerminationResistor(S1, 6, 1) = 0", "vxDaConfig(S1) = 0"}},
  };
  // One task serves all cases, and several cases reuse a channel. A setting must therefore send
  // its full sequence whatever kind the channel had before, and adding or reordering cases must
  // not change any expected list.
  int task = OpenInput(kNone);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the calls made by OpenInput and by the previous case, leaving only those of this
    // setting.
    vxSimClearLog();
    EXPECT_EQ(c.call(&task), AXI_OK) << vxSimLastError();
    // Comparing whole lists catches an extra, missing or reordered call, not just the absence of
    // an expected one.
    EXPECT_EQ(CallLines(), c.calls);
  }
  AxiCloseTask(&task);
}

// Pins the point at which the bridge number is checked: the driver already has measurement type 10
// for the channel, but no excitation, bridge or configure call has followed.
TEST_F(SensorSettingsTest, ABadBridgeIsRefusedAfterTheMeasurementTypeWasSent) {
  int task = OpenInput(kNone);
  vxSimClearLog();
  // Strain only builds the call; the second pair of parentheses runs it on the task.
  EXPECT_EQ(Strain(1, 7, 0, 5.0)(&task), AXI_E_INVALID_BRIDGE_TYPE);
  const std::vector<std::string> calls = CallLines();
  // back() on an empty vector is undefined, so the test has to stop here if nothing was logged.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "vxDaSetChannelMeasurementType(S1, 1, 10) = 0");
  AxiCloseTask(&task);
}

// With capability 143 off, the settings must still succeed and only leave out the measurement
// type. The thermocouple type is sent all the same, as the count of 1 shows.
TEST_F(SensorSettingsTest, NoMeasurementTypeWithoutChannelTypes) {
  int task = OpenInput(143);
  vxSimClearLog();
  ASSERT_EQ(Thermocouple(0, 1700)(&task), AXI_OK);
  ASSERT_EQ(Scaling(0)(&task), AXI_OK);
  EXPECT_EQ(CountCalls("vxDaSetChannelMeasurementType"), 0);
  EXPECT_EQ(CountCalls("vxDaSetThermocoupleType"), 1);
  AxiCloseTask(&task);
}

// A channel records its new kind only once its settings were configured: after a failure
// it still reads as a float voltage, without a strain or bridge conversion.
TEST_F(SensorSettingsTest, AFailedSettingLeavesTheChannelAsItWas) {
  // The failing calls sit at different depths of the sequence: excitation comes early, the shunt
  // just before the end and configure last. Even a failure at the very last call must leave the
  // channel's kind unchanged.
  struct Case {
    const char* what;
    const char* failingCall;
    Call call;
  };
  const Case cases[] = {
      {"strain, configure fails", "vxDaConfig", Strain(0, 0, 0, 5.0)},
      {"strain, shunt fails", "vxDaSetShuntResistor", Strain(0, 0, 0, 5.0)},
      {"bridge sensor, configure fails", "vxDaConfig", Bridge(0, 0, 5.0)},
      {"bridge sensor, excitation fails", "vxDaSetExcitationVoltage", Bridge(0, 0, 5.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int task = OpenInput(kNone);
    // Lets no call through first and then fails one. The fault is set after OpenInput, so the
    // setting under test is the one that uses it up, and the read that follows meets a working
    // driver.
    ASSERT_EQ(vxSimFailCall(c.failingCall, VXE_GENERAL, 0, 1), 0);
    // The driver's code comes back as it is, not translated into one of the library's own.
    EXPECT_EQ(c.call(&task), VXE_GENERAL);
    // Without this, the counts below would include calls made by the failed setting.
    vxSimClearLog();
    double value = 0.0;
    // Room for one sample from each of the four selected channels; the read takes the list as a
    // whole, so the count must be 4 although only channel 0 matters here.
    unsigned size = 4;
    double data[4] = {};
    unsigned samples = 1;
    unsigned channels = 4;
    ASSERT_EQ(AxiReadDblData2D(&size, data, &task, &samples, &channels, 1.0, 0), AXI_OK);
    // Channel 0 comes first in the list and is the one the setting was tried on.
    value = data[0];
    // 1.25 is the board's constant input voltage. Had the channel become a strain or bridge
    // channel, the value would have gone through a conversion first.
    EXPECT_EQ(value, 1.25);
    // One float read per selected channel shows that channel 0 took the same path as the three
    // untouched ones.
    EXPECT_EQ(CountCalls("vxDaGetSingleFloatValue"), 4);
    EXPECT_EQ(CountCalls("vxDaConvertVoltsToStrain"), 0);
    EXPECT_EQ(CountCalls("vxDaConvertVoltsToBridgeUnits"), 0);
    AxiCloseTask(&task);
  }
}

// Sensor settings belong to analog inputs, so an output task refuses them all with one code,
// scaling and termination included. SetUp has already loaded the board, so OpenInput is not
// needed, and Create hands the task to the base class for closing.
TEST_F(SensorSettingsTest, AnOutputTaskHasNoSensorSettings) {
  int task = Create(AXI_SS_ANALOG_OUTPUT, 0, "SENS");
  EXPECT_EQ(Strain(0, 0, 0, 5.0)(&task), AXI_E_NOT_IMPLEMENTED);
  EXPECT_EQ(Thermocouple(0, 1700)(&task), AXI_E_NOT_IMPLEMENTED);
  EXPECT_EQ(Scaling(0)(&task), AXI_E_NOT_IMPLEMENTED);
  EXPECT_EQ(AxiSetTerminationResistor(&task, 0, 1), AXI_E_NOT_IMPLEMENTED);
}

}  // namespace
}  // namespace axi::testing_support
