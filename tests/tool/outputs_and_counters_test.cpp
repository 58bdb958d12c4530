// `axi generate` reaching the outputs (seen through the simulator's loopback into an
// input), `axi dio` and `axi counter` reading what the simulator produces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "descriptions.h"
#include "tool_runner.h"

using namespace tooltest;

namespace {

class Outputs : public ::testing::Test {
 protected:
  TempDir dir;
  std::string description = dir.Write("bench.json", kBenchDescription);
};

// The last field of the last line of a CSV.
double LastValue(const std::string& csv) {
  const std::vector<std::string> lines = Lines(csv);
  return std::stod(Split(lines.back(), ',').back());
}

}  // namespace

TEST_F(Outputs, GenerateReachesTheOutputsThroughTheLoopback) {
  // The input and the output start one after the other: the input may see 0 V first, and
  // a waveform's last value only when the input ends after the output (a DC's always).
  struct Case {
    std::vector<std::string> waveform;
    double lowest, highest;
    bool checkLast;
  };
  const Case cases[] = {
      {{"--shape", "dc", "--offset", "2.5"}, 2.5, 2.5, true},
      {{"--shape", "square", "-a", "3", "-f", "50"}, -3.0, 3.0, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {
        "generate", "-b",  "LB",       "-c", "0",           "-r", "2000",
        "-d",       "0.5", "--record", "0",  "--overwrite", "-o", dir.Path("rec.csv")};
    args.insert(args.end(), c.waveform.begin(), c.waveform.end());
    const ToolResult r = RunTool(args, description);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string csv = ReadFile(dir.Path("rec.csv"));
    EXPECT_EQ(Lines(csv).size(), 1001u);
    if (c.checkLast) {
      EXPECT_NEAR(LastValue(csv), c.highest, kStep);
    }
    EXPECT_NE(r.err.find("1000 samples per channel generated"), std::string::npos) << r.err;
    double lowest = 1e9, highest = -1e9;
    const std::vector<std::string> lines = Lines(csv);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const double v = std::stod(Split(lines[i], ',')[1]);
      if (v == 0.0) continue;  // before the output started
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    EXPECT_NEAR(lowest, c.lowest, 2 * kStep);
    EXPECT_NEAR(highest, c.highest, 2 * kStep);
  }
}

TEST_F(Outputs, GenerateFromAFilePlaysItsSamples) {
  const std::string file = dir.Write("wave.csv", "volts\n1.0\n-2.0\n0.5\n4.0\n");
  // At real speed: a run of a few scans at 20 times real speed may fill the recording's
  // buffers before a slow (sanitizer) build's reader has started.
  std::string realSpeed = kBenchDescription;
  realSpeed.replace(realSpeed.find("\"speed\": 20"), 11, "\"speed\": 1");
  const ToolResult r = RunTool({"generate", "-b", "LB", "--shape", "file", "--file", file, "-r",
                                "1000", "--record", "0", "-o", dir.Path("rec.csv")},
                               dir.Write("real_speed.json", realSpeed));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("4 samples per channel generated"), std::string::npos) << r.err;
}

TEST_F(Outputs, DigitalPortsReadAndWrite) {
  const ToolResult read = RunTool({"dio", "read", "-b", "LB"}, description);
  ASSERT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(read.out, "digital input 0 of LB reads: 165 (0xA5), lines 7..0: 10100101\n");
  const ToolResult write = RunTool({"dio", "write", "-b", "LB", "0b01010101"}, description);
  ASSERT_EQ(write.exitCode, 0) << write.err;
  EXPECT_EQ(write.out, "digital output 0 of LB set to: 85 (0x55), lines 7..0: 01010101\n");
}

TEST_F(Outputs, CountersReadWhatTheSimulatorProduces) {
  struct Case {
    std::vector<std::string> args;
    std::string value;  // the reading, after "time,"
  };
  const Case cases[] = {
      {{"counter", "count", "-b", "LB", "--interval", "0"}, "12345"},
      // A ramp of 2000 counts per second: 2000 Hz, 0.5 ms.
      {{"counter", "frequency", "-b", "LB", "-e", "1"}, "2000"},
      {{"counter", "period", "-b", "LB", "-e", "1"}, "0.0005"},
      {{"counter", "position", "-b", "LB"}, "-10"},  // 4294967286 as a signed position
  };
  for (const Case& c : cases) {
    const ToolResult r = RunTool(c.args, description);
    ASSERT_EQ(r.exitCode, 0) << c.args[1] << ": " << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(Split(lines[1], ',')[1], c.value) << c.args[1];
  }
  const ToolResult pulse = RunTool(
      {"counter", "pulse", "-b", "LB", "-f", "1000", "--duty", "25", "-d", "0.1"}, description);
  EXPECT_EQ(pulse.exitCode, 0) << pulse.err;
  EXPECT_NE(pulse.out.find("pulse train at 1000 Hz, duty 25 %, for 0.1 s"), std::string::npos)
      << pulse.out;
}
