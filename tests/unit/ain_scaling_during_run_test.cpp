// Channel scaling changed while a buffered analog-input run converts buffers on the
// notification thread: a change takes effect from the next buffer converted, a buffer is
// converted with one scaling throughout, and the host thread that changes it shares
// nothing unguarded with the handler (the thread-sanitizer build runs these too).
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "axi/axi.h"
#include "subsystem_fixture.h"
#include "trace_watch.h"

namespace axi::test {
namespace {

// Channel 0 at 1.5 V, channel 1 at -2 V, on a 16-bit board.
const char* const kDcBoard = R"({
  "clock": "manual",
  "boards": [ { "name": "D0", "subsystems": [
    { "type": 0, "element": 0, "channels": 4, "resolution": 16, "encoding": 200,
      "range": [-10.0, 10.0],
      "signals": { "0": { "shape": "dc", "value": 1.5 },
                   "1": { "shape": "dc", "value": -2.0 } } } ] } ]
})";

constexpr unsigned kScansPerBuffer = 100;
constexpr double kRate = 1000.0;             // one buffer every 0.1 s of model time
constexpr double kStep = 20.0 / 65536;       // one code
constexpr double kUnscaled = 1.5;            // channel 0 as measured
constexpr double kScaled = 1.5 * 2.0 + 1.0;  // with multiplier 2 and addend 1
const char* const kRequeued = "    **** BufferDoneHandler - VX buffer re-queued";

class AinScalingDuringRunTest : public SubsystemTest {
 protected:
  void SetUp() override {
    SubsystemTest::SetUp();
    ASSERT_EQ(0, vxSimLoadConfig(kDcBoard)) << vxSimLastError();
  }

  // Channels 0 and 1 in volts, continuous, four buffers of 100 scans; the run started.
  AxTask* StartRun() {
    AxTask* task = Open(kAin, 0, "D0");
    int count = 0;
    EXPECT_EQ(0, task->SelectChannels(&count, "0,1", 1, -10.0, 10.0));
    double rate = 0.0;
    EXPECT_EQ(0, task->SetTiming(&rate, 1, kScansPerBuffer, kRate, 0, 4, 0));
    std::vector<double> none(2);
    unsigned channels = 0;
    unsigned samples = 0;
    EXPECT_EQ(0, task->ReadDblData2D(none.data(), 1, 2, 5.0, 1, &channels, &samples));
    EXPECT_EQ(0u, samples) << "the first read only starts the run";
    return task;
  }

  static int Scale(AxTask* task, double multiplier, double addend) {
    return task->SubsystemSetChannelOption(0, addend, multiplier, 0, 0, 1, 0);
  }

  // `scans` scans of both channels, channel-major; the read must get them all.
  static std::vector<double> ReadScans(AxTask* task, unsigned scans) {
    std::vector<double> data(scans * 2, -99.0);
    unsigned channels = 0;
    unsigned samples = 0;
    EXPECT_EQ(0, task->ReadDblData2D(data.data(), scans, 2, 5.0, 0, &channels, &samples));
    EXPECT_EQ(scans, samples);
    return data;
  }
};

// Buffers converted before the change keep the scaling they were converted with, even when
// no read has taken them yet; the next buffer converted has the new one. The other entry
// is untouched.
TEST_F(AinScalingDuringRunTest, AScalingChangeAppliesFromTheNextBufferConverted) {
  AxTask* task = StartRun();
  TraceWatch watch;
  ASSERT_EQ(0, vxSimAdvance(2 * kScansPerBuffer / kRate));
  ASSERT_TRUE(watch.WaitFor(kRequeued, 2));  // both converted and queued
  ASSERT_EQ(0, Scale(task, 2.0, 1.0));
  ASSERT_EQ(0, vxSimAdvance(kScansPerBuffer / kRate));
  ASSERT_TRUE(watch.WaitFor(kRequeued, 3));
  ASSERT_EQ(0, Scale(task, 1.0, 0.0));  // and back, for the buffer after that
  ASSERT_EQ(0, vxSimAdvance(kScansPerBuffer / kRate));

  const std::vector<double> data = ReadScans(task, 4 * kScansPerBuffer);
  const unsigned n = 4 * kScansPerBuffer;
  for (unsigned s = 0; s < n; ++s) {
    const bool scaled = s / kScansPerBuffer == 2;
    ASSERT_NEAR(scaled ? kScaled : kUnscaled, data[s], 2 * kStep) << "scan " << s;
    ASSERT_NEAR(-2.0, data[n + s], kStep) << "scan " << s;
  }
}

// One host thread flips the scaling of channel 0 as fast as it can while buffers are
// converted and read on the others: every buffer shows one scaling or the other from its
// first scan to its last, never a mixture or a value of neither.
TEST_F(AinScalingDuringRunTest, ScalingFlippedWhileBuffersConvertLeavesEachBufferWhole) {
  AxTask* task = StartRun();
  std::atomic<bool> done{false};
  std::atomic<int> flips{0};
  std::atomic<int> failures{0};
  std::thread flipper([&] {
    for (bool scaled = true; !done.load(); scaled = !scaled) {
      if (Scale(task, scaled ? 2.0 : 1.0, scaled ? 1.0 : 0.0) != 0) failures.fetch_add(1);
      flips.fetch_add(1);
    }
  });
  // The reads are quicker than a thread's start: the flipping is under way first.
  while (flips.load() == 0) std::this_thread::yield();
  constexpr int kBuffers = 40;
  for (int b = 0; b < kBuffers; ++b) {
    ASSERT_EQ(0, vxSimAdvance(kScansPerBuffer / kRate));
    const std::vector<double> data = ReadScans(task, kScansPerBuffer);
    const bool scaled = std::fabs(data[0] - kScaled) < std::fabs(data[0] - kUnscaled);
    for (unsigned s = 0; s < kScansPerBuffer; ++s) {
      ASSERT_NEAR(scaled ? kScaled : kUnscaled, data[s], 2 * kStep)
          << "buffer " << b << ", scan " << s;
      ASSERT_NEAR(-2.0, data[kScansPerBuffer + s], kStep) << "buffer " << b << ", scan " << s;
    }
  }
  done = true;
  flipper.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_GT(flips.load(), 0);
}

// The same with the raw-format flag: every buffer is all codes or all volts.
TEST_F(AinScalingDuringRunTest, RawFormatFlippedWhileBuffersConvertLeavesEachBufferWhole) {
  AxTask* task = StartRun();
  constexpr double kRawCode = (kUnscaled + 10.0) / kStep;  // channel 0's code, about 37683
  std::atomic<bool> done{false};
  std::atomic<int> flips{0};
  std::atomic<int> failures{0};
  std::thread flipper([&] {
    for (unsigned char raw = 1; !done.load(); raw = !raw) {
      if (task->SelectRawFormat(raw) != 0) failures.fetch_add(1);
      flips.fetch_add(1);
    }
  });
  while (flips.load() == 0) std::this_thread::yield();
  constexpr int kBuffers = 40;
  for (int b = 0; b < kBuffers; ++b) {
    ASSERT_EQ(0, vxSimAdvance(kScansPerBuffer / kRate));
    const std::vector<double> data = ReadScans(task, kScansPerBuffer);
    const bool raw = data[0] > 100.0;
    for (unsigned s = 0; s < kScansPerBuffer; ++s) {
      ASSERT_NEAR(raw ? kRawCode : kUnscaled, data[s], raw ? 2.0 : 2 * kStep)
          << "buffer " << b << ", scan " << s;
    }
  }
  done = true;
  flipper.join();
  EXPECT_EQ(0, failures.load());
}

}  // namespace
}  // namespace axi::test
