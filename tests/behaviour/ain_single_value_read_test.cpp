// Single values of an analog input through the exports: a board with steady inputs reads
// back as volts, one value or a channel-major array.
#include <gtest/gtest.h>

#include <vector>

#include "axi/axi.h"
#include "fixture.h"
#include "vxsim.h"

namespace axi::testing_support {
namespace {

// 16-bit binary over -10..10 V: one code is 20 / 65536 V.
constexpr double kStep = 20.0 / 65536;

const char* const kSteadyBoard = R"({
  "boards": [ { "name": "DC0", "subsystems": [
    { "type": 0, "element": 0, "channels": 4, "resolution": 16, "encoding": 200,
      "range": [-10.0, 10.0],
      "signals": { "0": { "shape": "dc", "value": 1.5 }, "1": { "shape": "dc", "value": -4.0 },
                   "3": { "shape": "dc", "value": 9.0 } } } ] } ]
})";

class AinSingleValueExportsTest : public SimulatedBoardTest {
 protected:
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    ASSERT_EQ(0, vxSimLoadConfig(kSteadyBoard)) << vxSimLastError();
  }
};

TEST_F(AinSingleValueExportsTest, ReadsAPointAsVolts) {
  int task = Create(AXI_SS_ANALOG_INPUT, 0, "DC0");
  int count = 0;
  ASSERT_EQ(AXI_OK, AxiSelectChannels(&count, &task, "1", 1, -10.0, 10.0));
  double value = 0.0;
  ASSERT_EQ(AXI_OK, AxiReadDblDataPt(&value, &task, 1.0));
  EXPECT_NEAR(-4.0, value, kStep);
}

TEST_F(AinSingleValueExportsTest, ReadsATwoDimensionalArrayChannelAfterChannel) {
  int task = Create(AXI_SS_ANALOG_INPUT, 0, "DC0");
  int count = 0;
  ASSERT_EQ(AXI_OK, AxiSelectChannels(&count, &task, "3,0,1", 1, -10.0, 10.0));
  std::vector<double> data(6, 0.0);
  unsigned size = 6;
  unsigned samples = 2;
  unsigned channels = 3;
  ASSERT_EQ(AXI_OK, AxiReadDblData2D(&size, data.data(), &task, &samples, &channels, 1.0, 0));
  EXPECT_EQ(3u, channels);
  EXPECT_EQ(2u, samples);
  const double expected[] = {9.0, 9.0, 1.5, 1.5, -4.0, -4.0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(expected[i], data[i], kStep) << i;
}

}  // namespace
}  // namespace axi::testing_support
