// Triggered runs through the library on SIM0's analog input and threshold DAC, on the
// manual clock from model time 0: a continuous run with buffers of 10 scans at 1 kHz
// returns nothing before its start trigger, then scans from the tick of the trigger on.
// Channel 0 carries the default 5 V sine of 1 Hz; threshold levels go out on the 8-bit DAC
// (2.5 V is one of its steps).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "axi/axi.h"
#include "fixture.h"
#include "vxsim.h"

namespace axi::testing_support {
namespace {

constexpr double kRate = 1000.0;
constexpr unsigned kScans = 10;  // per buffer
constexpr double kPi = 3.14159265358979323846;
constexpr double kLsb = 20.0 / 65536.0;  // SIM0's input code step over -10..10 V

const char* const kSim0 = R"({"clock": "manual", "boards": [
  {"name": "SIM0", "model": "KR1108", "subsystems": [
    {"type": 0, "element": 0},
    {"type": 1, "element": 0},
    {"type": 1, "element": 1, "channels": 1, "resolution": 8, "clock": null}]}]})";

double SineAtTick(unsigned tick) {
  return 5.0 * std::sin(2.0 * kPi * tick / kRate);
}

class TriggeredRunTest : public SimulatedBoardTest {
 protected:
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    ASSERT_EQ(vxSimLoadConfig(kSim0), 0) << vxSimLastError();
    task_ = Create(AXI_SS_ANALOG_INPUT, 0);
    int count = 0;
    ASSERT_EQ(AxiSelectChannels(&count, &task_, "0", 1, -10.0, 10.0), AXI_OK);
    double rate = 0.0;
    ASSERT_EQ(AxiSetTiming(&rate, &task_, AXI_BUFFER_MODE_CONTINUOUS, kScans, kRate,
                           AXI_CLOCK_MODE_INTERNAL, 4, AXI_SYNC_MODE_NONE),
              AXI_OK);
  }

  // A read of `scans` scans (one buffer's unless told) that waits up to `timeout` seconds.
  int Read(std::vector<double>* volts, double timeout, unsigned scans = kScans) {
    volts->assign(scans, -99.0);
    unsigned size = scans, samples = scans, channels = 1;
    const int result =
        AxiReadDblData2D(&size, volts->data(), &task_, &samples, &channels, timeout, AXI_READ_WAIT);
    volts->resize(samples);
    return result;
  }

  // Nothing has come: a read that waits for a buffer times out (the library keeps whole
  // seconds of a timeout, so this one looks without waiting).
  void ExpectNothingYet() {
    std::vector<double> volts;
    EXPECT_EQ(Read(&volts, 0.05), AXI_E_TIMEOUT);
  }

  // Moves the clock to `tick` ticks after the start (at model time 0).
  void AdvanceTo(unsigned tick) {
    ASSERT_EQ(vxSimAdvance(tick / kRate - now_), 0);
    now_ = tick / kRate;
  }

  // The run's first scan is sampled at tick `first`: its first buffer is full at tick
  // first + kScans and not before; it begins with the value at `first`.
  void ExpectFirstScanAt(unsigned first) {
    AdvanceTo(first + kScans - 1);
    ExpectNothingYet();
    AdvanceTo(first + kScans);
    std::vector<double> volts;
    ASSERT_EQ(Read(&volts, 5.0), AXI_OK);
    ASSERT_EQ(volts.size(), kScans);
    for (unsigned i = 0; i < kScans; ++i) {
      EXPECT_NEAR(volts[i], SineAtTick(first + i), kLsb) << "scan " << i;
    }
  }

  int task_ = 0;
  double now_ = 0.0;
};

struct ThresholdCase {
  int polarity;
  unsigned firstTick;
};

// 5 sin(2 pi t) rises through 2.5 V at t = 1/12 s and falls through it at 5/12 s.
class ThresholdRun : public TriggeredRunTest, public testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThresholdRun, BeginsAtTheFirstScanBeyondTheLevel) {
  const ThresholdCase& c = GetParam();
  ASSERT_EQ(AxiSetTrigger(&task_, AXI_TRIGGER_THRESHOLD, c.polarity, 2.5), AXI_OK);
  ASSERT_EQ(AxiSubsystemStart(&task_), AXI_OK);
  ExpectFirstScanAt(c.firstTick);
  const double first = SineAtTick(c.firstTick);
  const double before = SineAtTick(c.firstTick - 1);
  if (c.polarity == AXI_POLARITY_POSITIVE) {
    EXPECT_TRUE(before < 2.5 && first >= 2.5) << before << " " << first;
  } else {
    EXPECT_TRUE(before > 2.5 && first <= 2.5) << before << " " << first;
  }
}

INSTANTIATE_TEST_SUITE_P(Polarities, ThresholdRun,
                         testing::Values(ThresholdCase{AXI_POLARITY_POSITIVE, 84},
                                         ThresholdCase{AXI_POLARITY_NEGATIVE, 417}));

TEST_F(TriggeredRunTest, AnExternalTriggerBeginsAtTheTickAfterTheEdge) {
  ASSERT_EQ(AxiSetTrigger(&task_, AXI_TRIGGER_EXTERNAL, AXI_POLARITY_NEGATIVE, 0.0), AXI_OK);
  ASSERT_EQ(AxiSubsystemStart(&task_), AXI_OK);
  AdvanceTo(200);
  ExpectNothingYet();
  ASSERT_EQ(vxSimTrigger("SIM0", VX_SS_AI, 0), 0);
  ExpectFirstScanAt(201);
}

TEST_F(TriggeredRunTest, ASoftwareTriggerBeginsAtTheStart) {
  ASSERT_EQ(AxiSetTrigger(&task_, AXI_TRIGGER_SOFTWARE, AXI_POLARITY_POSITIVE, 0.0), AXI_OK);
  ASSERT_EQ(AxiSubsystemStart(&task_), AXI_OK);
  ExpectFirstScanAt(0);
}

// The sine rises through 2.5 V at tick 84: with 5 post-trigger scans the run keeps scans
// 0..88 and ends, its last buffer holding 9 scans, and nothing comes after them. (The
// library's buffers stay queued in the driver, so a read asking for more than is left
// waits for its timeout: 9 is asked for.)
TEST_F(TriggeredRunTest, AReferenceTriggerEndsTheRunAfterThePostTriggerScans) {
  ASSERT_EQ(AxiSetReferenceTrigger(&task_, AXI_TRIGGER_THRESHOLD, AXI_POLARITY_POSITIVE, 5, 2.5, 0),
            AXI_OK);
  ASSERT_EQ(AxiSubsystemStart(&task_), AXI_OK);
  std::vector<double> all;
  for (unsigned tick = kScans; tick <= 80; tick += kScans) {
    AdvanceTo(tick);
    std::vector<double> volts;
    ASSERT_EQ(Read(&volts, 5.0), AXI_OK);
    ASSERT_EQ(volts.size(), kScans) << "at tick " << tick;
    all.insert(all.end(), volts.begin(), volts.end());
  }
  AdvanceTo(88);
  ExpectNothingYet();
  AdvanceTo(200);
  std::vector<double> volts;
  ASSERT_EQ(Read(&volts, 5.0, 9), AXI_OK);
  all.insert(all.end(), volts.begin(), volts.end());
  ExpectNothingYet();  // nothing after the end
  ASSERT_EQ(all.size(), 89u);
  for (unsigned i = 0; i < all.size(); ++i) {
    EXPECT_NEAR(all[i], SineAtTick(i), kLsb) << "scan " << i;
  }
}

struct RetriggerCase {
  int source;
  double frequency;
  std::vector<unsigned> edgesAfter;  // ticks after which the host gives an edge
  unsigned secondGroup;              // the tick the second group begins at
};

// Triggered scans of 5 scans: retriggered at 100 Hz the groups begin at ticks 0 and 10;
// retriggered by rising edges, at the tick after each edge (the first edge comes during
// the first group and is no retrigger). The first buffer (10 scans) holds two groups and
// is full at the tick after the second group's last scan.
class RetriggeredRun : public TriggeredRunTest,
                       public testing::WithParamInterface<RetriggerCase> {};

TEST_P(RetriggeredRun, TakesTheScanCountFromEachRetrigger) {
  const RetriggerCase& c = GetParam();
  ASSERT_EQ(AxiSetTriggeredScan(&task_, 1, 0, 5, c.source, c.frequency), AXI_OK);
  ASSERT_EQ(AxiSubsystemStart(&task_), AXI_OK);
  for (unsigned edge : c.edgesAfter) {
    AdvanceTo(edge);
    ASSERT_EQ(vxSimTrigger("SIM0", VX_SS_AI, 0), 0);
  }
  AdvanceTo(c.secondGroup + 4);
  ExpectNothingYet();
  AdvanceTo(c.secondGroup + 5);
  std::vector<double> volts;
  ASSERT_EQ(Read(&volts, 5.0), AXI_OK);
  ASSERT_EQ(volts.size(), kScans);
  for (unsigned i = 0; i < kScans; ++i) {
    const unsigned tick = i < 5 ? i : c.secondGroup + i - 5;
    EXPECT_NEAR(volts[i], SineAtTick(tick), kLsb) << "scan " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RetriggeredRun,
    testing::Values(RetriggerCase{AXI_TRIGGER_SOURCE_SOFTWARE, 100.0, {}, 10},
                    RetriggerCase{AXI_TRIGGER_SOURCE_EXTERNAL_POSITIVE, 0.0, {3, 40}, 41}));

}  // namespace
}  // namespace axi::testing_support
