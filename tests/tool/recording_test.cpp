// What `axi acquire` leaves on disk however its run ends: in order after SIGTERM, SIGHUP
// or two Ctrl-Cs, readable after kill -9, readable while it grows, consistent after the
// disk fills up; existing files left alone by refused commands; exact CSV times; split
// parts; several boards in one file; raw f64 output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "descriptions.h"
#include "recorded_file.h"
#include "tool_runner.h"

#ifdef AXI_TOOL_HDF5
#include <hdf5.h>
#endif

using namespace tooltest;

namespace {

// The file endings of the formats this build records.
std::vector<std::string> RecordedExtensions() {
  std::vector<std::string> extensions = {"csv"};
#ifdef AXI_TOOL_HDF5
  // Tests that loop over this list cover HDF5 only in builds that can read it back.
  extensions.push_back("h5");
#endif
  return extensions;
}

// In real time: the endings are about wall time (flush periods, signals mid-run).
// Channel 0 is a ramp of one code per sample, so any gap or repeat shows.
constexpr const char* kRealTimeDescription = R"({
  "clock": "realtime", "speed": 1,
  "boards": [ { "name": "REC", "subsystems": [
    { "type": 0, "element": 0, "channels": 16, "resolution": 16, "range": [-10, 10],
      "clock": { "base": 20000000, "min": 1, "max": 1000000 },
      "signals": { "default": { "shape": "ramp", "start": 0, "step": 1 },
                   "1": { "shape": "dc", "value": 1.25 } } } ] } ]
})";

// Two boards with the same sine on every channel: a sine follows the simulator's model
// time, so the boards' samples agree exactly only when both started on the same tick.
constexpr const char* kTwoBoardsDescription = R"({
  "clock": "realtime", "speed": 20,
  "boards": [
    { "name": "A", "subsystems": [ { "type": 0, "element": 0, "channels": 4,
        "clock": { "base": 20000000, "min": 1, "max": 200000 },
        "signals": { "default": { "shape": "sine", "amplitude": 5, "frequency": 37 } } } ] },
    { "name": "B", "subsystems": [ { "type": 0, "element": 0, "channels": 2,
        "clock": { "base": 20000000, "min": 1, "max": 200000 },
        "signals": { "default": { "shape": "sine", "amplitude": 5, "frequency": 37 } } } ] } ]
})";

using Clock = std::chrono::steady_clock;

// Each test gets its own folder and fresh descriptions. `dir` has to stay the first member,
// because the initializers after it write into it.
class Recording : public ::testing::Test {
 protected:
  TempDir dir;
  std::string bench = dir.Write("bench.json", kBenchDescription);
  std::string realTime = dir.Write("realtime.json", kRealTimeDescription);
};

// The number in the pattern's first group, which must be all digits. Text without a match gives
// ~0ull, so a missing summary line is not mistaken for a count of 0.
unsigned long long Count(const std::string& text, const char* pattern) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(pattern))) return ~0ull;
  return std::stoull(match[1]);
}
unsigned long long Acquired(const std::string& out) {
  return Count(out, "acquired (\\d+) samples per channel");
}
// Samples that reached the file according to the summary. This can be lower than Acquired when the
// output fails during the run.
unsigned long long Written(const std::string& out) {
  return Count(out, "wrote (\\d+) samples per channel");
}

// The first scan k of a 16-bit ramp from code 0 whose value is wrong, or `scans`.
std::size_t RampBreak(const std::vector<double>& values, std::size_t scans) {
  // The comparison is exact and the code wraps: scan 65535 expects code 65535, scan 65536 expects
  // code 0 again. Recordings are channel-major, so passing all values of a file with its scan
  // count checks channel 0 alone.
  for (std::size_t k = 0; k < scans; ++k) {
    if (values[k] != VoltsOfCode(static_cast<double>(k % 65536))) return k;
  }
  return scans;
}

// The tool's messages on stderr, but for the notice a run without end starts with.
std::vector<std::string> ErrorLines(const std::string& err) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(err)) {
    const bool notice = line.find(" until Ctrl-C") != std::string::npos;
    // rfind at position 0 is a prefix test, so sanitizer output or other text on stderr is not
    // counted as a message of the tool.
    if (line.rfind("axi: ", 0) == 0 && !notice) lines.push_back(line);
  }
  return lines;
}

}  // namespace

#ifdef AXI_TOOL_HDF5
// Starts an endless run per case, signals it once a reader can see enough scans, then checks what
// is left on disk. The orderly endings must match the printed summary exactly; after SIGKILL there
// is no summary to compare, so the file is held to a lower bound instead.
TEST_F(Recording, EveryEndingLeavesAFileWithAnUnbrokenRamp) {
  constexpr double kRate = 2000.0, kFlush = 0.25;
  struct Case {
    const char* name;
    std::vector<int> signals;  // sent one after the other once the file holds `after` scans
    std::size_t after;
  };
  const Case cases[] = {
      {"kill -9 after 3 s", {SIGKILL}, 3 * 2000},
      {"SIGTERM", {SIGTERM}, 1000},
      {"SIGHUP", {SIGHUP}, 1000},
      {"two Ctrl-Cs", {SIGINT, SIGINT}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Named after the first signal, such as end-9.h5 for SIGKILL, so each case has its own file
    // and scans left by an earlier case cannot satisfy `after`.
    const std::string h5 = dir.Path(std::string("end-") + std::to_string(c.signals[0]) + ".h5");
    const Clock::time_point spawned = Clock::now();
    Clock::time_point signalled{};
    bool sent = false;
    // Waits for evidence (the file holding that many scans for a reader), not for a time.
    const ToolResult r = RunToolWatching({"acquire", "-b", "REC", "-c", "0:1", "-r", "2000",
                                          "--continuous", "--flush", "0.25", "-o", h5},
                                         realTime, [&](pid_t pid) {
                                           // The callback can run many times during one run;
                                           // `sent` makes sure that the signals of a case go out
                                           // in a single call.
                                           if (sent || Hdf5Scans(h5) < c.after) return;
                                           sent = true;
                                           signalled = Clock::now();
                                           for (int s : c.signals) kill(pid, s);
                                         });
    ASSERT_TRUE(sent) << "the file never held " << c.after << " scans: " << r.err;
    // Opened as a SWMR reader, the default, because a killed writer leaves a file that was not
    // closed in order.
    const Hdf5Recording file = ReadHdf5(h5);
    ASSERT_TRUE(file.opened);
    ASSERT_EQ(file.channels, 2u);
    EXPECT_EQ(RampBreak(file.values, file.scans), file.scans);
    EXPECT_GE(file.scans, c.after);
    if (c.signals[0] == SIGKILL) {
      // Everything up to the last flush: the run's length, less a flush period, less the
      // start of the process (generous for sanitizer builds).
      const double ran = std::chrono::duration<double>(signalled - spawned).count();
      // Killed 4 s after the spawn, for example, the file must hold at least (4 - 0.25 - 0.5) *
      // 2000 = 6500 scans.
      EXPECT_GE(static_cast<double>(file.scans), (ran - kFlush - 0.5) * kRate);
      // 128 plus the signal number, the shell's convention for a process ended by a signal: 137
      // here.
      EXPECT_EQ(r.exitCode, 128 + SIGKILL);
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      // Written and acquired both equal the scans in the file, so an orderly stop drops nothing
      // that was still buffered.
      EXPECT_EQ(Written(r.out), file.scans) << r.out;
      EXPECT_EQ(Acquired(r.out), file.scans) << r.out;
      EXPECT_TRUE(ReadHdf5(h5, false).opened) << "closed in order: any reader opens it";
      const char* name = c.signals[0] == SIGTERM  ? "SIGTERM"
                         : c.signals[0] == SIGHUP ? "SIGHUP"
                                                  : "Ctrl-C";
      EXPECT_NE(r.out.find(std::string("stopped by ") + name), std::string::npos) << r.out;
    }
  }
}

// Keeps one reader handle open for the whole run, where Hdf5Scans would open the file anew each
// time. Each call of the callback takes one step: open the file, or refresh and measure it. After
// three growing lengths it ends the run with SIGTERM.
TEST_F(Recording, AReaderSeesTheFileGrowWhileItIsWritten) {
  const std::string h5 = dir.Path("grow.h5");
  std::vector<hsize_t> seen;  // lengths a reader holding the file open saw, in order
  hid_t file = -1, dataset = -1;
  const ToolResult r = RunToolWatching(
      {"acquire", "-b", "REC", "-c", "0", "-r", "2000", "--continuous", "--flush", "0.1", "-o", h5},
      realTime, [&](pid_t pid) {
        if (file < 0) {
          H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
          // The open fails until the tool has created the file and made it readable; `file` then
          // stays negative and the next call tries again.
          file = H5Fopen(h5.c_str(), H5F_ACC_RDONLY | H5F_ACC_SWMR_READ, H5P_DEFAULT);
          if (file >= 0) dataset = H5Dopen2(file, "acquisition", H5P_DEFAULT);
          return;
        }
        // H5Drefresh makes the open handle pick up the writer's new extent; without it the length
        // would stay as first seen. Stopping at three lengths also keeps SIGTERM from being sent
        // again.
        if (seen.size() >= 3 || H5Drefresh(dataset) < 0) return;
        const hid_t space = H5Dget_space(dataset);
        hsize_t dims[2] = {0, 0};
        H5Sget_simple_extent_dims(space, dims, nullptr);
        H5Sclose(space);
        // Only a longer extent is recorded: lengths of 200, 200 and 400 leave 200 and 400 in
        // `seen`.
        if (dims[1] > 0 && (seen.empty() || dims[1] > seen.back())) {
          // What the reader sees of it is already the ramp.
          std::vector<double> values(dims[1]);
          // One channel is recorded, so dims[1] values hold the whole dataset.
          H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
          EXPECT_EQ(RampBreak(values, values.size()), values.size());
          seen.push_back(dims[1]);
        }
        if (seen.size() == 3) kill(pid, SIGTERM);
      });
  if (dataset >= 0) H5Dclose(dataset);
  if (file >= 0) H5Fclose(file);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(seen.size(), 3u) << "the reader never saw the file grow";
}
#endif

// A small tmpfs gives a real "No space left on device" without filling the machine's disk. For
// each format the run must end by itself with exit code 4, and the summary must count just what
// can be read back.
TEST_F(Recording, AFullDiskEndsTheRunWithOneMessageAndAFileThatAgreesWithTheSummary) {
  const std::string full = dir.Path("full");
  std::filesystem::create_directory(full);
  // Mounting needs privileges that an ordinary test run lacks, so a failure here skips the test.
  if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=2m") != 0) {
    GTEST_SKIP() << "cannot mount a 2 MB tmpfs to fill (" << std::strerror(errno)
                 << "; needs root or CAP_SYS_ADMIN)";
  }
  // The destructor unmounts on each way out of the test, including a failed ASSERT, which returns
  // early. It runs before the fixture's `dir` is destroyed, and MNT_DETACH works even while the
  // mount is still in use.
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{full};
  for (const std::string& format : RecordedExtensions()) {
    SCOPED_TRACE(format);
    const std::string path = full + "/full." + format;
    const ToolResult r = RunTool({"acquire", "-b", "REC", "-c", "0:15", "-r", "10000",
                                  "--continuous", "--flush", "0.2", "-o", path},
                                 realTime);
    EXPECT_EQ(r.exitCode, 4) << r.err;
    const std::vector<std::string> errors = ErrorLines(r.err);
    // The full disk must be reported once, not again for each block that fails after it.
    ASSERT_EQ(errors.size(), 1u) << r.err;
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("No space left on device"), std::string::npos) << errors[0];
    const unsigned long long written = Written(r.out);
    // Checked first, because the ~0ull of a missing summary line would pass the "greater than 0"
    // check below.
    ASSERT_NE(written, ~0ull) << r.out;
    EXPECT_GT(written, 0u);
    EXPECT_LE(written, Acquired(r.out));
    if (format == "csv") {
      const CsvTable table = ReadCsv(ReadFile(path));
      // A row that did not fit whole must neither be counted nor remain in the file.
      ASSERT_EQ(table.rows.size(), written);
      std::vector<double> ramp;
      for (const auto& row : table.rows) {
        // The time and 16 channels make 17 fields.
        ASSERT_EQ(row.size(), 17u) << "a cut-off row";
        ramp.push_back(row[1]);
      }
      for (std::size_t k = 0; k < ramp.size(); ++k) {
        // A CSV holds printed decimals, so the ramp is compared within half of kStep, not exactly
        // as the HDF5 values are.
        ASSERT_NEAR(ramp[k], VoltsOfCode(static_cast<double>(k % 65536)), kStep / 2) << k;
      }
    } else {
      // Opened as a plain reader, which requires that the file was closed in order despite the
      // full disk.
      const Hdf5Recording file = ReadHdf5(path, false);
      ASSERT_TRUE(file.opened);
      EXPECT_EQ(file.scans, written);
      EXPECT_EQ(RampBreak(file.values, file.scans), file.scans);
    }
    // Frees the space, so the next format starts on an empty disk.
    std::filesystem::remove(path);
  }
}

// Each case has one reason to be refused. The test compares the exit code, the number of messages
// and the contents of the files that were there before.
TEST_F(Recording, ARefusedCommandLeavesEveryFileAsItWas) {
  const std::string keepCsv = dir.Write("keep.csv", "x\n");
  const std::string keepH5 = dir.Write("keep.h5", "not yet hdf5\n");
  const std::string keepSvg = dir.Write("keep.svg", "<svg/>\n");
  // With --split 1 and -d 3 the output parts.csv becomes three parts, of which this is the second.
  // The command must look at later parts too, not just the first.
  const std::string part = dir.Write("parts-0002.csv", "part\n");
  const std::string broken = dir.Write("broken.json", "{");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    // Any text here selects the broken description; the text itself is not looked up.
    const char* description = nullptr;  // default: the bench boards
  };
  // Cases that name an existing output mostly add --overwrite, so that the refusal comes from the
  // fault under test and not from the file being there.
  const std::vector<Case> cases = {
      {"a plot in a folder that does not exist",
       {"-o", keepCsv, "--overwrite", "--plot", dir.Path("nope/p.svg")},
       2},
      {"an existing output", {"-o", keepCsv}, 2},
      {"an existing plot", {"-o", dir.Path("new.csv"), "--plot", keepSvg}, 2},
      {"the data and the plot in one file", {"-o", keepCsv, "--overwrite", "--plot", keepCsv}, 2},
      {"the same file by two names",
       {"-o", keepCsv, "--overwrite", "--plot", dir.Path("./keep.csv")},
       2},
      {"an existing part of a split output",
       {"-o", dir.Path("parts.csv"), "--split", "1", "-d", "3"},
       2},
      {"a setting the board does not offer", {"-o", keepH5, "--overwrite", "-g", "3"}, 2},
      {"no such board", {"-b", "NOPE", "-o", keepH5, "--overwrite"}, 3},
      {"a board description that fails", {"-o", keepH5, "--overwrite"}, 3, "broken"},
      {"a flush period of 0", {"-o", keepH5, "--overwrite", "--flush", "0"}, 2},
  };
  const auto contents = [&] {
    return std::vector<std::string>{ReadFile(keepCsv), ReadFile(keepH5), ReadFile(keepSvg),
                                    ReadFile(part)};
  };
  const std::vector<std::string> before = contents();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"acquire", "-b", "LB", "-c", "1", "-n", "5"};
    // A case with its own -b replaces the common arguments altogether: only "acquire" is kept, so
    // the board named by the case is the only one.
    if (std::find(c.args.begin(), c.args.end(), "-b") != c.args.end()) args.resize(1);
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult r = RunTool(args, c.description != nullptr ? broken : bench);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(ErrorLines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(contents(), before);
    // The case with an existing plot names new.csv as its output; the plot must be refused before
    // the data file is created.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("new.csv")));
  }
  // generate --record refuses the same way.
  const ToolResult r = RunTool(
      {"generate", "-b", "LB", "-c", "0", "-n", "100", "--record", "1", "-o", keepCsv}, bench);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_EQ(contents(), before);
}

// Channel 1 is asked for twice, so the second column needs a name of its own, ai1_2. The times are
// checked row by row against the sample index.
TEST_F(Recording, CsvTimesAreExactAndNamesUnique) {
  struct Case {
    const char* rate;
    const char* scans;
    bool realTimeBoard;  // the bench boards' clock stops at 200 kHz
  };
  // At 3 Hz the times are recurring decimals, such as 0.333333333 in row 1. At 500 kHz the rows
  // are 2 µs apart, and 60000 of them span 0.12 s, so adding up a rounded period would soon show.
  const Case cases[] = {{"3", "8", false}, {"500000", "60000", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const std::string csv = dir.Path(std::string("times-") + c.rate + ".csv");
    const ToolResult r = RunTool({"acquire", "-b", c.realTimeBoard ? "REC" : "LB", "-c", "1,1",
                                  "-r", c.rate, "-n", c.scans, "-o", csv},
                                 c.realTimeBoard ? realTime : bench);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const CsvTable table = ReadCsv(ReadFile(csv));
    ASSERT_EQ(table.header.size(), 3u);
    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(table.header[0], m, std::regex(R"(time \(s\) from (\S+) at (\S+) Hz)")))
        << table.header[0];
    EXPECT_FALSE(std::isnan(IsoSeconds(m[1])));
    // The times are checked against the rate printed in the header, which may differ from the
    // requested one by up to a millionth.
    const double rate = std::stod(m[2]);
    EXPECT_NEAR(rate, std::stod(c.rate), std::stod(c.rate) * 1e-6);
    EXPECT_EQ(table.header[1], "ai1 (V)");
    EXPECT_EQ(table.header[2], "ai1_2 (V)");
    ASSERT_EQ(table.rows.size(), std::stoull(c.scans));
    // The tolerance of 0.6 ns is the 0.5 ns of rounding to whole nanoseconds plus a little for the
    // arithmetic.
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
      // Sample index over the rate, to the last printed digit (nanoseconds).
      ASSERT_NEAR(table.rows[k][0], static_cast<double>(k) / rate, 0.6e-9) << "row " << k;
      if (k > 0) {
        ASSERT_GT(table.rows[k][0], table.rows[k - 1][0]) << "row " << k;
      }
    }
  }
}

// 2.3 s at 1000 Hz in parts of 0.5 s gives four parts of 500 samples and a last one of 300. Joined
// in order they must form the ramp of an unsplit run.
TEST_F(Recording, SplitPartsJoinIntoOneUnbrokenRamp) {
  for (const std::string& format : RecordedExtensions()) {
    SCOPED_TRACE(format);
    const std::string path = dir.Path("split." + format);
    const ToolResult r = RunTool(
        {"acquire", "-b", "LB", "-c", "1", "-r", "1000", "-d", "2.3", "--split", "0.5", "-o", path},
        bench);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Written(r.out), 2300u) << r.out;
    std::vector<double> joined;
    double firstStart = 0.0;
    for (unsigned part = 1; part <= 5; ++part) {
      char name[32];
      // The part number is padded to four digits: split-0001.csv is the first part.
      std::snprintf(name, sizeof name, "split-%04u.", part);
      const std::string partPath = dir.Path(name + format);
      double start = 0.0;
      // The samples joined so far are also the index of this part's first scan in the whole run:
      // 1000 for part 3.
      std::size_t before = joined.size();
      if (format == "csv") {
        const CsvTable table = ReadCsv(ReadFile(partPath));
        ASSERT_FALSE(table.header.empty()) << partPath;
        std::smatch m;
        ASSERT_TRUE(
            std::regex_match(table.header[0], m, std::regex(R"(time \(s\) from (\S+) at .*)")));
        start = IsoSeconds(m[1]);
        for (const auto& row : table.rows) joined.push_back(row[1]);
        EXPECT_EQ(table.rows.front()[0], 0.0);  // each part's times count from its start
      } else {
        const Hdf5Recording file = ReadHdf5(partPath, false);
        ASSERT_TRUE(file.opened) << partPath;
        EXPECT_EQ(file.firstScan, before);
        start = IsoSeconds(file.startTime);
        // With a single channel the values of the file are that channel's scans in order.
        joined.insert(joined.end(), file.values.begin(), file.values.end());
      }
      EXPECT_EQ(joined.size() - before, part < 5 ? 500u : 300u);
      if (part == 1) firstStart = start;
      // Part 3 must start 1.0 s after part 1. The 2 µs allow for the rounding of the two printed
      // times.
      EXPECT_NEAR(start - firstStart, (part - 1) * 0.5, 2e-6) << "start time of part " << part;
    }
    // A run that ends inside part 5 must not leave a sixth part behind.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("split-0006." + format)));
    ASSERT_EQ(joined.size(), 2300u);
    for (std::size_t k = 0; k < joined.size(); ++k) {
      // The ramp on this channel starts at code 100, so sample 0 is code 100 and sample 2299 is
      // code 2399.
      ASSERT_NEAR(joined[k], VoltsOfCode(100.0 + k), kStep / 2) << "sample " << k;
    }
  }
}

#ifdef AXI_TOOL_HDF5
// Channels are named board/channel in -c, without -b, and land in one file in that order. Matching
// sines on both boards show whether they started together.
TEST_F(Recording, SeveralBoardsShareOneFileAndOneStart) {
  const std::string two = dir.Write("two.json", kTwoBoardsDescription);
  const std::string h5 = dir.Path("two.h5");
  const ToolResult r =
      RunTool({"acquire", "-c", "A/0:1,B/0", "-r", "10000", "-n", "20000", "-o", h5}, two);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Hdf5Recording file = ReadHdf5(h5, false);
  ASSERT_TRUE(file.opened);
  EXPECT_EQ(file.channelNames, (std::vector<std::string>{"A/ai0", "A/ai1", "B/ai0"}));
  ASSERT_EQ(file.scans, 20000u);
  std::size_t differ = 0;
  // Adds 1 for each scan where A/ai0 (row 0) and B/ai0 (row 2) differ. Even a shift of one tick
  // would change the sine's values.
  for (std::size_t k = 0; k < file.scans; ++k) differ += file.At(0, k) != file.At(2, k);
  EXPECT_EQ(differ, 0u) << "the boards did not start on the same tick";
  EXPECT_GT(std::fabs(file.At(0, 100) - file.At(0, 0)), 0.1);  // a sine, not a constant
  // The summary must have a line for each channel, beginning with its full name.
  for (const char* channel : {"A/ai0", "A/ai1", "B/ai0"}) {
    EXPECT_NE(r.out.find(std::string("\n") + channel + " "), std::string::npos) << r.out;
  }
  // Naming a board with -b while the channels carry board names is refused as a usage error.
  EXPECT_EQ(RunTool({"acquire", "-b", "A", "-c", "A/0,B/0", "-o", dir.Path("x.h5")}, two).exitCode,
            2);
}
#endif

// Standard output carries only the samples here, so the summary is read from stderr at the end.
TEST_F(Recording, F64GoesToStandardOutputAsLittleEndianScans) {
  const ToolResult r = RunTool(
      {"acquire", "-b", "LB", "-c", "1,2", "-r", "1000", "-n", "300", "--format", "f64"}, bench);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 300 scans of 2 channels at 8 bytes are 4800 bytes; the exact size shows that no text is mixed
  // into the data.
  ASSERT_EQ(r.out.size(), 300u * 2 * sizeof(double));
  for (std::size_t k = 0; k < 300; ++k) {
    double ramp = 0.0, dc = 0.0;
    // Values alternate by scan: scan 1 has its ramp at byte 16 and its DC at byte 24. memcpy
    // avoids reading a double from a char buffer through a cast pointer.
    std::memcpy(&ramp, r.out.data() + (2 * k) * sizeof(double), sizeof(double));
    std::memcpy(&dc, r.out.data() + (2 * k + 1) * sizeof(double), sizeof(double));
    ASSERT_EQ(ramp, VoltsOfCode(100.0 + k)) << k;
    ASSERT_NEAR(dc, 1.25, kStep) << k;
  }
  EXPECT_EQ(Acquired(r.err), 300u);
}
