// Digital input and output: whole-port values on channel 0, first-use configuration, and
// the refused timing of the kinds without timed I/O.
#include <cmath>

#include "subsystem_fixture.h"

namespace axi::test {
namespace {

class DigitalTest : public SubsystemTest {};

TEST_F(DigitalTest, FirstUseConfiguresOnce) {
  AxTask* dout = Open(kDout);
  AxTask* din = Open(kDin);
  // Opening the tasks makes driver calls and traces of its own; clearing both leaves just what the
  // reads and writes below cause.
  vxSimClearLog();
  ClearTraces();
  EXPECT_EQ(0, dout->WriteU32DataPt(0, 1));
  EXPECT_EQ(0, dout->WriteU32DataPt(0, 2));
  double value = 0;
  EXPECT_EQ(0, din->ReadDblDataPt(&value, 0));
  EXPECT_EQ(0, din->ReadDblDataPt(&value, 0));
  // Four operations run but two tasks are used, so a count of 2 means one configuration for each
  // task, done on its first use.
  EXPECT_EQ(2, CallCount("vxDaSetDataFlow("));
  EXPECT_EQ(2, CallCount("vxDaConfig("));
  EXPECT_EQ(2, TraceCount("  Doing Config()"));
  EXPECT_EQ(SubsystemState::Configured, dout->Subsystem()->State());
  EXPECT_EQ(SubsystemState::Configured, din->Subsystem()->State());
  EXPECT_EQ(2, TraceCount("Exiting AxDinSubsystem::ReadDblDataPt()\n"));  // ends with a line end
}

TEST_F(DigitalTest, OutputIsReadBackByTheInputOfItsPort) {
  AxTask* dout = Open(kDout);
  AxTask* din = Open(kDin);
  const unsigned patterns[] = {0u, 0x5Au, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
  for (unsigned pattern : patterns) {
    ASSERT_EQ(0, dout->WriteU32DataPt(0, pattern));
    long long code = -1;
    ASSERT_EQ(0, vxSimLastOutput("T0", kDout, 0, 0, &code));
    // The driver sees the pattern as an unsigned number: 0xFFFFFFFF is written as 4294967295,
    // although the input below reads it back as -1.
    EXPECT_EQ(static_cast<long long>(pattern), code);
    double value = 0;
    ASSERT_EQ(0, din->ReadDblDataPt(&value, 0));
    // The port is taken as a signed 32-bit value: bit 31 reads negative.
    EXPECT_EQ(static_cast<double>(static_cast<int32_t>(pattern)), value) << pattern;
  }
}

TEST_F(DigitalTest, Bit31ReadsNegative) {
  AxTask* din = Open(kDin, 1);
  // The value is 2 to the power 31, so bit 31 alone is set; as a signed 32-bit number that is
  // -2147483648.
  ASSERT_EQ(0, vxSimSetInput("T0", kDin, 1, 0, 2147483648.0));
  double value = 0;
  ASSERT_EQ(0, din->ReadDblDataPt(&value, 0));
  EXPECT_EQ(-2147483648.0, value);
}

TEST_F(DigitalTest, DoubleWritesKeepTheLowBitsOfTheTruncatedValue) {
  // The fraction is cut off first, then the low 32 bits are kept: -1.0 becomes 0xFFFFFFFF, -0.5
  // becomes 0, and 4294967303 leaves 7. A NaN has no integer value and is written as 0.
  struct Case {
    double value;
    long long written;
  } const cases[] = {
      {5.9, 5},
      {-1.0, 0xFFFFFFFFLL},
      {-0.5, 0},
      {4294967296.0 + 7.0, 7},
      {2147483648.0, 0x80000000LL},
      {std::nan(""), 0},
  };
  AxTask* dout = Open(kDout);
  for (const Case& c : cases) {
    ASSERT_EQ(0, dout->WriteDblDataPt(0, c.value)) << c.value;
    long long code = -1;
    ASSERT_EQ(0, vxSimLastOutput("T0", kDout, 0, 0, &code));
    EXPECT_EQ(c.written, code) << c.value;
  }
}

TEST_F(DigitalTest, WithoutSingleValuesEveryCallIsRefusedBeforeConfiguring) {
  AxTask* dout = Open(kDout);
  AxTask* din = Open(kDin);
  // The capability is taken away after the tasks were opened, so the refusal with 1035 depends on
  // asking for it later than Open.
  ASSERT_EQ(0, vxSimSetCapability("T0", kDout, 0, 36, 0));
  ASSERT_EQ(0, vxSimSetCapability("T0", kDin, 0, 36, 0));
  vxSimClearLog();
  double value = 0;
  EXPECT_EQ(1035, dout->WriteDblDataPt(0, 1.0));
  EXPECT_EQ(1035, dout->WriteU32DataPt(0, 1));
  EXPECT_EQ(1035, din->ReadDblDataPt(&value, 0));
  EXPECT_EQ(0, CallCount("vxDaConfig("));
  EXPECT_EQ(SubsystemState::Idle, dout->Subsystem()->State());
}

TEST_F(DigitalTest, FailedConfigurationIsTriedAgain) {
  AxTask* dout = Open(kDout);
  // One call fails with code 5, which the write hands back unchanged. The state stays Idle, and
  // that is what makes the next write configure again.
  ASSERT_EQ(0, vxSimFailCall("vxDaConfig", 5, 0, 1));
  EXPECT_EQ(5, dout->WriteU32DataPt(0, 3));
  EXPECT_EQ(SubsystemState::Idle, dout->Subsystem()->State());
  vxSimClearLog();
  EXPECT_EQ(0, dout->WriteU32DataPt(0, 3));
  EXPECT_EQ(1, CallCount("vxDaConfig("));
}

TEST_F(DigitalTest, IntegerFormsGoThroughThePointOperations) {
  AxTask* dout = Open(kDout);
  AxTask* din = Open(kDin);
  // Writes of one value reach the port; reads need one selected channel, which a
  // digital task never has.
  EXPECT_EQ(0, dout->WriteU32DataPt(0, 0xABCDu));
  unsigned value = 0;
  // Code 1014 is the one for an invalid number of channels. The 16-bit write gets it too, unlike
  // the 32-bit write above.
  EXPECT_EQ(1014, din->ReadU32DataPt(&value, 0));
  EXPECT_EQ(1014, dout->WriteU16DataPt(0, 1));
}

TEST_F(DigitalTest, KindsWithoutTimedIoRefuseTimingWithoutTouchingTheDriver) {
  for (int type : {kCtr, kDin, kDout, kQuad}) {
    AxTask* task = Open(type);
    AxSubsystem* ss = task->Subsystem();
    vxSimClearLog();
    ClearTraces();
    // A rate that no timing call would return, so an unchanged -1.0 proves that the refused call
    // did not write its output.
    double rate = -1.0;
    EXPECT_EQ(1016, task->SetTiming(&rate, 1, 100, 1000.0, 0, 4, 1)) << type;
    EXPECT_EQ(-1.0, rate);
    EXPECT_EQ("", CallLog()) << type;
    EXPECT_EQ(1u, Traces().size()) << type;  // the task's entry text only
    // Sample rate 0 and clock mode 2 are what the subsystem held before; none of the refused
    // arguments, such as the rate of 1000, may be stored.
    EXPECT_EQ(0.0, ss->SampleRate());
    EXPECT_EQ(2, ss->ClockMode());
    EXPECT_EQ(SubsystemState::Idle, ss->State());
  }
}

}  // namespace
}  // namespace axi::test
