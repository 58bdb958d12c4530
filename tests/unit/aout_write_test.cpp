// Analog output on the manual clock: single-value writes, buffers queued to the driver,
// the start decision of each write, the buffer-done handler and the clean-up of buffers
// a task leaves behind. Nothing plays unless a test moves the clock.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "axi/axi.h"
#include "subsystem/aout.h"
#include "subsystem_fixture.h"
#include "trace_watch.h"

namespace axi::test {
namespace {

class AoutTest : public SubsystemTest {
 protected:
  // An output task with these channels over -10..10 V (16-bit binary codes).
  AxTask* OpenOutput(const char* channels) {
    AxTask* task = Open(kAout);
    int count = 0;
    EXPECT_EQ(0, task->SelectChannels(&count, channels, 1, -10.0, 10.0));
    return task;
  }
  // A fresh driver and no tasks, for the next case of a table.
  void Fresh() {
    TearDown();
    SetUp();
  }
  static AxAoutSubsystem* Aout(AxTask* task) {
    return dynamic_cast<AxAoutSubsystem*>(task->Subsystem());
  }
  static long long LastOutput(int channel) {
    long long code = -1;
    EXPECT_EQ(0, vxSimLastOutput("T0", kAout, 0, channel, &code));
    return code;
  }
  static std::vector<std::string> CallsOf(const std::string& prefix) {
    std::vector<std::string> calls;
    const std::string log = CallLog();
    size_t position = 0;
    while (position < log.size()) {
      size_t end = log.find('\n', position);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(position, end - position);
      if (line.compare(0, prefix.size(), prefix) == 0) calls.push_back(line);
      position = end + 1;
    }
    return calls;
  }
  // Buffered output of four samples per write (buffer mode 0 finite, 1 continuous, 2 resend).
  static void Clocked(AxTask* task, unsigned bufferMode) {
    double rate = 0.0;
    ASSERT_EQ(0, task->SetTiming(&rate, bufferMode, 4, 1000.0, 0, 0, 0));
  }

  const double m_Ramp[4] = {-10.0, 0.0, 5.0, 9.0};
};

TEST_F(AoutTest, ZeroLengthWritesOnlyReportTheQueuedCount) {
  AxTask* task = OpenOutput("0");
  Clocked(task, 1);
  int queued = -1;
  ASSERT_EQ(0, task->WriteDblData1D(0.0, m_Ramp, 4, &queued));
  ASSERT_EQ(1, queued);
  Aout(task)->SetPendingError(AXI_E_FIFO_UNDERFLOW);

  // Not even the channel count or the pending error is looked at.
  struct Case {
    bool twoDimensional;
    unsigned channels;
  };
  for (const Case& c : {Case{false, 1}, Case{true, 1}, Case{true, 5}}) {
    vxSimClearLog();
    queued = -1;
    const int result = c.twoDimensional
                           ? task->WriteDblData2D(0.0, m_Ramp, c.channels, 0, 1, &queued)
                           : task->WriteDblData1D(0.0, m_Ramp, 0, &queued);
    EXPECT_EQ(0, result) << c.channels;
    EXPECT_EQ(1, queued) << c.channels;
    EXPECT_EQ("", CallLog()) << c.channels;
  }
  EXPECT_EQ(AXI_E_FIFO_UNDERFLOW, Aout(task)->GetPendingError());
}

TEST_F(AoutTest, AWriteWhileIdleGoesOutAsSingleValues) {
  AxTask* task = OpenOutput("0");
  AxAoutSubsystem* aout = Aout(task);
  int queued = -1;
  const double five = 5.0;
  ASSERT_EQ(0, task->WriteDblData1D(0.0, &five, 1, &queued));
  EXPECT_EQ(49152, LastOutput(0));  // (5 + 10) / 20 x 2^16
  EXPECT_EQ(0, queued);
  EXPECT_EQ(2, aout->ClockMode());
  EXPECT_EQ(SubsystemState::Configured, aout->State());

  // The end of a clocked run sets Idle: the next write is a single value again, and so are
  // the writes after it.
  Clocked(task, 1);
  aout->IoCompleteHandler(VX_MSG_IO_COMPLETE, 0, 0);
  vxSimClearLog();
  for (double volts : {0.0, -10.0}) {
    ASSERT_EQ(0, task->WriteDblData1D(0.0, &volts, 1, &queued));
    EXPECT_EQ(0, queued);
  }
  EXPECT_EQ(0, LastOutput(0));
  EXPECT_EQ(2u, CallsOf("vxDaPutSingleValue(").size());
  EXPECT_EQ(0, CallCount("vxMemAllocBuffer("));
  EXPECT_EQ(1, CallCount("vxDaConfig("));
}

TEST_F(AoutTest, RawValuesAreWrittenAsTruncatedCodes) {
  AxTask* task = OpenOutput("1");
  ASSERT_EQ(0, task->SelectRawFormat(1));
  struct Case {
    double value;
    long long code;
  };
  for (const Case& c : {Case{1234.9, 1234}, Case{-1.5, 65535}, Case{65535.0, 65535}}) {
    ASSERT_EQ(0, task->WriteDblDataPt(0.0, c.value)) << c.value;
    EXPECT_EQ(c.code, LastOutput(1)) << c.value;
  }
}

TEST_F(AoutTest, ChannelCountsThatDoNotMatchTheListAreRefused) {
  struct Case {
    const char* channels;
    bool twoDimensional;
    unsigned channelCount;
  };
  const Case cases[] = {
      {"0:1", false, 1},  // a 1D write needs exactly one listed channel
      {"0:1", true, 1},
      {"0:1", true, 3},
      {"0", true, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    AxTask* task = OpenOutput(c.channels);
    vxSimClearLog();
    int queued = -1;
    const int result = c.twoDimensional
                           ? task->WriteDblData2D(0.0, m_Ramp, c.channelCount, 1, 0, &queued)
                           : task->WriteDblData1D(0.0, m_Ramp, 2, &queued);
    EXPECT_EQ(AXI_E_INVALID_NUMBER_OF_CHANNELS, result) << c.channels << " " << c.channelCount;
    EXPECT_EQ(0, queued);
    EXPECT_EQ(0, CallCount("vxDaPutSingleValue(")) << c.channels << " " << c.channelCount;
  }
}

TEST_F(AoutTest, TwoDimensionalSingleValuesGoOutScanByScan) {
  AxTask* task = OpenOutput("0:1");
  // Channel-major: the three samples of channel 0, then those of channel 1.
  const double data[6] = {-10.0, 0.0, 5.0, 1.0, 2.0, 3.0};
  vxSimClearLog();
  int queued = -1;
  ASSERT_EQ(0, task->WriteDblData2D(0.0, data, 2, 3, 0, &queued));
  const std::vector<std::string> expected = {
      "vxDaPutSingleValue(S1, 0, 0, 1) = 0",     "vxDaPutSingleValue(S1, 36044, 1, 1) = 0",
      "vxDaPutSingleValue(S1, 32768, 0, 1) = 0", "vxDaPutSingleValue(S1, 39321, 1, 1) = 0",
      "vxDaPutSingleValue(S1, 49152, 0, 1) = 0", "vxDaPutSingleValue(S1, 42598, 1, 1) = 0",
  };
  EXPECT_EQ(expected, CallsOf("vxDaPutSingleValue("));
  EXPECT_EQ(49152, LastOutput(0));
  EXPECT_EQ(42598, LastOutput(1));
}

TEST_F(AoutTest, AResendWriteStartsTheOutputAndLaterWritesOnlyQueue) {
  AxTask* task = OpenOutput("0");
  Clocked(task, 2);
  vxSimClearLog();
  for (int expected : {1, 2}) {
    int queued = -1;
    ASSERT_EQ(0, task->WriteDblData1D(0.0, m_Ramp, 4, &queued));
    EXPECT_EQ(expected, queued);
  }
  EXPECT_EQ(1, CallCount("vxDaStart("));
  EXPECT_EQ(SubsystemState::Started, Aout(task)->State());
  EXPECT_EQ(2, Aout(task)->QueuedBuffers());

  // The first scan is out as soon as the clock looks.
  ASSERT_EQ(0, vxSimAdvance(0.0));
  EXPECT_EQ(0, LastOutput(0));
}

// A finite write queues its buffer without the start flag; the next write starts the
// output. Both buffers play, in order, before that write returns with nothing queued.
// Through the exports, so that the end of the output reaches the task (it is routed by
// the subsystem handle).
TEST_F(AoutTest, AFiniteOutputStartedByAWritePlaysEveryQueuedBuffer) {
  int handle = 0;
  ASSERT_EQ(AXI_OK, AxiCreateTask(&handle, "T0", kAout, 0, AXI_INPUT_SINGLE_ENDED));
  int count = 0;
  ASSERT_EQ(AXI_OK, AxiSelectChannels(&count, &handle, "0", 1, -10.0, 10.0));
  double rate = 0.0;
  ASSERT_EQ(AXI_OK, AxiSetTiming(&rate, &handle, 0, 4, 1000.0, 0, 0, 0));
  int queued = -1;
  ASSERT_EQ(AXI_OK, AxiWriteDblData2D(4, &handle, 0.0, m_Ramp, 1, 0, &queued));
  EXPECT_EQ(1, queued);

  TraceWatch watch;
  const double second[4] = {1.0, 2.0, 3.0, 4.0};
  int result = -1;
  std::thread writer([&] {
    int task = handle;
    result = AxiWriteDblData2D(4, &task, 0.0, second, 1, 1, &queued);
  });
  const bool started = watch.WaitFor("Exiting AxAoutSubsystem::Start()");
  EXPECT_TRUE(started);
  std::vector<long long> played;
  for (int scan = 0; started && scan < 8; ++scan) {
    EXPECT_EQ(0, vxSimAdvance(scan == 0 ? 0.0 : 0.001));  // scan m goes out at m ms
    played.push_back(LastOutput(0));
  }
  EXPECT_EQ(0, vxSimAdvance(0.001));  // the end of the last buffer ends the run
  writer.join();
  EXPECT_EQ(AXI_OK, result);
  EXPECT_EQ(0, queued);
  // (v + 10) / 20 x 2^16, truncated.
  EXPECT_EQ((std::vector<long long>{0, 32768, 49152, 62259, 36044, 39321, 42598, 45875}), played);
  EXPECT_EQ(2, watch.Count("*** AxAoutSubsystem BUFFER DONE ****"));
  EXPECT_EQ(0, CallCount("vxDaStop("));
  EXPECT_EQ(2, CallCount("vxMemFreeBuffer("));
  EXPECT_EQ(AXI_OK, AxiCloseTask(&handle));
}

TEST_F(AoutTest, ContinuousWritesQueueWithoutStarting) {
  AxTask* task = OpenOutput("0");
  Clocked(task, 1);
  vxSimClearLog();
  int queued = -1;
  ASSERT_EQ(0, task->WriteDblData1D(0.0, m_Ramp, 4, &queued));
  EXPECT_EQ(1, queued);
  const double twoScans[4] = {1.0, 2.0, 3.0, 4.0};
  ASSERT_EQ(0, task->WriteDblData2D(0.0, twoScans, 1, 4, 0, &queued));
  EXPECT_EQ(2, queued);
  EXPECT_EQ(0, CallCount("vxDaStart("));
  EXPECT_EQ(2, CallCount("vxDaPutBuffer("));
}

// A buffer that could not be queued goes back to the buffer library.
TEST_F(AoutTest, ABufferThatIsNotQueuedIsFreed) {
  struct Case {
    const char* failing;  // a call that fails once, or nullptr
    int capability91;
    int writeResult;
    int nextWriteResult;
  };
  const Case cases[] = {
      {"vxMemGetBufferPtr", 1, 0, 7},  // reported by the next write
      {"vxMemSetValidSamples", 1, 7, 0},
      {"vxDaPutBuffer", 1, 7, 0},
      {nullptr, 0, AXI_E_NO_CONTINUOUS_BUFFERING, AXI_E_NO_CONTINUOUS_BUFFERING},
  };
  for (const Case& c : cases) {
    const std::string name = c.failing != nullptr ? c.failing : "capability 91";
    Fresh();
    AxTask* task = OpenOutput("0");
    Clocked(task, 1);
    ASSERT_EQ(0, vxSimSetCapability("T0", kAout, 0, VX_CAP_BUFFERING, c.capability91));
    if (c.failing != nullptr) {
      ASSERT_EQ(0, vxSimFailCall(c.failing, 7, 0, 1));
    }
    vxSimClearLog();
    int queued = -1;
    EXPECT_EQ(c.writeResult, task->WriteDblData1D(0.0, m_Ramp, 4, &queued)) << name;
    EXPECT_EQ(0, Aout(task)->QueuedBuffers()) << name;
    EXPECT_EQ(1, CallCount("vxMemFreeBuffer(")) << name;
    EXPECT_EQ(0, CallCount("vxDaPutBuffer(M1) = 0")) << name;
    EXPECT_EQ(c.nextWriteResult, task->WriteDblData1D(0.0, m_Ramp, 4, &queued)) << name;
  }
}

TEST_F(AoutTest, ABufferDoneFailureIsTheResultOfTheNextWrite) {
  struct Case {
    const char* failing;
    int code;
  };
  for (const Case& c : {Case{"vxDaGetBuffer", 1}, Case{"vxMemFreeBuffer", 8}}) {
    Fresh();
    AxTask* task = OpenOutput("0");
    AxAoutSubsystem* aout = Aout(task);
    Clocked(task, 1);
    int queued = -1;
    ASSERT_EQ(0, task->WriteDblData1D(0.0, m_Ramp, 4, &queued));
    ASSERT_EQ(0, vxDaFlushBuffers(aout->Handle()));  // the buffer is on the done queue
    ASSERT_EQ(0, vxSimFailCall(c.failing, c.code, 0, 1));

    aout->BufferDoneHandler(VX_MSG_BUFFER_DONE, 0, 0);
    EXPECT_EQ(1, aout->QueuedBuffers()) << c.failing;
    EXPECT_EQ(c.code, task->WriteDblData1D(0.0, m_Ramp, 4, &queued)) << c.failing;
    EXPECT_EQ(1, queued) << c.failing;

    // Reported once; the buffer is taken on the next notification.
    aout->BufferDoneHandler(VX_MSG_BUFFER_DONE, 0, 0);
    EXPECT_EQ(0, aout->QueuedBuffers()) << c.failing;
    EXPECT_EQ(0, task->WriteDblData1D(0.0, m_Ramp, 4, &queued)) << c.failing;
    EXPECT_EQ(1, queued) << c.failing;
  }
}

TEST_F(AoutTest, TheQueuedCountNeverDropsBelowZero) {
  AxTask* task = OpenOutput("0");
  AxAoutSubsystem* aout = Aout(task);
  Clocked(task, 1);
  int queued = -1;
  ASSERT_EQ(0, task->WriteDblData1D(0.0, m_Ramp, 4, &queued));
  ASSERT_EQ(0, vxDaFlushBuffers(aout->Handle()));
  for (int i = 0; i < 3; ++i) aout->BufferDoneHandler(VX_MSG_BUFFER_DONE, 0, 0);
  EXPECT_EQ(0, aout->QueuedBuffers());
  EXPECT_EQ(0, aout->GetPendingError());  // an empty done queue is not an error
  ASSERT_EQ(0, task->WriteDblData1D(0.0, m_Ramp, 4, &queued));
  EXPECT_EQ(1, queued);
}

TEST_F(AoutTest, StartInSingleValueModeDoesNothing) {
  AxTask* task = OpenOutput("0");
  const double one = 1.0;
  ASSERT_EQ(0, task->WriteDblDataPt(0.0, one));
  vxSimClearLog();
  EXPECT_EQ(0, task->SubsystemStart());
  EXPECT_EQ("", CallLog());
}

// The driver reports running, then the run ends by itself before the stop call.
TEST_F(AoutTest, StopToleratesOnlyARunThatHasAlreadyStopped) {
  struct Case {
    bool orderly;
    const char* failing;  // call made to fail with 5, or nullptr: the driver's own 28
    int result;
  };
  const Case cases[] = {
      {true, nullptr, 0},
      {false, nullptr, 0},
      {true, "vxDaStop", 5},
      {false, "vxDaAbort", 5},
  };
  for (const Case& c : cases) {
    Fresh();
    AxTask* task = OpenOutput("0");
    Clocked(task, 1);
    int queued = -1;
    ASSERT_EQ(0, task->WriteDblData1D(0.0, m_Ramp, 4, &queued));
    Aout(task)->IoCompleteHandler(VX_MSG_IO_COMPLETE, 0, 0);
    const int running = 1;
    ASSERT_EQ(0, vxSimScriptRunState("T0", kAout, 0, &running, 1));
    if (c.failing != nullptr) {
      ASSERT_EQ(0, vxSimFailCall(c.failing, 5, 0, 1));
    }
    EXPECT_EQ(c.result, task->SubsystemStop(c.orderly ? 1 : 0)) << c.orderly;
    EXPECT_TRUE(Aout(task)->StopRequested());
    // Only a completed stop takes the buffers back.
    EXPECT_EQ(c.result == 0 ? 0 : 1, Aout(task)->QueuedBuffers()) << c.orderly;
  }
}

// Nothing will set Idle here (configured, never started), so only the close ends the wait.
TEST_F(AoutTest, StopGivesUpWaitingWhenTheTaskIsClosed) {
  AxTask* task = OpenOutput("0");
  Clocked(task, 1);
  int queued = -1;
  ASSERT_EQ(0, task->WriteDblData1D(0.0, m_Ramp, 4, &queued));
  int result = -1;
  std::thread stopper([&] { result = task->SubsystemStop(1); });
  ASSERT_TRUE(task->BeginClose());
  stopper.join();
  EXPECT_EQ(AXI_E_ABORTED, result);
  EXPECT_EQ(1, Aout(task)->QueuedBuffers());  // freed when the subsystem goes
}

TEST_F(AoutTest, ASubsystemDestroyedWithQueuedBuffersFreesThem) {
  VxBoardHandle board = 0;
  ASSERT_EQ(0, vxDaOpenBoard("T0", &board));
  VxSubsystemHandle handle = 0;
  ASSERT_EQ(0, vxDaGetDASS(board, VX_SS_AO, 0, &handle));
  {
    AxTask task;
    task.SetHandles(board, handle, 0);
    ASSERT_EQ(0, task.OpenSubsystem(kAout, 0, 100));
    int count = 0;
    ASSERT_EQ(0, task.SelectChannels(&count, "0", 1, -10.0, 10.0));
    double rate = 0.0;
    ASSERT_EQ(0, task.SetTiming(&rate, 2, 4, 1000.0, 0, 0, 0));
    int queued = -1;
    for (int i = 0; i < 2; ++i) ASSERT_EQ(0, task.WriteDblData1D(0.0, m_Ramp, 4, &queued));
    ASSERT_EQ(2, queued);
    vxSimClearLog();
  }
  EXPECT_EQ(1, CallCount("vxDaAbort(S1) = 0"));
  EXPECT_EQ(2, CallCount("vxMemFreeBuffer(") - CallCount("vxMemFreeBuffer(?"));
  vxDaCloseBoard(board);
}

}  // namespace
}  // namespace axi::test
