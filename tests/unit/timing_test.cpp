// Timing and clock: the shared timing step, the analog kinds' preparation before it, and
// the clock settings and properties.
#include <functional>
#include <memory>

#include "base/ax_exception.h"
#include "subsystem/ain.h"
#include "subsystem_fixture.h"
#include "sync/sync_group.h"

namespace axi::test {
namespace {

// A kind that keeps the shared timing step as it is.
class PlainSubsystem : public AxSubsystem {
 public:
  using AxSubsystem::AxSubsystem;
  // Fills the channel list directly with 0 to channels - 1, replacing an earlier selection, so no
  // channel text has to be parsed.
  void Select(int channels) {
    ClearChannelList();
    for (int c = 0; c < channels; ++c) AddChannel(c, 1, false);
  }
};

class TimingTest : public SubsystemTest {
 protected:
  // The object works on the task's driver handles but is not adopted by it: the fixture owns it
  // and the task keeps its own analog input. Calls on it bypass the task's guard, so errors arrive
  // as exceptions and not as codes.
  PlainSubsystem& Plain() {
    AxTask* task = Open(kAin);
    m_Plain = std::make_unique<PlainSubsystem>(task);
    return *m_Plain;
  }
  void TearDown() override {
    // Must go before the base tear-down, because it was built on a task that belongs to the base
    // fixture.
    m_Plain.reset();
    SyncGroups().Reset();
    SubsystemTest::TearDown();
  }
  static int Select(AxTask* task, const char* channels) {
    int count = 0;
    return task->SelectChannels(&count, channels, 1, -10.0, 10.0);
  }

 private:
  std::unique_ptr<PlainSubsystem> m_Plain;
};

// Stands in for the guard when a subsystem is called directly: 0 means nothing was thrown. An
// exception of another type is not caught and fails the test.
int CodeOf(const std::function<void()>& operation) {
  try {
    operation();
    return 0;
  } catch (const AxException& exception) {
    return exception.Code();
  }
}

TEST_F(TimingTest, RecordsSamplesPerBufferForTheSelectedChannels) {
  AxTask* task = Open(kAin);
  ASSERT_EQ(0, Select(task, "0:2"));
  double rate = 0;
  // After the rate come the buffer mode, the samples per channel, the wanted rate, the clock mode,
  // the number of buffers and the sync role. Channels 0 to 2 with 100 samples each give the 300
  // checked below.
  ASSERT_EQ(0, task->SetTiming(&rate, 0, 100, 1000.0, 2, 0, 0));
  AxSubsystem* ss = task->Subsystem();
  EXPECT_EQ(300u, ss->BufferSamples());
  EXPECT_EQ(2, ss->ClockMode());
  EXPECT_EQ(1000.0, ss->SampleRate());
  EXPECT_EQ(SubsystemState::Configured, ss->State());
  EXPECT_EQ(1000.0, rate);

  // A buffer size beyond 32 bits is refused instead of wrapping to a small buffer.
  EXPECT_EQ(1012, task->SetTiming(&rate, 1, 0x80000000u, 1000.0, 0, 2, 0));
  // Three channels times 2147483648 samples make 6442450944, above the 32-bit limit of 4294967295.
  // The refused call must leave the earlier 300 in place.
  EXPECT_EQ(300u, ss->BufferSamples());
}

TEST_F(TimingTest, ActualRateIsTheDriversDividedClock) {
  AxTask* task = Open(kAin);
  ASSERT_EQ(0, Select(task, "0,1"));
  for (int clockMode : {0, 2}) {
    // Receives the rate read back from the driver. Asking for 30000 gives a divider of 666.67,
    // rounded to 667, and so about 29985.0.
    double rate = 0;
    ASSERT_EQ(0, task->SetTiming(&rate, 0, 10, 30000.0, clockMode, 0, 0)) << clockMode;
    EXPECT_DOUBLE_EQ(20000000.0 / 667.0, rate) << clockMode;  // 20 MHz / round(20e6 / 30e3)
  }
}

TEST_F(TimingTest, RefusedModesComeAfterTheFrequencyWasSent) {
  struct Case {
    int capability;
    int clockMode;
    int expected;
  } const cases[] = {
      {35, 0, 1038},
      {35, 1, 1038},
      {36, 2, 1035},
  };
  // The plain kind is needed here because a real analog kind without capability 35 stops earlier,
  // with 1016, and would never reach the refusals tested.
  PlainSubsystem& ss = Plain();
  ss.Select(1);
  for (const Case& c : cases) {
    ASSERT_EQ(0, vxSimSetCapability("T0", kAin, 0, c.capability, 0));
    vxSimClearLog();
    EXPECT_EQ(c.expected, CodeOf([&] { ss.SetTiming(1, 50, 2000.0, c.clockMode, 3, 0); }));
    // The refusal falls between two driver calls: the frequency has gone out, but the
    // configuration is not applied.
    EXPECT_EQ(1, CallCount("vxDaSetClockFrequency(")) << c.expected;
    EXPECT_EQ(0, CallCount("vxDaConfig(")) << c.expected;
    // The settings were recorded before the refusal.
    EXPECT_EQ(2000.0, ss.SampleRate());
    EXPECT_EQ(c.clockMode, ss.ClockMode());
    EXPECT_EQ(3, ss.BufferCount());
    // Put back so that the next row has just its own capability missing.
    ASSERT_EQ(0, vxSimSetCapability("T0", kAin, 0, c.capability, 1));
  }
}

TEST_F(TimingTest, AnalogKindsNeedTimedIo) {
  AxTask* ain = Open(kAin);
  AxTask* aout = Open(kAout);
  ASSERT_EQ(0, vxSimSetCapability("T0", kAin, 0, 35, 0));
  ASSERT_EQ(0, vxSimSetCapability("T0", kAout, 0, 35, 0));
  vxSimClearLog();
  double rate = 0;
  // Clock mode 2 does not by itself need capability 35 in the shared step, so the 1016 comes from
  // the analog kinds' own check, made before the driver hears of the new rate.
  EXPECT_EQ(1016, ain->SetTiming(&rate, 0, 10, 1000.0, 2, 0, 0));
  EXPECT_EQ(1016, aout->SetTiming(&rate, 0, 10, 1000.0, 2, 0, 0));
  EXPECT_EQ(0, CallCount("vxDaSetClockFrequency("));
}

TEST_F(TimingTest, AnyOtherClockModeOnlySetsFrequencySyncModeAndConfigures) {
  PlainSubsystem& ss = Plain();
  ss.Select(2);
  vxSimClearLog();
  // Mode 5 is none of the handled 0, 1 and 2, yet it is not refused. The base clock divides evenly
  // here, 20000000 / 1000 = 20000, so the rate comes back as exactly 1000.
  EXPECT_DOUBLE_EQ(20000000.0 / 20000.0, ss.SetTiming(0, 10, 1000.0, 5, 0, 2));
  const std::string log = CallLog();
  EXPECT_EQ(1, CallCount("vxDaSetClockFrequency("));
  EXPECT_EQ(1, CallCount("vxDaSetSyncMode("));
  EXPECT_EQ(1, CallCount("vxDaConfig("));
  EXPECT_EQ(1, CallCount("vxDaGetClockFrequency("));
  EXPECT_EQ(0, CallCount("vxDaSetDataFlow(")) << log;
  EXPECT_EQ(0, CallCount("vxDaSetChannelListSize(")) << log;
  EXPECT_EQ(0, CallCount("vxDaSetClockSource(")) << log;
  EXPECT_EQ(SubsystemState::Configured, ss.State());

  // Without a settable sync mode the mode is not sent.
  ASSERT_EQ(0, vxSimSetCapability("T0", kAin, 0, 124, 0));
  vxSimClearLog();
  ss.SetTiming(0, 10, 1000.0, 5, 0, 2);
  EXPECT_EQ(0, CallCount("vxDaSetSyncMode("));
}

TEST_F(TimingTest, ContinuousModesLoadTheChannelListAndChooseTheClock) {
  AxTask* task = Open(kAin);
  ASSERT_EQ(0, Select(task, "3,5"));
  for (int clockMode : {0, 1}) {
    vxSimClearLog();
    double rate = 0;
    ASSERT_EQ(0, task->SetTiming(&rate, 0, 10, 1000.0, clockMode, 0, 0)) << clockMode;
    const std::string log = CallLog();
    EXPECT_NE(std::string::npos, log.find("vxDaSetChannelListSize(S1, 2) = 0")) << log;
    // Entries count from 0, so entry 1 holds the second selected channel, 5.
    EXPECT_NE(std::string::npos, log.find("vxDaSetChannelListEntry(S1, 1, 5) = 0")) << log;
    EXPECT_NE(std::string::npos, log.find("vxDaSetDataFlow(S1, 800) = 0")) << log;
    EXPECT_NE(std::string::npos, log.find(clockMode == 0 ? "vxDaSetClockSource(S1, 400) = 0"
                                                         : "vxDaSetClockSource(S1, 401) = 0"))
        << log;
  }
}

TEST_F(TimingTest, SelectionLongerThanTheDriverListIsRefused) {
  AxTask* task = Open(kAin);
  // Selected while the driver's limit still allows it. The limit is lowered to 2 afterwards, so it
  // is SetTiming that meets the list of three and refuses it before sending its size.
  ASSERT_EQ(0, Select(task, "0,1,2"));
  ASSERT_EQ(0, vxSimSetCapability("T0", kAin, 0, 2, 2));
  vxSimClearLog();
  double rate = 0;
  EXPECT_EQ(1014, task->SetTiming(&rate, 0, 10, 1000.0, 0, 0, 0));
  EXPECT_EQ(0, CallCount("vxDaSetChannelListSize("));
  EXPECT_EQ(1014, Select(task, "0:2"));  // a range is refused as it is selected
}

TEST_F(TimingTest, ContinuousBuffersReplaceEarlierOnes) {
  AxTask* task = Open(kAin);
  ASSERT_EQ(0, Select(task, "0:3"));
  double rate = 0;
  // Going from 4 to 2 shows replacement: if the old buffers stayed in the queue, the second round
  // would count 6 ready ones.
  for (int buffers : {4, 2}) {
    ASSERT_EQ(0, task->SetTiming(&rate, 1, 100, 1000.0, 0, buffers, 0));
    int ready = -1;
    ASSERT_EQ(0, vxDaGetQueueSize(task->SubsystemHandle(), VX_QUEUE_READY, &ready));
    EXPECT_EQ(buffers, ready);
    EXPECT_EQ(buffers, task->Subsystem()->BufferCount());
  }
  // Single-value timing allocates nothing; a resend buffer is refused before anything.
  vxSimClearLog();
  // The buffer count of 4 is passed but has no effect, because clock mode 2 is the single-value
  // mode.
  ASSERT_EQ(0, task->SetTiming(&rate, 1, 100, 1000.0, 2, 4, 0));
  EXPECT_EQ(0, CallCount("vxMemAllocBuffer("));
  vxSimClearLog();
  // Buffer mode 2 is refused for this input with 1013, while an analog output accepts it and turns
  // it into a wrap mode.
  EXPECT_EQ(1013, task->SetTiming(&rate, 2, 100, 1000.0, 0, 4, 0));
  EXPECT_EQ(0, CallCount("vxDaSetClockFrequency("));
}

TEST_F(TimingTest, AnalogInputTimingAssignsTheSyncGroupRole) {
  AxTask* master = Open(kAin);
  AxTask* slave = Open(kAin, 0, "T1");
  double rate = 0;
  ASSERT_EQ(0, master->SetTiming(&rate, 0, 10, 1000.0, 2, 0, 1));
  ASSERT_EQ(0, slave->SetTiming(&rate, 0, 10, 1000.0, 2, 0, 2));
  EXPECT_EQ(master, SyncGroups().Master(0));
  EXPECT_TRUE(SyncGroups().IsMember(0, slave));
  // Timing may be set again before a run, so repeating the member role must not enter the task
  // twice.
  ASSERT_EQ(0, slave->SetTiming(&rate, 0, 10, 1000.0, 2, 0, 2));
  EXPECT_EQ(1, SyncGroups().MemberCount(0));  // a member once
  // Role 0 takes the task out of the group again, which leaves the group without a master.
  ASSERT_EQ(0, master->SetTiming(&rate, 0, 10, 1000.0, 2, 0, 0));
  EXPECT_EQ(nullptr, SyncGroups().Master(0));
}

TEST_F(TimingTest, OutputWrapModeFollowsTheBufferMode) {
  AxTask* aout = Open(kAout);
  double rate = 0;
  vxSimClearLog();
  ASSERT_EQ(0, aout->SetTiming(&rate, 2, 10, 1000.0, 2, 0, 0));
  ASSERT_EQ(0, aout->SetTiming(&rate, 0, 10, 1000.0, 2, 0, 0));
  const std::string log = CallLog();
  // Buffer mode 2 becomes wrap mode 1002 and buffer mode 0 becomes 1000. Both are sent even though
  // clock mode 2 is used.
  EXPECT_NE(std::string::npos, log.find("vxDaSetWrapMode(S1, 1002) = 0")) << log;
  EXPECT_NE(std::string::npos, log.find("vxDaSetWrapMode(S1, 1000) = 0")) << log;
  EXPECT_EQ(SubsystemState::Configured, aout->Subsystem()->State());
}

TEST_F(TimingTest, ClockSettingsWriteWhatIsSetAndReadEverythingBack) {
  AxTask* task = Open(kAin);
  double frequency = 30000.0;
  unsigned divider = 7;
  unsigned char internal = 1;
  vxSimClearLog();
  // The three trailing flags say which of frequency, divider and clock source to write. The same
  // variables then receive what the driver reports, so 30000 comes back as about 29985.0.
  ASSERT_EQ(0, task->ClockSettings(&frequency, &divider, &internal, 1, 1, 1));
  const std::string log = CallLog();
  EXPECT_NE(std::string::npos, log.find("vxDaSetClockSource(S1, 400) = 0")) << log;
  EXPECT_EQ(1, CallCount("vxDaConfig("));
  EXPECT_DOUBLE_EQ(20000000.0 / 667.0, frequency);
  EXPECT_EQ(7u, divider);
  EXPECT_EQ(1, internal);

  internal = 0;
  // With just the last flag set, the source alone is written, and the other two variables are
  // still refreshed.
  ASSERT_EQ(0, task->ClockSettings(&frequency, &divider, &internal, 0, 0, 1));
  EXPECT_EQ(0, internal);

  vxSimClearLog();
  ASSERT_EQ(0, task->ClockSettings(&frequency, &divider, &internal, 0, 0, 0));
  EXPECT_EQ(0, CallCount("vxDaConfig("));
  // The text stops before the full function name so that it covers both the frequency and the
  // source call.
  EXPECT_EQ(0, CallCount("vxDaSetClock"));
}

TEST_F(TimingTest, ClockSettingsWithoutValuesGiveTheDefaults) {
  AxTask* task = Open(kAin);
  // Code 36 from a getter means that there is no value to read, so a default is given in its
  // place. Another code, such as the 9 below, is passed on as an error.
  ASSERT_EQ(0, vxSimFailCall("vxDaGetClockFrequency", 36, 0, 1));
  ASSERT_EQ(0, vxSimFailCall("vxDaGetExternalClockDivider", 36, 0, 1));
  ASSERT_EQ(0, vxSimFailCall("vxDaGetClockSource", 36, 0, 1));
  // The starting values 5, 5 and 1 differ from the defaults 0.0, 1 and 0, so a variable that was
  // left untouched would be noticed.
  double frequency = 5.0;
  unsigned divider = 5;
  unsigned char internal = 1;
  ASSERT_EQ(0, task->ClockSettings(&frequency, &divider, &internal, 0, 0, 0));
  EXPECT_EQ(0.0, frequency);
  EXPECT_EQ(1u, divider);
  EXPECT_EQ(0, internal);

  ASSERT_EQ(0, vxSimFailCall("vxDaGetClockSource", 9, 0, 1));
  EXPECT_EQ(9, task->ClockSettings(&frequency, &divider, &internal, 0, 0, 0));
}

TEST_F(TimingTest, ClockPropertiesReportTheCapabilities) {
  AxTask* task = Open(kAin);
  ASSERT_EQ(0, vxSimSetCapability("T0", kAin, 0, 25, 0));
  double v[5] = {};
  // Starting at 9 tells a flag that was written as 0 from one that was not written. Capability 25,
  // switched off above, shows up as the middle flag.
  unsigned char f[3] = {9, 9, 9};
  // The results are written through arrays of pointers, in a fixed order that the checks below
  // rely on.
  double* values[5] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
  unsigned char* flags[3] = {&f[0], &f[1], &f[2]};
  ASSERT_EQ(0, task->ClockProperties(values, flags));
  EXPECT_EQ(500000.0, v[0]);    // 61: fastest clock
  EXPECT_EQ(0.5, v[1]);         // 62: slowest clock
  EXPECT_EQ(20000000.0, v[4]);  // 67: base clock
  EXPECT_EQ(1, f[0]);
  EXPECT_EQ(0, f[1]);
  EXPECT_EQ(1, f[2]);
}

}  // namespace
}  // namespace axi::test
