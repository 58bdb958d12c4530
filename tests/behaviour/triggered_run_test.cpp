// Triggered runs through the library on the built-in board SIM0, on the manual clock: a
// continuous run with buffers of 10 scans at 1 kHz returns nothing before its start
// trigger, then scans from the tick of the trigger on. Channel 0 carries SIM0's 5 V sine of
// 1 Hz; threshold levels go out on its 8-bit DAC (2.5 V is one of its steps).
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

double SineAtTick(unsigned tick) {
  return 5.0 * std::sin(2.0 * kPi * tick / kRate);
}

class TriggeredRunTest : public SimulatedBoardTest {
 protected:
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    ASSERT_EQ(vxSimSetClock(1), 0);
    task_ = Create(AXI_SS_ANALOG_INPUT, 0);
    int count = 0;
    ASSERT_EQ(AxiSelectChannels(&count, &task_, "0", 1, -10.0, 10.0), AXI_OK);
    double rate = 0.0;
    ASSERT_EQ(AxiSetTiming(&rate, &task_, AXI_BUFFER_MODE_CONTINUOUS, kScans, kRate,
                           AXI_CLOCK_MODE_INTERNAL, 4, AXI_SYNC_MODE_NONE),
              AXI_OK);
  }

  // The scans that have arrived, without waiting.
  std::vector<double> Arrived() {
    std::vector<double> volts(kScans);
    unsigned size = kScans, samples = kScans, channels = 1;
    EXPECT_EQ(
        AxiReadDblData2D(&size, volts.data(), &task_, &samples, &channels, 1.0, AXI_READ_NO_WAIT),
        AXI_OK);
    volts.resize(samples);
    return volts;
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
    EXPECT_TRUE(Arrived().empty()) << "a buffer before tick " << first + kScans;
    AdvanceTo(first + kScans);
    const std::vector<double> volts = Arrived();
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
  AdvanceTo(c.firstTick - 1);
  // Nothing came: a read that waits for a scan times out.
  std::vector<double> volts(1);
  unsigned size = 1, samples = 1, channels = 1;
  EXPECT_EQ(AxiReadDblData2D(&size, volts.data(), &task_, &samples, &channels, 0.02, AXI_READ_WAIT),
            AXI_E_TIMEOUT);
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
  EXPECT_TRUE(Arrived().empty());
  ASSERT_EQ(vxSimTrigger("SIM0", VX_SS_AI, 0), 0);
  ExpectFirstScanAt(201);
}

TEST_F(TriggeredRunTest, ASoftwareTriggerBeginsAtTheStart) {
  ASSERT_EQ(AxiSetTrigger(&task_, AXI_TRIGGER_SOFTWARE, AXI_POLARITY_POSITIVE, 0.0), AXI_OK);
  ASSERT_EQ(AxiSubsystemStart(&task_), AXI_OK);
  ExpectFirstScanAt(0);
}

}  // namespace
}  // namespace axi::testing_support
