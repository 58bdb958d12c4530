// Timing through the exports on the analog kinds of the default simulated board: single
// values and clocked runs, with the rate the driver actually set.
#include <string>

#include "fixture.h"

namespace axi::testing_support {
namespace {

class SubsystemTimingTest : public SimulatedBoardTest {
 protected:
  static int CountCalls(const std::string& prefix) {
    std::string log(vxSimCallLog(nullptr, 0) + 1, '\0');
    log.resize(vxSimCallLog(&log[0], log.size()));
    int count = 0;
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
      if (at == 0 || log[at - 1] == '\n') ++count;
    }
    return count;
  }
};

TEST_F(SubsystemTimingTest, AnalogInputSingleValuesAndContinuousBuffers) {
  int handle = Create(AXI_SS_ANALOG_INPUT, 0);
  int count = 0;
  ASSERT_EQ(AXI_OK, AxiSelectChannels(&count, &handle, "0:2", 1, -10.0, 10.0));
  ASSERT_EQ(3, count);

  double rate = 0;
  EXPECT_EQ(AXI_OK, AxiSetTiming(&rate, &handle, 0, 100, 1000.0, 2, 0, 0));
  EXPECT_DOUBLE_EQ(1000.0, rate);

  vxSimClearLog();
  EXPECT_EQ(AXI_OK, AxiSetTiming(&rate, &handle, 1, 100, 30000.0, 0, 4, 0));
  EXPECT_DOUBLE_EQ(20000000.0 / 667.0, rate);  // the base clock divided by a whole number
  EXPECT_EQ(4, CountCalls("vxDaPutBuffer("));
  EXPECT_EQ(1, CountCalls("vxDaSetChannelListSize("));

  // An external clock; the buffers of the earlier timing are given back first.
  vxSimClearLog();
  EXPECT_EQ(AXI_OK, AxiSetTiming(&rate, &handle, 1, 100, 2000.0, 1, 2, 0));
  EXPECT_EQ(4, CountCalls("vxMemFreeBuffer("));
  EXPECT_EQ(2, CountCalls("vxDaPutBuffer("));
}

TEST_F(SubsystemTimingTest, AnalogOutputSingleValuesAndClockedOutput) {
  int handle = Create(AXI_SS_ANALOG_OUTPUT, 0);
  int count = 0;
  ASSERT_EQ(AXI_OK, AxiSelectChannels(&count, &handle, "0:1", 1, -10.0, 10.0));
  double rate = 0;
  EXPECT_EQ(AXI_OK, AxiSetTiming(&rate, &handle, 0, 10, 1000.0, 2, 0, 0));
  EXPECT_DOUBLE_EQ(1000.0, rate);
  EXPECT_EQ(AXI_OK, AxiSetTiming(&rate, &handle, 2, 10, 1000.0, 0, 0, 0));
  EXPECT_DOUBLE_EQ(1000.0, rate);
}

TEST_F(SubsystemTimingTest, KindsWithoutTimedIoRefuseIt) {
  for (int type : {AXI_SS_DIGITAL_INPUT, AXI_SS_DIGITAL_OUTPUT, AXI_SS_QUADRATURE_DECODER,
                   AXI_SS_COUNTER_TIMER}) {
    int handle = Create(type, 0);
    double rate = 0;
    EXPECT_EQ(AXI_E_NO_TIMED_IO, AxiSetTiming(&rate, &handle, 0, 10, 1000.0, 2, 0, 0)) << type;
  }
}

}  // namespace
}  // namespace axi::testing_support
