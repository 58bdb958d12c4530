// The signal shape `recording`: a channel of a CSV the tool wrote, played at the file's
// rate and held between its samples and after its end (or looped); files the simulator
// cannot play refuse the description with the reason.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sim_fixture.h"
#include "stream_helpers.h"

namespace {

// 100 Hz; channel 2 steps 0.5 V a sample.
const char* const kCsv =
    "time (s) from 2027-01-02T12:00:00.000000Z at 100 Hz,ai0 (V),ai2 (V)\n"
    "0.000000000,9.0,0.5\n"
    "0.010000000,9.0,1.0\n"
    "0.020000000,9.0,1.5\n"
    "0.030000000,9.0,2.0\n";

// A temporary file's path with forward slashes, which every platform takes and a JSON
// text holds as it is; unique, since test cases run as processes of their own, several at
// a time.
std::string TempPath(const std::string& name) {
  std::string path = ::testing::TempDir() + std::to_string(std::random_device{}()) + "_" + name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

int32_t CodeOf(double volts) {
  return static_cast<int32_t>(std::lround((volts + 10.0) / 20.0 * 65536.0));
}

class RecordingSignal : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    std::ofstream(csv_) << kCsv;
  }
  void TearDown() override { std::remove(csv_.c_str()); }

  // Board R: an input whose channel 0 plays `signal`'s file (this test's CSV unless set).
  static std::string Board(const std::string& signal) {
    return R"({"clock": "manual", "boards": [{"name": "R", "subsystems": [
      {"type": 0, "element": 0, "channels": 2, "signals": {"0": )" +
           signal + "}}]}]}";
  }
  std::string Recording(const std::string& more = "") const {
    return R"({"shape": "recording", "file": ")" + csv_ + R"(", "channel": 2)" + more + "}";
  }

  std::string csv_ = TempPath("recording_signal_test.csv");
};

// Single values follow model time since the load: the sample taken last, the last after
// the end, or round again with "loop".
TEST_F(RecordingSignal, SingleValuesHoldTheSampleTakenLast) {
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    Load(Board(Recording(loop ? R"(, "loop": true)" : "")));
    const VxSubsystemHandle ss = Subsystem("R", VX_SS_AI, 0);
    ASSERT_EQ(vxDaConfig(ss), 0);
    std::vector<int32_t> codes;
    for (const double step : {0.0, 0.015, 0.005, 0.03}) {  // 0, 0.015, 0.02 and 0.05 s
      ASSERT_EQ(vxSimAdvance(step), 0);
      int32_t code = 0;
      ASSERT_EQ(vxDaGetSingleValue(ss, &code, 0, 1.0), 0);
      codes.push_back(code);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{CodeOf(0.5), CodeOf(1.0), CodeOf(1.5),
                                           CodeOf(loop ? 1.0 : 2.0)}));
  }
}

// A clocked run plays the file from its first scan: at the file's rate sample by sample,
// at twice the rate each sample twice.
TEST_F(RecordingSignal, AClockedRunPlaysTheFileFromItsFirstScan) {
  for (const double rate : {100.0, 200.0}) {
    SCOPED_TRACE(rate);
    Load(Board(Recording()));
    ASSERT_EQ(vxSimAdvance(0.5), 0);  // model time has passed: the run starts the file anew
    const VxSubsystemHandle ss = Subsystem("R", VX_SS_AI, 0);
    ASSERT_EQ(vxDaSetChannelListSize(ss, 1), 0);
    ASSERT_EQ(vxDaSetChannelListEntry(ss, 0, 0), 0);
    ASSERT_EQ(vxDaSetClockFrequency(ss, rate), 0);
    const VxBufferHandle buffer = NewBuffer(6, 2);
    ASSERT_EQ(vxDaPutBuffer(ss, buffer), 0);
    ASSERT_EQ(vxDaConfig(ss), 0);
    ASSERT_EQ(vxDaStart(ss), 0);
    ASSERT_EQ(vxSimAdvance(7 / rate), 0);
    ASSERT_EQ(ValidOf(buffer), 6u);
    const std::vector<double> volts = rate == 100.0
                                          ? std::vector<double>{0.5, 1.0, 1.5, 2.0, 2.0, 2.0}
                                          : std::vector<double>{0.5, 0.5, 1.0, 1.0, 1.5, 1.5};
    std::vector<uint16_t> codes;
    for (double v : volts) codes.push_back(static_cast<uint16_t>(CodeOf(v)));
    EXPECT_EQ(WordsOf<uint16_t>(buffer, 6), codes);
  }
}

TEST_F(RecordingSignal, AFileItCannotPlayIsRefusedWithTheReason) {
  const std::string other = TempPath("recording_signal_other.csv");
  struct Case {
    const char* text;  // of the other file (null: no file)
    std::string signal;
    const char* reason;
  };
  const std::string at = "boards[0].subsystems[0].signals.\"0\": recording \"";
  const Case cases[] = {
      {nullptr, R"({"shape": "recording", "file": ")" + other + "\"}",
       "\" cannot be opened: No such file or directory"},
      {"time (s),ai0 (V)\n0.0,1.0\n", R"({"shape": "recording", "file": ")" + other + "\"}",
       "\" has no header \"time (s) from <start> at <rate> Hz,...\": not a CSV recording of the "
       "axi tool"},
      {kCsv, R"({"shape": "recording", "file": ")" + other + R"(", "channel": 1})",
       "\" has no column \"ai1 (V)\" (channel 1)"},
      {"time (s) from x at 100 Hz,ai0 (V)\n0.0,1.0\n0.01,?\n",
       R"({"shape": "recording", "file": ")" + other + "\"}",
       "\" row 3 has no number in column \"ai0 (V)\""},
      {"time (s) from x at 100 Hz,ai0 (V)\n", R"({"shape": "recording", "file": ")" + other + "\"}",
       "\" holds no samples"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::remove(other.c_str());
    if (c.text != nullptr) std::ofstream(other) << c.text;
    EXPECT_EQ(vxSimLoadConfig(Board(c.signal).c_str()), VXE_INVALID_ARGUMENT);
    EXPECT_EQ(vxSimLastError(), "vxSimLoadConfig: " + at + other + c.reason);
  }
  std::remove(other.c_str());
}

}  // namespace
