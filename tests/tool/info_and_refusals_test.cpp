// `axi info`, `axi boards`, `--version`, `axi error` and the refusals: each a single line
// naming what was wrong and what is allowed, with its exit code class.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "descriptions.h"
#include "tool_runner.h"

using namespace tooltest;

namespace {

// GoogleTest builds this fixture anew for each test, so every test writes and later removes its
// own copy of the description, and no test can see another's files.
class Tool : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so the folder has to stand before
  // `description`, whose initialiser already writes into it.
  TempDir dir;
  std::string description = dir.Write("bench.json", kBenchDescription);
};

// Exit code classes as the cases below use them: 2 when the arguments ask for something that is
// not allowed, 3 when a board, an element or the description itself cannot be had.
constexpr int kUsage = 2, kDevice = 3;

}  // namespace

// Most expected values are copied from the LB entry of kBenchDescription, so a change there has to
// be repeated here. The encoding, the input kinds and the triggers are not in that entry: these
// checks pin what is reported when a description leaves them out.
TEST_F(Tool, InfoJsonTellsWhatEachSubsystemOffers) {
  const ToolResult r = RunTool({"info", "LB", "--json"}, description);
  // Ends the test on a failed run, because parsing empty output would throw and hide the tool's
  // own message.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json info = nlohmann::json::parse(r.out);
  EXPECT_EQ(info["format"], 1);
  // The description holds two boards; naming LB has to leave just that one.
  ASSERT_EQ(info["boards"].size(), 1u);
  const nlohmann::json& board = info["boards"][0];
  EXPECT_EQ(board["name"], "LB");
  EXPECT_EQ(board["model"], "KR1108");
  EXPECT_EQ(board["serial"], 4242);
  const nlohmann::json& ai = board["subsystems"][0];
  EXPECT_EQ(ai["type"], "analog-input");
  EXPECT_EQ(ai["element"], 0);
  EXPECT_EQ(ai["channels"], 4);
  EXPECT_EQ(ai["resolution"], 16);
  EXPECT_EQ(ai["encoding"], "binary");
  // Compared as parsed JSON, so spacing in the output does not matter, but the order of the
  // entries does.
  EXPECT_EQ(ai["ranges"], nlohmann::json::parse("[[-10.0, 10.0]]"));
  EXPECT_EQ(ai["gains"], nlohmann::json::parse("[1.0, 2.0]"));
  EXPECT_EQ(ai["clock"]["min"], 1.0);
  EXPECT_EQ(ai["clock"]["max"], 200000.0);
  EXPECT_EQ(ai["inputs"], nlohmann::json::parse(R"(["single-ended", "differential"])"));
  EXPECT_EQ(ai["triggers"][0], "software");
  // Type and element are joined so that one comparison covers both the set of subsystems and their
  // order. The three entries of type 5 come out under two names: elements 0 and 1 as
  // counter-timers, and element 2, which has capability 101, as quadrature decoder 0, numbered
  // from 0 again.
  std::vector<std::string> kinds;
  for (const auto& s : board["subsystems"]) {
    kinds.push_back(s["type"].get<std::string>() + " " + std::to_string(s["element"].get<int>()));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"analog-input 0", "analog-output 0", "digital-input 0",
                                             "digital-output 0", "counter-timer 0",
                                             "counter-timer 1", "quadrature-decoder 0"}));
  EXPECT_EQ(board["subsystems"][2]["resolution"], 8);  // the port's lines
}

// Looks for fragments rather than whole output, so the layout around them can change without
// breaking the test.
TEST_F(Tool, InfoTextAndBoardsListing) {
  const ToolResult info = RunTool({"info", "LB"}, description);
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("LB: KR1108, Loopback bench"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("analog input 0: 4 channels, 16-bit binary"), std::string::npos);
  EXPECT_NE(info.out.find("clock: 1 Hz to 200000 Hz"), std::string::npos);
  const ToolResult boards = RunTool({"boards"}, description);
  ASSERT_EQ(boards.exitCode, 0);
  EXPECT_NE(boards.out.find("2 boards"), std::string::npos);
  EXPECT_NE(boards.out.find("LB"), std::string::npos);
  EXPECT_NE(boards.out.find("SE"), std::string::npos);
}

TEST_F(Tool, VersionAndErrorTexts) {
  const ToolResult version = RunTool({"--version"}, description);
  EXPECT_EQ(version.exitCode, 0);
  // Compared whole, newline included, so extra output on this stream fails the test.
  EXPECT_EQ(version.out, std::string("axi ") + AXI_PROJECT_VERSION + "\n");
  const ToolResult error = RunTool({"error", "1004"}, description);
  EXPECT_EQ(error.exitCode, 0);
  EXPECT_EQ(error.out, "error 1004: Timeout\n");
  const ToolResult help = RunTool({"--help"}, description);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Exit codes: 0 success; 2 usage"), std::string::npos);
}

TEST_F(Tool, ADescriptionThatFailsToLoadIsAnError) {
  // The folder exists but nothing was written under this name, so the load fails on the file
  // alone.
  const ToolResult r = RunTool({"boards"}, dir.Path("missing.json"));
  EXPECT_EQ(r.exitCode, kDevice);
  EXPECT_NE(r.err.find("axi: the board description could not be loaded"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("missing.json"), std::string::npos);
  // Standard output has to stay empty, so that a script reading it never takes an error for a
  // listing.
  EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST_F(Tool, RefusalsNameTheFaultAndWhatIsAllowed) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;  // part of the one line on stderr
  };
  // Several rows sit just past a limit in the description: channels 0:4 reach channel 4 where four
  // channels end at 3, and 256 is one above the 255 that 8 lines can hold. The SE row works
  // because that board sets capability 13 to 0, while LB leaves it out and offers differential
  // inputs.
  const Case cases[] = {
      {{"acquire", "-b", "NOPE"},
       kDevice,
       "board \"NOPE\" not found (error 2: Board not found); the boards are LB, SE"},
      {{"acquire", "-b", "LB", "-c", "0:4"},
       kUsage,
       "channel 4 is not on analog input 0 of LB, which has channels 0..3"},
      {{"acquire", "-b", "LB", "-r", "-1"},
       kUsage,
       "--rate -1: the rate must be above 0 Hz; analog input 0 of LB runs at 1 Hz to 200000 Hz"},
      {{"acquire", "-b", "LB", "-r", "250000"}, kUsage, "outside the clock's limits"},
      {{"acquire", "-b", "LB", "--range", "0:5"},
       kUsage,
       "--range 0:5 is not a range of analog input 0 of LB; its ranges are -10:10"},
      {{"acquire", "-b", "LB", "-g", "4"}, kUsage, "its gains are 1, 2"},
      {{"acquire", "-b", "LB", "-c", "3:1"}, kUsage, "the range 3:1 runs backwards"},
      {{"acquire", "-b", "LB", "-e", "1"},
       kDevice,
       "LB has no analog input 1; its analog input elements are 0"},
      {{"acquire", "-b", "SE", "--differential"},
       kUsage,
       "analog input 0 of SE has no differential inputs"},
      {{"acquire", "-b", "LB", "-n", "10", "-d", "1"},
       kUsage,
       "give --samples or --duration, not both"},
      {{"acquire", "-b", "LB", "--format", "hdf5"}, kUsage, "HDF5 cannot go to standard output"},
      {{"acquire", "-b", "LB", "-o", "data.txt"}, kUsage, "cannot tell the format from the name"},
      {{"acquire", "-b", "LB", "--trigger", "threshold-rising", "-c", "1"},
       kUsage,
       "compares channel 0, which is not in --channels 1"},
      {{"acquire", "--bogus"}, kUsage, "--bogus"},
      {{"generate", "-b", "LB", "-a", "12"}, kUsage, "outside the range -10..10 V"},
      {{"generate", "-b", "LB", "-c", "2"}, kUsage, "which has channels 0..1"},
      {{"dio", "write", "-b", "LB", "256"}, kUsage, "has 8 lines, so its values are 0..255"},
      {{"dio", "write", "-b", "LB", "12x"}, kUsage, "decimal, 0x hex or 0b binary"},
      {{"counter", "position", "-b", "LB", "-e", "3"},
       kDevice,
       "cannot open quadrature decoder 3 of LB; its quadrature decoder elements are 0"},
      {{"counter", "pulse", "-b", "LB", "-f", "0"}, kUsage, "--frequency 0 Hz"},
  };
  // The checks in this loop are EXPECTs, so one wrong row does not keep the later rows from
  // running.
  for (const Case& c : cases) {
    const ToolResult r = RunTool(c.args, description);
    // The arguments joined again, to tell in a failure message which row it belongs to.
    std::string command;
    for (const std::string& a : c.args) command += a + " ";
    EXPECT_EQ(r.exitCode, c.exitCode) << command << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << command << "\n" << r.err;
    // Exactly one newline means one complete line: a usage text printed after the message would
    // fail here.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << command << "\n" << r.err;
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(r.err.rfind("axi: ", 0), 0u) << command << "\n" << r.err;
  }
}
