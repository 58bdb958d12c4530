// Command lines a careless or hostile user types: values that are not finite, lengths that
// do not fit, lists and arguments of many kilobytes, unknown commands. Each is refused with
// one short line that names the fault, and the exit code of its class, before a run starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "descriptions.h"
#include "tool_runner.h"

using namespace tooltest;

namespace {

// The tests below expect 2 when the command line itself is refused, which includes a file that
// cannot be opened, and 3 when the board description cannot be loaded or its boards cannot do the
// run.
constexpr int kUsage = 2, kDevice = 3;
// Bytes of the whole of stderr, counting the "axi: " prefix and the newline.
constexpr std::size_t kLongestMessage = 400;

// The separator goes before each item except the first, so n items carry n - 1 of them: "0:3"
// taken 100 times is 300 + 99 = 399 characters, the length that the refusal of longList quotes.
// With times at 0 the result is empty.
std::string Repeated(const std::string& item, int times, char separator) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i > 0 ? std::string(1, separator) : "") + item;
  return text;
}

// dir has to stay declared before description: members are initialised in declaration order, and
// description's initialiser writes its file through dir.
class HostileInput : public ::testing::Test {
 protected:
  TempDir dir;
  std::string description = dir.Write("bench.json", kBenchDescription);
};

}  // namespace

TEST_F(HostileInput, EveryRefusalIsOneShortLineWithItsExitCode) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    // Compared as a prefix, so a case may stop early where the rest of the message is not pinned
    // down.
    const char* start;  // the message's first words after "axi: "
  };
  // Both lists are short to type and large once expanded, but they fail different checks. LB's
  // analog input has channels 0 to 3, so 0:999999 names a channel that is not there. Each 0:3 is
  // valid by itself, and it is the total, 100 * 4 = 400, that passes the limit of 256.
  const std::string wideList = Repeated("0:999999", 1000, ',');  // 9 KB, a billion channels
  const std::string longList = Repeated("0:3", 100, ',');        // 400 channels of 4
  // Serves as a channel list and as an option name. Either message has to shorten the word, since
  // quoting it whole would far exceed kLongestMessage.
  const std::string hugeWord(100000, 'x');
  // Several values sit just past a limit: 18446744073709551616 is 2^64, one more than an unsigned
  // 64-bit count can hold, and 1e400 is beyond the range of a double. A duration can be finite and
  // still give too many samples: 1e16 s * 200000 Hz = 2e21, also above 2^64. Where a case gives no
  // -r, the rate in the expected text is the command's default, 1000 Hz for acquire and 10000 Hz
  // for generate.
  const Case cases[] = {
      // Numbers that are not finite never reach an output or a trigger.
      {{"generate", "-b", "LB", "--shape", "dc", "--offset", "nan", "-d", "0.2"},
       kUsage,
       "--offset nan: not a finite number"},
      {{"generate", "-b", "LB", "-a", "nan"}, kUsage, "--amplitude nan: not a finite number"},
      {{"generate", "-b", "LB", "-f", "inf"}, kUsage, "--frequency inf: not a finite number"},
      {{"acquire", "-b", "LB", "--trigger-level", "nan"},
       kUsage,
       "--trigger-level nan: not a finite number"},
      {{"acquire", "-b", "LB", "-r", "1e400"}, kUsage, "--rate 1e400: not a finite number"},
      {{"acquire", "-b", "LB", "--timeout", "0x10"}, kUsage, "--timeout 0x10: not a finite"},
      {{"counter", "pulse", "-b", "LB", "--duty", "150"}, kUsage, "--duty 150: it must be above 0"},
      // Lengths: refused, not taken as a run without end or as 1 s.
      {{"acquire", "-b", "LB", "-n", "-1"}, kUsage, "--samples -1: it must be a whole number"},
      {{"acquire", "-b", "LB", "-n", "18446744073709551616"},
       kUsage,
       "--samples 18446744073709551616: it must be a whole number"},
      {{"acquire", "-b", "LB", "-n", "99999999999999999999999"},
       kUsage,
       "--samples 99999999999999999999999: it must be"},
      {{"acquire", "-b", "LB", "-n", "0"}, kUsage, "--samples 0: it must be a whole number from 1"},
      {{"acquire", "-b", "LB", "-d", "0"}, kUsage, "--duration 0: it must be above 0 s"},
      {{"acquire", "-b", "LB", "-d", "1e300"}, kUsage, "--duration 1e+300 s at 1000 Hz is"},
      {{"acquire", "-b", "LB", "-d", "1e16", "-r", "200000"},
       kUsage,
       "--duration 1e+16 s at 200000 Hz is 2e+21 samples per channel"},
      {{"generate", "-b", "LB", "-d", "1e300"}, kUsage, "--duration 1e+300 s at 10000 Hz is"},
      {{"counter", "count", "-b", "LB", "--reads", "-1"}, kUsage, "--reads -1: it must be"},
      {{"acquire", "-b", "LB", "-e", "-1"},
       kUsage,
       "--element -1: it must be a whole number from 0 to"},
      // Channel lists are checked before they are expanded.
      {{"acquire", "-b", "LB", "-c", wideList},
       kUsage,
       "channel 999999 is not on analog input 0 of LB"},
      {{"acquire", "-b", "LB", "-c", longList},
       kUsage,
       "channel list \"0:3,0:3,0:3,0:3,0:3,0:3,0:3,0:3,0:3,0:3,... (399 characters)\" holds "
       "more than 256 channels; analog input 0 of LB takes at most 256"},
      {{"acquire", "-b", "LB", "-c", hugeWord}, kUsage, "channel list \"xxxxxxxxxx"},
      // Commands and codes.
      {{"frobnicate"}, kUsage, "unknown command \"frobnicate\" for axi; the commands are boards"},
      {{"counter", "frob"}, kUsage, "unknown command \"frob\" for axi counter"},
      {{"dio"}, kUsage, "axi dio needs a command: read, write"},
      {{"error", "99999"}, kUsage, "error 99999 is not a result code"},
      {{"error", "1094"}, kUsage, "error 1094 is not a result code"},
      {{"acquire", "--" + hugeWord}, kUsage, "The following argument"},
      // Files.
      {{"acquire", "-b", "LB", "-d", "0.1", "--plot", "run.png"},
       kUsage,
       "--plot run.png: the plot is an SVG drawing"},
      {{"acquire", "-b", "LB", "-d", "0.1", "-o", dir.Path("missing/run.csv")},
       kUsage,
       "cannot write"},
  };
  // The checks are EXPECT, not ASSERT, so one wrong message does not hide the results of the cases
  // after it.
  for (const Case& c : cases) {
    const ToolResult r = RunTool(c.args, description);
    std::string command;
    // Each argument is cut to 60 characters to keep a failure readable when the case holds
    // hugeWord.
    for (const std::string& a : c.args) command += a.substr(0, 60) + " ";
    EXPECT_EQ(r.exitCode, c.exitCode) << command << "\n" << r.err.substr(0, 1000);
    // rfind with position 0 can match at index 0 and nowhere else, so this is a "starts with"
    // test.
    EXPECT_EQ(r.err.rfind(std::string("axi: ") + c.start, 0), 0u) << command << "\n"
                                                                  << r.err.substr(0, 1000);
    // Exactly one newline: a second line of output fails here, and so does a message that lacks
    // its line end.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << command;
    EXPECT_LE(r.err.size(), kLongestMessage) << command;
    // stdout is where acquire puts its data when no file is given, so it must still be empty after
    // a refusal.
    EXPECT_TRUE(r.out.empty()) << command;
  }
}

TEST_F(HostileInput, AWideChannelListTakesLittleMemory) {
  // The list stands for 1000 * 1,000,000 channels. Even at one byte each that is about 1 GB, well
  // over the 400 MB bound below, so expanding it before the check cannot pass unnoticed.
  const ToolResult r =
      RunTool({"acquire", "-b", "LB", "-c", Repeated("0:999999", 1000, ',')}, description);
  EXPECT_EQ(r.exitCode, kUsage);
  // Its expansion took about 5 GB; the tool alone takes tens of megabytes (more with ASan).
  EXPECT_LT(r.peakMemoryKb, 400 * 1024);
}

TEST_F(HostileInput, FileErrorsGiveTheSystemsReason) {
  // Each entry is an option and its path. The folder "missing" is not created, so opening the file
  // fails for want of a directory, and the message has to carry the system's own text for that.
  std::vector<std::vector<std::string>> writes = {{"-o", dir.Path("missing/run.csv")},
                                                  {"--plot", dir.Path("missing/run.svg")}};
#ifdef AXI_TOOL_HDF5
  writes.push_back({"-o", dir.Path("missing/run.h5")});
#endif
  for (const std::vector<std::string>& write : writes) {
    // Built afresh on each pass, so an option from one entry does not carry over into the next
    // run.
    std::vector<std::string> args = {"acquire", "-b", "LB", "-d", "0.1"};
    args.insert(args.end(), write.begin(), write.end());
    const ToolResult r = RunTool(args, description);
    EXPECT_EQ(r.exitCode, kUsage) << write[1];
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
  }
  // The same reason is expected on the reading side, for a stimulus file that does not exist.
  const ToolResult f = RunTool(
      {"generate", "-b", "LB", "--shape", "file", "--file", dir.Path("missing.csv")}, description);
  EXPECT_EQ(f.exitCode, kUsage);
  EXPECT_NE(f.err.find("No such file or directory"), std::string::npos) << f.err;
}

TEST_F(HostileInput, ABadDescriptionIsReportedOnce) {
  // The JSON breaks off inside the array, so loading fails before there is a board to list. The
  // newline count below catches the same error being printed twice.
  const ToolResult r = RunTool({"boards"}, dir.Write("bad.json", "{ \"boards\": [ oops"));
  EXPECT_EQ(r.exitCode, kDevice);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("axi: the board description could not be loaded: ", 0), 0u) << r.err;
}

// At speed 0 an input outruns any reader that writes its data: the tool says so instead of
// failing every run after 0 scans. Outputs alone still run.
TEST_F(HostileInput, SpeedZeroRefusesInputRunsWithTheReason) {
  // F is the one board here and has both an analog input and an analog output, so the same
  // description serves the refused runs and the accepted one.
  const std::string fast = dir.Write("fast.json", R"({ "speed": 0, "boards": [ { "name": "F",
    "subsystems": [ { "type": 0, "element": 0, "channels": 2 },
                    { "type": 1, "element": 0, "channels": 1 } ] } ] })");
  // Both commands read an input: acquire directly, generate through --record 0. The vector type is
  // spelled out because the loop must deduce one element type from the braced list, which bare
  // nested braces do not give.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"acquire", "-d", "0.1"},
        std::vector<std::string>{"generate", "-d", "0.1", "--record", "0"}}) {
    const ToolResult r = RunTool(args, fast);
    EXPECT_EQ(r.exitCode, kDevice) << args[0];
    EXPECT_NE(r.err.find("cannot run on the boards of VXSIM_CONFIG " + fast +
                         ": at \"speed\": 0 an analog input fills its buffers"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // The counterpart on the same description: without --record no input is involved and the run
  // succeeds, which ties the refusal to inputs and not to speed 0 as such.
  const ToolResult output = RunTool({"generate", "-n", "2000"}, fast);
  EXPECT_EQ(output.exitCode, 0) << output.err;
}

TEST_F(HostileInput, AFrequencyAboveHalfTheRateIsPlayedWithAWarning) {
  const ToolResult r =
      RunTool({"generate", "-b", "LB", "-f", "6000", "-r", "10000", "-n", "100"}, description);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("axi: warning: --frequency 6000 Hz is above half the rate (5000 Hz)"),
            std::string::npos)
      << r.err;
  // 5000 Hz is exactly half of 10000 Hz. The limit itself gives no warning; the frequency has to
  // be above it.
  const ToolResult below =
      RunTool({"generate", "-b", "LB", "-f", "5000", "-r", "10000", "-n", "100"}, description);
  EXPECT_EQ(below.err.find("warning"), std::string::npos) << below.err;
}

// SIM0's analog output 1 has no clock: --shape dc sets it with single values, and what
// needs a clock is refused with the way that works.
TEST(SingleValueOutput, ALevelIsSetAndClockedRequestsAreRefused) {
  // No channel is named, and the message shows that channel 0 is the one set.
  const ToolResult set = RunTool({"generate", "-e", "1", "--shape", "dc", "--offset", "1.5"}, "");
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_NE(set.err.find("analog output 1 of SIM0 channels 0 set to 1.5 V"), std::string::npos)
      << set.err;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The first case leaves out --shape dc, so it asks for a waveform. The next two ask for a level
  // but add a duration or a recording, which need a clock. The last is a plain level that fails on
  // its value, 20 V against a range that ends at 10 V.
  const Case cases[] = {
      {{"generate", "-e", "1"}, "takes single values, set with --shape dc --offset VOLTS"},
      {{"generate", "-e", "1", "--shape", "dc", "-d", "1"}, "need a clocked output"},
      {{"generate", "-e", "1", "--shape", "dc", "--record", "15"}, "need a clocked output"},
      {{"generate", "-e", "1", "--shape", "dc", "--offset", "20"}, "outside the range -10..10 V"},
  };
  for (const Case& c : cases) {
    const ToolResult r = RunTool(c.args, "");
    EXPECT_EQ(r.exitCode, kUsage) << c.message << "\n" << r.err;
    // Searched for anywhere in stderr, unlike the prefix match in the table of refusals above.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}
