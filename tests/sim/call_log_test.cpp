// The call log's line format and fault injection.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "sim_fixture.h"

using CallLog = SimTest;

// Runs a fixed script of calls and compares the whole log. A handle is logged as a letter for its
// kind and a running number, a non-null out pointer as an asterisk, and a failed call gets a line
// like any other.
TEST_F(CallLog, OneLinePerCallWithNamedHandles) {
  const VxBoardHandle board = Open("SIM0");
  const VxSubsystemHandle ss = Get(board, VX_SS_AI, 0);
  vxDaSetChannelListEntry(ss, 0, 3);
  vxDaSetChannelListGain(ss, 0, 2.5);
  vxDaSetChannelListEntry(ss, 0, 99);
  VxBufferHandle buffer = 0;
  vxMemAllocBuffer(0, 0, 100, 2, &buffer);
  vxDaPutBuffer(ss, buffer);
  double max = 0;
  vxDaGetRange(ss, nullptr, &max);
  int target = 0;
  // The target's address is logged as T1, so the text does not change from run to run.
  vxDaSetNotificationWindow(ss, &target, -42);
  vxDaSetNotificationWindow(ss, nullptr, 0);
  // The callback is logged as proc. Its own return value of 0 does not become the result of the
  // call.
  vxDaEnumBoards([](const char*, int64_t) { return 0; }, 7);
  VxListHandle list = 0;
  vxDaCreateSimultaneousStartList(&list);
  vxDaReleaseSimultaneousStartList(list);
  vxDaReleaseDASS(ss);
  vxDaCloseBoard(board);
  // The board is closed already, so the call fails with 3, but the line still says B1: a retired
  // handle keeps its name.
  vxDaCloseBoard(board);
  int bits = 0;
  // 0 was never handed out as a handle, so it is logged as a question mark and the raw value.
  vxDaGetResolution(0, &bits);
  VxBoardHandle unopened = 0;
  // The quote inside the name must come out escaped, or the end of the text argument could not be
  // told from its contents.
  vxDaOpenBoard("quote\"d", &unopened);
  // The subsystem was released above, hence the result 3 under the name S1. The expected text also
  // fixes how small numbers are written: 1e-07.
  vxDaSetClockFrequency(ss, 1e-7);
  EXPECT_EQ(Log(),
            "vxDaOpenBoard(\"SIM0\", *) = 0\n"
            "vxDaGetDASS(B1, 0, 0, *) = 0\n"
            "vxDaSetChannelListEntry(S1, 0, 3) = 0\n"
            "vxDaSetChannelListGain(S1, 0, 2.5) = 0\n"
            "vxDaSetChannelListEntry(S1, 0, 99) = 11\n"
            "vxMemAllocBuffer(0, 0, 100, 2, *) = 0\n"
            "vxDaPutBuffer(S1, M1) = 0\n"
            "vxDaGetRange(S1, NULL, *) = 4\n"
            "vxDaSetNotificationWindow(S1, T1, -42) = 0\n"
            "vxDaSetNotificationWindow(S1, NULL, 0) = 0\n"
            "vxDaEnumBoards(proc, 7) = 0\n"
            "vxDaCreateSimultaneousStartList(*) = 0\n"
            "vxDaReleaseSimultaneousStartList(L1) = 0\n"
            "vxDaReleaseDASS(S1) = 0\n"
            "vxDaCloseBoard(B1) = 0\n"
            "vxDaCloseBoard(B1) = 3\n"
            "vxDaGetResolution(?0, *) = 3\n"
            "vxDaOpenBoard(\"quote\\\"d\", *) = 2\n"
            "vxDaSetClockFrequency(S1, 1e-07) = 3\n");
}

TEST_F(CallLog, CopiesAtMostCapacityAndReportsTheFullLength) {
  Open("SIM0");
  const std::string full = Log();
  ASSERT_EQ(full, "vxDaOpenBoard(\"SIM0\", *) = 0\n");
  char buffer[10];
  // Filled with a letter, so the terminator that ends the comparison must come from the call.
  std::memset(buffer, 'x', sizeof buffer);
  // Ten bytes hold nine characters, "vxDaOpenB", and the terminator. The return value is still the
  // full 29, which tells a caller how much room the log needs.
  EXPECT_EQ(vxSimCallLog(buffer, sizeof buffer), full.size());
  EXPECT_STREQ(buffer, full.substr(0, 9).c_str());
  // With no buffer and a capacity of 0 the call just asks for the length.
  EXPECT_EQ(vxSimCallLog(nullptr, 0), full.size());
}

TEST_F(CallLog, ClearingKeepsTheNumbering) {
  Open("SIM0");
  vxSimClearLog();
  EXPECT_EQ(Log(), "");
  const VxBoardHandle second = Open("SIM1");
  vxDaCloseBoard(second);
  // The log was emptied but the counter went on, so the second board is B2 and not B1.
  EXPECT_EQ(Log(), "vxDaOpenBoard(\"SIM1\", *) = 0\nvxDaCloseBoard(B2) = 0\n");
  // A reset empties the log as well.
  ASSERT_EQ(vxSimReset(), 0);
  EXPECT_EQ(Log(), "");
  Open("SIM1");
  EXPECT_EQ(Log(), "vxDaOpenBoard(\"SIM1\", *) = 0\n");
  vxDaCloseBoard(second);  // a handle from before the reset is unknown now
  // Compares just the start of the line, because the raw handle value follows the question mark.
  EXPECT_NE(Log().find("vxDaCloseBoard(?"), std::string::npos);
}

// Once the log is full, each new line drops the oldest: the newest lines stay, in
// order, whatever mix of argument counts and texts the dropped and kept lines have.
// Clearing the full log and going on starts cleanly.
TEST_F(CallLog, AFullLogKeepsTheNewestLinesInOrder) {
  // 524288 lines, the number the log keeps.
  constexpr std::size_t kCap = std::size_t{1} << 19;
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  // Call i and its line; lines of one to three arguments, every fourth with a text.
  auto call = [ss](std::size_t i) {
    VxBoardHandle board = 0;
    switch (i % 4) {
      case 0:
        return vxDaOpenBoard(("b" + std::to_string(i)).c_str(), &board);
      case 1:
        return vxDaGetErrorText(static_cast<int>(i), nullptr, 0);
      case 2:
        // This case has i % 4 equal to 2, so the channel is either 2 or 6.
        return vxDaSetChannelListEntry(ss, 0, static_cast<int>(i % 8));
      default:
        return vxDaCloseBoard(0);
    }
  };
  // Builds the text that call i must have logged. It has to match the switch above case by case,
  // including the arguments passed as null.
  auto line = [](std::size_t i, int result) {
    const std::string tail = ") = " + std::to_string(result) + "\n";
    switch (i % 4) {
      case 0:
        return "vxDaOpenBoard(\"b" + std::to_string(i) + "\", *" + tail;
      case 1:
        return "vxDaGetErrorText(" + std::to_string(i) + ", NULL, 0" + tail;
      case 2:
        return "vxDaSetChannelListEntry(S1, 0, " + std::to_string(i % 8) + tail;
      default:
        return "vxDaCloseBoard(?0" + tail;
    }
  };

  // 786435 calls. The oldest line kept is that of call 262147; the lines before it are dropped,
  // with those that opened the subsystem.
  const std::size_t total = kCap + kCap / 2 + 3;  // the oldest kept line is mid-way
  std::vector<int> results(total);
  // The results are kept so that the expected lines need no assumption about which calls succeed.
  for (std::size_t i = 0; i < total; ++i) results[i] = call(i);
  std::string expected;
  for (std::size_t i = total - kCap; i < total; ++i) expected += line(i, results[i]);
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both texts of half a million lines on
  // a mismatch.
  EXPECT_TRUE(Log() == expected) << "the full log differs from its newest " << kCap << " lines";

  vxSimClearLog();
  expected.clear();
  // Nine more calls go twice through the four kinds and begin a third round. The log was cleared,
  // so just these lines may appear.
  for (std::size_t i = total; i < total + 9; ++i) expected += line(i, call(i));
  EXPECT_EQ(Log(), expected);
}

// A retired handle keeps its log name until 65536 later handles have been retired; then
// it is an unknown value, even when its name was looked up just before.
TEST_F(CallLog, ARetiredHandleKeepsItsNameForAWhile) {
  constexpr int kKept = 65536;
  VxListHandle first = 0;
  ASSERT_EQ(vxDaCreateSimultaneousStartList(&first), 0);
  ASSERT_EQ(vxDaReleaseSimultaneousStartList(first), 0);
  // Starts at 1, so 65535 handles are retired after the first, one short of the number that makes
  // its name go.
  for (int i = 1; i < kKept; ++i) {
    VxListHandle list = 0;
    ASSERT_EQ(vxDaCreateSimultaneousStartList(&list), 0);
    ASSERT_EQ(vxDaReleaseSimultaneousStartList(list), 0);
  }
  vxSimClearLog();
  // The call fails because the list is gone, yet its line can still say L1. This is also the
  // lookup whose remembered result must not outlast the name.
  EXPECT_EQ(vxDaReleaseSimultaneousStartList(first), VXE_INVALID_HANDLE);
  EXPECT_EQ(Log(), "vxDaReleaseSimultaneousStartList(L1) = 3\n");

  // A buffer in between, so that the last list's value does not share the first's
  // lowest bits: what the lookup just above remembered outlives the last list's calls
  // and must go when the first name is forgotten.
  VxBufferHandle buffer = 0;
  ASSERT_EQ(vxMemAllocBuffer(0, 0, 1, 2, &buffer), 0);
  VxListHandle last = 0;
  ASSERT_EQ(vxDaCreateSimultaneousStartList(&last), 0);
  // This is retirement number 65536 after the first, the one that pushes its name out.
  ASSERT_EQ(vxDaReleaseSimultaneousStartList(last), 0);
  vxSimClearLog();
  EXPECT_EQ(vxDaReleaseSimultaneousStartList(first), VXE_INVALID_HANDLE);
  EXPECT_EQ(Log(), "vxDaReleaseSimultaneousStartList(?" + std::to_string(first) + ") = 3\n");
}

using Faults = SimTest;

TEST_F(Faults, FailAfterSkipSuccessesForTimesCalls) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxSimFailCall("vxDaConfig", 5, 2, 2), 0);
  // The arguments were code 5, skip 2, times 2: two calls pass, two fail with 5, then the fault is
  // used up.
  const int expected[] = {0, 0, 5, 5, 0, 0};
  for (int want : expected) EXPECT_EQ(vxDaConfig(ss), want);
}

TEST_F(Faults, OnlySuccessfulCallsCountAgainstTheSkip) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxSimFailCall("vxDaSetChannelListGain", 13, 1, 1), 0);
  EXPECT_EQ(vxDaSetChannelListGain(ss, 5, 2.0), VXE_INVALID_ARGUMENT);  // fails: not counted
  // This success uses up the skip of 1, so the next valid call is the one that fails.
  EXPECT_EQ(vxDaSetChannelListGain(ss, 0, 2.0), 0);
  EXPECT_EQ(vxDaSetChannelListGain(ss, 0, 4.0), 13);  // refused and did nothing
  double gain = 0;
  ASSERT_EQ(vxDaGetChannelListGain(ss, 0, &gain), 0);
  // The gain is still 2, not 4, so the injected failure came before any change to the state.
  EXPECT_EQ(gain, 2.0);
  EXPECT_EQ(vxDaSetChannelListGain(ss, 0, 4.0), 0);
  EXPECT_NE(Log().find("vxDaSetChannelListGain(S1, 0, 4) = 13\n"), std::string::npos);
  // The error text still names the function although later calls succeeded.
  EXPECT_NE(std::string(vxSimLastError()).find("vxDaSetChannelListGain"), std::string::npos);
}

TEST_F(Faults, AnInjectedFailureLeavesOutArgumentsAlone) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxSimFailCall("vxDaGetResolution", 77, 0, 1), 0);
  // An unlikely start value, here and for the buffer below, shows whether a failing call wrote to
  // its out argument.
  int bits = -5;
  EXPECT_EQ(vxDaGetResolution(ss, &bits), 77);
  EXPECT_EQ(bits, -5);
  VxBufferHandle buffer = 9;
  ASSERT_EQ(vxSimFailCall("vxMemAllocBuffer", VXE_NO_MEMORY, 0, 1), 0);
  EXPECT_EQ(vxMemAllocBuffer(0, 0, 10, 2, &buffer), VXE_NO_MEMORY);
  EXPECT_EQ(buffer, 9u);
}

TEST_F(Faults, TimesZeroClearsAndResetClearsAll) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxSimFailCall("vxDaConfig", 5, 0, 100), 0);
  EXPECT_EQ(vxDaConfig(ss), 5);
  // Times 0 removes the fault, which had 99 failures left, and here a code of 0 is accepted.
  ASSERT_EQ(vxSimFailCall("vxDaConfig", 0, 0, 0), 0);
  EXPECT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxSimFailCall("vxDaOpenBoard", 2, 0, 100), 0);
  // The fault on opening boards is still unused at this point, so the open below can succeed just
  // because the reset dropped it.
  ASSERT_EQ(vxSimReset(), 0);
  VxBoardHandle board = 0;
  EXPECT_EQ(vxDaOpenBoard("SIM0", &board), 0);
}

TEST_F(Faults, UnknownFunctionsAreRefused) {
  EXPECT_NE(vxSimFailCall("vxDaFrobnicate", 5, 0, 1), 0);
  EXPECT_NE(std::string(vxSimLastError()).find("vxDaFrobnicate"), std::string::npos);
  EXPECT_NE(vxSimFailCall(nullptr, 5, 0, 1), 0);
  EXPECT_NE(vxSimFailCall("vxDaConfig", 0, 0, 1), 0);  // a failure needs a code
}

TEST_F(Faults, DescriptionFaultsApplyAfterEveryLoad) {
  Load(
      R"({"boards": [{"name": "A"}], "faults": [{"call": "vxDaOpenBoard", "code": 6, "skip": 1}]})");
  // The description gives no times, and the three results 0, 6, 0 show that it then counts as 1.
  VxBoardHandle board = 0;
  EXPECT_EQ(vxDaOpenBoard("A", &board), 0);
  EXPECT_EQ(vxDaOpenBoard("A", &board), 6);
  EXPECT_EQ(vxDaOpenBoard("A", &board), 0);
}
