// Start and reference triggers of clocked runs on the manual clock: a run waiting for its
// trigger fills nothing; its first scan is the one of the tick at which a threshold is
// crossed, or the first after an external edge came (vxSimTrigger, or a port line or
// output wired as its trigger input); a software trigger begins at once. A reference
// trigger ends the run after its post-trigger scans.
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
constexpr unsigned kScans = 10;  // scans of each input buffer

// Channel 0: a 5 V triangle of 1 Hz, 0.02 V per tick rising up to 5 V at 0.25 s, then
// falling. D compares through its 8-bit threshold DAC (AO 1, the highest output
// element); O compares levels itself on channels 0 and 1.
const char* const kBoards = R"({"clock": "manual", "boards": [
  {"name": "D", "subsystems": [
    {"type": 0, "element": 0, "channels": 4, "gains": [1, 2], "signals": {
       "0": {"shape": "triangle", "amplitude": 5, "frequency": 1}}},
    {"type": 1, "element": 0, "channels": 1},
    {"type": 1, "element": 1, "channels": 1, "resolution": 8, "clock": null}]},
  {"name": "O", "subsystems": [
    {"type": 0, "element": 0, "channels": 4, "values": {"105": [[0, 0], [1, 0]]},
     "signals": {"0": {"shape": "triangle", "amplitude": 5, "frequency": 1}}}]}]})";

// The 16-bit binary code of `volts` on -10..10 V, as the board converts a sample.
uint16_t Code(double volts) {
  return static_cast<uint16_t>(std::lround((volts + 10.0) / 20.0 * 65536.0));
}

class StartTrigger : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    Load(kBoards);
  }

  // Sets the threshold DAC of board D to `code` (-10 V + code x 20 / 256 V).
  static void SetDac(int32_t code) {
    const VxSubsystemHandle dac = Subsystem("D", VX_SS_AO, 1);
    ASSERT_EQ(vxDaConfig(dac), 0);
    ASSERT_EQ(vxDaPutSingleValue(dac, code, 0, 1.0), 0) << vxSimLastError();
  }

  // An input of `board` listing channel 0 at `gain`, one buffer queued, started with
  // `trigger`; with `ownLevel` the threshold channel 0 compares with that level.
  VxSubsystemHandle StartInput(const char* board, unsigned trigger, double gain = 1.0,
                               double ownLevel = NAN) {
    const VxSubsystemHandle ss = Subsystem(board, VX_SS_AI, 0);
    EXPECT_EQ(vxDaSetChannelListSize(ss, 1), 0);
    EXPECT_EQ(vxDaSetChannelListEntry(ss, 0, 0), 0);
    EXPECT_EQ(vxDaSetChannelListGain(ss, 0, gain), 0);
    EXPECT_EQ(vxDaSetTrigger(ss, trigger), 0) << vxSimLastError();
    if (!std::isnan(ownLevel)) {
      EXPECT_EQ(vxDaSetThresholdChannel(ss, 0), 0);
      EXPECT_EQ(vxDaSetThresholdLevel(ss, ownLevel), 0);
    }
    buffer_ = NewBuffer(kScans, 2);
    EXPECT_EQ(vxDaPutBuffer(ss, buffer_), 0);
    EXPECT_EQ(vxDaConfig(ss), 0);
    EXPECT_EQ(vxDaStart(ss), 0);
    now_ = 0.0;
    return ss;
  }

  // The first scan is sampled at tick `first` and written at the next: until then the
  // buffer stays empty.
  void ExpectFirstScanAt(unsigned first, uint16_t code) {
    Step(first);
    EXPECT_EQ(ValidOf(buffer_), 0u) << "scan " << first << " is still in the FIFO";
    Step(first + 1);
    ASSERT_EQ(ValidOf(buffer_), 1u) << "the first scan was written at tick " << first + 1;
    EXPECT_EQ(WordsOf<uint16_t>(buffer_, 1)[0], code);
  }

  // Moves the manual clock to `ticks` ticks after the start (which was at model time 0).
  void Step(unsigned ticks) {
    ASSERT_EQ(vxSimAdvance(ticks * kTick - now_), 0);
    now_ = ticks * kTick;
  }

  VxBufferHandle buffer_ = 0;
  double now_ = 0.0;
};

struct ThresholdCase {
  const char* name;
  const char* board;
  unsigned trigger;
  double gain;
  int32_t dacCode;  // board D: the DAC's code
  double ownLevel;  // board O: the level of its own comparison (NAN: none)
  unsigned firstTick;
  double firstVolts;  // the volts the board converts for the first scan (gain applied)
  friend void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }
};

// The DAC's code 161 is 2.578125 V: the triangle (0.02 V a tick) rises through it between
// ticks 128 and 129 and falls through it between ticks 371 and 372 (5 V - 0.02 V x 122).
// At gain 2 the comparison sees twice the input: 1.30 V at tick 65 is the first at or
// above 1.2890625 V. Board O compares with its own level, the input itself.
const ThresholdCase kThresholdCases[] = {
    {"DacRising", "D", VX_TRIG_THRESHOLD_POSITIVE, 1.0, 161, NAN, 129, 2.58},
    {"DacFalling", "D", VX_TRIG_THRESHOLD_NEGATIVE, 1.0, 161, NAN, 372, 2.56},
    {"DacRisingAtGain2", "D", VX_TRIG_THRESHOLD_POSITIVE, 2.0, 161, NAN, 65, 2.60},
    {"OwnLevelRising", "O", VX_TRIG_THRESHOLD_POSITIVE, 1.0, 0, 1.01, 51, 1.02},
    {"OwnLevelFalling", "O", VX_TRIG_THRESHOLD_NEGATIVE, 1.0, 0, 1.01, 450, 1.00},
};

class ThresholdTrigger : public StartTrigger,
                         public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThresholdTrigger, TheFirstScanIsTheOneThatCrossesTheLevel) {
  const ThresholdCase& c = GetParam();
  if (c.dacCode != 0) SetDac(c.dacCode);
  StartInput(c.board, c.trigger, c.gain, c.ownLevel);
  ExpectFirstScanAt(c.firstTick, Code(c.firstVolts));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ThresholdTrigger, ::testing::ValuesIn(kThresholdCases),
                         [](const ::testing::TestParamInfo<ThresholdCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(StartTrigger, AThresholdThatIsNeverCrossedLeavesTheBuffersEmptyUntilStopped) {
  SetDac(200);  // 5.625 V: above the triangle's peak
  const VxSubsystemHandle ss = StartInput("D", VX_TRIG_THRESHOLD_POSITIVE);
  Step(2000);
  EXPECT_EQ(ValidOf(buffer_), 0u);
  EXPECT_EQ(RunStateOf(ss), VX_RUNSTATE_RUNNING);
  // Nothing is in progress: an orderly stop ends the run at once, the buffer ready again.
  ASSERT_EQ(vxDaStop(ss), 0);
  EXPECT_EQ(RunStateOf(ss), VX_RUNSTATE_IDLE);
  EXPECT_EQ(QueuesOf(ss), (std::vector<int>{1, 0, 0}));
}

TEST_F(StartTrigger, ASoftwareTriggerBeginsAtTheStart) {
  const VxSubsystemHandle ss = StartInput("D", VX_TRIG_SOFTWARE);
  ASSERT_EQ(vxSimTrigger("D", VX_SS_AI, 0), 0);  // an edge nobody waits for changes nothing
  ExpectFirstScanAt(0, Code(0.0));
  EXPECT_EQ(RunStateOf(ss), VX_RUNSTATE_RUNNING);
}

// An external edge after tick 50 (the clock stands at tick 50, which the run has passed):
// tick 51, 1.02 V, is the first scan, whichever edge the run waits for.
TEST_F(StartTrigger, AnExternalTriggerBeginsAtTheNextTickAfterTheEdge) {
  for (const unsigned trigger : {VX_TRIG_EXTERNAL_POSITIVE, VX_TRIG_EXTERNAL_NEGATIVE}) {
    SCOPED_TRACE(trigger);
    ASSERT_EQ(vxSimReset(), 0);
    ASSERT_EQ(vxSimSetClock(1), 0);
    Load(kBoards);
    StartInput("D", trigger);
    Step(50);
    EXPECT_EQ(ValidOf(buffer_), 0u) << "nothing before the edge";
    ASSERT_EQ(vxSimTrigger("D", VX_SS_AI, 0), 0);
    ExpectFirstScanAt(51, Code(1.02));
    Step(51 + kScans);
    EXPECT_EQ(ValidOf(buffer_), kScans);
    EXPECT_EQ(WordsOf<uint16_t>(buffer_, kScans).back(), Code(0.02 * (51 + kScans - 1)));
  }
}

TEST_F(StartTrigger, AnExternalTriggerRightAfterTheStartBeginsAtTickZero) {
  StartInput("D", VX_TRIG_EXTERNAL_POSITIVE);
  ASSERT_EQ(vxSimTrigger("D", VX_SS_AI, 0), 0);
  ExpectFirstScanAt(0, Code(0.0));
}

TEST_F(StartTrigger, AnOutputWaitingForAnExternalTriggerPlaysNothingBeforeIt) {
  const VxSubsystemHandle ss = Subsystem("D", VX_SS_AO, 0);
  ASSERT_EQ(vxDaSetTrigger(ss, VX_TRIG_EXTERNAL_NEGATIVE), 0);
  ASSERT_EQ(vxDaPutBuffer(ss, OutputBuffer<uint16_t>({1000, 2000, 3000})), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  long long code = -1;
  ASSERT_EQ(vxSimAdvance(0.0205), 0);
  EXPECT_EQ(vxSimLastOutput("D", VX_SS_AO, 0, 0, &code), VXE_NO_VALUE);
  ASSERT_EQ(vxSimTrigger("D", VX_SS_AO, 0), 0);
  ASSERT_EQ(vxSimAdvance(0.001), 0);  // tick 21: the first scan
  ASSERT_EQ(vxSimLastOutput("D", VX_SS_AO, 0, 0, &code), 0);
  EXPECT_EQ(code, 1000);
  ASSERT_EQ(vxSimAdvance(0.001), 0);
  ASSERT_EQ(vxSimLastOutput("D", VX_SS_AO, 0, 0, &code), 0);
  EXPECT_EQ(code, 2000);
}

TEST_F(StartTrigger, TriggeringAMissingSubsystemIsRefused) {
  EXPECT_EQ(vxSimTrigger("X", VX_SS_AI, 0), VXE_BOARD_NOT_FOUND);
  EXPECT_EQ(vxSimTrigger("D", VX_SS_CT, 0), VXE_NOT_SUPPORTED);
}

// Trigger inputs wired in the description: input 0's to line 1 of DOUT 0, input 1's to
// AO 0 channel 0 (high at or above 2 V). Both AIs carry the triangle on channel 0.
const char* const kWiredBoards = R"({"clock": "manual", "boards": [
  {"name": "W", "subsystems": [
    {"type": 0, "element": 0, "channels": 1,
     "signals": {"0": {"shape": "triangle", "amplitude": 5, "frequency": 1}},
     "triggerInput": {"board": "W", "type": 3, "element": 0, "line": 1}},
    {"type": 0, "element": 1, "channels": 1,
     "signals": {"0": {"shape": "triangle", "amplitude": 5, "frequency": 1}},
     "triggerInput": {"board": "W", "type": 1, "element": 0, "channel": 0, "level": 2.0}},
    {"type": 1, "element": 0, "channels": 1},
    {"type": 3, "element": 0, "lines": 8}]}]})";

class WiredTrigger : public StartTrigger {
 protected:
  void SetUp() override {
    StartTrigger::SetUp();
    Load(kWiredBoards);
    board_ = Open("W");
  }

  // Starts input `element` on an external trigger; the other setup as StartInput's.
  void StartOn(int element, unsigned trigger) {
    const VxSubsystemHandle ss = Get(board_, VX_SS_AI, element);
    ASSERT_EQ(vxDaSetTrigger(ss, trigger), 0);
    buffer_ = NewBuffer(kScans, 2);
    ASSERT_EQ(vxDaPutBuffer(ss, buffer_), 0);
    ASSERT_EQ(vxDaConfig(ss), 0);
    ASSERT_EQ(vxDaStart(ss), 0);
    now_ = 0.0;
  }

  void WritePort(uint32_t value) {
    if (dout_ == 0) dout_ = Get(board_, VX_SS_DOUT, 0);
    ASSERT_EQ(vxDaPutSingleValue(dout_, static_cast<int32_t>(value), 0, 1.0), 0);
  }

  void WriteVolts(double volts) {
    if (ao_ == 0) {
      ao_ = Get(board_, VX_SS_AO, 0);
      ASSERT_EQ(vxDaSetDataFlow(ao_, VX_DATAFLOW_SINGLE_VALUE), 0);
      ASSERT_EQ(vxDaConfig(ao_), 0);
    }
    ASSERT_EQ(vxDaPutSingleValue(ao_, Code(volts), 0, 1.0), 0) << vxSimLastError();
  }

  VxBoardHandle board_ = 0;
  VxSubsystemHandle dout_ = 0;
  VxSubsystemHandle ao_ = 0;
};

// The line's edge between ticks 40 and 41 (written after the clock passed tick 40) makes
// tick 41 the first scan; another line's edge, or the wrong direction, does nothing.
TEST_F(WiredTrigger, ARisingEdgeOfTheWiredLineStartsTheRun) {
  StartOn(0, VX_TRIG_EXTERNAL_POSITIVE);
  Step(20);
  WritePort(0x01);  // line 0
  Step(40);
  WritePort(0x03);  // line 1 rises
  ExpectFirstScanAt(41, Code(0.82));
}

TEST_F(WiredTrigger, AFallingEdgeOfTheWiredLineStartsTheRun) {
  WritePort(0x02);  // high before the start: no edge yet
  StartOn(0, VX_TRIG_EXTERNAL_NEGATIVE);
  Step(20);
  WritePort(0x06);
  Step(30);
  WritePort(0x04);  // line 1 falls
  ExpectFirstScanAt(31, Code(0.62));
}

TEST_F(WiredTrigger, AnAnalogOutputPassingTheLevelStartsTheRun) {
  StartOn(1, VX_TRIG_EXTERNAL_POSITIVE);
  WriteVolts(1.9);
  Step(10);
  WriteVolts(2.1);
  ExpectFirstScanAt(11, Code(0.22));
}

TEST_F(WiredTrigger, BadTriggerInputsAreRefusedNamingThePlace) {
  struct Bad {
    const char* input;
    const char* reason;
  };
  const Bad cases[] = {
      {R"({"type": 3, "line": 0})", "needs \"board\" and \"type\""},
      {R"({"board": "V", "type": 0})", "must be 1 (an AO channel), 2 or 3"},
      {R"({"board": "V", "type": 3, "element": 1})", "which does not exist"},
      {R"({"board": "V", "type": 3, "line": 8})", "line 8, which the port does not have"},
      {R"({"board": "V", "type": 1, "channel": 2})", "channel 2, which the output does not have"},
      {R"({"board": "V", "type": 3, "channel": 0})", "a port line takes \"line\""},
      {R"({"board": "V", "type": 1, "line": 0})", "an analog output takes \"channel\""},
      {R"({"board": "V", "type": 3, "pin": 0})", "unknown key \"pin\""},
  };
  for (const Bad& c : cases) {
    const std::string json = std::string(R"({"boards": [{"name": "V", "subsystems": [
          {"type": 1, "element": 0, "channels": 2}, {"type": 3, "element": 0, "lines": 8},
          {"type": 0, "element": 0, "triggerInput": )") +
                             c.input + "}]}]}";
    EXPECT_EQ(vxSimLoadConfig(json.c_str()), VXE_INVALID_ARGUMENT) << c.input;
    const std::string error = vxSimLastError();
    EXPECT_NE(error.find("boards[0].subsystems[2]"), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_EQ(vxSimLoadConfig(R"({"boards": [{"name": "V", "subsystems": [
    {"type": 3, "element": 0}, {"type": 2, "element": 0,
     "triggerInput": {"board": "V", "type": 3}}]}]})"),
            VXE_INVALID_ARGUMENT);
  EXPECT_NE(std::string(vxSimLastError()).find("does not apply"), std::string::npos);
}

// Reference triggers: the run goes on from its start until the reference comes, keeps the
// post-trigger scans from the reference's tick on, then ends, its last buffer finished
// with the scans it holds. Two buffers of 40 scans of the triangle on channel 0 of board D.
class ReferenceTrigger : public StartTrigger {
 protected:
  void SetUp() override {
    StartTrigger::SetUp();
    ss_ = Subsystem("D", VX_SS_AI, 0);
    ASSERT_EQ(vxDaSetNotificationWindow(ss_, receiver_.Target(), 5), 0);
  }

  void Start(unsigned reference, unsigned postScans) {
    ASSERT_EQ(vxDaSetReferenceTrigger(ss_, reference), 0) << vxSimLastError();
    ASSERT_EQ(vxDaSetReferenceThresholdChannel(ss_, 0), 0);
    ASSERT_EQ(vxDaSetReferenceThresholdLevel(ss_, 1.01), 0);
    ASSERT_EQ(vxDaSetPostTriggerScanCount(ss_, postScans), 0);
    for (VxBufferHandle& b : buffers_) {
      b = NewBuffer(40, 2);
      ASSERT_EQ(vxDaPutBuffer(ss_, b), 0);
    }
    ASSERT_EQ(vxDaConfig(ss_), 0);
    ASSERT_EQ(vxDaStart(ss_), 0);
    now_ = 0.0;
  }

  // The run ends at tick `end`, having written scans 0 .. end - 1 (the triangle's 0.02 V a
  // tick): running before, idle with both buffers done after.
  void ExpectEndAt(unsigned end) {
    Step(end - 1);
    EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);
    Step(end);
    EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
    EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(ValidOf(buffers_[0]), 40u);
    ASSERT_EQ(ValidOf(buffers_[1]), end - 40);
    EXPECT_EQ(WordsOf<uint16_t>(buffers_[1], end - 40).back(), Code(0.02 * (end - 1)));
    EXPECT_TRUE(receiver_.WaitFor(VX_MSG_QUEUE_STOPPED, 1));
    EXPECT_EQ(
        Messages(receiver_.Take()),
        (std::vector<unsigned>{VX_MSG_BUFFER_DONE, VX_MSG_BUFFER_DONE, VX_MSG_QUEUE_STOPPED}));
    Step(end + 100);
    EXPECT_EQ(ValidOf(buffers_[1]), end - 40) << "nothing after the end";
  }

  Receiver receiver_;
  VxSubsystemHandle ss_ = 0;
  VxBufferHandle buffers_[2] = {0, 0};
};

// The triangle rises through 1.01 V at tick 51: scans 51..55 are the five post-trigger
// scans, and the run ends at tick 56, when scan 55 is written.
TEST_F(ReferenceTrigger, AThresholdReferenceEndsThePostTriggerScansAfterIt) {
  Start(VX_TRIG_THRESHOLD_POSITIVE, 5);
  ExpectEndAt(56);
}

// An edge after tick 60 is the reference at tick 61; without post-trigger scans the run
// ends there, keeping the scans before it.
TEST_F(ReferenceTrigger, AnExternalReferenceWithoutPostTriggerScansEndsAtOnce) {
  Start(VX_TRIG_EXTERNAL_NEGATIVE, 0);
  Step(60);
  ASSERT_EQ(vxSimTrigger("D", VX_SS_AI, 0), 0);
  ExpectEndAt(61);
}

TEST_F(ReferenceTrigger, ASoftwareReferenceNeverEndsTheRun) {
  Start(VX_TRIG_SOFTWARE, 5);
  ASSERT_EQ(vxSimTrigger("D", VX_SS_AI, 0), 0);
  Step(79);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);
  EXPECT_EQ(ValidOf(buffers_[1]), 39u);
}

// At speed 0 a clocked run moves as fast as its buffers allow; one waiting for a trigger
// that never comes must keep to real time, else the clock thread would look for it
// forever and never let the host in. Input 1's short run ends first (the waiting run was
// held back by its ticks until then); the host then keeps calling for a while.
TEST_F(StartTrigger, AtSpeedZeroARunWaitingForItsTriggerLetsTheHostIn) {
  Load(R"({"clock": "realtime", "speed": 0, "boards": [{"name": "Z", "subsystems": [
    {"type": 0, "element": 0, "channels": 1, "signals": {"0": {"shape": "dc", "value": 0}}},
    {"type": 0, "element": 1, "channels": 1},
    {"type": 1, "element": 0, "channels": 1, "resolution": 8, "clock": null}]}]})");
  const VxBoardHandle board = Open("Z");
  const VxSubsystemHandle waiting = Get(board, VX_SS_AI, 0);
  const VxSubsystemHandle other = Get(board, VX_SS_AI, 1);
  ASSERT_EQ(vxDaSetTrigger(waiting, VX_TRIG_THRESHOLD_POSITIVE), 0);
  for (const VxSubsystemHandle ss : {waiting, other}) {
    ASSERT_EQ(vxDaPutBuffer(ss, NewBuffer(4, 2)), 0);
    ASSERT_EQ(vxDaConfig(ss), 0);
  }
  ASSERT_EQ(vxDaStart(waiting), 0);
  ASSERT_EQ(vxDaStart(other), 0);
  const auto begin = std::chrono::steady_clock::now();
  while (RunStateOf(other) == VX_RUNSTATE_RUNNING) {
    ASSERT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
  }
  const auto ended = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - ended < std::chrono::milliseconds(20)) {
    EXPECT_EQ(QueuesOf(waiting), (std::vector<int>{0, 0, 1}));
  }
  ASSERT_EQ(vxDaAbort(waiting), 0);
}

}  // namespace
