// Clocked input samples are made a block of scans at a time. They must be the values the
// single-value formula gives (sines within their documented bound), the same however
// model time was cut into advances; and at speed 0 an input waits for its host's
// buffers instead of losing scans.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "notify_receiver.h"
#include "sim_fixture.h"
#include "stream_helpers.h"

namespace {

constexpr double kRate = 20000.0;  // 20 MHz / 1000: exact
constexpr double kPi = 3.14159265358979323846;

// Every shape on one input; channel 6 follows AO 0 channel 1.
std::string Signals(const char* rampStart) {
  return std::string(R"("signals": {
      "0": {"shape": "ramp", "start": )") +
         rampStart + R"(, "step": 3},
      "1": {"shape": "sine", "amplitude": 4, "frequency": 37.5, "offset": 1, "phase": 30},
      "2": {"shape": "square", "amplitude": 3, "frequency": 45, "offset": -1},
      "3": {"shape": "triangle", "amplitude": 6, "frequency": 13},
      "4": {"shape": "noise", "amplitude": 2, "seed": 99},
      "5": {"shape": "dc", "value": 7.25},
      "6": {"shape": "loopback", "board": "A", "type": 1, "element": 0, "channel": 1},
      "7": {"shape": "sine", "amplitude": 12, "frequency": 1000}})";
}

// AI 0: 16-bit binary; AI 1: 24-bit two's complement (4-byte codes); AI 2: floats.
std::string Board() {
  return R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [
      {"type": 0, "element": 0, "channels": 8, "gains": [1, 2], )" +
         Signals("65530") + R"(},
      {"type": 0, "element": 1, "channels": 8, "resolution": 24, "encoding": 201,
       "gains": [1, 2], )" +
         Signals("8388600") + R"(},
      {"type": 0, "element": 2, "channels": 8, "resolution": 24, "encoding": 201,
       "capabilities": {"116": 1}, )" +
         Signals("8388600") + R"(},
      {"type": 1, "element": 0, "channels": 2}]}]})";
}

// The channel list: every shape, ramp and noise twice (they count each sample).
const std::vector<int> kList = {0, 1, 2, 3, 4, 5, 6, 7, 0, 4};

bool IsSine(int channel) {
  return channel == 1 || channel == 7;
}

class BlockSampling : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    Load(Board());
    const VxBoardHandle board = Open("A");
    ao_ = Get(board, VX_SS_AO, 0);
    ASSERT_EQ(vxDaPutSingleValue(ao_, 40000, 1, 1.0), 0);
    for (int element = 0; element < 3; ++element) ai_[element] = Get(board, VX_SS_AI, element);
  }

  // The channel list on an input, gain 2 on the second entry where gains apply.
  void ListOn(VxSubsystemHandle ss, bool gains) {
    ASSERT_EQ(vxDaSetChannelListSize(ss, static_cast<unsigned>(kList.size())), 0);
    for (unsigned i = 0; i < kList.size(); ++i) {
      ASSERT_EQ(vxDaSetChannelListEntry(ss, i, kList[i]), 0);
    }
    if (gains) {
      ASSERT_EQ(vxDaSetChannelListGain(ss, 1, 2.0), 0);
    }
    ASSERT_EQ(vxDaSetClockFrequency(ss, kRate), 0);
  }

  // A run of `scans` scans from model time 0.3 s, time advanced in `cuts` (ticks), the
  // buffer's words widened to 32 bits.
  std::vector<uint32_t> Record(int element, unsigned scans, const std::vector<unsigned>& cuts) {
    const VxSubsystemHandle ss = ai_[element];
    ListOn(ss, element != 2);
    const unsigned bytes = element == 0 ? 2 : 4;
    const VxBufferHandle buffer = NewBuffer(scans * static_cast<unsigned>(kList.size()), bytes);
    EXPECT_EQ(vxDaPutBuffer(ss, buffer), 0);
    EXPECT_EQ(vxSimAdvance(0.3), 0);
    EXPECT_EQ(vxDaConfig(ss), 0);
    EXPECT_EQ(vxDaStart(ss), 0);
    for (unsigned ticks : cuts) EXPECT_EQ(vxSimAdvance(ticks / kRate), 0);
    EXPECT_EQ(vxSimAdvance(1.0), 0);  // whatever the cuts left
    EXPECT_EQ(ValidOf(buffer), scans * kList.size());
    std::vector<uint32_t> words;
    if (bytes == 2) {
      for (uint16_t w : WordsOf<uint16_t>(buffer, ValidOf(buffer))) words.push_back(w);
    } else {
      words = WordsOf<uint32_t>(buffer, ValidOf(buffer));
    }
    return words;
  }

  VxSubsystemHandle ao_ = 0;
  VxSubsystemHandle ai_[3] = {0, 0, 0};
};

}  // namespace

TEST_F(BlockSampling, SamplesDependOnTheTickAloneNotOnHowTimeWasAdvanced) {
  const unsigned scans = 3000;  // crosses several sine anchors
  // Advances of these many ticks; after 255, 511 and 767 of them the next advance begins
  // at a sine anchor (tick m is processed at m / rate).
  const std::vector<unsigned> cuts = {1, 1, 2, 3, 5, 8, 13, 222, 256, 1, 255, 3, 250, 1};
  for (int element = 0; element < 3; ++element) {
    SCOPED_TRACE(element);
    ASSERT_EQ(vxSimSetInput("A", VX_SS_AI, element, 3, 2.2), 0);  // the triangle held fixed
    const std::vector<uint32_t> whole = Record(element, scans, {});
    SetUp();
    ASSERT_EQ(vxSimSetInput("A", VX_SS_AI, element, 3, 2.2), 0);
    const std::vector<uint32_t> cut = Record(element, scans, cuts);
    ASSERT_EQ(whole.size(), cut.size());
    EXPECT_TRUE(whole == cut);
    SetUp();
  }
}

TEST_F(BlockSampling, TheFirstScanOfARunIsWhatSingleValuesReadAtItsStart) {
  // Scan 0 is sampled at the start instant; right after a configure, single values read
  // the first sample of every channel at that instant too.
  for (int element = 0; element < 3; ++element) {
    SCOPED_TRACE(element);
    const VxSubsystemHandle ss = ai_[element];
    const bool floats = element == 2;
    ListOn(ss, !floats);
    for (int run = 0; run < 40; ++run) {
      ASSERT_EQ(vxSimAdvance(0.0137 * (run + 1)), 0);
      ASSERT_EQ(vxDaConfig(ss), 0);
      std::vector<int64_t> single;
      for (unsigned i = 0; i < kList.size(); ++i) {
        const double gain = !floats && i == 1 ? 2.0 : 1.0;
        if (floats) {
          float value = 0;
          ASSERT_EQ(vxDaGetSingleFloatValue(ss, &value, kList[i], gain), 0);
          uint32_t word = 0;
          std::memcpy(&word, &value, sizeof word);
          single.push_back(word);
        } else {
          int32_t code = 0;
          ASSERT_EQ(vxDaGetSingleValue(ss, &code, kList[i], gain), 0);
          single.push_back(element == 0 ? static_cast<uint16_t>(code) : code);
        }
      }
      const VxBufferHandle buffer = NewBuffer(static_cast<unsigned>(kList.size()), element ? 4 : 2);
      ASSERT_EQ(vxDaPutBuffer(ss, buffer), 0);
      ASSERT_EQ(vxDaStart(ss), 0);
      ASSERT_EQ(vxSimAdvance(1.0 / kRate), 0);
      ASSERT_EQ(vxDaAbort(ss), 0);
      ASSERT_EQ(TakeDone(ss), buffer);
      for (unsigned i = 0; i < kList.size(); ++i) {
        const int64_t sample = element == 0 ? int64_t{WordsOf<uint16_t>(buffer, 10)[i]}
                               : floats     ? int64_t{WordsOf<uint32_t>(buffer, 10)[i]}
                                            : int64_t{WordsOf<int32_t>(buffer, 10)[i]};
        // A sine's code may be the neighbour where its value is a hair from a half code.
        if (IsSine(kList[i]) && !floats) {
          EXPECT_LE(std::llabs(sample - single[i]), 1) << "entry " << i << " run " << run;
        } else {
          EXPECT_EQ(sample, single[i]) << "entry " << i << " run " << run;
        }
      }
      ASSERT_EQ(vxMemFreeBuffer(buffer), 0);
    }
  }
}

TEST_F(BlockSampling, SinesStayWithinTheirBoundOfTheExactSine) {
  // 32-bit codes make the bound visible: one code is 20 V / 2^32. Both encodings (codes
  // above 2^31 in binary), and a sine clipped at both ends of the range.
  const struct {
    double amplitude, frequency, offset, phase;
  } sines[3] = {{5, 4999, 0, 33}, {9, 1.7, 0.5, 0}, {12, 211, 0.5, -90}};
  const double start = 7.25;
  const double rate = 50000.0;
  const unsigned scans = 60000;
  for (int encoding : {VX_ENCODING_BINARY, VX_ENCODING_TWOS_COMPLEMENT}) {
    SCOPED_TRACE(encoding);
    SetUp();
    Load(R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [
        {"type": 0, "element": 0, "channels": 3, "resolution": 32, "encoding": )" +
         std::to_string(encoding) + R"(,
         "signals": {"0": {"shape": "sine", "amplitude": 5, "frequency": 4999, "phase": 33},
                     "1": {"shape": "sine", "amplitude": 9, "frequency": 1.7, "offset": 0.5},
                     "2": {"shape": "sine", "amplitude": 12, "frequency": 211, "offset": 0.5,
                           "phase": -90}}}]}]})");
    const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
    ASSERT_EQ(vxDaSetChannelListSize(ss, 3), 0);
    ASSERT_EQ(vxDaSetChannelListEntry(ss, 1, 1), 0);
    ASSERT_EQ(vxDaSetChannelListEntry(ss, 2, 2), 0);
    ASSERT_EQ(vxDaSetClockFrequency(ss, rate), 0);
    const VxBufferHandle buffer = NewBuffer(3 * scans, 4);
    ASSERT_EQ(vxDaPutBuffer(ss, buffer), 0);
    ASSERT_EQ(vxSimAdvance(start), 0);
    ASSERT_EQ(vxDaConfig(ss), 0);
    ASSERT_EQ(vxDaStart(ss), 0);
    ASSERT_EQ(vxSimAdvance(1.0 + scans / rate), 0);
    const std::vector<uint32_t> words = WordsOf<uint32_t>(buffer, ValidOf(buffer));
    ASSERT_EQ(words.size(), 3u * scans);
    const bool twos = encoding == VX_ENCODING_TWOS_COMPLEMENT;
    const long double full = 4294967296.0L;
    const long double voltsPerCode = 20.0L / full;
    const long double lowest = twos ? -full / 2 : 0.0L;
    const long double highest = twos ? full / 2 - 1 : full - 1;
    double worst = 0.0;
    for (unsigned m = 0; m < scans; ++m) {
      for (unsigned c = 0; c < 3; ++c) {
        const auto& s = sines[c];
        const long double t = static_cast<long double>(start) + m / static_cast<long double>(rate);
        const long double cycles = s.frequency * t + s.phase / 360.0L;
        const long double exact =
            s.offset + s.amplitude * std::sin(2.0L * kPi * (cycles - std::floor(cycles)));
        const long double code =
            std::clamp((exact - (twos ? 0.0L : -10.0L)) / voltsPerCode, lowest, highest);
        const double bound = static_cast<double>(
            s.amplitude *
                (1e-13 + 4e-15 * (std::fabs(s.frequency * t) + std::fabs(s.phase) / 360.0L)) /
                voltsPerCode +
            0.5001);
        const uint32_t raw = words[3 * m + c];
        const long double word = twos ? static_cast<long double>(static_cast<int32_t>(raw))
                                      : static_cast<long double>(raw);
        const double off = static_cast<double>(std::fabs(word - code));
        worst = std::max(worst, off / bound);
        ASSERT_LE(off, bound) << "scan " << m << " channel " << c;
      }
    }
    RecordProperty("worst_fraction_of_bound_" + std::to_string(encoding), std::to_string(worst));
  }
}

TEST_F(BlockSampling, ASineTooLargeForItsCodesConvertsAsSingleValuesDo) {
  // In code units this amplitude overflows to infinity, and infinity times the zero sine
  // of the first scan is no number: the scans must still be the clamped codes.
  Load(R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [
      {"type": 0, "element": 0, "channels": 1,
       "signals": {"0": {"shape": "sine", "amplitude": 1e306, "frequency": 100}}}]}]})");
  const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetClockFrequency(ss, 1100.0), 0);
  const VxBufferHandle buffer = NewBuffer(11, 2);
  ASSERT_EQ(vxDaPutBuffer(ss, buffer), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  ASSERT_EQ(vxSimAdvance(1.0), 0);
  // One period of 11 ticks: 0 V at its start, then five ticks above the range and five
  // below.
  const std::vector<uint16_t> expected = {32768, 65535, 65535, 65535, 65535, 65535, 0, 0, 0, 0, 0};
  const std::vector<uint16_t> words = WordsOf<uint16_t>(buffer, ValidOf(buffer));
  EXPECT_EQ(words, expected);
}

using SpeedZero = SimTest;

TEST_F(SpeedZero, AnInputWaitsForItsBuffersAndLosesNothing) {
  // The host hands every buffer back only after it has seen it: without back-pressure
  // the run would find no free buffer and end long before 300 buffers.
  Load(R"({"clock": "realtime", "speed": 0, "boards": [{"name": "A", "subsystems": [
      {"type": 0, "element": 0, "channels": 1, "signals": {"0": {"shape": "ramp"}}}]}]})");
  Receiver receiver;
  const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), 1), 0);
  const unsigned samples = 64;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(vxDaPutBuffer(ss, NewBuffer(samples, 2)), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  uint16_t expected = 0;
  for (unsigned taken = 0; taken < 300; ++taken) {
    ASSERT_TRUE(receiver.WaitFor(VX_MSG_BUFFER_DONE, taken + 1));
    const VxBufferHandle buffer = TakeDone(ss);
    ASSERT_NE(buffer, 0u);
    ASSERT_EQ(ValidOf(buffer), samples);
    for (uint16_t word : WordsOf<uint16_t>(buffer, samples)) {
      ASSERT_EQ(word, expected) << "buffer " << taken;
      ++expected;
    }
    ASSERT_EQ(vxDaPutBuffer(ss, buffer), 0);
  }
  EXPECT_EQ(RunStateOf(ss), VX_RUNSTATE_RUNNING);
  ASSERT_EQ(vxDaAbort(ss), 0);
  // The clock thread may still be inside a post to the receiver: unregistering waits for
  // it, so the receiver is not destroyed under it.
  ASSERT_EQ(vxDaSetNotificationWindow(ss, nullptr, 0), 0);
  for (const Post& p : receiver.Take()) EXPECT_NE(p.msg, VX_MSG_QUEUE_DONE);
}
