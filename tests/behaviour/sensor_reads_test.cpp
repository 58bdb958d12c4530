// Reads of sensor channels through the exports, on simulated sensors: strain and bridge
// sensors converted by the driver's conversions in single values and buffered runs,
// temperatures delivered as floats, and channel scaling in both kinds of read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "axi/axi.h"
#include "fixture.h"
#include "unit/sim_log.h"
#include "vxsim.h"

namespace axi::testing_support {
namespace {

constexpr double kPi = 3.14159265358979323846;

// GAUGE: a sensor board (24-bit, float data) with a quarter-bridge strain gauge on channel 1
// (gauge factor 2, a 1 Hz strain of 500 um/m), 2 mV/V load cells of 200 N on channels 2
// (50 N) and 3 (120 N), 23.5 degrees on channel 0 and 1.25 V everywhere else.
// PLAIN: a 16-bit voltage board with 1.5 V on channel 0 and -2 V on channel 1.
const char* const kBoards = R"({
  "clock": "manual",
  "boards": [
    { "name": "GAUGE", "subsystems": [
      { "type": 0, "element": 0, "channels": 8, "resolution": 24, "encoding": 201,
        "range": [-10.0, 10.0], "gains": [1],
        "capabilities": { "106": 1, "111": 1, "112": 1, "116": 1, "122": 1, "125": 1,
                          "134": 1, "135": 1, "136": 1, "137": 1.0, "138": 10.0, "143": 1,
                          "144": 1, "145": 1, "146": 1, "147": 1 },
        "signals": { "default": { "shape": "dc", "value": 1.25 } },
        "sensors": {
          "0": { "kind": "temperature", "value": 23.5 },
          "1": { "kind": "strain", "bridge": 0, "gaugeFactor": 2.0, "poisson": 0.3,
                 "strain": { "shape": "sine", "amplitude": 0.0005, "frequency": 1.0 } },
          "2": { "kind": "bridge", "ratedOutput": 2.0, "fullScale": 200.0, "load": 50.0 },
          "3": { "kind": "bridge", "ratedOutput": 2.0, "fullScale": 200.0, "load": 120.0 } } } ] },
    { "name": "PLAIN", "subsystems": [
      { "type": 0, "element": 0, "channels": 4, "resolution": 16, "encoding": 200,
        "range": [-10.0, 10.0],
        "signals": { "0": { "shape": "dc", "value": 1.5 },
                     "1": { "shape": "dc", "value": -2.0 } } } ] }
  ]
})";

constexpr double kRate = 100.0;  // scans per second of the buffered runs
constexpr double kExcitation = 10.0;
// One code of the 24-bit board is 1.2 uV, which moves a strain by less than 0.5 um/m.
constexpr double kStrainTolerance = 1e-6;
constexpr double kPlainStep = 20.0 / 65536;  // one code of the 16-bit board

// The host's strain parameters: 350-ohm gauge, Poisson 0.3, no lead resistance or offset,
// gauge factor 2, no shunt calibration.
int StrainOn(int* task, int channel) {
  return AxiStrainChannelSettings(task, channel, 0, 0, kExcitation, 350.0, 0.3, 0.0, 0.0, 2.0, 0.0);
}
// The load cells: rated output 2 mV/V at 200 N, nothing else.
int LoadCellOn(int* task, int channel) {
  return AxiBridgeSensorChannelSettings(task, channel, 0, kExcitation, 0.0, 2.0, 0.0, 0.0, 200.0,
                                        0.0);
}
// Output volts of a load cell of this board.
double LoadCellVolts(double load) {
  return load / 200.0 * 2.0 / 1000.0 * kExcitation;
}

class SensorReadsTest : public SimulatedBoardTest {
 protected:
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    ASSERT_EQ(vxSimLoadConfig(kBoards), 0) << vxSimLastError();
  }

  int Open(const char* board, const char* channels) {
    const int task = Create(AXI_SS_ANALOG_INPUT, 0, board);
    int count = 0;
    int handle = task;
    EXPECT_EQ(AxiSelectChannels(&count, &handle, channels, 1, -10.0, 10.0), AXI_OK);
    return task;
  }

  // One scan of single values, channel after channel.
  static std::vector<double> ReadScan(int task, unsigned channels) {
    std::vector<double> data(channels, -99.0);
    unsigned size = channels;
    unsigned samples = 1;
    unsigned n = channels;
    EXPECT_EQ(AxiReadDblData2D(&size, data.data(), &task, &samples, &n, 1.0, 0), AXI_OK);
    return data;
  }

  // A continuous run at 100 Hz with buffers of `scans` scans: started by a first read, the
  // clock moved over one buffer, which the second read returns (channel-major).
  static std::vector<double> ReadOneBuffer(int task, unsigned channels, unsigned scans) {
    double rate = 0.0;
    EXPECT_EQ(AxiSetTiming(&rate, &task, 1, scans, kRate, 0, 4, 0), AXI_OK);
    std::vector<double> data(scans * channels, -99.0);
    unsigned size = static_cast<unsigned>(data.size());
    unsigned samples = scans;
    unsigned n = channels;
    EXPECT_EQ(AxiReadDblData2D(&size, data.data(), &task, &samples, &n, 5.0, 1), AXI_OK);
    EXPECT_EQ(samples, 0u) << "the first read only starts the run";
    EXPECT_EQ(vxSimAdvance(scans / kRate), 0);
    samples = scans;
    n = channels;
    EXPECT_EQ(AxiReadDblData2D(&size, data.data(), &task, &samples, &n, 5.0, 0), AXI_OK);
    EXPECT_EQ(samples, scans);
    return data;
  }
};

TEST_F(SensorReadsTest, AStrainChannelInABufferedRunGivesTheStrainOfTheGauge) {
  const int task = Open("GAUGE", "1,4");
  int handle = task;
  ASSERT_EQ(StrainOn(&handle, 1), AXI_OK);
  const unsigned scans = 100;
  const std::vector<double> data = ReadOneBuffer(task, 2, scans);
  // Scan k was sampled at k / 100 s of the run, which began at model time 0.
  for (unsigned k = 0; k < scans; ++k) {
    const double strain = 0.0005 * std::sin(2.0 * kPi * k / kRate);
    ASSERT_NEAR(data[k], strain, kStrainTolerance) << "scan " << k;
    ASSERT_NEAR(data[scans + k], 1.25, 1e-6) << "the voltage channel, scan " << k;
  }
  EXPECT_GE(CountCalls("vxDaConvertVoltsToStrain", true), static_cast<int>(scans));
}

TEST_F(SensorReadsTest, SingleValuesOfStrainAndBridgeSensorChannelsAreInTheirUnits) {
  const int task = Open("GAUGE", "1,2");
  int handle = task;
  ASSERT_EQ(StrainOn(&handle, 1), AXI_OK);
  ASSERT_EQ(LoadCellOn(&handle, 2), AXI_OK);
  ASSERT_EQ(vxSimAdvance(0.25), 0);  // the strain at its peak
  const std::vector<double> scan = ReadScan(task, 2);
  EXPECT_NEAR(scan[0], 0.0005, kStrainTolerance);
  EXPECT_NEAR(scan[1], 50.0, 0.01);
}

// A bridge sensor and a bridge the board measures both have driver type 12; the first is
// converted from codes by the host, the second arrives as float volts. Either may come
// first in a buffered scan.
TEST_F(SensorReadsTest, BridgeSensorAndBoardBridgeKeepTheirOwnConversions) {
  for (const char* channels : {"2,3", "3,2"}) {
    SCOPED_TRACE(channels);
    ASSERT_EQ(vxSimLoadConfig(kBoards), 0);
    const int task = Open("GAUGE", channels);
    int handle = task;
    ASSERT_EQ(LoadCellOn(&handle, 2), AXI_OK);
    ASSERT_EQ(AxiBridgeConfigChannelSettings(&handle, 3, 4, 0.0), AXI_OK);
    const bool sensorFirst = channels[0] == '2';
    const unsigned sensorAt = sensorFirst ? 0 : 1;

    std::vector<double> scan = ReadScan(task, 2);
    EXPECT_NEAR(scan[sensorAt], 50.0, 0.01);
    EXPECT_NEAR(scan[1 - sensorAt], LoadCellVolts(120.0), 1e-6);

    vxSimClearLog();
    const unsigned scans = 10;
    const std::vector<double> data = ReadOneBuffer(task, 2, scans);
    for (unsigned k = 0; k < scans; ++k) {
      ASSERT_NEAR(data[sensorAt * scans + k], 50.0, 0.01) << "scan " << k;
      ASSERT_NEAR(data[(1 - sensorAt) * scans + k], LoadCellVolts(120.0), 1e-6) << "scan " << k;
    }
    EXPECT_EQ(CountCalls("vxDaConvertVoltsToBridgeUnits"), static_cast<int>(scans))
        << "only the bridge sensor is converted";
    AxiCloseTask(&handle);
  }
}

TEST_F(SensorReadsTest, AThermocoupleFirstInTheListMakesTheRunDeliverDegrees) {
  const int task = Open("GAUGE", "0,4");
  int handle = task;
  ASSERT_EQ(AxiThermocoupleChannelSettings(&handle, 0, 1502, 0, 1700), AXI_OK);
  const std::vector<double> scan = ReadScan(task, 2);
  EXPECT_EQ(scan[0], 23.5);
  EXPECT_EQ(scan[1], 1.25);
  const unsigned scans = 10;
  const std::vector<double> data = ReadOneBuffer(task, 2, scans);
  for (unsigned k = 0; k < scans; ++k) {
    ASSERT_EQ(data[k], 23.5) << "beyond the input range: only a float carries it";
    ASSERT_EQ(data[scans + k], 1.25);
  }
}

TEST_F(SensorReadsTest, ScalingShowsInSingleValuesAndBufferedReads) {
  struct Case {
    const char* board;
    double volts0;
    double volts1;
    double tolerance;
  };
  // volts x 2 + 1 on channel 0; channel 1 unscaled.
  const Case cases[] = {
      {"PLAIN", 1.5, -2.0, 2 * kPlainStep}, {"GAUGE", 1.25, 1.25, 0.0},  // float voltages, exact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    ASSERT_EQ(vxSimLoadConfig(kBoards), 0);
    int task = Open(c.board, c.board[0] == 'P' ? "0,1" : "4,5");
    const unsigned scaled = c.board[0] == 'P' ? 0 : 4;
    ASSERT_EQ(AxiSubsystemSetChannelOption(&task, scaled, 1.0, 2.0, 0, 0, 1, 0), AXI_OK);
    const std::vector<double> scan = ReadScan(task, 2);
    EXPECT_NEAR(scan[0], c.volts0 * 2.0 + 1.0, c.tolerance);
    EXPECT_NEAR(scan[1], c.volts1, c.tolerance);
    const unsigned scans = 10;
    const std::vector<double> data = ReadOneBuffer(task, 2, scans);
    for (unsigned k = 0; k < scans; ++k) {
      ASSERT_NEAR(data[k], c.volts0 * 2.0 + 1.0, c.tolerance) << "scan " << k;
      ASSERT_NEAR(data[scans + k], c.volts1, c.tolerance) << "scan " << k;
    }
    AxiCloseTask(&task);
  }
}

// Scaling makes a channel a voltage channel again: the board is told to measure volts, so a
// former thermocouple channel reads its input voltage, not degrees taken for volts.
TEST_F(SensorReadsTest, AChannelSetBackToVoltageMeasuresVoltsAgain) {
  const int task = Open("GAUGE", "0,4");
  int handle = task;
  ASSERT_EQ(AxiThermocoupleChannelSettings(&handle, 0, 1502, 0, 1700), AXI_OK);
  EXPECT_EQ(ReadScan(task, 2)[0], 23.5);
  vxSimClearLog();
  ASSERT_EQ(AxiSubsystemSetChannelOption(&handle, 0, 0.5, 1.0, 0, 0, 1, 0), AXI_OK);
  EXPECT_EQ(CountCalls("vxDaSetChannelMeasurementType"), 1);
  EXPECT_EQ(CallLines().front(), "vxDaSetChannelMeasurementType(S1, 0, 0) = 0");
  EXPECT_EQ(ReadScan(task, 2)[0], 1.75);
  const unsigned scans = 10;
  const std::vector<double> data = ReadOneBuffer(task, 2, scans);
  for (unsigned k = 0; k < scans; ++k) ASSERT_EQ(data[k], 1.75) << "scan " << k;
}

// A gauge factor of 0 makes the driver's strain conversion fail: the read that meets it
// reports the driver's code, in single values at once, in a buffered run as the run's error.
TEST_F(SensorReadsTest, AFailedStrainConversionIsReportedByTheRead) {
  const int task = Open("GAUGE", "1");
  int handle = task;
  ASSERT_EQ(AxiStrainChannelSettings(&handle, 1, 0, 0, kExcitation, 350.0, 0.3, 0, 0, 0.0, 0),
            AXI_OK);
  double value = 0.0;
  EXPECT_EQ(AxiReadDblDataPt(&value, &handle, 1.0), VXE_INVALID_ARGUMENT);

  double rate = 0.0;
  ASSERT_EQ(AxiSetTiming(&rate, &handle, 1, 10, kRate, 0, 4, 0), AXI_OK);
  double data[10];
  unsigned size = 10;
  unsigned samples = 10;
  unsigned n = 1;
  ASSERT_EQ(AxiReadDblData2D(&size, data, &handle, &samples, &n, 5.0, 1), AXI_OK);
  ASSERT_EQ(vxSimAdvance(10 / kRate), 0);
  samples = 10;
  n = 1;
  EXPECT_EQ(AxiReadDblData2D(&size, data, &handle, &samples, &n, 5.0, 0), VXE_INVALID_ARGUMENT);
}

// A conversion that fails in one buffer of a run loses that buffer's scans, and only
// those: the waiting read wakes at once with the scans before them and the driver's code,
// the next read carries on after the gap, and nothing is reported twice.
TEST_F(SensorReadsTest, AFailedConversionInARunEndsTheReadAtItsBuffer) {
  const int task = Open("GAUGE", "1");
  int handle = task;
  ASSERT_EQ(StrainOn(&handle, 1), AXI_OK);
  const unsigned scans = 10;  // scans per buffer, one conversion each
  double rate = 0.0;
  ASSERT_EQ(AxiSetTiming(&rate, &handle, 1, scans, kRate, 0, 4, 0), AXI_OK);
  std::vector<double> data(3 * scans, -99.0);
  unsigned size = static_cast<unsigned>(data.size());
  unsigned samples = scans;
  unsigned n = 1;
  ASSERT_EQ(AxiReadDblData2D(&size, data.data(), &handle, &samples, &n, 5.0, 1), AXI_OK);
  // The second buffer's first conversion fails.
  ASSERT_EQ(vxSimFailCall("vxDaConvertVoltsToStrain", VXE_INVALID_ARGUMENT, scans, 1), 0);

  int result = -1;
  unsigned waited = 0;
  std::thread reader([&] {
    int h = task;
    unsigned s = 3 * scans;
    unsigned channels = 1;
    result = AxiReadDblData2D(&size, data.data(), &h, &s, &channels, 5.0, 0);
    waited = s;
  });
  ASSERT_EQ(vxSimAdvance(3 * scans / kRate), 0);
  reader.join();
  EXPECT_EQ(result, VXE_INVALID_ARGUMENT);
  EXPECT_EQ(waited, scans) << "the first buffer's scans come with the code";
  for (unsigned k = 0; k < scans; ++k) ASSERT_NE(data[k], -99.0) << "scan " << k;

  samples = scans;
  n = 1;
  EXPECT_EQ(AxiReadDblData2D(&size, data.data(), &handle, &samples, &n, 5.0, 0), AXI_OK);
  EXPECT_EQ(samples, scans) << "the third buffer follows the gap";
  EXPECT_EQ(AxiCheckStatus(&handle), AXI_OK);
}

}  // namespace
}  // namespace axi::testing_support
