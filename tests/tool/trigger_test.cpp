// `axi acquire` with start triggers against the simulator: a threshold trigger's first
// sample is the first beyond the level, whether the board compares levels itself or goes
// through its threshold DAC; an external trigger that never comes gives no data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "descriptions.h"
#include "tool_runner.h"

using namespace tooltest;

namespace {

// Channel 0 of both boards: a 5 V sine of 1 Hz, at 20 times real time. OWN compares levels
// itself; DAC sends them out on an 8-bit DAC over -8..8 V, whose steps of 1/16 V hold 1 V
// exactly.
const char* const kTriggerBoards = R"({
  "clock": "realtime", "speed": 20,
  "boards": [
    { "name": "OWN", "model": "KR9000", "subsystems": [
      { "type": 0, "element": 0, "channels": 2, "values": { "105": [[0, 0], [1, 0]] },
        "signals": { "0": { "shape": "sine", "amplitude": 5, "frequency": 1 } } } ] },
    { "name": "DAC", "model": "KR9000", "subsystems": [
      { "type": 0, "element": 0, "channels": 2,
        "signals": { "0": { "shape": "sine", "amplitude": 5, "frequency": 1 } } },
      { "type": 1, "element": 0, "channels": 1, "resolution": 8, "range": [-8, 8],
        "clock": null } ] }
  ]
})";

constexpr double kRate = 1000.0;
// The most the sine moves in one sample interval: 2 pi f A / rate.
constexpr double kLargestRise = 2.0 * 3.14159265358979323846 * 5.0 / kRate;

// The values of the CSV's second column.
std::vector<double> Column1(const std::string& text) {
  std::vector<double> values;
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    values.push_back(std::stod(Split(lines[i], ',').at(1)));
  }
  return values;
}

struct Case {
  const char* board;
  const char* trigger;
  bool rising;
};

class ThresholdAcquire : public ::testing::TestWithParam<Case> {
 protected:
  TempDir dir;
  std::string description = dir.Write("triggers.json", kTriggerBoards);
};

TEST_P(ThresholdAcquire, TheFirstSampleIsTheFirstBeyondTheLevel) {
  const Case& c = GetParam();
  const std::string csv = dir.Path("run.csv");
  const ToolResult r = RunTool({"acquire", "-b", c.board, "--trigger", c.trigger, "--trigger-level",
                                "1", "-c", "0", "-r", "1000", "-n", "50", "-o", csv},
                               description);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<double> volts = Column1(ReadFile(csv));
  ASSERT_EQ(volts.size(), 50u);
  // At or beyond 1 V, by at most one interval's move of the sine (and the last code's
  // rounding); and the sine goes on the same way.
  if (c.rising) {
    EXPECT_GE(volts[0], 1.0);
    EXPECT_LE(volts[0], 1.0 + kLargestRise + kStep);
    EXPECT_GT(volts[1], volts[0]);
  } else {
    EXPECT_LE(volts[0], 1.0);
    EXPECT_GE(volts[0], 1.0 - kLargestRise - kStep);
    EXPECT_LT(volts[1], volts[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, ThresholdAcquire,
                         ::testing::Values(Case{"OWN", "threshold-rising", true},
                                           Case{"DAC", "threshold-rising", true},
                                           Case{"OWN", "threshold-falling", false},
                                           Case{"DAC", "threshold-falling", false}));

TEST(ExternalAcquire, ATriggerThatNeverComesTimesOutWithoutData) {
  TempDir dir;
  const std::string description = dir.Write("triggers.json", kTriggerBoards);
  const std::string csv = dir.Path("run.csv");
  const ToolResult r = RunTool({"acquire", "-b", "OWN", "--trigger", "external-rising", "--timeout",
                                "0.5", "-c", "0", "-n", "10", "-o", csv},
                               description);
  EXPECT_EQ(r.exitCode, 4) << r.out << r.err;
  EXPECT_NE(r.err.find("Timeout"), std::string::npos) << r.err;
  EXPECT_TRUE(Column1(ReadFile(csv)).empty());
}

}  // namespace
