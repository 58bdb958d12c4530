// A continuous acquisition on a board that runs "as fast as the buffers allow": the
// driver waits for the library to hand its buffers back, so seconds of model time arrive
// as one run, sample after sample, with nothing lost and no restart by a read.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "fixture.h"

namespace axi::testing_support {
namespace {

// Two ramps in raw codes: channel 0 counts 0, 1, 2...; channel 1 counts 1000, 1007...
constexpr const char* kFastRamps = R"({
  "speed": 0,
  "boards": [ { "name": "SIM0", "subsystems": [ { "type": 0, "element": 0, "channels": 2,
    "signals": { "0": { "shape": "ramp", "start": 0, "step": 1 },
                 "1": { "shape": "ramp", "start": 1000, "step": 7 } } } ] } ]
})";

class AinSpeedZeroTest : public SimulatedBoardTest {
 protected:
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    ASSERT_EQ(0, vxSimLoadConfig(kFastRamps)) << vxSimLastError();
  }
};

TEST_F(AinSpeedZeroTest, SecondsOfModelTimeArriveAsOneUnbrokenRun) {
#ifdef _WIN32
  GTEST_SKIP() << "the queue limit comes from the registry here";
#else
  // The host may fall far behind without the library aborting: whatever the scheduling,
  // only the driver's buffers limit the pace.
  const std::string settings =
      ::testing::TempDir() + "axi_speed_zero_" + std::to_string(::getpid()) + ".conf";
  std::FILE* file = std::fopen(settings.c_str(), "w");
  ASSERT_NE(nullptr, file);
  std::fputs("MaxQueueSize=100000\n", file);
  std::fclose(file);
  ::setenv("AXI_REGISTRY_FILE", settings.c_str(), 1);
  int task = Create(AXI_SS_ANALOG_INPUT, 0);
  ::unsetenv("AXI_REGISTRY_FILE");
  std::remove(settings.c_str());

  int count = 0;
  ASSERT_EQ(AXI_OK, AxiSelectChannels(&count, &task, "0:1", 1, -10.0, 10.0));
  ASSERT_EQ(AXI_OK, AxiSelectRawFormat(&task, 1));
  double rate = 0.0;
  // 50 scans per buffer at 1 kHz and 4 buffers: 0.2 s of model time in the driver at once,
  // so 6 s of it go round the buffers 30 times.
  ASSERT_EQ(AXI_OK, AxiSetTiming(&rate, &task, 1, 50, 1000.0, 0, 4, 0));
  vxSimClearLog();

  constexpr unsigned kPerRead = 300;
  constexpr unsigned kReads = 20;
  std::vector<double> data(2 * kPerRead);
  uint32_t next0 = 0;
  uint32_t next1 = 1000;
  for (unsigned read = 0; read < kReads; ++read) {
    unsigned size = static_cast<unsigned>(data.size());
    unsigned samples = kPerRead;
    unsigned channels = 2;
    ASSERT_EQ(AXI_OK, AxiReadDblData2D(&size, data.data(), &task, &samples, &channels, 10.0, 0));
    ASSERT_EQ(kPerRead, samples);
    for (unsigned s = 0; s < kPerRead; ++s) {
      ASSERT_EQ(static_cast<double>(next0 & 0xFFFF), data[s]) << "read " << read << " sample " << s;
      ASSERT_EQ(static_cast<double>(next1 & 0xFFFF), data[kPerRead + s])
          << "read " << read << " sample " << s;
      next0 += 1;
      next1 += 7;
    }
  }
  EXPECT_EQ(1, CountCalls("vxDaStart"));
  EXPECT_EQ(0, CountCalls("vxDaStop") + CountCalls("vxDaAbort"));
  EXPECT_EQ(AXI_OK, AxiSubsystemStop(&task, 0));
#endif
}

}  // namespace
}  // namespace axi::testing_support
