// `acquire --sensor`: the sensor channels of the built-in sensor board read their quantity in
// its unit once the channel is set up for it (a bridge once it is excited).
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "tool_runner.h"

using namespace tooltest;

TEST(Sensors, EachSensorChannelOfSim1ReadsItsQuantity) {
  struct Case {
    std::vector<std::string> args;
    const char* header;
    double low, high;  // every value lies here
  };
  const Case cases[] = {
      // A 1 Hz strain of 500 um/m through a quarter bridge of gauge factor 2.
      {{"-c", "0", "--sensor", "strain", "--excitation", "10"},
       "time (s),ai0 (m/m)",
       -5.01e-4,
       5.01e-4},
      // A 2 mV/V load cell of 100 units loaded 25..75 units.
      {{"-c", "1", "--sensor", "bridge-sensor", "--excitation", "10"},
       "time (s),ai1 (units)",
       24.99,
       75.01},
      {{"-c", "2", "--sensor", "thermocouple"}, "time (s),ai2 (degC)", 23.5, 23.5},
      {{"-c", "3", "--sensor", "resistance"}, "time (s),ai3 (ohm)", 110.0, 110.0},
      {{"-c", "4", "--sensor", "current"}, "time (s),ai4 (A)", 0.012, 0.012},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"acquire", "-b", "SIM1", "-r", "100", "-n", "20"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult r = RunTool(args, "");
    ASSERT_EQ(r.exitCode, 0) << c.header << "\n" << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 21u) << r.out;
    // The time column's name also carries the start time and the rate.
    const std::string header = std::regex_replace(
        lines[0], std::regex(R"(^time \(s\) from \S+Z at \S+ Hz,)"), "time (s),");
    EXPECT_EQ(header, c.header);
    double largest = 0.0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const double value = std::stod(Split(lines[i], ',').at(1));
      EXPECT_GE(value, c.low) << c.header << " line " << i;
      EXPECT_LE(value, c.high) << c.header << " line " << i;
      largest = std::max(largest, std::abs(value));
    }
    EXPECT_GT(largest, 0.0) << c.header << ": the channel read nothing";
  }
}

TEST(Sensors, SettingsThatDoNotGoTogetherAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {{"-b", "SIM1", "--sensor", "strain"}, 2, "--sensor strain needs --excitation VOLTS"},
      {{"-b", "SIM1", "--excitation", "5"}, 2, "--excitation drives a bridge"},
      {{"-b", "SIM1", "--sensor", "strain", "--excitation", "50"},
       3,
       "refused strain on channel 0 at 50 V excitation (error 1071"},
      {{"-b", "SIM0", "--sensor", "current"}, 3, "refused current on channel 0"},
      {{"-b", "SIM1", "--sensor", "strain", "--excitation", "5", "--bridge-config", "7"},
       2,
       "--bridge-config 7: it must be a whole number from 0 to 6"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"acquire", "-n", "10"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult r = RunTool(args, "");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}
