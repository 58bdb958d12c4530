// The data-type adapters of the subsystem base: their guards, how they reach the
// two-dimensional operations, the integer conversions and the scratch array.
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "subsystem_fixture.h"

namespace axi::test {
namespace {

// A kind whose two-dimensional operations are scripted: the read delivers `values` and
// reports `channelsRead` × `samplesRead`, then ends with `endCode` when it is set (with no
// counts when `deliveredChannels` is 0); the write records what it received.
class ScriptedSubsystem : public AxSubsystem {
 public:
  using AxSubsystem::AxSubsystem;

  // The arguments of one two-dimensional read, in the order the operation takes them: samples
  // before channels.
  struct Read {
    unsigned samples;
    unsigned channels;
    unsigned char noWait;
  };
  // The samples are copied, so they can be checked after the adapter's own buffer has been reused.
  // The queued pointer is kept only to compare its identity and is not dereferenced.
  struct Write {
    std::vector<double> data;
    unsigned channels;
    unsigned samples;
    unsigned char start;
    int* queued;
  };

  // Copies every scripted value whatever the requested size, so the caller's buffer must hold at
  // least values.size() doubles.
  void ReadDblData2D(double* data, unsigned samplesPerChannel, unsigned channelCount, double,
                     unsigned char noWait, unsigned* channelsRead,
                     unsigned* samplesPerChannelRead) override {
    reads.push_back({samplesPerChannel, channelCount, noWait});
    for (size_t i = 0; i < values.size(); ++i) data[i] = values[i];
    *channelsRead = deliveredChannels;
    *samplesPerChannelRead = deliveredSamples;
    // Thrown only after the data and counts are stored, so an adapter sees both a partial delivery
    // and an error.
    if (endCode != 0) throw AxException(endCode);
  }

  void WriteDblData2D(double, const double* data, unsigned channelCount, unsigned samplesPerChannel,
                      unsigned char start, int* queuedBuffers) override {
    // Widening one factor first makes the multiplication run in size_t rather than in unsigned.
    const size_t n = static_cast<size_t>(channelCount) * samplesPerChannel;
    writes.push_back({std::vector<double>(data, data + n), channelCount, samplesPerChannel, start,
                      queuedBuffers});
  }

  // Replaces the channel list with channels 0 to channels - 1. The one-channel guards depend on
  // the length of this list.
  void Select(int channels) {
    ClearChannelList();
    for (int c = 0; c < channels; ++c) AddChannel(c, 1, false);
  }

  // The defaults describe a successful read of one zero sample from one channel, enough for tests
  // that only care whether a call gets through.
  std::vector<double> values{0.0};
  unsigned deliveredChannels = 1;
  unsigned deliveredSamples = 1;
  int endCode = 0;
  std::vector<Read> reads;
  std::vector<Write> writes;
};

// Turns the AxException thrown by a subsystem into its code, with 0 for a normal return. Other
// exception types pass through and fail the test.
int CodeOf(const std::function<void()>& operation) {
  try {
    operation();
    return 0;
  } catch (const AxException& exception) {
    return exception.Code();
  }
}

// The scripted subsystem is built on a task that already has a real analog input open. The fixture
// owns the task and this class owns the scripted object, so the tests call the adapters directly
// and see exceptions rather than the codes a task returns.
class AdapterTest : public SubsystemTest {
 protected:
  // A scripted kind on analog input 0 of a board: T0 has 16-bit, T1 24-bit samples.
  ScriptedSubsystem& Make(const char* board) {
    AxTask* task = Open(kAin, 0, board);
    m_Scripted.push_back(std::make_unique<ScriptedSubsystem>(task));
    return *m_Scripted.back();
  }

  // Scripted subsystems are built on the fixture's tasks, so they are destroyed before the base
  // class clears those tasks.
  void TearDown() override {
    m_Scripted.clear();
    SubsystemTest::TearDown();
  }

 private:
  // Holding pointers keeps the references returned by Make valid when a later Make grows the
  // vector, as in the guard test with its two boards.
  std::vector<std::unique_ptr<ScriptedSubsystem>> m_Scripted;
};

// One adapter with the guards it is expected to apply. The expected code for each run is worked
// out from the two flags.
struct GuardCase {
  const char* name;
  bool oneChannel;  // refused with 1014 unless exactly one channel is selected
  bool narrow;      // refused with 1066 for samples wider than 16 bits
  std::function<void(ScriptedSubsystem&)> call;
};

TEST_F(AdapterTest, GuardsOneChannelFirstThenSampleWidth) {
  // Static storage lets the lambdas in the table use these buffers without capturing them.
  static double d[4];
  static unsigned u[4];
  static unsigned short w[4];
  static int n;
  static unsigned c, s;
  const GuardCase cases[] = {
      {"ReadDblDataPt", true, false, [](ScriptedSubsystem& x) { x.ReadDblDataPt(d, 0); }},
      {"ReadDblData1D", true, false, [](ScriptedSubsystem& x) { x.ReadDblData1D(d, 1, 0, 0, &n); }},
      {"ReadU32DataPt", true, false, [](ScriptedSubsystem& x) { x.ReadU32DataPt(u, 0); }},
      {"ReadU32Data1D", true, false, [](ScriptedSubsystem& x) { x.ReadU32Data1D(u, 1, 0, 0, &n); }},
      {"ReadU32Data2D", false, false,
       [](ScriptedSubsystem& x) { x.ReadU32Data2D(u, 1, 1, 0, 0, &c, &s); }},
      {"ReadU16DataPt", true, true, [](ScriptedSubsystem& x) { x.ReadU16DataPt(w, 0); }},
      {"ReadU16Data1D", true, true, [](ScriptedSubsystem& x) { x.ReadU16Data1D(w, 1, 0, 0, &n); }},
      {"ReadU16Data2D", false, true,
       [](ScriptedSubsystem& x) { x.ReadU16Data2D(w, 1, 1, 0, 0, &c, &s); }},
      {"WriteDblDataPt", true, false, [](ScriptedSubsystem& x) { x.WriteDblDataPt(0, 1.0); }},
      {"WriteDblData1D", true, false, [](ScriptedSubsystem& x) { x.WriteDblData1D(0, d, 1, &n); }},
      {"WriteU32DataPt", true, false, [](ScriptedSubsystem& x) { x.WriteU32DataPt(0, 1); }},
      {"WriteU32Data1D", true, false, [](ScriptedSubsystem& x) { x.WriteU32Data1D(0, u, 1, &n); }},
      {"WriteU32Data2D", false, false,
       [](ScriptedSubsystem& x) { x.WriteU32Data2D(0, u, 1, 1, 0, &n); }},
      {"WriteU16DataPt", true, true, [](ScriptedSubsystem& x) { x.WriteU16DataPt(0, 1); }},
      {"WriteU16Data1D", true, true, [](ScriptedSubsystem& x) { x.WriteU16Data1D(0, w, 1, &n); }},
      {"WriteU16Data2D", false, true,
       [](ScriptedSubsystem& x) { x.WriteU16Data2D(0, w, 1, 1, 0, &n); }},
  };
  ScriptedSubsystem& narrow = Make("T0");
  ScriptedSubsystem& wide = Make("T1");
  ASSERT_EQ(16, narrow.Resolution());
  ASSERT_EQ(24, wide.Resolution());
  for (const GuardCase& g : cases) {
    // The last run fixes the order of the guards. ReadU16DataPt on two 24-bit channels breaks both
    // rules and must answer 1014, while ReadU16Data2D has no channel rule and answers 1066.
    struct {
      ScriptedSubsystem& subsystem;
      int channels;
      int expected;
    } const runs[] = {
        {narrow, 1, 0},
        {narrow, 2, g.oneChannel ? 1014 : 0},
        {wide, 1, g.narrow ? 1066 : 0},
        {wide, 2, g.oneChannel ? 1014 : (g.narrow ? 1066 : 0)},
    };
    for (const auto& run : runs) {
      run.subsystem.Select(run.channels);
      // Reads and writes are added together so that one check serves every adapter: a refused call
      // must not reach the two-dimensional operation, and an accepted one must reach it exactly
      // once.
      const size_t before = run.subsystem.reads.size() + run.subsystem.writes.size();
      EXPECT_EQ(run.expected, CodeOf([&] { g.call(run.subsystem); }))
          << g.name << " with " << run.channels << " channels, " << run.subsystem.Resolution()
          << " bits";
      const size_t after = run.subsystem.reads.size() + run.subsystem.writes.size();
      EXPECT_EQ(run.expected == 0 ? before + 1 : before, after) << g.name;
    }
  }
}

TEST_F(AdapterTest, IntegerReadsKeepTheLowBitsOfTheTruncatedValue) {
  struct Case {
    double value;
    unsigned u32;
    unsigned short u16;
  } const cases[] =
      {
          {7.9, 7, 7},
          {-0.9, 0, 0},
          {-1.5, 0xFFFFFFFFu, 0xFFFF},
          {4294967297.9, 1, 1},
          {65537.2, 65537, 1},
          {std::nan(""), 0, 0},
          {1e300, 0xFFFFFFFFu, 0xFFFF},  // saturates at the largest 64-bit value
      };
  ScriptedSubsystem& x = Make("T0");
  x.Select(1);
  for (const Case& c : cases) {
    x.values = {c.value};
    // Neither starting value is an expected result, so an adapter that stores nothing fails.
    unsigned u32 = 12345;
    unsigned short u16 = 123;
    x.ReadU32DataPt(&u32, 0);
    x.ReadU16DataPt(&u16, 0);
    EXPECT_EQ(c.u32, u32) << c.value;
    EXPECT_EQ(c.u16, u16) << c.value;
  }
}

TEST_F(AdapterTest, TwoDimensionalReadsConvertWhatWasDelivered) {
  ScriptedSubsystem& x = Make("T0");
  x.Select(3);
  x.values = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
  x.deliveredChannels = 2;  // fewer than asked for: only 2 × 2 values are converted
  x.deliveredSamples = 2;
  unsigned data[6] = {99, 99, 99, 99, 99, 99};
  unsigned channels = 0;
  unsigned samples = 0;
  // Asks for 2 samples from each of 3 channels. The script fills all six doubles, yet the last two
  // elements must keep their 99 because only four values were reported.
  x.ReadU32Data2D(data, 2, 3, 0, 1, &channels, &samples);
  EXPECT_EQ(2u, channels);
  EXPECT_EQ(2u, samples);
  EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4, 99, 99}), std::vector<unsigned>(data, data + 6));
  ASSERT_EQ(1u, x.reads.size());
  EXPECT_EQ(2u, x.reads[0].samples);
  EXPECT_EQ(3u, x.reads[0].channels);
  EXPECT_EQ(1, x.reads[0].noWait);  // the flag is passed through
}

// Channel-major: a read of fewer samples than asked fills the front of each channel.
TEST_F(AdapterTest, TwoDimensionalReadsOfFewerSamplesKeepEachChannelInItsPlace) {
  ScriptedSubsystem& x = Make("T0");
  x.Select(2);
  // Each channel occupies three places, the number of samples asked for, so the second channel
  // starts at index 3 even though only two samples arrived. The 77.0 entries lie in the unfilled
  // places and must not be converted.
  x.values = {1.5, 2.5, 77.0, 4.5, 5.5, 77.0};
  x.deliveredChannels = 2;
  x.deliveredSamples = 2;
  unsigned short data[6] = {99, 99, 99, 99, 99, 99};
  unsigned channels = 0;
  unsigned samples = 0;
  x.ReadU16Data2D(data, 3, 2, 0, 1, &channels, &samples);
  EXPECT_EQ((std::vector<unsigned short>{1, 2, 99, 4, 5, 99}),
            std::vector<unsigned short>(data, data + 6));
}

// A read that ends with a code after copying (a time-out, scans missing further on) has
// taken those values from the acquisition: every form hands them over with their count.
// One that fails before reading leaves the count alone.
TEST_F(AdapterTest, AReadEndingWithACodeStillHandsOverWhatItCopied) {
  ScriptedSubsystem& x = Make("T0");
  x.Select(1);
  x.values = {1.0, 2.0, 3.0};
  x.deliveredSamples = 2;
  x.endCode = AXI_E_TIMEOUT;
  // The first pass delivers two samples and then times out. The second reports zero channels,
  // standing for a failure before any data, while deliveredSamples is still 2, so the sample count
  // alone must not be taken as a delivery.
  for (unsigned delivered : {1u, 0u}) {
    SCOPED_TRACE(delivered);
    x.deliveredChannels = delivered;
    // Counts start at -5 and array elements at 9. These must survive the pass without a delivery,
    // and become 2 and 2.0 converted in the other.
    const int count = delivered != 0 ? 2 : -5;
    const unsigned stored = delivered != 0 ? 2 : 9;
    double d[3] = {9, 9, 9};
    unsigned u[3] = {9, 9, 9};
    unsigned short w[3] = {9, 9, 9};
    int counts[3] = {-5, -5, -5};
    EXPECT_EQ(AXI_E_TIMEOUT, CodeOf([&] { x.ReadDblData1D(d, 3, 0, 0, &counts[0]); }));
    EXPECT_EQ(AXI_E_TIMEOUT, CodeOf([&] { x.ReadU32Data1D(u, 3, 0, 0, &counts[1]); }));
    EXPECT_EQ(AXI_E_TIMEOUT, CodeOf([&] { x.ReadU16Data1D(w, 3, 0, 0, &counts[2]); }));
    EXPECT_EQ((std::vector<int>{count, count, count}), std::vector<int>(counts, counts + 3));
    EXPECT_EQ(stored, u[1]);
    EXPECT_EQ(stored, w[1]);
    // The script wrote 3.0 in the third place too, but only two samples were reported, so this
    // element stays untouched in both passes.
    EXPECT_EQ(9u, u[2]);

    unsigned channels = 77;
    unsigned samples = 77;
    EXPECT_EQ(AXI_E_TIMEOUT, CodeOf([&] { x.ReadU32Data2D(u, 3, 1, 0, 0, &channels, &samples); }));
    EXPECT_EQ(delivered != 0 ? 1u : 77u, channels);
    EXPECT_EQ(delivered != 0 ? 2u : 77u, samples);
    EXPECT_EQ(AXI_E_TIMEOUT, CodeOf([&] { x.ReadU16Data2D(w, 3, 1, 0, 0, &channels, &samples); }));
    EXPECT_EQ(stored, w[1]);
  }
}

TEST_F(AdapterTest, OneDimensionalReadCountsOnlyOneChannelReads) {
  ScriptedSubsystem& x = Make("T0");
  x.Select(1);
  x.values = {1.0, 2.0, 3.0};
  double data[3] = {};
  int count = -1;
  x.deliveredChannels = 1;
  x.deliveredSamples = 3;
  x.ReadDblData1D(data, 3, 0, 0, &count);
  EXPECT_EQ(3, count);
  // Three samples are still reported, but for two channels, and the one-dimensional form then
  // gives a count of 0.
  x.deliveredChannels = 2;
  x.ReadDblData1D(data, 3, 0, 0, &count);
  EXPECT_EQ(0, count);
  // A negative sample count is refused with 1012, in the double form and in the integer form
  // alike.
  EXPECT_EQ(1012, CodeOf([&] { x.ReadDblData1D(data, -1, 0, 0, &count); }));
  EXPECT_EQ(1012, CodeOf([&] {
              unsigned u[1];
              x.ReadU32Data1D(u, -1, 0, 0, &count);
            }));
}

TEST_F(AdapterTest, ScratchOfZeroElementsAsFirstUseIsRefused) {
  ScriptedSubsystem& x = Make("T0");
  x.Select(1);
  unsigned data[2] = {};
  int count = 0;
  // This must be the first integer read on the object. Once an array has been made, asking for
  // zero elements succeeds, as the last check shows.
  EXPECT_EQ(1026, CodeOf([&] { x.ReadU32Data1D(data, 0, 0, 0, &count); }));
  // The refusal leaves the subsystem usable, and a read with a real size works straight
  // afterwards.
  EXPECT_EQ(0, CodeOf([&] { x.ReadU32Data1D(data, 2, 0, 0, &count); }));
  // Once made, an array is reused while the count stays the same.
  double* first = x.GetScratch(2);
  EXPECT_EQ(first, x.GetScratch(2));
  EXPECT_NE(nullptr, x.GetScratch(0));  // a new count gets its own array
}

TEST_F(AdapterTest, WritesReachTheTwoDimensionalWrite) {
  ScriptedSubsystem& x = Make("T0");
  x.Select(1);
  int queued = 0;
  x.WriteDblDataPt(0, 2.5);
  // The largest 32-bit value must arrive as 4294967295.0, not -1.0, which shows that the
  // conversion is unsigned.
  const unsigned u32[] = {0, 4294967295u};
  x.WriteU32Data1D(0, u32, 2, &queued);
  const unsigned short u16[] = {1, 2, 3, 65535};
  x.Select(2);
  x.WriteU16Data2D(0, u16, 2, 2, 7, &queued);

  ASSERT_EQ(3u, x.writes.size());
  EXPECT_EQ((std::vector<double>{2.5}), x.writes[0].data);
  EXPECT_NE(&queued, x.writes[0].queued);  // the point write keeps its count to itself
  EXPECT_EQ(0, x.writes[0].start);
  EXPECT_EQ((std::vector<double>{0.0, 4294967295.0}), x.writes[1].data);
  EXPECT_EQ(1u, x.writes[1].channels);
  EXPECT_EQ(2u, x.writes[1].samples);
  EXPECT_EQ(&queued, x.writes[1].queued);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 65535}), x.writes[2].data);
  EXPECT_EQ(2u, x.writes[2].channels);
  EXPECT_EQ(7, x.writes[2].start);  // the start flag is passed through unchanged
}

TEST_F(AdapterTest, KindsWithoutTwoDimensionalOperationsAnswerNotImplemented) {
  AxTask* task = Open(kAout);
  int count = 0;
  // One channel is selected so that the point read passes its one-channel guard and gets as far as
  // the missing operation. Without it the answer would be 1014.
  ASSERT_EQ(0, task->SelectChannels(&count, "0", 1, -10.0, 10.0));
  double value = 0;
  unsigned data[1];
  unsigned channels = 0;
  unsigned samples = 0;
  EXPECT_EQ(1003, task->ReadDblDataPt(&value, 0));
  EXPECT_EQ(1003, task->ReadU32Data2D(data, 1, 1, 0, 0, &channels, &samples));
  AxTask* din = Open(kDin, 1);
  EXPECT_EQ(1014, din->ReadU32DataPt(data, 0));  // its channel list is always empty
  // The two-dimensional read has no one-channel guard, so it shows the 1003 that the empty list
  // hides from the point read.
  EXPECT_EQ(1003, din->ReadDblData2D(&value, 1, 1, 0, 0, &channels, &samples));
}

}  // namespace
}  // namespace axi::test
