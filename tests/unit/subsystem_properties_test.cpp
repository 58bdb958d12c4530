// Channel-list loading, gain changes and the property queries.
#include "subsystem_fixture.h"

namespace axi::test {
namespace {

// Select gives the task its channels and LoadList then calls SetTiming, which sends that list to
// the driver and leaves the subsystem Configured. Tests that count the loading calls clear the
// call log between the two.
class PropertiesTest : public SubsystemTest {
 protected:
  static int Select(AxTask* task, const char* channels, int gain = 1) {
    int count = 0;
    return task->SelectChannels(&count, channels, gain, -10.0, 10.0);
  }
  static int LoadList(AxTask* task) {
    double rate = 0;
    return task->SetTiming(&rate, 0, 10, 1000.0, 0, 0, 0);
  }
};

// The index counts from 1: index 2 yields the pair 2 and 20. Index 0 and index 4, one past the
// end, still succeed and still report the count of 3, with both values zero.
TEST_F(PropertiesTest, SubsystemPropertiesEnumerateOneCapability) {
  AxTask* task = Open(kAin);
  struct Case {
    int index;
    double first;
    double second;
  } const cases[] = {{0, 0.0, 0.0}, {1, 1.0, 10.0}, {2, 2.0, 20.0}, {3, 3.0, 30.0}, {4, 0.0, 0.0}};
  for (const Case& c : cases) {
    // The outputs start at -1 so that the zeros expected for indexes 0 and 4 show that they were
    // written, not left alone.
    int count = -1;
    double first = -1.0;
    double second = -1.0;
    ASSERT_EQ(0, task->SubsystemProperties(200, &count, c.index, &first, &second));
    EXPECT_EQ(3, count) << c.index;
    EXPECT_EQ(c.first, first) << c.index;
    EXPECT_EQ(c.second, second) << c.index;
  }
}

TEST_F(PropertiesTest, GainOfAChannelSelectedTwiceChangesBothEntries) {
  AxTask* task = Open(kAin);
  ASSERT_EQ(0, Select(task, "1,2,1"));
  ASSERT_EQ(0, LoadList(task));
  vxSimClearLog();
  double gain = 3.0;  // the board has gains 1, 2, 4 and 8: 3 is kept as 2
  // One variable supplies the request and receives the gain in force: 3 goes in, 2 comes out.
  ASSERT_EQ(0, task->SubsystemSetChannelGain(1, gain, &gain));
  EXPECT_EQ(2.0, gain);
  AxSubsystem* ss = task->Subsystem();
  EXPECT_EQ(2.0, ss->ChannelAt(0).Gain);
  EXPECT_EQ(1.0, ss->ChannelAt(1).Gain);
  EXPECT_EQ(2.0, ss->ChannelAt(2).Gain);
  EXPECT_EQ(SubsystemState::Idle, ss->State());
  const std::string log = CallLog();
  // The driver is addressed by position in the list, not by channel number, and is sent the
  // requested 3 rather than the 2 that is kept. Channel 1 stands at positions 0 and 2, so position
  // 1 gets no call.
  EXPECT_NE(std::string::npos, log.find("vxDaSetChannelListGain(S1, 0, 3) = 0")) << log;
  EXPECT_NE(std::string::npos, log.find("vxDaSetChannelListGain(S1, 2, 3) = 0")) << log;
  EXPECT_EQ(2, CallCount("vxDaSetChannelListGain("));
}

TEST_F(PropertiesTest, GainOfAChannelNotSelectedChangesNothing) {
  AxTask* task = Open(kAin);
  ASSERT_EQ(0, Select(task, "1"));
  ASSERT_EQ(0, LoadList(task));
  vxSimClearLog();
  double gain = 4.0;
  ASSERT_EQ(0, task->SubsystemSetChannelGain(9, gain, &gain));
  EXPECT_EQ(4.0, gain);
  EXPECT_EQ("", CallLog());
  // With nothing changed the loaded list stays valid, whereas a real gain change drops the state
  // to Idle.
  EXPECT_EQ(SubsystemState::Configured, task->Subsystem()->State());
}

TEST_F(PropertiesTest, ChannelListLoadsGainsAndFlagsOnlyWhereSettable) {
  AxTask* task = Open(kAin);
  ASSERT_EQ(0, Select(task, "4,6", 2));
  vxSimClearLog();
  ASSERT_EQ(0, LoadList(task));
  EXPECT_EQ(2, CallCount("vxDaSetChannelListEntry("));
  EXPECT_EQ(2, CallCount("vxDaSetChannelListGain("));
  EXPECT_EQ(2, CallCount("vxDaSetChannelListFlag("));

  // With these two capabilities switched off, the same selection loads its entries again, but
  // neither gains nor flags are sent.
  ASSERT_EQ(0, vxSimSetCapability("T0", kAin, 0, 32, 0));
  ASSERT_EQ(0, vxSimSetCapability("T0", kAin, 0, 49, 0));
  vxSimClearLog();
  ASSERT_EQ(0, LoadList(task));
  EXPECT_EQ(2, CallCount("vxDaSetChannelListEntry("));
  EXPECT_EQ(0, CallCount("vxDaSetChannelListGain("));
  EXPECT_EQ(0, CallCount("vxDaSetChannelListFlag("));
}

TEST_F(PropertiesTest, ChannelListProperties) {
  AxTask* task = Open(kAin);
  int largest = -1;
  int count = -1;
  ASSERT_EQ(0, task->ChannelListProperties(&largest, &count));
  EXPECT_EQ(256, largest);
  EXPECT_EQ(0, count);
  // The range includes both ends, so channels 0 to 4 make five entries.
  ASSERT_EQ(0, Select(task, "0:4"));
  ASSERT_EQ(0, task->ChannelListProperties(&largest, &count));
  EXPECT_EQ(5, count);
}

}  // namespace
}  // namespace axi::test
