// Analog output through the exports on a board whose clocked runs move as fast as their
// buffers allow: a finite write that waits for the end of its output, a buffer queued
// for a later start, and stopping a repeating output.
#include <chrono>

#include "fixture.h"

namespace axi::testing_support {
namespace {

// Speed 0: a finite output plays its buffers at once and ends; nothing waits for real time.
constexpr const char* kFastOutput = R"({
  "speed": 0,
  "boards": [ { "name": "SIM0", "subsystems": [ { "type": 1, "element": 0, "channels": 2 } ] } ]
})";

class AoutBehaviourTest : public SimulatedBoardTest {
 protected:
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    ASSERT_EQ(0, vxSimLoadConfig(kFastOutput)) << vxSimLastError();
  }

  // Two channels over -10..10 V, clocked at 1 kHz with three samples per channel.
  int OpenClocked(unsigned bufferMode) {
    int handle = Create(AXI_SS_ANALOG_OUTPUT, 0);
    int count = 0;
    EXPECT_EQ(AXI_OK, AxiSelectChannels(&count, &handle, "0:1", 1, -10.0, 10.0));
    double rate = 0.0;
    EXPECT_EQ(AXI_OK, AxiSetTiming(&rate, &handle, bufferMode, 3, 1000.0, 0, 0, 0));
    return handle;
  }
  static long long LastOutput(int channel) {
    long long code = -1;
    EXPECT_EQ(0, vxSimLastOutput("SIM0", AXI_SS_ANALOG_OUTPUT, 0, channel, &code));
    return code;
  }
  // The queued-buffer count after a run ended, as the next write (one scan of single values,
  // since the end of the run set Idle) reports it.
  static int QueuedAfterRun(int handle) {
    int queued = -1;
    const double scan[2] = {0.0, 0.0};
    EXPECT_EQ(AXI_OK, AxiWriteDblData2D(2, &handle, 0.0, scan, 2, 0, &queued));
    EXPECT_EQ(32768, LastOutput(0));
    return queued;
  }

  // Channel-major: three samples of channel 0, then three of channel 1.
  const double m_Scans[6] = {-10.0, 0.0, 5.0, 1.0, 2.0, 3.0};
};

TEST_F(AoutBehaviourTest, AFiniteWriteWithStartReturnsWhenItsOutputHasEnded) {
  int handle = OpenClocked(0);
  int queued = -1;
  const auto begun = std::chrono::steady_clock::now();
  ASSERT_EQ(AXI_OK, AxiWriteDblData2D(6, &handle, 0.0, m_Scans, 2, 1, &queued));
  // Ended by the end of the run, not by the bound of about 10 s on the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5));
  EXPECT_EQ(0, queued);
  EXPECT_EQ(49152, LastOutput(0));  // each channel keeps its last sample
  EXPECT_EQ(42598, LastOutput(1));
  EXPECT_EQ(AXI_OK, AxiCheckStatus(&handle));

  // The next finite write plays again.
  const double again[6] = {9.0, 9.0, 0.0, -5.0, -5.0, 0.0};
  ASSERT_EQ(AXI_OK, AxiWriteDblData2D(6, &handle, 0.0, again, 2, 1, &queued));
  EXPECT_EQ(0, queued);
  EXPECT_EQ(32768, LastOutput(0));
  EXPECT_EQ(32768, LastOutput(1));
}

// Without the start flag the buffer stays queued and plays when the output is started.
TEST_F(AoutBehaviourTest, AFiniteWriteWithoutStartKeepsItsBufferForTheStart) {
  int handle = OpenClocked(0);
  int queued = -1;
  ASSERT_EQ(AXI_OK, AxiWriteDblData2D(6, &handle, 0.0, m_Scans, 2, 0, &queued));
  EXPECT_EQ(1, queued);
  ASSERT_EQ(AXI_OK, AxiSubsystemStart(&handle));
  // The orderly stop waits for the end of the run and takes every buffer back.
  ASSERT_EQ(AXI_OK, AxiSubsystemStop(&handle, 1));
  EXPECT_EQ(49152, LastOutput(0));
  EXPECT_EQ(42598, LastOutput(1));
  EXPECT_EQ(0, QueuedAfterRun(handle));
}

TEST_F(AoutBehaviourTest, StoppingARepeatingOutputTakesItsBuffersBack) {
  for (unsigned char orderly : {1, 0}) {
    int handle = OpenClocked(2);
    int queued = -1;
    const double twoChannels[2] = {1.0, -1.0};
    ASSERT_EQ(AXI_OK, AxiWriteDblData2D(6, &handle, 0.0, m_Scans, 2, 1, &queued));
    ASSERT_EQ(AXI_OK, AxiWriteDblData2D(2, &handle, 0.0, twoChannels, 2, 0, &queued));
    EXPECT_EQ(2, queued);
    ASSERT_EQ(AXI_OK, AxiSubsystemStop(&handle, orderly)) << int{orderly};
    EXPECT_EQ(0, QueuedAfterRun(handle)) << int{orderly};
    EXPECT_EQ(AXI_OK, AxiCloseTask(&handle));
  }
}

}  // namespace
}  // namespace axi::testing_support
