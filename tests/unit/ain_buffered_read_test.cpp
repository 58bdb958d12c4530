// Analog-input buffered acquisition on the manual clock: the read starts the run, takes
// converted buffers from the data queue in whole scans, keeps a partly read entry for the
// next read, ends with 1080 after an abort, and reports a code that ends it early (a
// time-out, scans missing from the data) together with what it copied before.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "axi/axi.h"
#include "sim_log.h"
#include "subsystem/ain.h"
#include "subsystem_fixture.h"
#include "trace_watch.h"

namespace axi::test {
namespace {

// Ramps of raw codes: channel 0 counts from 0, channel 1 from 1000, one per scan.
const char* const kRampBoard = R"({
  "clock": "manual",
  "boards": [ { "name": "R0", "subsystems": [
    { "type": 0, "element": 0, "channels": 4, "resolution": 16, "encoding": 200,
      "signals": { "0": { "shape": "ramp", "start": 0, "step": 1 },
                   "1": { "shape": "ramp", "start": 1000, "step": 1 } } } ] } ]
})";

constexpr unsigned kScansPerBuffer = 100;
constexpr double kRate = 1000.0;  // one buffer every 0.1 s of model time

// Trace lines that tell a test where the other threads are.
const char* const kStartDone = "Exiting AxAinSubsystem::Start()";
const char* const kBufferDone = "*** AxAinSubsystem BUFFER DONE ****";  // the handler begins
const char* const kRequeued = "    **** BufferDoneHandler - VX buffer re-queued";  // it ends
const char* const kQueueDone = "*** AxAinSubsystem QUEUE DONE ****";  // its handler ends

class AinBufferedReadTest : public SubsystemTest {
 protected:
  void SetUp() override {
    SubsystemTest::SetUp();
    ASSERT_EQ(0, vxSimLoadConfig(kRampBoard)) << vxSimLastError();
  }

  // Two raw channels, continuous, four buffers of 100 scans.
  AxTask* OpenContinuous() {
    AxTask* task = Open(kAin, 0, "R0");
    int count = 0;
    EXPECT_EQ(0, task->SelectChannels(&count, "0,1", 1, -10.0, 10.0));
    EXPECT_EQ(0, task->SelectRawFormat(1));
    double rate = 0.0;
    EXPECT_EQ(0, task->SetTiming(&rate, 1, kScansPerBuffer, kRate, 0, 4, 0));
    return task;
  }

  struct Read {
    int result;
    unsigned channels;
    unsigned samples;
    std::vector<double> data;
  };
  static Read ReadScans(AxTask* task, unsigned scans, unsigned char noWait) {
    Read read{0, 99, 99, std::vector<double>(scans * 2, -1.0)};
    read.result =
        task->ReadDblData2D(read.data.data(), scans, 2, 5.0, noWait, &read.channels, &read.samples);
    return read;
  }
  // Scans first .. first + count - 1 of both ramps from sample `at` on, channel-major.
  static void ExpectRamps(const Read& read, unsigned count, unsigned first, unsigned at = 0) {
    const size_t samplesPerChannel = read.data.size() / 2;
    for (unsigned s = 0; s < count; ++s) {
      ASSERT_EQ(first + s, read.data[at + s]) << "channel 0, sample " << at + s;
      ASSERT_EQ(1000 + first + s, read.data[samplesPerChannel + at + s])
          << "channel 1, sample " << at + s;
    }
  }
  // A fresh driver and task set, for the next case of a table.
  void Fresh() {
    TearDown();
    SetUp();
  }
  // Buffers the driver holds for the task, in its three queues.
  static int DriverBuffers(AxTask* task) {
    int total = 0;
    for (int queue : {VX_QUEUE_READY, VX_QUEUE_DONE, VX_QUEUE_INPROCESS}) {
      int size = 0;
      EXPECT_EQ(0, vxDaGetQueueSize(task->Subsystem()->Handle(), queue, &size));
      total += size;
    }
    return total;
  }
};

TEST_F(AinBufferedReadTest, ContinuousReadsFollowTheClockAcrossBuffers) {
  AxTask* task = OpenContinuous();

  // The first read starts the run; nothing has been sampled yet.
  Read read = ReadScans(task, 10, 1);
  ASSERT_EQ(0, read.result);
  EXPECT_EQ(2u, read.channels);
  EXPECT_EQ(0u, read.samples);
  EXPECT_EQ(1, CallCount("vxDaStart("));

  // Two buffers: 150 scans take the first and half of the second.
  ASSERT_EQ(0, vxSimAdvance(2 * kScansPerBuffer / kRate));
  read = ReadScans(task, 150, 0);
  ASSERT_EQ(0, read.result);
  EXPECT_EQ(2u, read.channels);
  EXPECT_EQ(150u, read.samples);
  ExpectRamps(read, 150, 0);

  // The rest of that entry stays for the next read, which does not wait for more.
  read = ReadScans(task, 60, 1);
  ASSERT_EQ(0, read.result);
  EXPECT_EQ(50u, read.samples);
  for (unsigned s = 0; s < 50; ++s) {
    ASSERT_EQ(150 + s, read.data[s]);
    ASSERT_EQ(1150 + s, read.data[60 + s]);
  }

  // Three more buffers, the last one a recycled driver buffer: no scan lost or repeated.
  ASSERT_EQ(0, vxSimAdvance(3 * kScansPerBuffer / kRate));
  read = ReadScans(task, 300, 0);
  ASSERT_EQ(0, read.result);
  EXPECT_EQ(300u, read.samples);
  ExpectRamps(read, 300, 200);
  EXPECT_EQ(1, CallCount("vxDaStart("));

  // An abort: the next read copies nothing and reports it, with the channel count.
  ASSERT_EQ(0, task->SubsystemStop(0));
  read = ReadScans(task, 10, 0);
  EXPECT_EQ(AXI_E_ABORTED, read.result);
  EXPECT_EQ(2u, read.channels);
  EXPECT_EQ(0u, read.samples);
}

// The handler asks the buffer library where a buffer's data lies once per buffer, not per
// finished buffer; buffers set up anew (new timing frees the old ones) are asked again.
TEST_F(AinBufferedReadTest, EachDriverBufferIsAskedForItsDataOnce) {
  AxTask* task = OpenContinuous();
  // Buffer after buffer, one read each: the ramps go on scan by scan from the first.
  auto readBuffers = [&](unsigned buffers) {
    ASSERT_EQ(0, ReadScans(task, 10, 1).result);  // starts the run
    double first = -1.0;
    for (unsigned b = 0; b < buffers; ++b) {
      ASSERT_EQ(0, vxSimAdvance(kScansPerBuffer / kRate));
      const Read read = ReadScans(task, kScansPerBuffer, 0);
      ASSERT_EQ(0, read.result);
      if (first < 0.0) first = read.data[0];
      ExpectRamps(read, kScansPerBuffer, static_cast<unsigned>(first) + b * kScansPerBuffer);
    }
  };
  readBuffers(12);  // each of the four driver buffers three times
  EXPECT_EQ(4, CallCount("vxMemGetBufferPtr("));

  ASSERT_EQ(0, task->SubsystemStop(0));
  double rate = 0.0;
  ASSERT_EQ(0, task->SetTiming(&rate, 1, kScansPerBuffer, kRate, 0, 4, 0));
  readBuffers(8);
  EXPECT_EQ(8, CallCount("vxMemGetBufferPtr("));
}
TEST_F(AinBufferedReadTest, TimeoutZeroReturnsWhatIsQueuedOrFailsAtOnce) {
  AxTask* task = OpenContinuous();
  double data[2 * 400];
  unsigned channels = 0;
  unsigned samples = 0;
  EXPECT_EQ(AXI_E_TIMEOUT, task->ReadDblData2D(data, 400, 2, 0.0, 0, &channels, &samples));
  EXPECT_EQ(0u, samples);

  // That read started the run. Two buffers; a waiting read takes the first and half of
  // the second, so 50 scans are known to be left.
  ASSERT_EQ(0, vxSimAdvance(2 * kScansPerBuffer / kRate));
  ASSERT_EQ(0, task->ReadDblData2D(data, 150, 2, 5.0, 0, &channels, &samples));
  // Timeout 0 asks for 400 and gets the 50 left.
  ASSERT_EQ(0, task->ReadDblData2D(data, 400, 2, 0.0, 0, &channels, &samples));
  EXPECT_EQ(50u, samples);
  EXPECT_EQ(150.0, data[0]);
  EXPECT_EQ(1150.0, data[400]);
}

TEST_F(AinBufferedReadTest, AFiniteReadQueuesOneBufferStartsAndWaitsForTheEnd) {
  AxTask* task = Open(kAin, 0, "R0");
  int count = 0;
  ASSERT_EQ(0, task->SelectChannels(&count, "0,1", 1, -10.0, 10.0));
  ASSERT_EQ(0, task->SelectRawFormat(1));
  double rate = 0.0;
  ASSERT_EQ(0, task->SetTiming(&rate, 0, kScansPerBuffer, kRate, 0, 0, 0));
  EXPECT_EQ(0, CallCount("vxMemAllocBuffer("));  // the read allocates its buffer

  TraceWatch watch;
  Read read{};
  std::thread reader([&] { read = ReadScans(task, kScansPerBuffer, 0); });
  // The clock moves only once the read's own start has reached the driver.
  const bool started = watch.WaitFor(kStartDone);
  EXPECT_TRUE(started);
  if (started) {
    EXPECT_EQ(0, vxSimAdvance(2 * kScansPerBuffer / kRate));  // filled, then idle
  }
  reader.join();
  ASSERT_EQ(0, read.result);
  EXPECT_EQ(2u, read.channels);
  EXPECT_EQ(kScansPerBuffer, read.samples);
  ExpectRamps(read, kScansPerBuffer, 0);
  EXPECT_EQ(1, CallCount("vxMemAllocBuffer("));
  EXPECT_EQ(SubsystemState::Idle, task->Subsystem()->State());
  // A finite run ends when its buffer is full: no overrun.
  ASSERT_TRUE(watch.WaitFor(kQueueDone));
  EXPECT_EQ(0, task->CheckStatus());
}

TEST_F(AinBufferedReadTest, AnAbortEndsAWaitingRead) {
  AxTask* task = OpenContinuous();
  ASSERT_EQ(0, ReadScans(task, 10, 1).result);  // starts the run
  Read read{};
  std::thread reader([&] { read = ReadScans(task, 100, 0); });  // nothing will arrive
  EXPECT_EQ(0, task->SubsystemStop(0));
  reader.join();
  EXPECT_EQ(AXI_E_ABORTED, read.result);
  EXPECT_EQ(2u, read.channels);
  EXPECT_EQ(0u, read.samples);
}

TEST_F(AinBufferedReadTest, AQueueLongerThanItsLimitFailsTheRead) {
#ifdef _WIN32
  GTEST_SKIP() << "the settings key is in the registry here";
#else
  // "MaxQueueSize" 0: the first buffer is queued, and taking it is an overflow.
  const std::string path = ::testing::TempDir() + "axi_ain_read_settings_" +
                           std::to_string(std::random_device{}()) + ".conf";
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(nullptr, file);
  std::fputs("MaxQueueSize=0\n", file);
  std::fclose(file);
  setenv("AXI_REGISTRY_FILE", path.c_str(), 1);
  AxTask* task = OpenContinuous();
  unsetenv("AXI_REGISTRY_FILE");
  std::remove(path.c_str());
  ASSERT_EQ(0, dynamic_cast<AxAinSubsystem*>(task->Subsystem())->QueueLimit());

  ASSERT_EQ(0, ReadScans(task, 10, 1).result);  // starts the run
  ASSERT_EQ(0, vxSimAdvance(kScansPerBuffer / kRate));
  EXPECT_EQ(AXI_E_DATA_QUEUE_OVERFLOW, ReadScans(task, 100, 0).result);
  EXPECT_EQ(1u, dynamic_cast<AxAinSubsystem*>(task->Subsystem())->QueuedBufferCount());
#endif
}

// A read that times out has still taken what it copied off the queue: the outputs say how
// much, so nothing goes missing between this read and the next.
TEST_F(AinBufferedReadTest, ATimeOutAfterCopyingReportsTheScansCopied) {
  AxTask* task = OpenContinuous();
  ASSERT_EQ(0, ReadScans(task, 10, 1).result);  // starts the run
  {
    TraceWatch watch;
    ASSERT_EQ(0, vxSimAdvance(kScansPerBuffer / kRate));
    ASSERT_TRUE(watch.WaitFor(kRequeued));  // the buffer is queued
  }

  // A time-out of 0.5 s counts as 0: it has passed once the queue is empty.
  Read read{0, 99, 99, std::vector<double>(2 * 150, -1.0)};
  read.result =
      task->ReadDblData2D(read.data.data(), 150, 2, 0.5, 0, &read.channels, &read.samples);
  EXPECT_EQ(AXI_E_TIMEOUT, read.result);
  EXPECT_EQ(2u, read.channels);
  EXPECT_EQ(kScansPerBuffer, read.samples);
  ExpectRamps(read, kScansPerBuffer, 0);

  ASSERT_EQ(0, vxSimAdvance(kScansPerBuffer / kRate));
  read = ReadScans(task, kScansPerBuffer, 0);
  ASSERT_EQ(0, read.result);
  ExpectRamps(read, kScansPerBuffer, kScansPerBuffer);
}

// The driver ran out of buffers (the notification thread is held while four buffers fill,
// so none is given back in time): the scans after them are missing. The gap is reported
// once, after the scans before it, and the run starts again.
TEST_F(AinBufferedReadTest, ARunThatRanOutOfBuffersReportsAnOverrunOnceAfterItsData) {
  for (bool statusFirst : {false, true}) {
    SCOPED_TRACE(statusFirst ? "status check first" : "read first");
    Fresh();
    AxTask* task = OpenContinuous();
    ASSERT_EQ(0, ReadScans(task, 10, 1).result);  // starts the run
    {
      TraceWatch watch;
      watch.HoldAt(kBufferDone);
      ASSERT_EQ(0, vxSimAdvance(5 * kScansPerBuffer / kRate));
      watch.Open();
      ASSERT_TRUE(watch.WaitFor(kQueueDone));
    }

    if (statusFirst) {
      EXPECT_EQ(AXI_E_OVERRUN, task->CheckStatus());
      const Read read = ReadScans(task, 4 * kScansPerBuffer, 0);
      ASSERT_EQ(0, read.result);
      EXPECT_EQ(4 * kScansPerBuffer, read.samples);
      ExpectRamps(read, 4 * kScansPerBuffer, 0);
    } else {
      const Read read = ReadScans(task, 5 * kScansPerBuffer, 0);
      EXPECT_EQ(AXI_E_OVERRUN, read.result);
      EXPECT_EQ(2u, read.channels);
      EXPECT_EQ(4 * kScansPerBuffer, read.samples);
      ExpectRamps(read, 4 * kScansPerBuffer, 0);
    }
    EXPECT_EQ(0, task->CheckStatus());

    // That read started a new run, whose ramps begin again.
    EXPECT_EQ(2, CallCount("vxDaStart("));
    ASSERT_EQ(0, vxSimAdvance(kScansPerBuffer / kRate));
    const Read read = ReadScans(task, kScansPerBuffer, 0);
    ASSERT_EQ(0, read.result);
    ExpectRamps(read, kScansPerBuffer, 0);
  }
}

// A queue-done that arrives while the driver makes a run (late, from a run that ended
// before the host started this one) is no gap in this run's data.
TEST_F(AinBufferedReadTest, ALateQueueDoneIsNoGapInTheRunningAcquisition) {
  AxTask* task = OpenContinuous();
  ASSERT_EQ(0, task->SubsystemStart());
  {
    TraceWatch watch;
    ASSERT_EQ(0, vxSimPostMessage("R0", kAin, 0, VX_MSG_QUEUE_DONE));
    ASSERT_TRUE(watch.WaitFor(kQueueDone));
  }
  ASSERT_EQ(0, vxSimAdvance(2 * kScansPerBuffer / kRate));
  const Read read = ReadScans(task, 2 * kScansPerBuffer, 0);
  ASSERT_EQ(0, read.result);
  ExpectRamps(read, 2 * kScansPerBuffer, 0);
  EXPECT_EQ(0, task->CheckStatus());
  EXPECT_EQ(0, task->SubsystemStop(0));
}

// The run ran out and the read saw the driver idle before the run's queue-done arrived:
// the read goes on with a new run, and the queue-done, coming while that run goes, is
// still the gap between them (once, after the scans before it).
TEST_F(AinBufferedReadTest, AQueueDoneAfterTheReadStartedAgainIsStillTheGap) {
  AxTask* task = OpenContinuous();
  ASSERT_EQ(0, task->SubsystemStart());
  ASSERT_EQ(0, vxSimAdvance(2 * kScansPerBuffer / kRate));
  ASSERT_EQ(0, vxSimEndRun("R0", kAin, 0));  // idle, its queue-done not posted yet
  const Read read = ReadScans(task, 2 * kScansPerBuffer, 0);
  ASSERT_EQ(0, read.result);
  ExpectRamps(read, 2 * kScansPerBuffer, 0);
  EXPECT_EQ(2, CallCount("vxDaStart("));
  {
    TraceWatch watch;
    ASSERT_EQ(0, vxSimPostMessage("R0", kAin, 0, VX_MSG_QUEUE_DONE));
    ASSERT_TRUE(watch.WaitFor(kQueueDone));
  }
  EXPECT_EQ(AXI_E_OVERRUN, task->CheckStatus());
  EXPECT_EQ(0, task->CheckStatus());
  EXPECT_EQ(0, task->SubsystemStop(0));
}

// The host starts and stops the run; the reads after the stop take what was queued and
// do not start again. Stopping is no overrun.
TEST_F(AinBufferedReadTest, ReadsAfterAnOrderlyStopDeliverWhatWasQueuedWithoutRestarting) {
  AxTask* task = OpenContinuous();
  ASSERT_EQ(0, task->SubsystemStart());
  ASSERT_EQ(0, vxSimAdvance(2 * kScansPerBuffer / kRate));
  ASSERT_EQ(0, task->SubsystemStop(1));

  Read read = ReadScans(task, 2 * kScansPerBuffer, 0);
  ASSERT_EQ(0, read.result);
  EXPECT_EQ(2 * kScansPerBuffer, read.samples);
  ExpectRamps(read, 2 * kScansPerBuffer, 0);
  read = ReadScans(task, 10, 1);
  EXPECT_EQ(0, read.result);
  EXPECT_EQ(0u, read.samples);
  EXPECT_EQ(1, CallCount("vxDaStart("));
  EXPECT_EQ(0, task->CheckStatus());
}

// The handler cannot reach the second buffer's data: its 100 scans are missing. Whoever
// looks first learns it once: a read ends at the gap with what it copied before it, or a
// status check reports it and the reads carry on past it.
TEST_F(AinBufferedReadTest, ABufferTheHandlerDropsEndsTheReadThatReachesIt) {
  enum class When { kReadWaiting, kQueuedBeforeTheRead, kStatusCheckFirst };
  struct Case {
    const char* failing;
    When when;
  };
  const Case cases[] = {
      {"vxMemGetValidSamples", When::kReadWaiting},
      {"vxMemGetBufferPtr", When::kReadWaiting},
      {"vxMemGetBufferPtr", When::kQueuedBeforeTheRead},
      {"vxMemGetValidSamples", When::kStatusCheckFirst},
  };
  constexpr int kCode = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + " " + std::to_string(static_cast<int>(c.when)));
    Fresh();
    AxTask* task = OpenContinuous();
    ASSERT_EQ(0, ReadScans(task, 10, 1).result);  // starts the run
    ASSERT_EQ(0, vxSimFailCall(c.failing, kCode, 1, 1));
    TraceWatch watch;

    if (c.when == When::kReadWaiting) {
      Read read{};
      std::thread reader([&] { read = ReadScans(task, 3 * kScansPerBuffer, 0); });
      EXPECT_EQ(0, vxSimAdvance(3 * kScansPerBuffer / kRate));
      reader.join();
      EXPECT_EQ(kCode, read.result);
      EXPECT_EQ(kScansPerBuffer, read.samples);
      ExpectRamps(read, kScansPerBuffer, 0);
    } else {
      ASSERT_EQ(0, vxSimAdvance(3 * kScansPerBuffer / kRate));
      ASSERT_TRUE(watch.WaitFor(kRequeued, 3));  // every buffer handled and given back
      if (c.when == When::kStatusCheckFirst) {
        EXPECT_EQ(kCode, task->CheckStatus());
        const Read read = ReadScans(task, 2 * kScansPerBuffer, 0);
        ASSERT_EQ(0, read.result);
        ExpectRamps(read, kScansPerBuffer, 0);
        ExpectRamps(read, kScansPerBuffer, 2 * kScansPerBuffer, kScansPerBuffer);
        EXPECT_EQ(0, task->CheckStatus());
        continue;
      }
      const Read read = ReadScans(task, 3 * kScansPerBuffer, 0);
      EXPECT_EQ(kCode, read.result);
      EXPECT_EQ(kScansPerBuffer, read.samples);
      ExpectRamps(read, kScansPerBuffer, 0);
    }
    const Read after = ReadScans(task, kScansPerBuffer, 0);
    ASSERT_EQ(0, after.result);
    ExpectRamps(after, kScansPerBuffer, 2 * kScansPerBuffer);
    EXPECT_EQ(0, task->CheckStatus());
  }
}

// The driver refuses a finished buffer once (it is offered again) or twice (it goes back
// to the buffer library): either way it is not lost, and the refusal is reported.
TEST_F(AinBufferedReadTest, ABufferTheDriverRefusesToTakeBackIsNeverLost) {
  struct Case {
    unsigned refusals;
    const char* lastTrace;
    int driverBuffers;
    int freed;
  };
  const Case cases[] = {
      {1, kRequeued, 4, 0},
      {2, "    **** BufferDoneHandler - VX buffer NOT re-queued", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusals);
    Fresh();
    AxTask* task = OpenContinuous();
    ASSERT_EQ(0, ReadScans(task, 10, 1).result);  // starts the run
    ASSERT_EQ(0, vxSimFailCall("vxDaPutBuffer", VXE_BUSY, 0, c.refusals));
    vxSimClearLog();
    {
      TraceWatch watch;
      ASSERT_EQ(0, vxSimAdvance(kScansPerBuffer / kRate));
      ASSERT_TRUE(watch.WaitFor(c.lastTrace));
    }
    EXPECT_EQ(VXE_BUSY, task->CheckStatus());
    EXPECT_EQ(c.driverBuffers, DriverBuffers(task));
    EXPECT_EQ(c.freed, CallCount("vxMemFreeBuffer("));

    // The buffer's scans were queued before it went back, and the run goes on.
    Read read = ReadScans(task, kScansPerBuffer, 0);
    ASSERT_EQ(0, read.result);
    ExpectRamps(read, kScansPerBuffer, 0);
    ASSERT_EQ(0, vxSimAdvance(kScansPerBuffer / kRate));
    read = ReadScans(task, kScansPerBuffer, 0);
    ASSERT_EQ(0, read.result);
    ExpectRamps(read, kScansPerBuffer, kScansPerBuffer);
  }
}

// The driver takes 1024 buffers per subsystem: asking for more fails with its code, and
// every buffer the set-up got goes back to the buffer library.
TEST_F(AinBufferedReadTest, MoreBuffersThanTheDriverTakesAreAllGivenBack) {
  AxTask* task = Open(kAin, 0, "R0");
  int count = 0;
  ASSERT_EQ(0, task->SelectChannels(&count, "0", 1, -10.0, 10.0));
  vxSimClearLog();
  double rate = 0.0;
  EXPECT_EQ(VXE_NO_MEMORY, task->SetTiming(&rate, 1, 1, kRate, 0, 2147483647, 0));
  EXPECT_EQ(1025, testing_support::CountCalls("vxMemAllocBuffer", true));
  EXPECT_EQ(1024, testing_support::CountCalls("vxDaPutBuffer", true));
  EXPECT_EQ(1025, testing_support::CountCalls("vxMemFreeBuffer", true));
  EXPECT_EQ(0, DriverBuffers(task));
}

}  // namespace
}  // namespace axi::test
