// Analog-input reads in single-value clock mode: one driver call per value, channel-major
// layout, volts or raw codes, float channels, argument and pending errors, and the
// configure that a new range needs before the driver converts with it.
#include <cmath>
#include <string>
#include <vector>

#include "axi/axi.h"
#include "subsystem_fixture.h"

namespace axi::test {
namespace {

constexpr double kStep16 = 20.0 / 65536;  // one code of 16 bits over -10..10 V

class AinSingleValueReadTest : public SubsystemTest {
 protected:
  AxTask* Select(const char* channels, const char* board = "T0", double min = -10.0,
                 double max = 10.0) {
    AxTask* task = Open(kAin, 0, board);
    int count = 0;
    EXPECT_EQ(0, task->SelectChannels(&count, channels, 1, min, max));
    return task;
  }
  // The channel numbers of the single-value calls, in call order.
  static std::vector<int> SingleValueChannels() {
    std::vector<int> channels;
    const std::string log = CallLog();
    const std::string name = "vxDaGetSingleValue(";
    for (size_t at = log.find(name); at != std::string::npos; at = log.find(name, at + 1)) {
      // vxDaGetSingleValue(S1, *, channel, gain) = result
      const size_t comma = log.find(", ", log.find(", ", at) + 2);
      channels.push_back(std::stoi(log.substr(comma + 2)));
    }
    return channels;
  }
};

TEST_F(AinSingleValueReadTest, ReadsEveryValueFromTheDriverIntoChannelMajorOrder) {
  AxTask* task = Select("2,0,5");
  const double volts[] = {1.0, -2.5, 7.25};  // list positions 0, 1, 2
  ASSERT_EQ(0, vxSimSetInput("T0", kAin, 0, 2, volts[0]));
  ASSERT_EQ(0, vxSimSetInput("T0", kAin, 0, 0, volts[1]));
  ASSERT_EQ(0, vxSimSetInput("T0", kAin, 0, 5, volts[2]));
  vxSimClearLog();
  std::vector<double> data(12, 99.0);
  unsigned channels = 7;
  unsigned samples = 7;
  ASSERT_EQ(0, task->ReadDblData2D(data.data(), 4, 3, 1.0, 0, &channels, &samples));
  EXPECT_EQ(3u, channels);
  EXPECT_EQ(4u, samples);
  for (int c = 0; c < 3; ++c) {
    for (int s = 0; s < 4; ++s) EXPECT_NEAR(volts[c], data[c * 4 + s], kStep16) << c << "/" << s;
  }
  // Scan after scan, the channels in list order; no buffers, no start.
  EXPECT_EQ((std::vector<int>{2, 0, 5, 2, 0, 5, 2, 0, 5, 2, 0, 5}), SingleValueChannels());
  EXPECT_EQ(0, CallCount("vxMemAllocBuffer("));
  EXPECT_EQ(0, CallCount("vxDaStart("));

  // Already configured for single values: the next read only reads.
  vxSimClearLog();
  EXPECT_EQ(AXI_E_INVALID_NUMBER_OF_CHANNELS, task->ReadDblDataPt(data.data(), 1.0));
  ASSERT_EQ(0, task->ReadDblData2D(data.data(), 1, 3, 1.0, 0, &channels, &samples));
  EXPECT_EQ(0, CallCount("vxDaConfig("));
  EXPECT_EQ(3, CallCount("vxDaGetSingleValue("));
}

TEST_F(AinSingleValueReadTest, ANewRangeIsConfiguredBeforeTheNextRead) {
  AxTask* task = Select("0");
  ASSERT_EQ(0, vxSimSetInput("T0", kAin, 0, 0, 2.5));
  double value = 0.0;
  ASSERT_EQ(0, task->ReadDblDataPt(&value, 1.0));
  EXPECT_NEAR(2.5, value, kStep16);

  int count = 0;
  ASSERT_EQ(0, task->SelectChannels(&count, "0", 1, 0.0, 5.0));
  vxSimClearLog();
  ASSERT_EQ(0, task->ReadDblDataPt(&value, 1.0));
  EXPECT_EQ(1, CallCount("vxDaConfig("));
  EXPECT_NEAR(2.5, value, 5.0 / 65536);
}

TEST_F(AinSingleValueReadTest, RawFormatReturnsTheDriverCodes) {
  struct Case {
    const char* board;
    double volts;
    double code;
  } const cases[] = {
      {"T0", 10.0, 65535.0},      // 16-bit binary, top code
      {"T0", -10.0, 0.0},         // 16-bit binary, bottom code
      {"T0", 0.0, 32768.0},       // 16-bit binary, mid scale
      {"T1", -10.0, -8388608.0},  // 24-bit two's complement, negative codes stay negative
      {"T1", 5.0, 4194304.0},
  };
  for (const Case& c : cases) {
    AxTask* task = Select("1", c.board);
    ASSERT_EQ(0, task->SelectRawFormat(1));
    ASSERT_EQ(0, vxSimSetInput(c.board, kAin, 0, 1, c.volts));
    double value = 0.0;
    ASSERT_EQ(0, task->ReadDblDataPt(&value, 1.0));
    EXPECT_EQ(c.code, value) << c.board << " " << c.volts << " V";
    TearDown();
    SetUp();
  }
}

TEST_F(AinSingleValueReadTest, FloatChannelsAreReadAsFloatValues) {
  ASSERT_EQ(0, vxSimSetCapability("T1", kAin, 0, 116, 1));  // float data: every channel kind 6
  AxTask* task = Select("3", "T1");
  ASSERT_EQ(0, vxSimSetInput("T1", kAin, 0, 3, 3.25));
  vxSimClearLog();
  double value = 0.0;
  ASSERT_EQ(0, task->ReadDblDataPt(&value, 1.0));
  EXPECT_EQ(3.25, value);
  EXPECT_EQ(1, CallCount("vxDaGetSingleFloatValue("));
  EXPECT_EQ(0, CallCount("vxDaGetSingleValue("));
}

TEST_F(AinSingleValueReadTest, RefusesBadCountsBeforeTouchingTheDriver) {
  struct Case {
    unsigned samples, channels;
    int code;
  } const cases[] = {
      {1, 0, AXI_E_INVALID_NUMBER_OF_CHANNELS},
      {1, 1, AXI_E_INVALID_NUMBER_OF_CHANNELS},  // two channels selected
      {1, 3, AXI_E_INVALID_NUMBER_OF_CHANNELS},
      {0, 2, AXI_E_INVALID_NUMBER_OF_POINTS},
  };
  AxTask* task = Select("0,1");
  for (const Case& c : cases) {
    vxSimClearLog();
    double data[4] = {};
    unsigned channels = 9;
    unsigned samples = 9;
    EXPECT_EQ(c.code,
              task->ReadDblData2D(data, c.samples, c.channels, 1.0, 0, &channels, &samples));
    EXPECT_EQ(0u, channels);
    EXPECT_EQ(0u, samples);
    EXPECT_EQ("", CallLog());
  }
}

TEST_F(AinSingleValueReadTest, APendingErrorIsReportedOnceAndClearedBeforeReading) {
  AxTask* task = Select("0");
  task->Subsystem()->SetPendingError(AXI_E_FIFO_OVERFLOW);
  vxSimClearLog();
  double value = 0.0;
  EXPECT_EQ(AXI_E_FIFO_OVERFLOW, task->ReadDblDataPt(&value, 1.0));
  EXPECT_EQ(0, CallCount("vxDaGetSingleValue("));
  EXPECT_EQ(0, task->ReadDblDataPt(&value, 1.0));
  EXPECT_EQ(1, CallCount("vxDaGetSingleValue("));
}

TEST_F(AinSingleValueReadTest, FailsWithoutSingleValueSupportOrWithTheDriversCode) {
  AxTask* task = Select("0");
  ASSERT_EQ(0, vxSimSetCapability("T0", kAin, 0, VX_CAP_SINGLE_VALUE, 0));
  double value = 0.0;
  EXPECT_EQ(AXI_E_NO_SINGLE_VALUE, task->ReadDblDataPt(&value, 1.0));
  ASSERT_EQ(0, vxSimSetCapability("T0", kAin, 0, VX_CAP_SINGLE_VALUE, 1));
  ASSERT_EQ(0, vxSimFailCall("vxDaGetSingleValue", 7, 0, 1));
  EXPECT_EQ(7, task->ReadDblDataPt(&value, 1.0));
  EXPECT_EQ(0, task->ReadDblDataPt(&value, 1.0));
}

}  // namespace
}  // namespace axi::test
