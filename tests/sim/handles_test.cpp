// Board and subsystem handles: opening, closing, releasing and every kind of misuse.
#include <set>

#include "sim_fixture.h"

using Handles = SimTest;

// Drives boards, subsystems, buffers and start lists through opening, use, release and reset, and
// checks which calls still accept a handle afterwards. A subsystem is taken through an open board
// and has a single holder, so releasing it or closing its board both ends the handle and frees the
// subsystem for the next caller. The later tests cover text capacities, enumeration callbacks and
// the driver's count of live objects.
TEST_F(Handles, BoardAndSubsystemHandlesAreDistinctNonZeroValues) {
  const VxBoardHandle board = Open("SIM0");
  const VxSubsystemHandle ai = Get(board, VX_SS_AI, 0);
  const VxSubsystemHandle ao = Get(board, VX_SS_AO, 0);
  VxBufferHandle buffer = 0;
  VxListHandle list = 0;
  ASSERT_EQ(vxMemAllocBuffer(0, 0, 4, 2, &buffer), 0);
  ASSERT_EQ(vxDaCreateSimultaneousStartList(&list), 0);
  // The set drops duplicates, so a size of five proves that the values differ across the kinds of
  // handle and not just within one kind.
  const std::set<uint64_t> values = {board, ai, ao, buffer, list};
  EXPECT_EQ(values.size(), 5u);
  EXPECT_EQ(values.count(0), 0u);
}

TEST_F(Handles, UnknownBoardIsNotFound) {
  VxBoardHandle board = 0;
  EXPECT_EQ(vxDaOpenBoard("NOPE", &board), VXE_BOARD_NOT_FOUND);
  EXPECT_EQ(vxDaOpenBoard("sim0", &board), VXE_BOARD_NOT_FOUND);  // names are exact
  EXPECT_EQ(vxDaOpenBoard(nullptr, &board), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaOpenBoard("SIM0", nullptr), VXE_INVALID_ARGUMENT);
}

TEST_F(Handles, ABoardOpensTwiceWithTwoHandles) {
  const VxBoardHandle first = Open("SIM0");
  const VxBoardHandle second = Open("SIM0");
  EXPECT_NE(first, second);
  // Each open has its own life: closing the first handle must leave the second one working on the
  // same board.
  EXPECT_EQ(vxDaCloseBoard(first), 0);
  char text[64];
  EXPECT_EQ(vxDaGetBoardText(second, text, sizeof text), 0);
  EXPECT_EQ(vxDaGetBoardText(first, text, sizeof text), VXE_INVALID_HANDLE);
}

TEST_F(Handles, ASubsystemHasOneHolderAtATime) {
  const VxBoardHandle board = Open("SIM0");
  const VxSubsystemHandle first = Get(board, VX_SS_AI, 0);
  VxSubsystemHandle second = 0;
  EXPECT_EQ(vxDaGetDASS(board, VX_SS_AI, 0, &second), VXE_BUSY);
  // The holder belongs to the physical subsystem, not to the board handle: a second open of SIM0
  // finds it busy too.
  EXPECT_EQ(vxDaGetDASS(Open("SIM0"), VX_SS_AI, 0, &second), VXE_BUSY);
  EXPECT_EQ(vxDaReleaseDASS(first), 0);
  EXPECT_EQ(vxDaGetDASS(board, VX_SS_AI, 0, &second), 0);
  EXPECT_NE(second, first);  // values are never reused
}

TEST_F(Handles, MissingSubsystemIsNotSupported) {
  const VxBoardHandle board = Open("SIM1");
  VxSubsystemHandle ss = 0;
  EXPECT_EQ(vxDaGetDASS(board, VX_SS_AO, 0, &ss), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaGetDASS(board, VX_SS_CT, 2, &ss), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaGetDASS(board, 4, 0, &ss), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaGetDASS(board, VX_SS_AI, 0, nullptr), VXE_INVALID_ARGUMENT);
}

TEST_F(Handles, ReleasedClosedAndWrongKindHandlesAreRefused) {
  const VxBoardHandle board = Open("SIM0");
  const VxSubsystemHandle released = Get(board, VX_SS_AI, 0);
  ASSERT_EQ(vxDaReleaseDASS(released), 0);
  const VxSubsystemHandle live = Get(board, VX_SS_DOUT, 0);
  const VxBoardHandle closed = Open("SIM1");
  ASSERT_EQ(vxDaCloseBoard(closed), 0);

  int bits = 0;
  char text[16];
  VxSubsystemHandle ss = 0;
  // The board handle in this list is live, so its refusal shows that a call checks the kind of a
  // handle as well as its existence.
  for (uint64_t bad : {uint64_t{0}, uint64_t{12345}, released, static_cast<uint64_t>(board)}) {
    EXPECT_EQ(vxDaGetResolution(bad, &bits), VXE_INVALID_HANDLE) << bad;
    EXPECT_EQ(vxDaConfig(bad), VXE_INVALID_HANDLE);
    EXPECT_EQ(vxDaReleaseDASS(bad), VXE_INVALID_HANDLE);
  }
  // The same check the other way round: a live subsystem handle is no board. The loop ends with a
  // refused vxDaCloseBoard, which the error text check below relies on.
  for (uint64_t bad : {uint64_t{0}, closed, static_cast<uint64_t>(live)}) {
    EXPECT_EQ(vxDaGetBoardText(bad, text, sizeof text), VXE_INVALID_HANDLE) << bad;
    EXPECT_EQ(vxDaGetDASS(bad, VX_SS_AI, 0, &ss), VXE_INVALID_HANDLE);
    EXPECT_EQ(vxDaCloseBoard(bad), VXE_INVALID_HANDLE);
  }
  EXPECT_EQ(vxDaGetResolution(live, &bits), 0);
  // The successful call just before does not clear the error text, which still names the last call
  // that failed.
  EXPECT_NE(std::string(vxSimLastError()).find("vxDaCloseBoard"), std::string::npos);
}

TEST_F(Handles, ClosingABoardReleasesItsSubsystems) {
  const VxBoardHandle board = Open("SIM0");
  const VxBoardHandle other = Open("SIM0");
  const VxSubsystemHandle mine = Get(board, VX_SS_AI, 0);
  const VxSubsystemHandle theirs = Get(other, VX_SS_AO, 0);
  ASSERT_EQ(vxDaConfig(mine), 0);
  // The subsystem is running when its board closes, so the close has to end the run as well as the
  // handle. Otherwise the next holder would not find it idle.
  ASSERT_EQ(vxDaStart(mine), 0);
  ASSERT_EQ(vxDaCloseBoard(board), 0);
  int state = 0;
  EXPECT_EQ(vxDaGetRunState(mine, &state), VXE_INVALID_HANDLE);
  // Closing one board handle leaves subsystems taken through another handle to the same board
  // alone.
  EXPECT_EQ(vxDaGetRunState(theirs, &state), 0);
  // The subsystem is free again, and idle.
  const VxSubsystemHandle again = Get(other, VX_SS_AI, 0);
  EXPECT_EQ(vxDaGetRunState(again, &state), 0);
  EXPECT_EQ(state, VX_RUNSTATE_IDLE);
}

TEST_F(Handles, ResetInvalidatesEveryHandle) {
  const VxBoardHandle board = Open("SIM0");
  const VxSubsystemHandle ss = Get(board, VX_SS_AI, 0);
  VxBufferHandle buffer = 0;
  ASSERT_EQ(vxMemAllocBuffer(0, 0, 8, 2, &buffer), 0);
  ASSERT_EQ(vxSimReset(), 0);
  int bits = 0;
  unsigned valid = 0;
  EXPECT_EQ(vxDaGetResolution(ss, &bits), VXE_INVALID_HANDLE);
  EXPECT_EQ(vxDaCloseBoard(board), VXE_INVALID_HANDLE);
  EXPECT_EQ(vxMemGetValidSamples(buffer, &valid), VXE_INVALID_HANDLE);
  // Handle numbering does not start over at a reset; if it did, a handle kept from before could
  // match a new board.
  EXPECT_NE(Open("SIM0"), board);
}

TEST_F(Handles, BoardQueriesRespectCapacityAndNullPointers) {
  const VxBoardHandle board = Open("SIM0");
  char small[8] = "xxxxxxx";
  // Capacity 5 holds four characters and the null, hence "Simu".
  ASSERT_EQ(vxDaGetBoardText(board, small, 5), 0);
  EXPECT_STREQ(small, "Simu");
  EXPECT_EQ(vxDaGetBoardText(board, nullptr, 5), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaGetBoardText(board, small, 0), VXE_INVALID_ARGUMENT);

  char model[4], text2[4];
  VxBoardInfo info{};
  // One capacity serves both text buffers, so they must be equally large. With 4 bytes each, three
  // characters fit.
  ASSERT_EQ(vxDaGetBoardInfo("SIM0", model, text2, sizeof model, &info), 0);
  EXPECT_STREQ(model, "KR1");
  EXPECT_STREQ(text2, "rev");
  EXPECT_EQ(info.words[0], 1001u);  // the serial number leads the record
  EXPECT_EQ(vxDaGetBoardInfo("NOPE", model, text2, sizeof model, &info), VXE_BOARD_NOT_FOUND);
  EXPECT_EQ(vxDaGetBoardInfo("SIM0", nullptr, text2, sizeof model, &info), VXE_INVALID_ARGUMENT);

  uint32_t v[7] = {};
  ASSERT_EQ(vxDaGetBoardSerialNumber(board, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
  EXPECT_EQ(v[5], 1001u);
  // A single null among the seven outputs is enough for the call to be refused.
  EXPECT_EQ(vxDaGetBoardSerialNumber(board, &v[0], &v[1], &v[2], &v[3], &v[4], nullptr, &v[6]),
            VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaGetBoardSerialNumber(Open("SIM1"), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]),
            0);
  EXPECT_EQ(v[5], 1002u);
}

TEST_F(Handles, EnumerationsStopWhenTheCallbackSaysSo) {
  int calls = 0;
  EXPECT_EQ(vxDaEnumBoards(
                [](const char*, int64_t user) {
                  // The user value is an integer as wide as a pointer, so it can carry the address
                  // of the counter into a lambda without captures.
                  ++*reinterpret_cast<int*>(user);
                  return 0;
                },
                reinterpret_cast<int64_t>(&calls)),
            0);
  // SIM1 exists as well, so a count of one shows that returning 0 ended the enumeration. The call
  // still returns 0, as stopping early is no error.
  EXPECT_EQ(calls, 1);
  calls = 0;
  EXPECT_EQ(vxDaEnumSubsystems(
                Open("SIM0"),
                [](int, int, int64_t user) { return ++*reinterpret_cast<int*>(user) < 3 ? 1 : 0; },
                reinterpret_cast<int64_t>(&calls)),
            0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(vxDaEnumBoards(nullptr, 0), VXE_INVALID_ARGUMENT);
}

TEST_F(Handles, CallbacksMayCallTheDriver) {
  // The enumeration does not hold the driver while it calls back.
  struct Context {
    int opened = 0;
  } context;
  ASSERT_EQ(vxDaEnumBoards(
                [](const char* name, int64_t user) {
                  VxBoardHandle board = 0;
                  // Opening a board here needs the driver while vxDaEnumBoards is still on the
                  // stack. An open that fails is not counted, so the total below would fall short
                  // of two.
                  if (vxDaOpenBoard(name, &board) == 0) {
                    ++reinterpret_cast<Context*>(user)->opened;
                  }
                  return 1;
                },
                reinterpret_cast<int64_t>(&context)),
            0);
  EXPECT_EQ(context.opened, 2);
}

// The live counts follow every kind of handle through its life, and a reset clears them.
TEST_F(Handles, LiveObjectsCountWhatCallersStillHold) {
  struct Counts {
    // The 99s make a count that the driver fails to write show up, where a start of zero would
    // hide it.
    unsigned boards = 99, subsystems = 99, buffers = 99, lists = 99;
  };
  auto live = [] {
    Counts c;
    EXPECT_EQ(vxSimLiveObjects(&c.boards, &c.subsystems, &c.buffers, &c.lists), 0);
    return c;
  };
  Counts c = live();
  EXPECT_EQ(c.boards + c.subsystems + c.buffers + c.lists, 0u);

  const VxBoardHandle board = Open("SIM0");
  const VxSubsystemHandle ai = Get(board, VX_SS_AI, 0);
  VxBufferHandle lent = 0;
  VxBufferHandle kept = 0;
  VxListHandle list = 0;
  ASSERT_EQ(vxMemAllocBuffer(0, 0, 4, 2, &lent), 0);
  ASSERT_EQ(vxMemAllocBuffer(0, 0, 4, 2, &kept), 0);
  // From here the buffer sits in the subsystem's queue. It is never taken back by hand, which
  // leaves that to the release below.
  ASSERT_EQ(vxDaPutBuffer(ai, lent), 0);
  ASSERT_EQ(vxDaCreateSimultaneousStartList(&list), 0);
  c = live();
  EXPECT_EQ(c.boards, 1u);
  EXPECT_EQ(c.subsystems, 1u);
  EXPECT_EQ(c.buffers, 2u);  // a queued buffer is still allocated
  EXPECT_EQ(c.lists, 1u);

  // Releasing the subsystem hands its queued buffer back still allocated.
  ASSERT_EQ(vxDaReleaseDASS(ai), 0);
  ASSERT_EQ(vxDaReleaseSimultaneousStartList(list), 0);
  ASSERT_EQ(vxMemFreeBuffer(kept), 0);
  c = live();
  EXPECT_EQ(c.subsystems, 0u);
  EXPECT_EQ(c.buffers, 1u);
  EXPECT_EQ(c.lists, 0u);
  // Freeing succeeds because the release ended the queue's hold on the buffer, and the handle
  // stayed valid throughout.
  ASSERT_EQ(vxMemFreeBuffer(lent), 0);
  ASSERT_EQ(vxDaCloseBoard(board), 0);
  c = live();
  EXPECT_EQ(c.boards + c.subsystems + c.buffers + c.lists, 0u);

  // Null pointers are allowed; a reset drops whatever was left.
  Open("SIM1");
  EXPECT_EQ(vxSimLiveObjects(nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(vxSimReset(), 0);
  c = live();
  EXPECT_EQ(c.boards, 0u);
}
