// Clocked analog input on the manual clock: buffers fill scan by scan at the clock rate,
// finished buffers are posted, and the run ends when its buffers run out, when it is
// stopped (finishing the buffer in progress) or aborted (returning what it holds).
#include <cmath>
#include <cstring>
#include <functional>

#include "notify_receiver.h"
#include "sim_fixture.h"
#include "stream_helpers.h"

namespace {

constexpr double kTick = 0.001;  // the default 1 kHz clock
constexpr int64_t kLParam = 77;

// Channel 0 counts 0, 1, 2...; channel 1 counts 100, 110, 120...; channels 2 and 3
// carry the same 5 V sine at 250 Hz: 0, +5, 0, -5 V at successive milliseconds.
const char* const kBoard = R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [
  {"type": 0, "element": 0, "channels": 4, "signals": {
     "0": {"shape": "ramp", "start": 0, "step": 1},
     "1": {"shape": "ramp", "start": 100, "step": 10},
     "2": {"shape": "sine", "amplitude": 5, "frequency": 250},
     "3": {"shape": "sine", "amplitude": 5, "frequency": 250}}}]}]})";

class ClockedInput : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    Load(kBoard);
    ss_ = Subsystem("A", VX_SS_AI, 0);
    ASSERT_EQ(vxDaSetNotificationWindow(ss_, receiver_.Target(), kLParam), 0);
    List({1, 0});
  }

  void List(std::vector<int> channels) {
    ASSERT_EQ(vxDaSetChannelListSize(ss_, static_cast<unsigned>(channels.size())), 0);
    for (unsigned i = 0; i < channels.size(); ++i) {
      ASSERT_EQ(vxDaSetChannelListEntry(ss_, i, channels[i]), 0);
    }
  }

  // Buffers of `scans` two-channel scans, queued, then the subsystem configured and started.
  std::vector<VxBufferHandle> Start(unsigned scans, int buffers) {
    std::vector<VxBufferHandle> queued;
    for (int i = 0; i < buffers; ++i) {
      queued.push_back(NewBuffer(2 * scans, 2));
      EXPECT_EQ(vxDaPutBuffer(ss_, queued.back()), 0);
    }
    EXPECT_EQ(vxDaConfig(ss_), 0);
    EXPECT_EQ(vxDaStart(ss_), 0);
    return queued;
  }

  std::vector<unsigned> Posted() { return Messages(receiver_.Take()); }

  Receiver receiver_;
  VxSubsystemHandle ss_ = 0;
};

// The ramps of channel list (1, 0) for scans first .. first + count - 1.
std::vector<uint16_t> Ramps(unsigned first, unsigned count) {
  std::vector<uint16_t> codes;
  for (unsigned k = first; k < first + count; ++k) {
    codes.push_back(static_cast<uint16_t>(100 + 10 * k));
    codes.push_back(static_cast<uint16_t>(k));
  }
  return codes;
}

}  // namespace

TEST_F(ClockedInput, FillsBuffersScanByScanInChannelListOrder) {
  const std::vector<VxBufferHandle> buffers = Start(5, 2);
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{1, 0, 1}));  // the first is in process at once

  ASSERT_EQ(vxSimAdvance(4 * kTick), 0);
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(ValidOf(buffers[0]), 8u);  // four scans so far
  EXPECT_EQ(WordsOf<uint16_t>(buffers[0], 8), Ramps(0, 4));

  ASSERT_EQ(vxSimAdvance(kTick), 0);  // 5 scans: exactly 5 / rate after the start
  const std::vector<Post> posts = receiver_.Take();
  EXPECT_EQ(posts, (std::vector<Post>{{VX_MSG_BUFFER_DONE, ss_, kLParam}}));
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(TakeDone(ss_), buffers[0]);
  EXPECT_EQ(ValidOf(buffers[0]), 10u);
  EXPECT_EQ(WordsOf<uint16_t>(buffers[0], 10), Ramps(0, 5));

  ASSERT_EQ(vxSimAdvance(5 * kTick), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_BUFFER_DONE}));
  EXPECT_EQ(TakeDone(ss_), buffers[1]);
  EXPECT_EQ(WordsOf<uint16_t>(buffers[1], 10), Ramps(5, 5));  // the ramps carry on
}

TEST_F(ClockedInput, QueueDoneAndIdleWhenTheReadyQueueRunsDry) {
  const std::vector<VxBufferHandle> buffers = Start(3, 1);
  ASSERT_EQ(vxSimAdvance(3 * kTick), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_BUFFER_DONE}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);  // the next scan is still being taken

  // Given back in time, the buffer keeps the run going, as a host's handler does.
  ASSERT_EQ(TakeDone(ss_), buffers[0]);
  ASSERT_EQ(vxDaPutBuffer(ss_, buffers[0]), 0);
  ASSERT_EQ(vxSimAdvance(3 * kTick), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_BUFFER_DONE}));
  EXPECT_EQ(WordsOf<uint16_t>(buffers[0], 6), Ramps(3, 3));

  // Not given back: the scan after the buffer has nowhere to go.
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_QUEUE_DONE}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(vxDaStop(ss_), VXE_ALREADY_STOPPED);
  ASSERT_EQ(vxSimAdvance(1.0), 0);
  EXPECT_TRUE(Posted().empty());
}

// An advance far longer than a run's ticks can count to ends like any other: the buffer
// fills, the next scan finds none and the run ends.
TEST_F(ClockedInput, AnAdvanceOfAnyLengthEndsTheRunWhenItsBuffersRunOut) {
  const std::vector<VxBufferHandle> buffers = Start(3, 1);
  ASSERT_EQ(vxSimAdvance(1e300), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_BUFFER_DONE, VX_MSG_QUEUE_DONE}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  EXPECT_EQ(WordsOf<uint16_t>(buffers[0], 6), Ramps(0, 3));
}

TEST_F(ClockedInput, StartingWithoutBuffersEndsAtTheFirstScan) {
  Start(1, 0);
  ASSERT_EQ(vxSimAdvance(0.0), 0);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);
  ASSERT_EQ(vxSimAdvance(kTick), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_QUEUE_DONE}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
}

TEST_F(ClockedInput, EveryChannelOfAScanIsSampledAtTheScanTime) {
  ASSERT_EQ(vxSimAdvance(0.5), 0);  // the run's ticks count from its own start
  List({2, 3});
  const VxBufferHandle buffer = Start(4, 1)[0];
  ASSERT_EQ(vxSimAdvance(4 * kTick), 0);
  ASSERT_EQ(ValidOf(buffer), 8u);
  // 0, +5, 0, -5 V in 16-bit binary over -10..10 V, the same on both channels.
  EXPECT_EQ(WordsOf<uint16_t>(buffer, 8),
            (std::vector<uint16_t>{32768, 32768, 49152, 49152, 32768, 32768, 16384, 16384}));
}

TEST_F(ClockedInput, OrderlyStopFinishesTheBufferInProgress) {
  const std::vector<VxBufferHandle> buffers = Start(5, 2);
  ASSERT_EQ(vxSimAdvance(2 * kTick), 0);
  ASSERT_EQ(vxDaStop(ss_), 0);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);  // still filling
  EXPECT_TRUE(Posted().empty());
  ASSERT_EQ(vxSimAdvance(3 * kTick), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_BUFFER_DONE, VX_MSG_QUEUE_STOPPED}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{1, 1, 0}));  // the second was never started
  EXPECT_EQ(ValidOf(buffers[0]), 10u);
  EXPECT_EQ(vxDaStop(ss_), VXE_ALREADY_STOPPED);

  // A buffer without a sample yet is not in progress: the stop ends the run at once.
  ASSERT_EQ(vxDaStart(ss_), 0);
  ASSERT_EQ(vxDaStop(ss_), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>{VX_MSG_QUEUE_STOPPED}));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{1, 1, 0}));
}

TEST_F(ClockedInput, AbortReturnsTheBufferInProgressWithWhatItHolds) {
  const std::vector<VxBufferHandle> buffers = Start(5, 2);
  ASSERT_EQ(vxSimAdvance(3.5 * kTick), 0);
  ASSERT_EQ(vxDaAbort(ss_), 0);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{1, 1, 0}));
  ASSERT_EQ(TakeDone(ss_), buffers[0]);
  EXPECT_EQ(ValidOf(buffers[0]), 6u);
  EXPECT_EQ(WordsOf<uint16_t>(buffers[0], 6), Ramps(0, 3));
  ASSERT_EQ(vxSimAdvance(1.0), 0);
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(vxDaAbort(ss_), VXE_ALREADY_STOPPED);
  // Stopped, the queues may be flushed and every buffer comes back.
  ASSERT_EQ(vxDaFlushBuffers(ss_), 0);
  EXPECT_EQ(TakeDone(ss_), buffers[1]);
}

TEST_F(ClockedInput, WrapModeRefillsTheOldestBufferTheHostDidNotTake) {
  ASSERT_EQ(vxDaSetWrapMode(ss_, VX_WRAP_MULTIPLE), 0);
  const std::vector<VxBufferHandle> buffers = Start(2, 2);
  ASSERT_EQ(vxSimAdvance(6 * kTick), 0);
  EXPECT_EQ(Posted(), (std::vector<unsigned>(3, VX_MSG_BUFFER_DONE)));
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);
  EXPECT_EQ(TakeDone(ss_), buffers[1]);
  EXPECT_EQ(TakeDone(ss_), buffers[0]);
  EXPECT_EQ(WordsOf<uint16_t>(buffers[0], 4), Ramps(4, 2));  // its first filling was lost
}

// ---- Sample formats -----------------------------------------------------------------

namespace {

struct FormatCase {
  const char* name;
  int element;
  std::function<void(VxSubsystemHandle)> setup;
  uint32_t word;  // the first sample; 16 bits of it on a 16-bit board
};

void Must(int result) {
  ASSERT_EQ(result, 0) << vxSimLastError();
}

}  // namespace

using InputFormats = SimTest;

TEST_F(InputFormats, SamplesAreCodesOfTheResolutionOrFloatsOnAFloatBoard) {
  Load(R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [
    {"type": 0, "element": 0, "gains": [1, 2], "signals": {"default": {"shape": "dc", "value": 2.5}}},
    {"type": 0, "element": 1, "encoding": 201,
     "signals": {"default": {"shape": "dc", "value": -2.5}}},
    {"type": 0, "element": 2, "resolution": 24, "encoding": 201,
     "capabilities": {"116": 1, "143": 1, "134": 1, "146": 1},
     "signals": {"default": {"shape": "dc", "value": 2.5}}}]}]})");
  const float kFloat = 2.5f;
  uint32_t floatWord = 0;
  std::memcpy(&floatWord, &kFloat, sizeof floatWord);
  const uint32_t code24 = 2097152;  // 2.5 V in 24-bit two's complement over -10..10 V
  const auto nothing = [](VxSubsystemHandle) {};
  const FormatCase cases[] = {
      {"16-bit binary", 0, nothing, 40960},
      {"gain 2 applies to codes", 0,
       [](VxSubsystemHandle ss) { Must(vxDaSetChannelListGain(ss, 0, 2)); }, 49152},
      {"16-bit two's complement", 1, nothing, 0xE000},  // -8192
      {"float board, voltage", 2, nothing, floatWord},
      {"float board, strain stays raw", 2,
       [](VxSubsystemHandle ss) { Must(vxDaSetChannelMeasurementType(ss, 0, 10)); }, code24},
      {"float board, bridge sensor stays raw", 2,
       [](VxSubsystemHandle ss) {
         Must(vxDaSetBridgeConfiguration(ss, 0, 1));
         Must(vxDaSetChannelMeasurementType(ss, 0, 12));
         Must(vxDaSetStrainBridgeConfig(ss, 0, 0));
       },
       code24},
      {"float board, bridge computed by the board", 2,
       [](VxSubsystemHandle ss) {
         Must(vxDaSetChannelMeasurementType(ss, 0, 12));
         Must(vxDaSetBridgeConfiguration(ss, 0, 1));
       },
       floatWord},
  };
  const VxBoardHandle board = Open("A");
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const VxSubsystemHandle ss = Get(board, VX_SS_AI, c.element);
    c.setup(ss);
    const unsigned bytes = c.element == 2 ? 4 : 2;
    const VxBufferHandle buffer = NewBuffer(1, bytes);
    ASSERT_EQ(vxDaPutBuffer(ss, buffer), 0);
    ASSERT_EQ(vxDaConfig(ss), 0);
    ASSERT_EQ(vxDaStart(ss), 0);
    ASSERT_EQ(vxSimAdvance(kTick), 0);
    ASSERT_EQ(TakeDone(ss), buffer);
    const uint32_t word =
        bytes == 2 ? WordsOf<uint16_t>(buffer, 1)[0] : WordsOf<uint32_t>(buffer, 1)[0];
    EXPECT_EQ(word, c.word);
    ASSERT_EQ(vxDaReleaseDASS(ss), 0);
    ASSERT_EQ(vxMemFreeBuffer(buffer), 0);
  }
}
