// The clock that drives clocked runs: several runs move in time order, simultaneous
// starts share one instant, the real-time clock thread finishes runs and ends cleanly
// at reset, and notification targets may call back into the driver.
#include <atomic>
#include <chrono>
#include <vector>

#include "notify_receiver.h"
#include "sim_fixture.h"
#include "stream_helpers.h"

namespace {

constexpr double kTick = 0.001;

// AI 0 reads back AO 0 channel 1; AI 1 counts.
const char* const kBoard = R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [
  {"type": 1, "element": 0, "channels": 2},
  {"type": 0, "element": 0, "channels": 1, "signals": {"default":
     {"shape": "loopback", "board": "A", "type": 1, "element": 0, "channel": 1}}},
  {"type": 0, "element": 1, "channels": 1, "signals": {"default": {"shape": "ramp"}}}]}]})";

// A subsystem of board A with one channel-list entry on `channel`, reporting to `receiver`
// with lParam = its element + 10 * its type.
VxSubsystemHandle Prepare(VxBoardHandle board, int type, int element, int channel,
                          Receiver& receiver) {
  VxSubsystemHandle ss = 0;
  EXPECT_EQ(vxDaGetDASS(board, type, element, &ss), 0);
  EXPECT_EQ(vxDaSetChannelListEntry(ss, 0, channel), 0);
  EXPECT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), element + 10 * type), 0);
  return ss;
}

}  // namespace

using ClockEngine = SimTest;

TEST_F(ClockEngine, ASimultaneousStartGivesItsMembersOneInstant) {
  Load(kBoard);
  Receiver receiver;
  const VxBoardHandle board = Open("A");
  const VxSubsystemHandle ao = Prepare(board, VX_SS_AO, 0, 1, receiver);
  const VxSubsystemHandle ai = Prepare(board, VX_SS_AI, 0, 0, receiver);
  ASSERT_EQ(vxDaPutBuffer(ao, OutputBuffer(std::vector<uint16_t>{1000, 2000, 3000})), 0);
  const VxBufferHandle input = NewBuffer(3, 2);
  ASSERT_EQ(vxDaPutBuffer(ai, input), 0);
  VxListHandle list = 0;
  ASSERT_EQ(vxDaCreateSimultaneousStartList(&list), 0);
  for (VxSubsystemHandle ss : {ai, ao}) {
    ASSERT_EQ(vxDaAddSimultaneousStartSubsystem(list, ss), 0);
    ASSERT_EQ(vxDaConfig(ss), 0);
  }
  ASSERT_EQ(vxSimAdvance(0.0007), 0);  // the list starts between two milliseconds
  ASSERT_EQ(vxDaPrestartSimultaneousStartList(list), 0);
  ASSERT_EQ(vxDaStartSimultaneousStartList(list), 0);

  ASSERT_EQ(vxSimAdvance(3 * kTick), 0);
  // Each input scan saw the output scan of the same tick: the sample clocks agree.
  EXPECT_EQ(WordsOf<uint16_t>(input, ValidOf(input)), (std::vector<uint16_t>{1000, 2000, 3000}));
  // At one instant the output reports first.
  EXPECT_EQ(receiver.Take(), (std::vector<Post>{{VX_MSG_BUFFER_DONE, ao, 10},
                                                {VX_MSG_IO_COMPLETE, ao, 10},
                                                {VX_MSG_BUFFER_DONE, ai, 0}}));
}

TEST_F(ClockEngine, OneAdvancePostsTheNotificationsOfSeveralRunsInTimeOrder) {
  Load(kBoard);
  Receiver receiver;
  const VxBoardHandle board = Open("A");
  const VxSubsystemHandle fast = Prepare(board, VX_SS_AI, 1, 0, receiver);
  const VxSubsystemHandle slow = Prepare(board, VX_SS_AI, 0, 0, receiver);
  ASSERT_EQ(vxDaSetClockFrequency(slow, 500.0), 0);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(vxDaPutBuffer(fast, NewBuffer(3, 2)), 0);  // full at 3 and 6 ms
    ASSERT_EQ(vxDaPutBuffer(slow, NewBuffer(2, 2)), 0);  // full at 4 and 8 ms
  }
  for (VxSubsystemHandle ss : {fast, slow}) {
    ASSERT_EQ(vxDaConfig(ss), 0);
    ASSERT_EQ(vxDaStart(ss), 0);
  }
  ASSERT_EQ(vxSimAdvance(8 * kTick), 0);
  std::vector<uint64_t> order;
  for (const Post& p : receiver.Take()) {
    if (p.msg == VX_MSG_BUFFER_DONE) order.push_back(p.wParam);
  }
  EXPECT_EQ(order, (std::vector<uint64_t>{fast, slow, fast, slow}));
}

// ---- The real-time clock ------------------------------------------------------------

namespace {

// An input of 20 one-channel scans at 1 kHz under the real-time clock at `speed`.
const char* RealTimeBoard(double speed) {
  return speed == 0.0
             ? R"({"clock": "realtime", "speed": 0, "boards": [{"name": "A", "subsystems": [
                  {"type": 0, "element": 0, "signals": {"default": {"shape": "ramp"}}},
                  {"type": 1, "element": 0}]}]})"
             : R"({"clock": "realtime", "speed": 1, "boards": [{"name": "A", "subsystems": [
                  {"type": 0, "element": 0, "signals": {"default": {"shape": "ramp"}}},
                  {"type": 1, "element": 0}]}]})";
}

}  // namespace

using RealTimeClock = SimTest;

TEST_F(RealTimeClock, RunsFinishOnTheirOwn) {
  for (double speed : {0.0, 1.0}) {
    SCOPED_TRACE(speed);
    Load(RealTimeBoard(speed));
    Receiver receiver;
    const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
    ASSERT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), 1), 0);
    const VxBufferHandle buffer = NewBuffer(20, 2);
    ASSERT_EQ(vxDaPutBuffer(ss, buffer), 0);
    ASSERT_EQ(vxDaConfig(ss), 0);
    ASSERT_EQ(vxDaStart(ss), 0);
    ASSERT_TRUE(receiver.WaitFor(VX_MSG_QUEUE_DONE, 1));
    EXPECT_EQ(Messages(receiver.Take()),
              (std::vector<unsigned>{VX_MSG_BUFFER_DONE, VX_MSG_QUEUE_DONE}));
    EXPECT_EQ(RunStateOf(ss), VX_RUNSTATE_IDLE);
    ASSERT_EQ(TakeDone(ss), buffer);
    std::vector<uint16_t> ramp(20);
    for (uint16_t k = 0; k < 20; ++k) ramp[k] = k;
    EXPECT_EQ(WordsOf<uint16_t>(buffer, ValidOf(buffer)), ramp);
    ASSERT_EQ(vxSimReset(), 0);
  }
}

TEST_F(RealTimeClock, ARunStartedOnTheManualClockMovesOnceTheClockIsRealTime) {
  Receiver receiver;
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), 1), 0);
  ASSERT_EQ(vxDaPutBuffer(ss, NewBuffer(5, 2)), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  ASSERT_EQ(vxSimSetClock(0), 0);
  EXPECT_TRUE(receiver.WaitFor(VX_MSG_QUEUE_DONE, 1));
  EXPECT_EQ(vxSimAdvance(1.0), VXE_NOT_SUPPORTED);
  ASSERT_EQ(vxSimReset(), 0);
}

TEST_F(RealTimeClock, ResetDuringRunsStopsTheClockThread) {
  Load(RealTimeBoard(1.0));
  Receiver receiver;
  const VxBoardHandle board = Open("A");
  const VxSubsystemHandle ai = Get(board, VX_SS_AI, 0);
  const VxSubsystemHandle ao = Get(board, VX_SS_AO, 0);
  ASSERT_EQ(vxDaSetNotificationWindow(ai, receiver.Target(), 1), 0);
  ASSERT_EQ(vxDaSetNotificationWindow(ao, receiver.Target(), 2), 0);
  ASSERT_EQ(vxDaSetWrapMode(ao, VX_WRAP_MULTIPLE), 0);  // plays until stopped
  ASSERT_EQ(vxDaPutBuffer(ao, OutputBuffer(std::vector<uint16_t>{1, 2, 3})), 0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(vxDaPutBuffer(ai, NewBuffer(2, 2)), 0);
  for (VxSubsystemHandle ss : {ai, ao}) {
    ASSERT_EQ(vxDaConfig(ss), 0);
    ASSERT_EQ(vxDaStart(ss), 0);
  }
  ASSERT_TRUE(receiver.WaitFor(VX_MSG_BUFFER_DONE, 1));
  ASSERT_EQ(vxSimReset(), 0);
  // Every handle and buffer of the runs is gone; nothing of them is left to post.
  int state = 0;
  EXPECT_EQ(vxDaGetRunState(ai, &state), VXE_INVALID_HANDLE);
  EXPECT_EQ(vxDaGetRunState(ao, &state), VXE_INVALID_HANDLE);
}

// A wrap-mode output at 1 GHz has ticks due whenever the clock thread looks, however fast
// it plays them. The thread still gives the lock up, also to a host post that takes the
// lock back after calling its target (the lock is then wanted by no call counted as
// waiting), and a stop reaches the run.
TEST_F(RealTimeClock, AFastRunThatIsAlwaysDueLetsHostCallsIn) {
  Load(R"({"clock": "realtime", "speed": 1, "boards": [{"name": "A", "subsystems": [
             {"type": 1, "element": 0, "clock": {"base": 1e9, "max": 1e9}}]}]})");
  Receiver receiver;
  const VxSubsystemHandle ao = Subsystem("A", VX_SS_AO, 0);
  ASSERT_EQ(vxDaSetNotificationWindow(ao, receiver.Target(), 1), 0);
  ASSERT_EQ(vxDaSetWrapMode(ao, VX_WRAP_MULTIPLE), 0);
  ASSERT_EQ(vxDaSetClockFrequency(ao, 1e9), 0);
  ASSERT_EQ(vxDaPutBuffer(ao, OutputBuffer(std::vector<uint16_t>{1, 2, 3})), 0);
  ASSERT_EQ(vxDaConfig(ao), 0);
  ASSERT_EQ(vxDaStart(ao), 0);
  // Once the output has a value the clock thread's pass is under way.
  long long code = 0;
  int played = VXE_NO_VALUE;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (played == VXE_NO_VALUE && std::chrono::steady_clock::now() < deadline) {
    played = vxSimLastOutput("A", VX_SS_AO, 0, 0, &code);
  }
  ASSERT_EQ(played, 0);
  constexpr int kPosts = 100;
  for (int i = 0; i < kPosts; ++i) {
    ASSERT_EQ(vxSimPostMessage("A", VX_SS_AO, 0, VX_MSG_BUFFER_DONE), 0);
  }
  EXPECT_EQ(receiver.Take().size(), static_cast<std::size_t>(kPosts));
  EXPECT_EQ(RunStateOf(ao), VX_RUNSTATE_RUNNING);
  ASSERT_EQ(vxDaAbort(ao), 0);
  EXPECT_EQ(RunStateOf(ao), VX_RUNSTATE_IDLE);
}

#ifndef _WIN32

// POSIX targets are called on the driver's own thread, so they may call it back.

TEST_F(RealTimeClock, ATargetThatRequeuesKeepsARunGoingAtSpeedZero) {
  Load(RealTimeBoard(0.0));
  Receiver receiver;
  const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
  receiver.OnPost([ss](const Post& p) {
    if (p.msg != VX_MSG_BUFFER_DONE) return;
    VxBufferHandle buffer = 0;
    if (vxDaGetBuffer(ss, &buffer) == 0 && buffer != 0) vxDaPutBuffer(ss, buffer);
  });
  ASSERT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), 1), 0);
  ASSERT_EQ(vxDaPutBuffer(ss, NewBuffer(4, 2)), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  ASSERT_TRUE(receiver.WaitFor(VX_MSG_BUFFER_DONE, 200));
  ASSERT_EQ(vxDaAbort(ss), 0);
  ASSERT_EQ(vxDaReleaseDASS(ss), 0);  // no post reaches the receiver after this
  for (const Post& p : receiver.Take()) EXPECT_EQ(p.msg, VX_MSG_BUFFER_DONE);
}

TEST_F(RealTimeClock, ATargetMayResetTheDriverFromTheClockThread) {
  Load(RealTimeBoard(0.0));
  Receiver receiver;
  std::atomic<int> resetResult{-1};
  receiver.OnPost([&](const Post& p) {
    if (p.msg == VX_MSG_BUFFER_DONE) resetResult = vxSimReset();
  });
  const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), 1), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(vxDaPutBuffer(ss, NewBuffer(1, 2)), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  ASSERT_TRUE(receiver.WaitFor(VX_MSG_BUFFER_DONE, 1));
  ASSERT_EQ(vxSimReset(), 0);  // waits for the thread, which ends after its post
  EXPECT_EQ(resetResult, 0);
  EXPECT_EQ(receiver.Take().size(), 1u);  // the reset dropped the rest
}

TEST_F(ClockEngine, AdvancingFromInsideANotificationIsRefused) {
  Receiver receiver;
  std::atomic<int> nested{-1};
  receiver.OnPost([&](const Post&) { nested = vxSimAdvance(kTick); });
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), 1), 0);
  ASSERT_EQ(vxDaPutBuffer(ss, NewBuffer(1, 2)), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  EXPECT_EQ(nested, VXE_BUSY);
}

#endif
