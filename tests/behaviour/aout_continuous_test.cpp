// A continuous analog output on the manual clock while a second thread moves the clock:
// the library must treat the output as running for as long as the driver plays it, queue
// every write, and give every buffer back exactly once. When the output really runs dry,
// the next write says so.
#include <atomic>
#include <chrono>
#include <thread>

#include "fixture.h"

namespace axi::testing_support {
namespace {

constexpr unsigned kScansPerBuffer = 2;
constexpr double kRate = 1000.0;
constexpr double kBufferSeconds = kScansPerBuffer / kRate;
constexpr int kStartingBuffers = 8;
constexpr int kStressWrites = 300;
constexpr int kAdvances = 400;
// The clock never runs more than this many buffers ahead of the writes, so the output
// cannot run dry while they go on, whatever the scheduling (the race between the
// notifications and the writes stays).
constexpr int kLeadOfClock = kStartingBuffers - 3;

// Pace of both threads: about 0.3 ms between steps. Spinning keeps the pace on systems
// whose sleeps are coarse; the outcome never depends on it.
void Pause() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
  while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

unsigned LiveBuffers() {
  unsigned buffers = 0;
  EXPECT_EQ(0, vxSimLiveObjects(nullptr, nullptr, &buffers, nullptr));
  return buffers;
}

class AoutContinuousTest : public SimulatedBoardTest {
 protected:
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    ASSERT_EQ(0, vxSimSetClock(1));
    m_Handle = Create(AXI_SS_ANALOG_OUTPUT, 0);
    int count = 0;
    ASSERT_EQ(AXI_OK, AxiSelectChannels(&count, &m_Handle, "0:1", 1, -10.0, 10.0));
    double rate = 0.0;
    ASSERT_EQ(AXI_OK, AxiSetTiming(&rate, &m_Handle, AXI_BUFFER_MODE_CONTINUOUS, kScansPerBuffer,
                                   kRate, AXI_CLOCK_MODE_INTERNAL, 4, AXI_SYNC_MODE_NONE));
  }

  int Write(unsigned char start, int* queued) {
    const double scans[2 * kScansPerBuffer] = {1.0, 2.0, -1.0, -2.0};
    return AxiWriteDblData2D(2 * kScansPerBuffer, &m_Handle, 0.0, scans, 2, start, queued);
  }

  // Queues the starting buffers, the last one with the start flag.
  void StartOutput() {
    for (int i = 0; i < kStartingBuffers; ++i) {
      int queued = -1;
      ASSERT_EQ(AXI_OK,
                Write(i + 1 == kStartingBuffers ? AXI_WRITE_START : AXI_WRITE_QUEUE, &queued))
          << "buffer " << i;
      EXPECT_EQ(i + 1, queued);
    }
  }

  int m_Handle = 0;
};

TEST_F(AoutContinuousTest, WritesQueueWhileTheDriverPlaysAndEveryBufferIsFreedOnce) {
  StartOutput();
  std::atomic<int> written{0};
  std::thread clock([&] {
    for (int advance = 0; advance < kAdvances; ++advance) {
      while (advance >= written.load() + kLeadOfClock && written.load() < kStressWrites) {
        std::this_thread::yield();
      }
      ASSERT_EQ(0, vxSimAdvance(kBufferSeconds));
      Pause();
    }
  });
  int failures = 0;
  int firstFailure = 0;
  int lowestQueued = kStartingBuffers;
  for (int i = 0; i < kStressWrites; ++i) {
    int queued = -1;
    const int result = Write(AXI_WRITE_QUEUE, &queued);
    if (result != AXI_OK && failures++ == 0) firstFailure = i;
    if (queued < lowestQueued) lowestQueued = queued;
    written.store(i + 1);
    Pause();
  }
  clock.join();
  EXPECT_EQ(0, failures) << "first failing write: " << firstFailure;
  EXPECT_GE(lowestQueued, 0);

  // The clock went past the last buffer: the driver ended the run by itself.
  EXPECT_EQ(AXI_OK, AxiSubsystemStop(&m_Handle, 1));
  EXPECT_EQ(0u, LiveBuffers());
  EXPECT_EQ(AXI_OK, AxiCloseTask(&m_Handle));
  EXPECT_EQ(0u, LiveBuffers());
}

// Played to its last buffer: the driver ends the run. A write then reports the underflow
// instead of switching the output to single values, and the buffers still go back.
TEST_F(AoutContinuousTest, AnOutputThatRanDryIsReportedByTheNextWrite) {
  StartOutput();
  ASSERT_EQ(0, vxSimAdvance(kBufferSeconds * (kStartingBuffers + 2)));
  int queued = -1;
  EXPECT_EQ(AXI_E_FIFO_UNDERFLOW, Write(AXI_WRITE_QUEUE, &queued));
  EXPECT_EQ(0, queued);
  long long code = -1;
  ASSERT_EQ(0, vxSimLastOutput("SIM0", AXI_SS_ANALOG_OUTPUT, 0, 1, &code));
  EXPECT_EQ(26214, code) << "the last scan played stays on the output";  // -2 V
  EXPECT_EQ(AXI_OK, AxiSubsystemStop(&m_Handle, 1));
  EXPECT_EQ(0u, LiveBuffers());
}

// The end of an earlier run reported late: the notification sets the task idle while the
// driver plays on. Writes keep queuing, and the stop waits for the driver's own end before
// it takes the buffers back.
TEST_F(AoutContinuousTest, ALateEndOfRunNotificationDoesNotEndARunningOutput) {
  StartOutput();
  ASSERT_EQ(0, vxSimPostMessage("SIM0", AXI_SS_ANALOG_OUTPUT, 0, VX_MSG_IO_COMPLETE));
  ASSERT_EQ(0, vxSimAdvance(kBufferSeconds));
  // Notifications are handled in order: once the buffer played is back with the buffer
  // library, the late end of run has been handled too.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (LiveBuffers() == kStartingBuffers && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(kStartingBuffers - 1u, LiveBuffers());
  int queued = -1;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(AXI_OK, Write(AXI_WRITE_QUEUE, &queued)) << "write " << i;
    EXPECT_GT(queued, 0);
  }
  EXPECT_EQ(AXI_OK, AxiCheckStatus(&m_Handle));
  EXPECT_EQ(AXI_OK, AxiSubsystemStop(&m_Handle, 0));
  EXPECT_EQ(0u, LiveBuffers());
}

}  // namespace
}  // namespace axi::testing_support
