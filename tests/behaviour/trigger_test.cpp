// Triggering through the exports: the start-trigger choices, the two threshold paths
// (the subsystem's own comparison and the board's threshold DAC), the reference trigger,
// triggered scan and the two trigger queries, judged by the driver calls they make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "axi/axi.h"
#include "fixture.h"
#include "unit/sim_log.h"
#include "vxsim.h"

namespace axi::testing_support {
namespace {

// OWN: an input that compares levels itself on channels 0..3.
// DAC: no own comparison; AO 0 is 16-bit, AO 2 an 8-bit DAC reporting 0..5 V.
// K08: the same, but a model whose DAC range is fixed at -10..10 V.
// A12: the only analog output has 12 bits. NAO: no analog output at all.
const char* const kTriggerBoards = R"({
  "clock": "manual",
  "boards": [
    { "name": "OWN", "model": "KR9000", "subsystems": [
      { "type": 0, "element": 0, "channels": 8, "gains": [1, 2],
        "values": { "105": [[0, 0], [1, 0], [2, 0], [3, 0]] } } ] },
    { "name": "DAC", "model": "KR9000", "subsystems": [
      { "type": 0, "element": 0, "channels": 8, "gains": [1, 2] },
      { "type": 1, "element": 0, "channels": 2, "resolution": 16 },
      { "type": 1, "element": 2, "channels": 1, "resolution": 8, "encoding": 200,
        "range": [0.0, 5.0] } ] },
    { "name": "K08", "model": "KR1108", "subsystems": [
      { "type": 0, "element": 0, "channels": 8 },
      { "type": 1, "element": 1, "channels": 1, "resolution": 8, "encoding": 200,
        "range": [0.0, 5.0] } ] },
    { "name": "A12", "model": "KR9000", "subsystems": [
      { "type": 0, "element": 0, "channels": 8 },
      { "type": 1, "element": 0, "channels": 1, "resolution": 12 } ] },
    { "name": "NAO", "model": "KR9000", "subsystems": [
      { "type": 0, "element": 0, "channels": 8 } ] }
  ]
})";

// The arguments after the handle of each logged call of `function`, e.g. "301" for
// "vxDaSetTrigger(S1, 301) = 0"; the result is kept after " = ".
std::vector<std::string> CallArgs(const std::string& function) {
  // The text between the first ", " and the last ") = " is kept and the result is put back after "
  // =", so "vxDaSetTrigger(S1, 301) = 0" gives "301 = 0". Entries stay in log order, which lets a
  // test check the order of the calls too.
  std::vector<std::string> args;
  for (const std::string& line : CallLines()) {
    if (CallName(line) != function) continue;
    const size_t first = line.find(", ");
    const size_t close = line.rfind(") = ");
    // A line without both separators, such as a call that takes the handle alone, is kept whole.
    // Dropping it would make the list shorter than the number of calls and hide one from the
    // comparison.
    if (first == std::string::npos || close == std::string::npos || close < first) {
      args.push_back(line);
      continue;
    }
    args.push_back(line.substr(first + 2, close - first - 2) + " =" + line.substr(close + 3));
  }
  return args;
}

class TriggerTest : public SimulatedBoardTest {
 protected:
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    // A refused description is a fatal failure in SetUp, so googletest skips the test body instead
    // of running it without these boards.
    ASSERT_EQ(0, vxSimLoadConfig(kTriggerBoards)) << vxSimLastError();
  }

  // An analog-input task on the board with the channels selected at gain 1 (or `gain`).
  int Input(const char* board, const char* channels, int gain = 1) {
    int task = Create(AXI_SS_ANALOG_INPUT, 0, board);
    int count = 0;
    // This is EXPECT because googletest's fatal assertions compile only in functions returning
    // void. After a failed selection the task is still returned and the test goes on.
    EXPECT_EQ(AXI_OK, AxiSelectChannels(&count, &task, channels, gain, -10.0, 10.0));
    return task;
  }

  static long long DacCode(const char* board, int element) {
    // The start value differs from every code the tests expect, so a query that fills nothing in
    // cannot pass for a correct output.
    long long code = -1;
    EXPECT_EQ(0, vxSimLastOutput(board, VX_SS_AO, element, 0, &code));
    return code;
  }

  static void SetCap(const char* board, int capability, double value) {
    // A fatal assertion returns from this helper only. The calling test is marked as failed but
    // keeps running.
    ASSERT_EQ(0, vxSimSetCapability(board, VX_SS_AI, 0, capability, value));
  }
};

TEST_F(TriggerTest, StartTriggerChoicesGiveTheirDriverCodes) {
  struct Case {
    int type;
    int polarity;
    int result;
    const char* code;  // argument of vxDaSetTrigger, or null when none is made
  } const cases[] = {
      {0, 0, AXI_OK, "301 = 0"},  {0, 1, AXI_OK, "306 = 0"},
      {1, 0, AXI_OK, "1200 = 0"}, {1, 1, AXI_OK, "1201 = 0"},
      {2, 0, AXI_OK, "300 = 0"},  {2, 7, AXI_OK, "300 = 0"},  // the polarity is not examined
      {0, 2, 1045, nullptr},      {1, -1, 1045, nullptr},
      {3, 0, 1045, nullptr},      {-1, 0, 1045, nullptr},
  };
  // Type 1 needs its threshold channel among the selected ones, and this test never sets one.
  // Selecting 0 to 3 covers each channel on which OWN compares levels itself.
  int task = Input("OWN", "0:3");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " polarity " << c.polarity);
    vxSimClearLog();
    EXPECT_EQ(c.result, AxiSetTrigger(&task, c.type, c.polarity, 1.0));
    const std::vector<std::string> queried = CallArgs("vxDaGetCapability");
    // The five queries are made before type and polarity are judged, so even type 3 or -1 causes
    // them. Which one decides depends on the choice: 17 and 9 belong to type 0, 18 and 19 to type
    // 1, 16 to type 2.
    const std::vector<std::string> order = {"17, * = 0", "9, * = 0", "18, * = 0", "19, * = 0",
                                            "16, * = 0"};
    // This must be fatal: with fewer than five entries, begin() + 5 below would run past the end
    // of the vector. Later queries are allowed, so only the first five are compared.
    ASSERT_GE(queried.size(), order.size());
    EXPECT_EQ(order, std::vector<std::string>(queried.begin(), queried.begin() + 5));
    if (c.code == nullptr) {
      // Refused before any driver call but the five capability queries.
      EXPECT_EQ(5u, CallLines().size()) << CallLogText();
    } else {
      EXPECT_EQ(std::vector<std::string>{c.code}, CallArgs("vxDaSetTrigger"));
      EXPECT_EQ(1, CountCalls("vxDaConfig", true));
    }
  }
}

TEST_F(TriggerTest, AStartTriggerWithoutItsCapabilityIsRefused) {
  struct Case {
    int type;
    int polarity;
    int capability;
  } const cases[] = {{0, 0, 17}, {0, 1, 9}, {1, 0, 18}, {1, 1, 19}, {2, 5, 16}};
  int task = Input("OWN", "0:3");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "capability " << c.capability);
    // One capability is taken away per case and given back at the end of the loop, so each refusal
    // can come only from the capability named in that row.
    SetCap("OWN", c.capability, 0);
    vxSimClearLog();
    EXPECT_EQ(1015, AxiSetTrigger(&task, c.type, c.polarity, 1.0));
    EXPECT_EQ(0, CountCalls("vxDaSetTrigger"));
    SetCap("OWN", c.capability, 1);
  }
}

TEST_F(TriggerTest, OwnThresholdComparisonNeedsAListedChannelInTheChannelList) {
  int task = Input("OWN", "0:2");
  // The channel is only stored here; whether it can serve as a threshold is judged when the
  // trigger is set. That is why choosing channel 5 below succeeds and the following AxiSetTrigger
  // returns the error.
  ASSERT_EQ(AXI_OK, AxiSetTriggerThresholdChannel(&task, 2));
  vxSimClearLog();
  ASSERT_EQ(AXI_OK, AxiSetTrigger(&task, 1, 0, 2.5));
  EXPECT_EQ(std::vector<std::string>{"2 = 0"}, CallArgs("vxDaSetThresholdChannel"));
  EXPECT_EQ(std::vector<std::string>{"2.5 = 0"}, CallArgs("vxDaSetThresholdLevel"));
  EXPECT_EQ(0, CountCalls("vxDaEnumSubsystems")) << "no DAC is looked for";

  // Channel 5 has no comparison of its own; channel 3 has one but is not selected.
  ASSERT_EQ(AXI_OK, AxiSetTriggerThresholdChannel(&task, 5));
  // Two separate rules give two codes: 1047 when the board does not list the channel for its own
  // comparison, 1046 when it is listed but missing from the task's channel list.
  EXPECT_EQ(1047, AxiSetTrigger(&task, 1, 0, 2.5));
  ASSERT_EQ(AXI_OK, AxiSetTriggerThresholdChannel(&task, 3));
  // Clearing the log keeps the successful calls made for channel 2 out of the counts below.
  vxSimClearLog();
  EXPECT_EQ(1046, AxiSetTrigger(&task, 1, 1, 2.5));
  EXPECT_EQ(std::vector<std::string>{"1201 = 0"}, CallArgs("vxDaSetTrigger"))
      << "a refused threshold leaves the trigger code programmed";
  EXPECT_EQ(0, CountCalls("vxDaSetThresholdChannel"));
}

TEST_F(TriggerTest, ThresholdDacIsTheHighestAnalogOutputAndOutputsLevelTimesGain) {
  // Channel 0 is selected along with threshold channel 1 because the DAC path insists on it. Gain
  // 2 makes the DAC output differ from the requested level: 1.0 V becomes 2 V.
  int task = Input("DAC", "0:1", 2);
  ASSERT_EQ(AXI_OK, AxiSetTriggerThresholdChannel(&task, 1));
  ASSERT_EQ(AXI_OK, AxiSetTrigger(&task, 1, 0, 1.0));
  // 2 V on 8 bits over the DAC's own 0..5 V: 2 / 5 x 256 = 102.4.
  EXPECT_EQ(102, DacCode("DAC", 2));
  EXPECT_EQ(0, CountCalls("vxDaSetThresholdChannel")) << "the DAC path compares on the DAC";

  // The DAC stays open and is reused.
  vxSimClearLog();
  ASSERT_EQ(AXI_OK, AxiSetTrigger(&task, 1, 1, 0.5));
  // 0.5 V times gain 2 is 1 V, and 1 / 5 x 256 = 51.2, so the code is 51. The fraction is dropped.
  EXPECT_EQ(51, DacCode("DAC", 2));
  EXPECT_EQ(0, CountCalls("vxDaGetDASS"));
  EXPECT_EQ(0, CountCalls("vxDaEnumSubsystems"));

  // Closing the task releases the DAC for others.
  ASSERT_EQ(AXI_OK, AxiCloseTask(&task));
  // Creating an output task on the same element 2 can only work if the closed input task no longer
  // holds it.
  int output = Create(AXI_SS_ANALOG_OUTPUT, 2, "DAC");
  EXPECT_NE(0, output);
}

TEST_F(TriggerTest, ThresholdDacRangeIsFixedByTheBoardModel) {
  int task = Input("K08", "0");
  // The level was picked so that the two ranges give different codes: over the reported 0..5 V,
  // 2.5 V would be 128 and not 160.
  ASSERT_EQ(AXI_OK, AxiSetTrigger(&task, 1, 0, 2.5));
  // Over -10..10 V whatever the DAC reports: (2.5 + 10) / 20 x 256 = 160.
  EXPECT_EQ(160, DacCode("K08", 1));
}

TEST_F(TriggerTest, ThresholdDacRefusals) {
  {
    SCOPED_TRACE("only a 12-bit analog output");
    int task = Input("A12", "0");
    EXPECT_EQ(1044, AxiSetTrigger(&task, 1, 0, 1.0));
    // The second request must end like the first: a refused DAC may not be remembered as open and
    // then used without its check.
    EXPECT_EQ(1044, AxiSetTrigger(&task, 1, 0, 1.0));
    Create(AXI_SS_ANALOG_OUTPUT, 0, "A12");  // the refused DAC is not kept
  }
  {
    SCOPED_TRACE("no analog output");
    int task = Input("NAO", "0");
    vxSimClearLog();
    EXPECT_EQ(1044, AxiSetTrigger(&task, 1, 0, 1.0));
    EXPECT_EQ(0, CountCalls("vxDaGetDASS")) << "nothing to open";
  }
  {
    SCOPED_TRACE("the DAC is held by an output task");
    // AO 2 is the highest output and is taken. AO 0 is still free, yet the result is 1044, so the
    // search does not fall back on a lower output.
    int output = Create(AXI_SS_ANALOG_OUTPUT, 2, "DAC");
    ASSERT_NE(0, output);
    int task = Input("DAC", "0");
    EXPECT_EQ(1044, AxiSetTrigger(&task, 1, 0, 1.0));
  }
}

TEST_F(TriggerTest, ThresholdDacNeedsChannelZeroEvenWhenTheThresholdChannelIsSelected) {
  int task = Input("DAC", "1:3");
  ASSERT_EQ(AXI_OK, AxiSetTriggerThresholdChannel(&task, 1));
  vxSimClearLog();
  // Channel 1 is both selected and the threshold channel, but the DAC path wants channel 0 in the
  // list. The refusal comes before a value is put out, so the DAC output is left alone.
  EXPECT_EQ(1046, AxiSetTrigger(&task, 1, 0, 1.0));
  EXPECT_EQ(0, CountCalls("vxDaPutSingleValue"));
}

TEST_F(TriggerTest, ReferenceTrigger) {
  int task = Input("OWN", "0:2");
  {
    SCOPED_TRACE("no post-trigger count capability, count 0");
    // Without capability 133 a count of 0 is accepted and still written to the driver, while the
    // count of 5 further down gives 1078. The capability is restored afterwards because the later
    // blocks use counts on the same board.
    SetCap("OWN", 133, 0);
    vxSimClearLog();
    ASSERT_EQ(AXI_OK, AxiSetReferenceTrigger(&task, 0, 0, 0, 0.0, 0));
    EXPECT_EQ(std::vector<std::string>{"301 = 0"}, CallArgs("vxDaSetReferenceTrigger"));
    EXPECT_EQ(std::vector<std::string>{"0 = 0"}, CallArgs("vxDaSetPostTriggerScanCount"));
    EXPECT_EQ(1, CountCalls("vxDaConfig", true));
    EXPECT_EQ(1078, AxiSetReferenceTrigger(&task, 0, 1, 5, 0.0, 0));
    SetCap("OWN", 133, 1);
  }
  {
    SCOPED_TRACE("threshold");
    vxSimClearLog();
    // After the task the arguments are type, polarity, post-trigger count, level and threshold
    // channel. Unlike the start trigger, the channel is passed in the call itself; channel 3 is
    // refused below because only 0 to 2 are selected.
    ASSERT_EQ(AXI_OK, AxiSetReferenceTrigger(&task, 1, 1, 100, -1.5, 2));
    EXPECT_EQ(std::vector<std::string>{"1201 = 0"}, CallArgs("vxDaSetReferenceTrigger"));
    EXPECT_EQ(std::vector<std::string>{"2 = 0"}, CallArgs("vxDaSetReferenceThresholdChannel"));
    EXPECT_EQ(std::vector<std::string>{"-1.5 = 0"}, CallArgs("vxDaSetReferenceThresholdLevel"));
    EXPECT_EQ(std::vector<std::string>{"100 = 0"}, CallArgs("vxDaSetPostTriggerScanCount"));
    EXPECT_EQ(1046, AxiSetReferenceTrigger(&task, 1, 0, 100, 1.0, 3));
  }
  {
    SCOPED_TRACE("software: no count, needs no capability");
    vxSimClearLog();
    // Polarity 9 and channel 7 would be refused for a threshold trigger. Type 2 ignores both, and
    // the count of 100 is not passed on either.
    ASSERT_EQ(AXI_OK, AxiSetReferenceTrigger(&task, 2, 9, 100, 0.0, 7));
    EXPECT_EQ(std::vector<std::string>{"300 = 0"}, CallArgs("vxDaSetReferenceTrigger"));
    EXPECT_EQ(0, CountCalls("vxDaSetPostTriggerScanCount"));
    EXPECT_EQ(1, CountCalls("vxDaConfig", true));
  }
  {
    SCOPED_TRACE("refusals");
    // Capability 130 stands behind type 0 with polarity 1, so its absence gives 1015. The next
    // call has a polarity outside 0 and 1 and gets 1045 instead.
    SetCap("OWN", 130, 0);
    EXPECT_EQ(1015, AxiSetReferenceTrigger(&task, 0, 1, 0, 0.0, 0));
    EXPECT_EQ(1045, AxiSetReferenceTrigger(&task, 1, 2, 0, 0.0, 0));
  }
}

TEST_F(TriggerTest, TriggeredScanOffOnlySwitchesItOff) {
  int task = Input("OWN", "0");
  vxSimClearLog();
  // The count and source are absurd on purpose: when switching off they are neither checked nor
  // sent.
  ASSERT_EQ(AXI_OK, AxiSetTriggeredScan(&task, 0, 0, 0xFFFFFFFFu, 12345, 0.0));
  EXPECT_EQ(std::vector<std::string>{"0 = 0"}, CallArgs("vxDaSetTriggeredScanEnable"));
  EXPECT_EQ(0, CountCalls("vxDaSetTriggeredScanCount"));
  EXPECT_EQ(0, CountCalls("vxDaConfig"));

  SetCap("OWN", 23, 0);
  // Without capability 23 even switching off is refused, so this check comes before the enable
  // flag is acted on.
  EXPECT_EQ(1076, AxiSetTriggeredScan(&task, 0, 0, 1, 300, 10.0));
}

TEST_F(TriggerTest, TriggeredScanCountUpToTheLargest) {
  int task = Input("OWN", "0");
  SetCap("OWN", 88, 256);
  vxSimClearLog();
  // Capability 88 holds the largest count and the limit is inclusive: 256 passes, 257 does not.
  EXPECT_EQ(AXI_OK, AxiSetTriggeredScan(&task, 1, 0, 256, 301, 0.0));
  EXPECT_EQ(std::vector<std::string>{"256 = 0"}, CallArgs("vxDaSetTriggeredScanCount"));
  EXPECT_EQ(1077, AxiSetTriggeredScan(&task, 1, 0, 257, 301, 0.0));
  // Compared unsigned: a count with the top bit set is too large, not negative.
  EXPECT_EQ(1077, AxiSetTriggeredScan(&task, 1, 0, 0x80000000u, 301, 0.0));
}

TEST_F(TriggerTest, RetriggerSourceAndModes) {
  struct Case {
    bool source92;
    bool internal86;
    bool external87;
    int source;
    int result;
    std::vector<std::string> modes, sources, frequencies;
  };
  const std::vector<std::string> none;
  const Case cases[] = {
      {true, false, false, 300, AXI_OK, {"1302 = 0"}, {"300 = 0"}, {"50 = 0"}},
      {true, false, false, 301, AXI_OK, {"1302 = 0"}, {"301 = 0"}, none},
      {true, false, false, 1200, AXI_OK, {"1302 = 0"}, {"1200 = 0"}, none},
      // Passed on as it is; the board refuses a source it does not have.
      {true, false, false, 777, VXE_INVALID_ARGUMENT, {"1302 = 0"}, {"777 = 4"}, none},
      {false, true, false, 300, AXI_OK, {"1300 = 0"}, none, {"50 = 0"}},
      {false, false, true, 301, AXI_OK, {"1301 = 0"}, none, none},
      {false, false, true, 300, 1079, none, none, none},
      {false, true, false, 301, 1079, none, none, none},
      {false, true, true, 777, 1079, none, none, none},
  };
  int task = Input("OWN", "0");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "92 " << c.source92 << " 86 " << c.internal86 << " 87 "
                                      << c.external87 << " source " << c.source);
    SetCap("OWN", 92, c.source92);
    SetCap("OWN", 86, c.internal86);
    SetCap("OWN", 87, c.external87);
    vxSimClearLog();
    EXPECT_EQ(c.result, AxiSetTriggeredScan(&task, 1, 0, 16, c.source, 50.0));
    EXPECT_EQ(c.modes, CallArgs("vxDaSetRetriggerMode"));
    EXPECT_EQ(c.sources, CallArgs("vxDaSetRetriggerSource"));
    EXPECT_EQ(c.frequencies, CallArgs("vxDaSetRetriggerFrequency"));
    EXPECT_EQ(c.result == AXI_OK ? 1 : 0, CountCalls("vxDaConfig", true));
  }
}

TEST_F(TriggerTest, TriggerSettingsReadBackAndConfigureOnlyWhenSetting) {
  int task = Input("OWN", "0");
  unsigned code = 306;
  unsigned second = 44;
  vxSimClearLog();
  ASSERT_EQ(AXI_OK, AxiTriggerSettings(&task, &code, &second, 1, 1));
  EXPECT_EQ(1, CountCalls("vxDaConfig", true));

  vxSimClearLog();
  // Both variables are zeroed so that 306 and 44 can only come from the read.
  code = 0;
  second = 0;
  ASSERT_EQ(AXI_OK, AxiTriggerSettings(&task, &code, &second, 0, 0));
  EXPECT_EQ(306u, code);
  EXPECT_EQ(44u, second);
  EXPECT_EQ(0, CountCalls("vxDaSetTrigger") + CountCalls("vxDaSetSecondaryTrigger"));
  EXPECT_EQ(0, CountCalls("vxDaConfig"));

  // "No value" from a read gives 0 for that value; another failure is the result.
  ASSERT_EQ(0, vxSimFailCall("vxDaGetSecondaryTrigger", VXE_NO_VALUE, 0, 1));
  ASSERT_EQ(AXI_OK, AxiTriggerSettings(&task, &code, &second, 0, 0));
  EXPECT_EQ(306u, code);
  EXPECT_EQ(0u, second);
  // The fault hits the next vxDaGetTrigger once. Unlike VXE_NO_VALUE, this code is not turned into
  // a 0 but returned to the caller.
  ASSERT_EQ(0, vxSimFailCall("vxDaGetTrigger", VXE_GENERAL, 0, 1));
  EXPECT_EQ(VXE_GENERAL, AxiTriggerSettings(&task, &code, &second, 0, 0));
}

TEST_F(TriggerTest, TriggerPropertiesFollowTheHostsOrder) {
  int task = Input("OWN", "0");
  // Host order: 21, 9, 19, 17, 18, 16, 120, 119; alternate the capabilities in it.
  const int hostOrder[8] = {21, 9, 19, 17, 18, 16, 120, 119};
  // The value 3 shows that a non-zero capability is reported as exactly 1 and not copied.
  for (int i = 0; i < 8; ++i) SetCap("OWN", hostOrder[i], i % 2 == 0 ? 3 : 0);
  unsigned char f[8];
  // The 7 exposes a flag that the call leaves unwritten, since both valid answers are 0 and 1.
  for (unsigned char& flag : f) flag = 7;
  vxSimClearLog();
  ASSERT_EQ(AXI_OK,
            AxiTriggerProperties(&task, f, f + 1, f + 2, f + 3, f + 4, f + 5, f + 6, f + 7));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(i % 2 == 0 ? 1 : 0, f[i]) << "capability " << hostOrder[i];
  const std::vector<std::string> queried = CallArgs("vxDaGetCapability");
  std::vector<std::string> driverOrder;
  // The driver is asked for 17 before 19, the reverse of the host's order. Capability 19 is on and
  // 17 is off here, so flags stored in query order would come out swapped and fail the check
  // above.
  for (int capability : {21, 9, 17, 19, 18, 16, 120, 119}) {
    driverOrder.push_back(std::to_string(capability) + ", * = 0");
  }
  EXPECT_EQ(driverOrder, queried);
}

}  // namespace
}  // namespace axi::testing_support
