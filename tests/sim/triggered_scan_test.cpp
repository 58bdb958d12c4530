// Triggered scans of clocked inputs on the manual clock: from each trigger the run takes
// its scan count of scans at the sample clock, then nothing until the retrigger comes
// (the board's retrigger clock, an external edge or a threshold crossing). The board's
// channel 0 carries a 5 V triangle of 1 Hz: 0.02 V a tick up to tick 250, so a scan's code
// tells the tick it was sampled at.
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "notify_receiver.h"
#include "sim_fixture.h"
#include "stream_helpers.h"

namespace {

constexpr double kTick = 0.001;  // the default 1 kHz clock

// T compares through its 8-bit threshold DAC (AO 0); its DOUT line 0 is the trigger input
// of AI 1.
const char* const kBoards = R"({"clock": "manual", "boards": [
  {"name": "T", "subsystems": [
    {"type": 0, "element": 0, "channels": 2,
     "signals": {"0": {"shape": "triangle", "amplitude": 5, "frequency": 1}}},
    {"type": 0, "element": 1, "channels": 1,
     "signals": {"0": {"shape": "triangle", "amplitude": 5, "frequency": 1}},
     "triggerInput": {"board": "T", "type": 3, "element": 0, "line": 0}},
    {"type": 1, "element": 0, "channels": 1, "resolution": 8, "clock": null},
    {"type": 3, "element": 0, "lines": 8}]}]})";

// The 16-bit binary code of `volts` on -10..10 V, as the board converts a sample.
uint16_t Code(double volts) {
  return static_cast<uint16_t>(std::lround((volts + 10.0) / 20.0 * 65536.0));
}

// The triangle's value at tick m (one period is 1000 ticks).
double Triangle(unsigned m) {
  const unsigned phase = m % 1000;
  if (phase <= 250) return 0.02 * phase;
  if (phase <= 750) return 5.0 - 0.02 * (phase - 250);
  return -5.0 + 0.02 * (phase - 750);
}

class TriggeredScan : public SimTest {
 protected:
  void SetUp() override { Restart(); }

  // Input `element` listing channel 0 with triggered scan on: `count` scans from each
  // trigger, retriggered by `mode` (with 1302, by `source`) at `frequency` Hz; one buffer
  // of `scans` scans. Started unless told otherwise.
  VxSubsystemHandle Arm(int mode, int source, double frequency, unsigned count, unsigned scans,
                        int element = 0) {
    const VxSubsystemHandle ss = Input(element);
    EXPECT_EQ(vxDaSetTriggeredScanEnable(ss, 1), 0);
    EXPECT_EQ(vxDaSetTriggeredScanCount(ss, count), 0) << vxSimLastError();
    EXPECT_EQ(vxDaSetRetriggerMode(ss, mode), 0);
    if (mode == VX_RETRIG_SOURCE) {
      EXPECT_EQ(vxDaSetRetriggerSource(ss, source), 0);
    }
    if (frequency > 0.0) {
      EXPECT_EQ(vxDaSetRetriggerFrequency(ss, frequency), 0);
    }
    buffer_ = NewBuffer(scans, 2);
    EXPECT_EQ(vxDaPutBuffer(ss, buffer_), 0);
    EXPECT_EQ(vxDaConfig(ss), 0) << vxSimLastError();
    EXPECT_EQ(vxDaStart(ss), 0);
    return ss;
  }

  // Input `element`, opened once.
  VxSubsystemHandle Input(int element = 0) {
    VxSubsystemHandle& ss = inputs_[element];
    if (ss == 0) ss = Get(board_, VX_SS_AI, element);
    return ss;
  }

  // Moves the manual clock to `ticks` ticks after the start (which was at model time 0).
  void Step(unsigned ticks) {
    ASSERT_GE(ticks, at_) << "the clock only goes forward";
    ASSERT_EQ(vxSimAdvance((ticks - at_) * kTick), 0);
    at_ = ticks;
  }

  // Scan i is sampled at ticks[i] and written at the next tick: at ticks[i] the buffer
  // holds i scans, whatever the wait since the scan before (looked at for the scans the
  // clock has not passed yet); finally it holds the scans of those ticks.
  void ExpectScansAt(const std::vector<unsigned>& ticks) {
    for (unsigned i = 0; i < ticks.size(); ++i) {
      if (ticks[i] < at_) continue;
      Step(ticks[i]);
      ASSERT_EQ(ValidOf(buffer_), i) << "scan " << i << " is still in the FIFO at tick " << ticks[i];
      Step(ticks[i] + 1);
      ASSERT_EQ(ValidOf(buffer_), i + 1) << "scan " << i << " was sampled at tick " << ticks[i];
    }
    const std::vector<uint16_t> words =
        WordsOf<uint16_t>(buffer_, static_cast<unsigned>(ticks.size()));
    for (unsigned i = 0; i < ticks.size(); ++i) {
      EXPECT_EQ(words[i], Code(Triangle(ticks[i]))) << "scan " << i;
    }
  }

  // A fresh simulator at model time 0 on the manual clock, with the boards loaded: for
  // each test, and for the next case of a loop.
  void Restart() {
    SimTest::SetUp();
    Load(kBoards);
    board_ = Open("T");
    inputs_[0] = inputs_[1] = 0;
    at_ = 0;
  }

  VxBoardHandle board_ = 0;
  VxSubsystemHandle inputs_[2] = {0, 0};
  VxBufferHandle buffer_ = 0;
  unsigned at_ = 0;  // the manual clock, in ticks
};

// Ticks of a run's scans: `count` from each of `starts`.
std::vector<unsigned> Groups(const std::vector<unsigned>& starts, unsigned count) {
  std::vector<unsigned> ticks;
  for (unsigned start : starts) {
    for (unsigned j = 0; j < count; ++j) ticks.push_back(start + j);
  }
  return ticks;
}

struct ClockCase {
  const char* name;
  int mode;
  int source;
  double frequency;
  unsigned count;
  std::vector<unsigned> starts;  // the ticks the groups begin at
  friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
};

// The retrigger clock at 1 kHz / f: retrigger k at k x 1000 / f ticks, a group beginning
// at the first tick at or after it. 300 Hz falls between ticks (3.33, 6.67) except at
// every third. A group of 12 at 100 Hz is still scanning at retrigger 1 (tick 10), which
// is missed. A group as long as the period, or a retrigger faster than the clock, leaves
// no gap.
const ClockCase kClockCases[] = {
    {"Internal", VX_RETRIG_INTERNAL, 0, 100.0, 3, {0, 10, 20}},
    {"SourceSoftware", VX_RETRIG_SOURCE, VX_TRIG_SOFTWARE, 100.0, 3, {0, 10, 20}},
    {"BetweenTicks", VX_RETRIG_INTERNAL, 0, 300.0, 2, {0, 4, 7, 10}},
    {"MissedWhileScanning", VX_RETRIG_INTERNAL, 0, 100.0, 12, {0, 20}},
    {"NoGap", VX_RETRIG_INTERNAL, 0, 100.0, 10, {0, 10}},
    {"FasterThanTheClock", VX_RETRIG_INTERNAL, 0, 5000.0, 2, {0, 2, 4}},
};

class RetriggerClock : public TriggeredScan, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(RetriggerClock, GroupsBeginAtTheRetriggersTicks) {
  const ClockCase& c = GetParam();
  const std::vector<unsigned> ticks = Groups(c.starts, c.count);
  Arm(c.mode, c.source, c.frequency, c.count, static_cast<unsigned>(ticks.size()));
  ExpectScansAt(ticks);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RetriggerClock, ::testing::ValuesIn(kClockCases),
                         [](const ::testing::TestParamInfo<ClockCase>& info) {
                           return std::string(info.param.name);
                         });

// An edge after tick 30 begins a group at tick 31; an edge while a group is being scanned
// is not a retrigger.
TEST_F(TriggeredScan, AnExternalRetriggerBeginsAGroupAtTheTickAfterTheEdge) {
  const struct {
    int mode;
    int source;
  } modes[] = {{VX_RETRIG_EXTERNAL, 0},
               {VX_RETRIG_SOURCE, VX_TRIG_EXTERNAL_POSITIVE},
               {VX_RETRIG_SOURCE, VX_TRIG_EXTERNAL_NEGATIVE}};
  for (const auto& m : modes) {
    SCOPED_TRACE(::testing::Message() << m.mode << " " << m.source);
    Restart();
    Arm(m.mode, m.source, 0.0, 2, 6);
    Step(30);
    EXPECT_EQ(ValidOf(buffer_), 2u) << "only the first group before the edge";
    ASSERT_EQ(vxSimTrigger("T", VX_SS_AI, 0), 0);
    Step(31);
    ASSERT_EQ(vxSimTrigger("T", VX_SS_AI, 0), 0);  // scan 32 is still to come
    Step(80);
    ASSERT_EQ(ValidOf(buffer_), 4u);
    ASSERT_EQ(vxSimTrigger("T", VX_SS_AI, 0), 0);
    ExpectScansAt({0, 1, 31, 32, 81, 82});
  }
}

// AI 1's trigger input is DOUT line 0: with source 306 a group begins at the tick after
// the line falls, not when it rises. The line's state when a group ends is where the
// next wait begins.
TEST_F(TriggeredScan, AWiredRetriggerFollowsItsLine) {
  const VxSubsystemHandle dout = Get(board_, VX_SS_DOUT, 0);
  Arm(VX_RETRIG_SOURCE, VX_TRIG_EXTERNAL_NEGATIVE, 0.0, 2, 4, 1);
  Step(10);
  ASSERT_EQ(vxDaPutSingleValue(dout, 1, 0, 1.0), 0);  // rises: nothing
  Step(20);
  EXPECT_EQ(ValidOf(buffer_), 2u);
  ASSERT_EQ(vxDaPutSingleValue(dout, 0, 0, 1.0), 0);  // falls after tick 20
  ExpectScansAt({0, 1, 21, 22});
}

// DAC code 161 is 2.578125 V: the triangle rises through it at tick 129 and falls through
// it at tick 372.
TEST_F(TriggeredScan, AThresholdRetriggerBeginsAGroupAtTheCrossing) {
  for (const auto& c : {std::make_pair(VX_TRIG_THRESHOLD_POSITIVE, 129u),
                        std::make_pair(VX_TRIG_THRESHOLD_NEGATIVE, 372u)}) {
    SCOPED_TRACE(c.first);
    Restart();
    const VxSubsystemHandle dac = Get(board_, VX_SS_AO, 0);
    ASSERT_EQ(vxDaConfig(dac), 0);
    ASSERT_EQ(vxDaPutSingleValue(dac, 161, 0, 1.0), 0);
    Arm(VX_RETRIG_SOURCE, c.first, 0.0, 3, 6);
    ExpectScansAt({0, 1, 2, c.second, c.second + 1, c.second + 2});
  }
}

// A retrigger follows the start trigger: the first group begins at the external edge,
// and the retrigger clock counts from there.
TEST_F(TriggeredScan, TheFirstGroupBeginsAtTheStartTrigger) {
  const VxSubsystemHandle ss = Input();
  ASSERT_EQ(vxDaSetTrigger(ss, VX_TRIG_EXTERNAL_POSITIVE), 0);
  Arm(VX_RETRIG_INTERNAL, 0, 100.0, 2, 4);
  Step(40);
  EXPECT_EQ(ValidOf(buffer_), 0u);
  ASSERT_EQ(vxSimTrigger("T", VX_SS_AI, 0), 0);
  ExpectScansAt({41, 42, 51, 52});
}

// The post-trigger scans are scans taken: a reference between groups (after tick 5) is
// followed by four more scans, the run ending at the tick after the last (tick 21).
TEST_F(TriggeredScan, PostTriggerScansCountOnlyScansTaken) {
  Receiver receiver;
  const VxSubsystemHandle ss = Input();
  ASSERT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), 5), 0);
  ASSERT_EQ(vxDaSetReferenceTrigger(ss, VX_TRIG_EXTERNAL_POSITIVE), 0);
  ASSERT_EQ(vxDaSetPostTriggerScanCount(ss, 4), 0);
  Arm(VX_RETRIG_INTERNAL, 0, 100.0, 3, 40);
  Step(5);
  ASSERT_EQ(vxSimTrigger("T", VX_SS_AI, 0), 0);
  Step(20);
  EXPECT_EQ(RunStateOf(ss), VX_RUNSTATE_RUNNING);
  Step(21);
  EXPECT_EQ(RunStateOf(ss), VX_RUNSTATE_IDLE);
  ASSERT_EQ(ValidOf(buffer_), 7u);
  const std::vector<uint16_t> words = WordsOf<uint16_t>(buffer_, 7);
  EXPECT_EQ(words.back(), Code(Triangle(20)));
  EXPECT_TRUE(receiver.WaitFor(VX_MSG_QUEUE_STOPPED, 1));
  EXPECT_EQ(Messages(receiver.Take()),
            (std::vector<unsigned>{VX_MSG_BUFFER_DONE, VX_MSG_QUEUE_STOPPED}));
}

// An orderly stop finishes the buffer in progress; between groups no scan would come
// soon (or ever, without the retrigger), so the run ends at the next tick with the scans
// it holds.
TEST_F(TriggeredScan, AnOrderlyStopBetweenGroupsEndsAtTheNextTick) {
  Receiver receiver;
  const VxSubsystemHandle ss = Input();
  ASSERT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), 5), 0);
  Arm(VX_RETRIG_EXTERNAL, 0, 0.0, 3, 10);
  Step(8);
  ASSERT_EQ(vxDaStop(ss), 0);
  EXPECT_EQ(RunStateOf(ss), VX_RUNSTATE_RUNNING);
  Step(9);
  EXPECT_EQ(RunStateOf(ss), VX_RUNSTATE_IDLE);
  EXPECT_EQ(QueuesOf(ss), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(ValidOf(buffer_), 3u);
  EXPECT_TRUE(receiver.WaitFor(VX_MSG_QUEUE_STOPPED, 1));
  EXPECT_EQ(Messages(receiver.Take()),
            (std::vector<unsigned>{VX_MSG_BUFFER_DONE, VX_MSG_QUEUE_STOPPED}));
}

TEST_F(TriggeredScan, SettingsThatCannotRetriggerAreRefused) {
  const VxSubsystemHandle ss = Input();
  EXPECT_EQ(vxDaSetTriggeredScanCount(ss, 0), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetRetriggerSource(ss, 777), VXE_INVALID_ARGUMENT);
  ASSERT_EQ(vxSimSetCapability("T", VX_SS_AI, 0, 18, 0), 0);
  EXPECT_EQ(vxDaSetRetriggerSource(ss, VX_TRIG_THRESHOLD_POSITIVE), VXE_NOT_SUPPORTED);
  // The retrigger clock needs a frequency.
  ASSERT_EQ(vxDaSetTriggeredScanEnable(ss, 1), 0);
  EXPECT_EQ(vxDaConfig(ss), VXE_INVALID_ARGUMENT);
  EXPECT_NE(std::string(vxSimLastError()).find("retrigger frequency"), std::string::npos);
  ASSERT_EQ(vxDaSetRetriggerMode(ss, VX_RETRIG_EXTERNAL), 0);
  EXPECT_EQ(vxDaConfig(ss), 0);
}

// At speed 0 a run between groups that waits for an edge keeps to real time, as one
// waiting for its start trigger does, so the host gets in and gives the edge.
TEST_F(TriggeredScan, AtSpeedZeroARunWaitingForARetriggerLetsTheHostIn) {
  Load(R"({"clock": "realtime", "speed": 0, "boards": [{"name": "Z", "subsystems": [
    {"type": 0, "element": 0, "channels": 1}]}]})");
  const VxSubsystemHandle ss = Subsystem("Z", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetTriggeredScanEnable(ss, 1), 0);
  ASSERT_EQ(vxDaSetTriggeredScanCount(ss, 2), 0);
  ASSERT_EQ(vxDaSetRetriggerMode(ss, VX_RETRIG_EXTERNAL), 0);
  const VxBufferHandle buffer = NewBuffer(4, 2);
  ASSERT_EQ(vxDaPutBuffer(ss, buffer), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  const auto begin = std::chrono::steady_clock::now();
  while (ValidOf(buffer) < 2) {
    ASSERT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
  }
  EXPECT_EQ(RunStateOf(ss), VX_RUNSTATE_RUNNING);
  ASSERT_EQ(vxSimTrigger("Z", VX_SS_AI, 0), 0);
  while (ValidOf(buffer) < 4) {
    ASSERT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
  }
  ASSERT_EQ(vxDaAbort(ss), 0);
}

}  // namespace
