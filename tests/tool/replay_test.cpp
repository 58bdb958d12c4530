// Replaying a recording: a run recorded by `axi acquire`, then acquired again from a board
// whose signals replay that file, at the same range and rate, gives the same values (so
// the same codes), from CSV and from HDF5. A recording of another resolution is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_runner.h"

#ifdef AXI_TOOL_HDF5
#include <hdf5.h>
#endif

using namespace tooltest;

namespace {

// A sine, noise and a triangle on a 16-bit input; speed 20 keeps the runs short.
const char* const kRecorded = R"({"clock": "realtime", "speed": 20, "boards": [
  {"name": "RB", "subsystems": [{"type": 0, "element": 0, "channels": 4, "signals": {
    "0": {"shape": "sine", "amplitude": 3.3, "frequency": 7},
    "1": {"shape": "noise", "amplitude": 2, "seed": 5},
    "3": {"shape": "triangle", "amplitude": 9, "frequency": 3, "offset": 0.5}}}]}]})";

// The same board, its channels replaying `file` (channel 2 stays the default sine).
std::string Replaying(const std::string& file, int resolution = 16) {
  auto signal = [&](int channel) {
    return "{\"shape\": \"recording\", \"file\": \"" + file +
           "\", \"channel\": " + std::to_string(channel) + "}";
  };
  return R"({"clock": "realtime", "speed": 20, "boards": [{"name": "RB", "subsystems": [
    {"type": 0, "element": 0, "channels": 4, "resolution": )" +
         std::to_string(resolution) + R"(, "signals": {"0": )" + signal(0) +
         ", \"1\": " + signal(1) + ", \"3\": " + signal(3) + "}}]}]}";
}

// The rows of a CSV without the header, whose start time differs from run to run.
std::vector<std::string> Rows(const std::string& path) {
  std::vector<std::string> lines = Lines(ReadFile(path));
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

class Replay : public ::testing::Test {
 protected:
  TempDir dir;

  // Records channels 0, 1 and 3 at 2 kHz into `name`, then acquires them again from a
  // board that replays the file into `again`.
  void RecordAndReplay(const std::string& name, const std::string& again) {
    const std::vector<std::string> acquire = {"acquire", "-b", "RB",   "-c",      "0,1,3",  "-r",
                                              "2000",    "-n", "3000", "--range", "-10:10", "-o"};
    std::vector<std::string> first = acquire;
    first.push_back(dir.Path(name));
    const ToolResult recorded = RunTool(first, dir.Write("recorded.json", kRecorded));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    std::vector<std::string> second = acquire;
    second.push_back(dir.Path(again));
    const ToolResult replayed =
        RunTool(second, dir.Write("replay.json", Replaying(dir.Path(name))));
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  }
};

TEST_F(Replay, ACsvRecordingAcquiredAgainGivesTheSameValues) {
  RecordAndReplay("run.csv", "again.csv");
  const std::vector<std::string> first = Rows(dir.Path("run.csv"));
  ASSERT_EQ(first.size(), 3000u);
  EXPECT_EQ(Rows(dir.Path("again.csv")), first);
}

#ifdef AXI_TOOL_HDF5
// Every value of the file's /acquisition, channel by channel.
std::vector<double> Acquisition(const std::string& path) {
  std::vector<double> values;
  const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  const hid_t dataset = H5Dopen2(file, "/acquisition", H5P_DEFAULT);
  const hid_t space = H5Dget_space(dataset);
  values.resize(static_cast<std::size_t>(H5Sget_simple_extent_npoints(space)));
  EXPECT_GE(H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
  H5Sclose(space);
  H5Dclose(dataset);
  H5Fclose(file);
  return values;
}

TEST_F(Replay, AnHdf5RecordingAcquiredAgainGivesTheSameValues) {
  RecordAndReplay("run.h5", "again.h5");
  const std::vector<double> first = Acquisition(dir.Path("run.h5"));
  ASSERT_EQ(first.size(), 3u * 3000u);
  EXPECT_EQ(Acquisition(dir.Path("again.h5")), first);
}

TEST_F(Replay, AnHdf5RecordingOfAnotherResolutionIsRefusedWithTheReason) {
  const ToolResult recorded =
      RunTool({"acquire", "-b", "RB", "-c", "0", "-r", "1000", "-n", "10", "-o", dir.Path("r.h5")},
              dir.Write("recorded.json", kRecorded));
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  const ToolResult refused = RunTool({"acquire", "-b", "RB", "-c", "0", "-n", "10"},
                                     dir.Write("replay.json", Replaying(dir.Path("r.h5"), 12)));
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.err.find("was recorded at 16 bits, the subsystem has 12"), std::string::npos)
      << refused.err;
}
#endif

}  // namespace
