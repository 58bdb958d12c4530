// Channel strings: the token and item grammar, the shared channel-number parser, the
// traces, and what each kind does with a selection.
#include <climits>
#include <string>
#include <vector>

#include "subsystem/channel_number.h"
#include "subsystem_fixture.h"

namespace axi::test {
namespace {

// Checks how a channel string turns into a subsystem's channel list. The number parser is tried
// alone on single tokens, then whole strings go through SelectChannels on an opened task, and the
// return code, the count output and the list read back are compared with what the string should
// give. Refused and failing selections start with count at 77, so an output written by mistake
// shows up.
struct ParseCase {
  const char* token;
  int channel;
};

// Parsing skips whatever precedes the first digit, a minus sign included, and stops at the next
// non-digit, so "1a2" gives 1. No digit at all gives -1, and a value beyond int stays at INT_MAX
// instead of wrapping. The long row of zeros ending in 42 shows that overflow is judged by value,
// not by the number of digits.
TEST(ChannelNumberTest, ReadsTheFirstRunOfDigits) {
  const ParseCase cases[] = {
      {"5", 5},
      {"ch5", 5},
      {"AI5", 5},
      {"AIN12", 12},
      {"-2", 2},
      {"-3", 3},
      {"Ch-07x", 7},
      {"7 ", 7},
      {"1a2", 1},
      {"", -1},
      {"x", -1},
      {"   ", -1},
      {"2147483647", INT_MAX},
      {"99999999999", INT_MAX},
      {"00000000000000000000042", 42},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(c.channel, ParseDecimalChannel(c.token)) << '"' << c.token << '"';
  }
}

class ChannelSelectionTest : public SubsystemTest {
 protected:
  std::vector<int> Channels(AxTask* task) {
    std::vector<int> channels;
    AxSubsystem* ss = task->Subsystem();
    for (int i = 0; i < ss->GetChannelCount(); ++i) channels.push_back(ss->ChannelAt(i).Channel);
    return channels;
  }
};

struct SelectionCase {
  const char* text;
  std::vector<int> channels;
};

// "0:3:5" reads 0 as the low end and 3 as the high end, adds 0 to 3, then takes 5 as an item of
// its own. An empty token parses to -1 and still counts as a channel, so "1," gives 1 and -1, and
// ":2" runs from -1 up to 2.
TEST_F(ChannelSelectionTest, WorkedExamples) {
  const SelectionCase cases[] = {
      {"0,2,5", {0, 2, 5}},
      {"0:3", {0, 1, 2, 3}},
      {"0:3,8", {0, 1, 2, 3, 8}},
      {"0:3:5", {0, 1, 2, 3, 5}},  // the ":" after a range's high end starts the next item
      {"3:1", {}},                 // an empty range is not an error
      {" 4, 6", {4, 6}},
      {"\t4 ,\t 6", {4, 6}},
      {"AI1:AI2", {1, 2}},
      {"1,1", {1, 1}},  // duplicates stay and are counted
      {"1,", {1, -1}},
      {"", {-1}},
      {"1,,2", {1, -1, 2}},
      {":2", {-1, 0, 1, 2}},
      {"2147483646:2147483647", {2147483646, 2147483647}},  // the loop ends at the top
  };
  AxTask* task = Open(kAin);
  // One task serves all rows, so each row also relies on its selection replacing the list left by
  // the row before.
  for (const SelectionCase& c : cases) {
    int count = -1;
    ASSERT_EQ(0, task->SelectChannels(&count, c.text, 1, -10.0, 10.0)) << '"' << c.text << '"';
    EXPECT_EQ(static_cast<int>(c.channels.size()), count) << '"' << c.text << '"';
    EXPECT_EQ(c.channels, Channels(task)) << '"' << c.text << '"';
  }
}

TEST_F(ChannelSelectionTest, TracesEachTokenAndChannel) {
  AxTask* task = Open(kAin);
  ClearTraces();
  int count = 0;
  ASSERT_EQ(0, task->SelectChannels(&count, "1:2,AI4", 1, -10.0, 10.0));
  const std::vector<std::string> expected = {
      "Entering AxTask::SelectChannels()\n",
      "    ChanStr = 1:2,AI4\n",
      "    CurChanStr = 1\n",
      "    LowChan = 1\n",
      "    CurChanStr = 2\n",
      "    HighChan = 2\n",
      "    AddChannel Loop\n",
      "      LowChan = 1\n",
      "      HighChan = 2\n",
      "        Adding Chan 1\n",
      "        Adding Chan 2\n",
      "    CurChanStr = AI4\n",
      "    LowChan = 4\n",
      "    AddChannel Loop\n",
      "      LowChan = 4\n",
      "      HighChan = 4\n",
      "        Adding Chan 4\n",
  };
  std::vector<std::string> traced = Traces();
  // The comparison covers the leading traces and leaves later ones open. The size check must come
  // first, because resize would pad a short list with empty strings.
  ASSERT_GE(traced.size(), expected.size());
  traced.resize(expected.size());
  EXPECT_EQ(expected, traced);
}

TEST_F(ChannelSelectionTest, EachSelectionReplacesTheListAndKeepsGainAndRange) {
  AxTask* task = Open(kAin);
  int count = 0;
  ASSERT_EQ(0, task->SelectChannels(&count, "0:3", 1, -10.0, 10.0));
  ASSERT_EQ(0, task->SelectChannels(&count, "5", -1, -5.0, 5.0));
  EXPECT_EQ(1, count);
  AxSubsystem* ss = task->Subsystem();
  EXPECT_EQ(5, ss->ChannelAt(0).Channel);
  EXPECT_EQ(4294967295.0, ss->ChannelAt(0).Gain);  // the gain is taken as unsigned
  EXPECT_EQ(-5.0, ss->RangeMin());
  EXPECT_EQ(5.0, ss->RangeMax());
  EXPECT_EQ(SubsystemState::Idle, ss->State());
}

TEST_F(ChannelSelectionTest, KindsWithoutChannelNumbersRefuseAtTheFirstToken) {
  for (int type : {kDin, kDout, kQuad}) {
    AxTask* task = Open(type);
    int count = 77;
    EXPECT_EQ(1003, task->SelectChannels(&count, "0,1", 1, -10.0, 10.0)) << type;
    EXPECT_EQ(77, count) << type;
    EXPECT_EQ(0, task->Subsystem()->GetChannelCount()) << type;
  }
}

TEST_F(ChannelSelectionTest, CounterAddsTheChannelsThenRefusesTheRange) {
  // A counter takes channel numbers, so both entries are in the list before the range setting is
  // refused. They are not rolled back, and the count output is not written.
  AxTask* task = Open(kCtr);
  int count = 77;
  EXPECT_EQ(1003, task->SelectChannels(&count, "0,1", 1, -10.0, 10.0));
  EXPECT_EQ(77, count);
  EXPECT_EQ(2, task->Subsystem()->GetChannelCount());
}

TEST_F(ChannelSelectionTest, RangeBeyondTheDriverListIsRefusedBeforeItIsAdded) {
  AxTask* task = Open(kAin);  // capability 2: 256 entries
  int count = 77;
  ASSERT_EQ(0, task->SelectChannels(&count, "0:255", 1, -10.0, 10.0));
  EXPECT_EQ(256, count);
  count = 77;
  EXPECT_EQ(1014, task->SelectChannels(&count, "0:256", 1, -10.0, 10.0));
  EXPECT_EQ(0, task->Subsystem()->GetChannelCount());
  // The entries of earlier items count too; they stay when the range is refused.
  EXPECT_EQ(1014, task->SelectChannels(&count, "7,0:255", 1, -10.0, 10.0));
  // 7 takes one entry and 0:255 needs 256 more, 257 in all against a limit of 256.
  EXPECT_EQ(1, task->Subsystem()->GetChannelCount());
  // 0 to 2147483647 is 2147483648 channels, one more than int can hold, so a size that wrapped
  // could slip under the limit.
  EXPECT_EQ(1014, task->SelectChannels(&count, "0:2147483647", 1, -10.0, 10.0));
  EXPECT_EQ(1014, task->SelectChannels(&count, "-5:2147483647", 1, -10.0, 10.0));
  EXPECT_EQ(77, count);
}

TEST_F(ChannelSelectionTest, DriverFailuresKeepTheEntriesAddedSoFar) {
  AxTask* task = Open(kAin);
  int count = 77;
  // Each analog-input channel asks for capability 116: the second one fails.
  ASSERT_EQ(0, vxSimFailCall("vxDaGetCapability", 5, 1, 1));
  EXPECT_EQ(5, task->SelectChannels(&count, "0,1,2", 1, -10.0, 10.0));
  EXPECT_EQ(1, task->Subsystem()->GetChannelCount());

  ASSERT_EQ(0, vxSimFailCall("vxDaSetRange", 7, 0, 1));
  // The range goes to the driver after the last channel is added, so this failure leaves three
  // entries where the capability failure left one.
  EXPECT_EQ(7, task->SelectChannels(&count, "0,1,2", 1, -10.0, 10.0));
  EXPECT_EQ(3, task->Subsystem()->GetChannelCount());
  EXPECT_EQ(77, count);
}

TEST_F(ChannelSelectionTest, MissingTextCountOrSubsystem) {
  AxTask* task = Open(kAin);
  int count = 77;
  EXPECT_EQ(1041, task->SelectChannels(&count, nullptr, 1, -10.0, 10.0));
  EXPECT_EQ(1041, task->SelectChannels(nullptr, "0", 1, -10.0, 10.0));
  EXPECT_EQ(77, count);

  int result = -1;
  AxTask* none = MakeTask("T0", 6, 0, &result);  // a type without a subsystem object
  ASSERT_EQ(0, result);
  EXPECT_EQ(1001, none->SelectChannels(&count, "0", 1, -10.0, 10.0));
  EXPECT_EQ(77, count);
}

}  // namespace
}  // namespace axi::test
