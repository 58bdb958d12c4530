// Quadrature decoder: construction only on a decoder, set-up in the driver's argument
// order, signed position reads, and the first read's configuration without a start.
#include "subsystem_fixture.h"

namespace axi::test {
namespace {

// Host element 0 is the driver's counter/timer element 2, the decoder of board T0.
constexpr int kDecoderElement = 2;

// These tests open an AxTask as a quadrature decoder on board T0, act through the task's own
// calls, and then compare three views of the outcome: the simulated driver's call log, the trace
// lines, and the state held by the subsystem. Opening a task already makes driver calls and
// traces, so tests that count either clear them after Open and before the step under test.
class QuadratureTest : public SubsystemTest {
 protected:
  // Asks the driver itself, so a test can check that the hardware side agrees with the state the
  // subsystem object reports.
  static int DriverRunState(AxTask* task) {
    int state = -1;
    EXPECT_EQ(0, vxDaGetRunState(task->SubsystemHandle(), &state));
    return state;
  }
};

TEST_F(QuadratureTest, FailingDecoderQueryEndsCreationWithTheDriverCode) {
  ASSERT_EQ(0, vxSimFailCall("vxDaGetCapability", 9, 0, 1));
  int result = -1;
  // MakeTask is called directly because Open expects a result of 0, while here the forced code 9
  // must come back unchanged.
  MakeTask("T0", kQuad, 0, &result);
  EXPECT_EQ(9, result);
  EXPECT_EQ(1, TraceCount("Entering AxQuadSubsystem constructor"));
  // An entry trace without its exit trace shows that the constructor was left early.
  EXPECT_EQ(0, TraceCount("Exiting AxQuadSubsystem constructor"));
}

TEST_F(QuadratureTest, SetUpReachesTheDriverFlagFirstAndLeavesTheDecoderRunning) {
  AxTask* task = Open(kQuad);
  vxSimClearLog();
  ClearTraces();
  EXPECT_EQ(0, task->SubsystemSetQuadEncoder(4, 9, 1));
  const std::string log = CallLog();
  const size_t decoder = log.find("vxDaSetQuadDecoder(");
  ASSERT_NE(std::string::npos, decoder) << log;
  // Host arguments 4, 9, 1 must appear in the log as 4, 1, 9. The search starts at the decoder
  // call so that an earlier line cannot match.
  EXPECT_NE(std::string::npos, log.find(", 4, 1, 9) = 0\n", decoder)) << log;
  const size_t config = log.find("vxDaConfig(");
  const size_t start = log.find("vxDaStart(");
  EXPECT_LT(decoder, config);
  EXPECT_LT(config, start);
  // A missing call gives npos, the largest size_t. A missing config already fails the comparison
  // with start, but a missing start would pass it, hence this separate check.
  EXPECT_NE(std::string::npos, start) << log;
  EXPECT_EQ(3, CallCount("vxDa"));
  EXPECT_EQ(1u, Traces().size());  // the task's entry text only
  EXPECT_EQ(SubsystemState::Started, task->Subsystem()->State());
  EXPECT_EQ(1, DriverRunState(task));
}

// Each case forces code 8 at one step. A failing start still counts as one logged call and leaves
// the state Configured, because the configuration before it succeeded.
TEST_F(QuadratureTest, FailingSetUpStepStopsThere) {
  struct Case {
    const char* call;
    SubsystemState state;
    int starts;
  } const cases[] = {
      {"vxDaSetQuadDecoder", SubsystemState::Idle, 0},
      {"vxDaConfig", SubsystemState::Idle, 0},
      {"vxDaStart", SubsystemState::Configured, 1},
  };
  AxTask* task = Open(kQuad);
  for (const Case& c : cases) {
    // Stop must also return 0 on a decoder that is not running, which is the situation at the top
    // of each pass.
    ASSERT_EQ(0, task->SubsystemStop(0));
    ASSERT_EQ(0, vxSimFailCall(c.call, 8, 0, 1));
    vxSimClearLog();
    EXPECT_EQ(8, task->SubsystemSetQuadEncoder(0, 0, 0)) << c.call;
    EXPECT_EQ(c.state, task->Subsystem()->State()) << c.call;
    EXPECT_EQ(c.starts, CallCount("vxDaStart(")) << c.call;
    EXPECT_EQ(0, DriverRunState(task)) << c.call;
  }
}

// Counts from 2^31 upwards wrap to negative positions: 2147483648 reads as -2147483648 and
// 4294967295 as -1.
TEST_F(QuadratureTest, PositionIsASigned32BitCount) {
  struct Case {
    double count;
    double position;
  } const cases[] = {
      {0.0, 0.0},           {1.0, 1.0}, {2147483647.0, 2147483647.0}, {2147483648.0, -2147483648.0},
      {4294967295.0, -1.0},
  };
  AxTask* task = Open(kQuad);
  ASSERT_EQ(0, task->SubsystemSetQuadEncoder(1, 0, 0));
  for (const Case& c : cases) {
    ASSERT_EQ(0, vxSimSetInput("T0", VX_SS_CT, kDecoderElement, 0, c.count));
    // No case expects 0.5, so a read that returns 0 without storing a position is caught.
    double value = 0.5;
    ASSERT_EQ(0, task->ReadDblDataPt(&value, 0));
    EXPECT_EQ(c.position, value) << c.count;
  }
}

TEST_F(QuadratureTest, FirstReadConfiguresSingleValuesWithoutStarting) {
  AxTask* task = Open(kQuad);
  ASSERT_EQ(0, vxSimSetInput("T0", VX_SS_CT, kDecoderElement, 0, 77));
  vxSimClearLog();
  ClearTraces();
  double value = 0.0;
  ASSERT_EQ(0, task->ReadDblDataPt(&value, 0));
  EXPECT_EQ(77.0, value);
  EXPECT_EQ(1, CallCount("vxDaGetCapability("));
  EXPECT_EQ(1, CallCount("vxDaSetDataFlow("));
  EXPECT_NE(std::string::npos, CallLog().find(", 801) = 0\n"));
  EXPECT_EQ(1, CallCount("vxDaConfig("));
  EXPECT_EQ(0, CallCount("vxDaStart("));
  EXPECT_EQ(1, CallCount("vxDaReadCounter("));
  EXPECT_EQ(1, TraceCount("Entering AxQuadSubsystem::ReadDblDataPt()"));
  EXPECT_EQ(1, TraceCount("  Doing Config()"));
  // TraceCount adds one newline itself, so the newline in this text means the exit trace ends with
  // two.
  EXPECT_EQ(1, TraceCount("Exiting AxQuadSubsystem::ReadDblDataPt()\n"));
  EXPECT_EQ(SubsystemState::Configured, task->Subsystem()->State());
  EXPECT_EQ(0, DriverRunState(task));
  EXPECT_EQ(2, task->Subsystem()->ClockMode());

  // A configured decoder is only read.
  vxSimClearLog();
  ASSERT_EQ(0, task->ReadDblDataPt(&value, 0));
  EXPECT_EQ(1, CallCount("vxDa"));
  EXPECT_EQ(1, CallCount("vxDaReadCounter("));
}

TEST_F(QuadratureTest, ReadThatMustConfigureNeedsSingleValues) {
  AxTask* task = Open(kQuad);
  // With capability 36 at 0, the read must return 1035 before it configures anything, leaving both
  // the caller's value and the Idle state as they were.
  ASSERT_EQ(0, vxSimSetCapability("T0", VX_SS_CT, kDecoderElement, 36, 0));
  vxSimClearLog();
  double value = -1.0;
  EXPECT_EQ(1035, task->ReadDblDataPt(&value, 0));
  EXPECT_EQ(-1.0, value);
  EXPECT_EQ(0, CallCount("vxDaConfig("));
  EXPECT_EQ(SubsystemState::Idle, task->Subsystem()->State());
  // Once set up, the decoder is read without them.
  ASSERT_EQ(0, task->SubsystemSetQuadEncoder(1, 0, 0));
  EXPECT_EQ(0, task->ReadDblDataPt(&value, 0));
}

}  // namespace
}  // namespace axi::test
