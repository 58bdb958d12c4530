// Clocked analog output on the manual clock: queued buffers are played scan by scan at
// the clock rate, each finished buffer is posted, a finite run ends with I/O complete,
// and wrap mode replays the queue until stopped.
#include <atomic>
#include <thread>
#include <vector>

#include "notify_receiver.h"
#include "sim_fixture.h"
#include "stream_helpers.h"

namespace {

constexpr double kTick = 0.001;  // the default 1 kHz clock

const char* const kBoard = R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [
  {"type": 1, "element": 0, "channels": 2},
  {"type": 1, "element": 1, "channels": 1, "encoding": 201},
  {"type": 0, "element": 0, "channels": 1, "signals": {"default":
     {"shape": "loopback", "board": "A", "type": 1, "element": 0, "channel": 1}}}]}]})";

class ClockedOutput : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    Load(kBoard);
    ss_ = Subsystem("A", VX_SS_AO, 0);
    ASSERT_EQ(vxDaSetNotificationWindow(ss_, receiver_.Target(), 5), 0);
  }

  void List(std::vector<int> channels) {
    ASSERT_EQ(vxDaSetChannelListSize(ss_, static_cast<unsigned>(channels.size())), 0);
    for (unsigned i = 0; i < channels.size(); ++i) {
      ASSERT_EQ(vxDaSetChannelListEntry(ss_, i, channels[i]), 0);
    }
  }

  std::vector<VxBufferHandle> Start(const std::vector<std::vector<uint16_t>>& buffers) {
    std::vector<VxBufferHandle> queued;
    for (const auto& words : buffers) {
      queued.push_back(OutputBuffer(words));
      EXPECT_EQ(vxDaPutBuffer(ss_, queued.back()), 0);
    }
    EXPECT_EQ(vxDaConfig(ss_), 0);
    EXPECT_EQ(vxDaStart(ss_), 0);
    return queued;
  }

  static long long Output(int channel, int element = 0) {
    long long code = -1;
    EXPECT_EQ(vxSimLastOutput("A", VX_SS_AO, element, channel, &code), 0) << vxSimLastError();
    return code;
  }
  std::vector<long long> Outputs() { return {Output(0), Output(1)}; }

  std::vector<unsigned> Posted() { return Messages(receiver_.Take()); }

  Receiver receiver_;
  VxSubsystemHandle ss_ = 0;
};

}  // namespace

TEST_F(ClockedOutput, PlaysBuffersInOrderAtTheClockRate) {
  List({1, 0});  // each scan: channel 1, then channel 0
  const std::vector<VxBufferHandle> buffers = Start({{20, 10, 21, 11, 22, 12}, {40, 30, 41, 31}});
  ASSERT_EQ(vxSimAdvance(0.0), 0);  // the first scan goes out at the start
  EXPECT_EQ(Outputs(), (std::vector<long long>{10, 20}));
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  EXPECT_EQ(Outputs(), (std::vector<long long>{11, 21}));
  EXPECT_TRUE(Posted().empty());

  ASSERT_EQ(vxSimAdvance(2 * kTick), 0);  // 3 / rate: the first buffer is played
  EXPECT_EQ(receiver_.Take(), (std::vector<Post>{{VX_MSG_BUFFER_DONE, ss_, 5}}));
  EXPECT_EQ(Outputs(), (std::vector<long long>{30, 40}));
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{0, 1, 1}));

  ASSERT_EQ(vxSimAdvance(2 * kTick), 0);  // and the second: the run is complete
  EXPECT_EQ(receiver_.Take(),
            (std::vector<Post>{{VX_MSG_BUFFER_DONE, ss_, 5}, {VX_MSG_IO_COMPLETE, ss_, 5}}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  EXPECT_EQ(Outputs(), (std::vector<long long>{31, 41}));  // the last scan stays out
  EXPECT_EQ(TakeDone(ss_), buffers[0]);
  EXPECT_EQ(TakeDone(ss_), buffers[1]);
  EXPECT_EQ(ValidOf(buffers[1]), 4u);  // an output buffer keeps its contents

  // The loopback input reads what the output holds, in volts.
  float volts = 0;
  ASSERT_EQ(vxDaGetSingleFloatValue(Subsystem("A", VX_SS_AI, 0), &volts, 0, 1.0), 0);
  EXPECT_FLOAT_EQ(volts, static_cast<float>(-10.0 + 41 * 20.0 / 65536));
}

TEST_F(ClockedOutput, WithoutBuffersTheRunEndsAtOnce) {
  Start({});
  ASSERT_EQ(vxSimAdvance(0.0), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_IO_COMPLETE}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  long long code = 0;
  EXPECT_EQ(vxSimLastOutput("A", VX_SS_AO, 0, 0, &code), VXE_NO_VALUE);
}

TEST_F(ClockedOutput, WrapModeReplaysTheQueueUntilStopped) {
  List({0});
  ASSERT_EQ(vxDaSetWrapMode(ss_, VX_WRAP_MULTIPLE), 0);
  const std::vector<VxBufferHandle> buffers = Start({{5, 6}, {7}});
  std::vector<long long> played;
  for (int tick = 0; tick < 7; ++tick) {
    ASSERT_EQ(vxSimAdvance(tick == 0 ? 0.0 : kTick), 0);
    played.push_back(Output(0));
  }
  EXPECT_EQ(played, (std::vector<long long>{5, 6, 7, 5, 6, 7, 5}));
  EXPECT_TRUE(Posted().empty());  // replayed buffers are not finished
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{1, 0, 1}));

  // An orderly stop lets the buffer being played finish; the other stays queued.
  ASSERT_EQ(vxDaStop(ss_), 0);
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  EXPECT_EQ(Output(0), 6);
  EXPECT_TRUE(Posted().empty());
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  EXPECT_EQ(Posted(),
            (std::vector<unsigned>{VX_MSG_BUFFER_DONE, VX_MSG_QUEUE_STOPPED, VX_MSG_IO_COMPLETE}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  EXPECT_EQ(Output(0), 6);
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(TakeDone(ss_), buffers[0]);
}

TEST_F(ClockedOutput, AnAdvanceOfAnyLengthPlaysTheBuffersAndEnds) {
  List({0});
  Start({{5, 6, 7, 8}});
  ASSERT_EQ(vxSimAdvance(1e300), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_BUFFER_DONE, VX_MSG_IO_COMPLETE}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  EXPECT_EQ(Output(0), 8);
}

// An external clock runs at the frequency last set, but no faster than any clock may:
// above that its ticks would all fall on one instant and a ring would never end one.
TEST_F(ClockedOutput, AnExternalClockRunsNoFasterThanAnyClockMay) {
  List({0});
  ASSERT_EQ(vxDaSetWrapMode(ss_, VX_WRAP_MULTIPLE), 0);
  ASSERT_EQ(vxDaSetClockSource(ss_, VX_CLOCK_EXTERNAL), 0);
  ASSERT_EQ(vxDaSetClockFrequency(ss_, 1e300), 0);
  Start({{5}, {6}});
  ASSERT_EQ(vxSimAdvance(1e-4), 0);  // 1e5 ticks at 1 GHz
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);
  EXPECT_EQ(vxDaAbort(ss_), 0);
}

// A ring of one-scan buffers posts nothing however long it plays: a long advance still
// lets an abort in between its steps, which ends the run and with it the advance (before
// the steps were bounded it held the driver for 1e12 ticks).
TEST_F(ClockedOutput, AnAbortReachesARingThatPostsNothing) {
  List({0});
  ASSERT_EQ(vxDaSetWrapMode(ss_, VX_WRAP_MULTIPLE), 0);
  Start({{5}, {6}});
  std::atomic<bool> advancing{false};
  int advanced = -1;
  std::thread clock([&] {
    advancing = true;
    advanced = vxSimAdvance(1e9);
  });
  while (!advancing) std::this_thread::yield();
  EXPECT_EQ(vxDaAbort(ss_), 0);
  clock.join();
  EXPECT_EQ(advanced, 0);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
}

TEST_F(ClockedOutput, WrapModeWithOnlyEmptyBuffersPlaysNothing) {
  ASSERT_EQ(vxDaSetWrapMode(ss_, VX_WRAP_MULTIPLE), 0);
  const VxBufferHandle empty = NewBuffer(4, 2);
  ASSERT_EQ(vxDaPutBuffer(ss_, empty), 0);
  ASSERT_EQ(vxDaConfig(ss_), 0);
  ASSERT_EQ(vxDaStart(ss_), 0);
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_IO_COMPLETE}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
}

TEST_F(ClockedOutput, StopFinishesTheBufferAbortEndsAtOnce) {
  List({0});
  const std::vector<VxBufferHandle> buffers = Start({{1, 2, 3}, {4}});
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  ASSERT_EQ(vxDaStop(ss_), 0);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  EXPECT_EQ(Output(0), 3);
  EXPECT_TRUE(Posted().empty());
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  EXPECT_EQ(Posted(),
            (std::vector<unsigned>{VX_MSG_BUFFER_DONE, VX_MSG_QUEUE_STOPPED, VX_MSG_IO_COMPLETE}));
  EXPECT_EQ(Output(0), 3);  // the second buffer is not played
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{1, 1, 0}));

  ASSERT_EQ(TakeDone(ss_), buffers[0]);
  ASSERT_EQ(vxDaPutBuffer(ss_, buffers[0]), 0);  // queue: {4}, {1, 2, 3}
  ASSERT_EQ(vxDaStart(ss_), 0);
  ASSERT_EQ(vxSimAdvance(2 * kTick), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_BUFFER_DONE}));
  EXPECT_EQ(Output(0), 2);
  ASSERT_EQ(vxDaAbort(ss_), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_IO_COMPLETE}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{0, 2, 0}));  // the partly played one is done
  EXPECT_EQ(Output(0), 2);
  ASSERT_EQ(vxSimAdvance(1.0), 0);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(ClockedOutput, AStopRightAfterTheStartStillPlaysTheBuffer) {
  List({0});
  const VxBufferHandle buffer = Start({{7, 8}})[0];
  ASSERT_EQ(vxDaStop(ss_), 0);  // a finite write: queue, start, stop, wait for the end
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  EXPECT_EQ(Output(0), 8);
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  EXPECT_EQ(Posted(),
            (std::vector<unsigned>{VX_MSG_BUFFER_DONE, VX_MSG_QUEUE_STOPPED, VX_MSG_IO_COMPLETE}));
  EXPECT_EQ(TakeDone(ss_), buffer);

  // Nothing in process: the stop ends the run at once.
  ASSERT_EQ(vxDaStart(ss_), 0);
  ASSERT_EQ(vxDaStop(ss_), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_QUEUE_STOPPED, VX_MSG_IO_COMPLETE}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
}

TEST_F(ClockedOutput, CodesKeepTheSubsystemsEncoding) {
  const VxSubsystemHandle twos = Subsystem("A", VX_SS_AO, 1);
  const VxBufferHandle buffer = OutputBuffer(std::vector<uint16_t>{0xFFFF});
  ASSERT_EQ(vxDaPutBuffer(twos, buffer), 0);
  ASSERT_EQ(vxDaConfig(twos), 0);
  ASSERT_EQ(vxDaStart(twos), 0);
  ASSERT_EQ(vxSimAdvance(0.0), 0);
  EXPECT_EQ(Output(0, 1), -1);  // two's complement reads back signed
}
