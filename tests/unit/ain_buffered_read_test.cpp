// Analog-input buffered acquisition on the manual clock: the read starts the run, takes
// converted buffers from the data queue in whole scans, keeps a partly read entry for the
// next read, and ends with 1080 after an abort.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "axi/axi.h"
#include "subsystem/ain.h"
#include "subsystem_fixture.h"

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
  // Scans first .. first + count - 1 of both ramps, channel-major.
  static void ExpectRamps(const Read& read, unsigned scans, unsigned first) {
    for (unsigned s = 0; s < scans; ++s) {
      ASSERT_EQ(first + s, read.data[s]) << "channel 0, sample " << s;
      ASSERT_EQ(1000 + first + s, read.data[scans + s]) << "channel 1, sample " << s;
    }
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

// Tells a test when the read's own start has reached the driver, so the test moves the
// clock only once the run exists.
class StartWatch {
 public:
  StartWatch() { SetTraceObserver(&StartWatch::Observe, this); }
  ~StartWatch() { SetTraceObserver(nullptr, nullptr); }
  bool WaitForStart() {
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_Started; });
  }

 private:
  static void Observe(const std::string& line, void* context) {
    auto* self = static_cast<StartWatch*>(context);
    if (line != "Exiting AxAinSubsystem::Start()\n") return;
    std::lock_guard<std::mutex> lock(self->m_Lock);
    self->m_Started = true;
    self->m_Changed.notify_all();
  }
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  bool m_Started = false;
};

TEST_F(AinBufferedReadTest, AFiniteReadQueuesOneBufferStartsAndWaitsForTheEnd) {
  AxTask* task = Open(kAin, 0, "R0");
  int count = 0;
  ASSERT_EQ(0, task->SelectChannels(&count, "0,1", 1, -10.0, 10.0));
  ASSERT_EQ(0, task->SelectRawFormat(1));
  double rate = 0.0;
  ASSERT_EQ(0, task->SetTiming(&rate, 0, kScansPerBuffer, kRate, 0, 0, 0));
  EXPECT_EQ(0, CallCount("vxMemAllocBuffer("));  // the read allocates its buffer

  StartWatch watch;
  Read read{};
  std::thread reader([&] { read = ReadScans(task, kScansPerBuffer, 0); });
  const bool started = watch.WaitForStart();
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
  const std::string path = ::testing::TempDir() + "axi_ain_read_settings.conf";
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

}  // namespace
}  // namespace axi::test
