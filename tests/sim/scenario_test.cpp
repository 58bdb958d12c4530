// Scenarios: events at model times, fired as model time passes them (after the runs'
// ticks at their instant), shown in the call log as control lines, and refused at load
// with the event named when bad.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "notify_receiver.h"
#include "sim_fixture.h"
#include "stream_helpers.h"

namespace {

constexpr double kTick = 0.001;  // the default 1 kHz clock
constexpr unsigned kScans = 10;  // scans of each input buffer

// Board D: an input whose channel 0 is a 5 V triangle of 1 Hz (0.02 V per tick at first)
// and channel 2 a fixed 0 V, an output and a digital input. Board E stands by.
std::string Boards(const std::string& scenario) {
  return R"({"clock": "manual", "boards": [
    {"name": "D", "subsystems": [
      {"type": 0, "element": 0, "channels": 4, "signals": {
         "0": {"shape": "triangle", "amplitude": 5, "frequency": 1},
         "2": {"shape": "dc", "value": 0}}},
      {"type": 1, "element": 0, "channels": 1},
      {"type": 2, "element": 0}]},
    {"name": "E", "subsystems": [{"type": 2, "element": 0}]}],
    "scenario": )" +
         scenario + "}";
}

uint16_t Code(double volts) {
  return static_cast<uint16_t>(std::lround((volts + 10.0) / 20.0 * 65536.0));
}

class Scenario : public SimTest {
 protected:
  // An input of D listing channel 0, `buffers` buffers queued, started with `trigger`.
  VxSubsystemHandle StartInput(unsigned buffers, unsigned trigger = VX_TRIG_SOFTWARE) {
    ss_ = Subsystem("D", VX_SS_AI, 0);
    EXPECT_EQ(vxDaSetNotificationWindow(ss_, receiver_.Target(), 7), 0);
    EXPECT_EQ(vxDaSetChannelListSize(ss_, 1), 0);
    EXPECT_EQ(vxDaSetChannelListEntry(ss_, 0, 0), 0);
    EXPECT_EQ(vxDaSetTrigger(ss_, trigger), 0);
    for (unsigned i = 0; i < buffers; ++i) {
      buffers_.push_back(NewBuffer(kScans, 2));
      EXPECT_EQ(vxDaPutBuffer(ss_, buffers_.back()), 0);
    }
    EXPECT_EQ(vxDaConfig(ss_), 0);
    EXPECT_EQ(vxDaStart(ss_), 0);
    return ss_;
  }

  // Moves the manual clock to `ticks` ticks after the start (model time 0); with
  // `recycle`, as a program would, every finished buffer goes straight back.
  void Step(unsigned ticks, bool recycle = false) {
    while (now_ < ticks) {
      ASSERT_EQ(vxSimAdvance((now_ + 1) * kTick - now_ * kTick), 0);
      ++now_;
      while (recycle) {
        const VxBufferHandle b = TakeDone(ss_);
        if (b == 0) break;
        ASSERT_EQ(vxDaPutBuffer(ss_, b), 0);
      }
    }
  }

  static int32_t Single(VxSubsystemHandle ss, int channel) {
    int32_t value = -1;
    EXPECT_EQ(vxDaGetSingleValue(ss, &value, channel, 1.0), 0) << vxSimLastError();
    return value;
  }

  Receiver receiver_;
  VxSubsystemHandle ss_ = 0;
  std::vector<VxBufferHandle> buffers_;
  unsigned now_ = 0;  // ticks since model time 0
};

// The edge comes after the ticks at its instant (tick 50): tick 51, 1.02 V, is the first
// scan, as after vxSimTrigger at that time.
TEST_F(Scenario, ATriggerEventStartsARunWaitingForAnExternalTrigger) {
  Load(Boards(R"([{"at": 0.05, "event": "trigger", "board": "D", "type": 0}])"));
  StartInput(1, VX_TRIG_EXTERNAL_POSITIVE);
  Step(51);
  EXPECT_EQ(ValidOf(buffers_[0]), 0u) << "scan 51 is still in the FIFO";
  Step(52);
  ASSERT_EQ(ValidOf(buffers_[0]), 1u);
  EXPECT_EQ(WordsOf<uint16_t>(buffers_[0], 1)[0], Code(1.02));
}

TEST_F(Scenario, ASetInputEventFixesAnAnalogChannelOrAPort) {
  Load(Boards(R"([{"at": 0.5, "event": "setInput", "board": "D", "type": 0, "channel": 2,
                   "value": 2.5},
                  {"at": 0.5, "event": "setInput", "board": "D", "type": 2, "value": 165}])"));
  const VxBoardHandle board = Open("D");
  const VxSubsystemHandle ai = Get(board, VX_SS_AI, 0);
  const VxSubsystemHandle din = Get(board, VX_SS_DIN, 0);
  ASSERT_EQ(vxDaConfig(ai), 0);
  ASSERT_EQ(vxDaConfig(din), 0);
  ASSERT_EQ(vxSimAdvance(0.4999), 0);
  EXPECT_EQ(Single(ai, 2), Code(0.0));
  ASSERT_EQ(vxSimAdvance(0.0001), 0);
  EXPECT_EQ(Single(ai, 2), Code(2.5));
  EXPECT_EQ(Single(din, 0), 165);
}

TEST_F(Scenario, AFailCallEventFailsTheNamedCallFromItsTimeOn) {
  Load(Boards(R"([{"at": 0.25, "event": "failCall", "call": "vxDaGetSingleValue", "code": 9,
                   "times": 2}])"));
  const VxSubsystemHandle ai = Subsystem("D", VX_SS_AI, 0);
  ASSERT_EQ(vxDaConfig(ai), 0);
  int32_t value = 0;
  EXPECT_EQ(vxDaGetSingleValue(ai, &value, 0, 1.0), 0);
  ASSERT_EQ(vxSimAdvance(0.25), 0);
  EXPECT_EQ(vxDaGetSingleValue(ai, &value, 0, 1.0), 9);
  EXPECT_EQ(vxDaGetSingleValue(ai, &value, 0, 1.0), 9);
  EXPECT_EQ(vxDaGetSingleValue(ai, &value, 0, 1.0), 0);
}

// Two buffers that a program gives back as soon as they are done: the run would go on
// for ever, but while completions stall none comes back, the second one fills and the
// next scan finds no buffer: the run ends (an overrun). The host hears of it when the
// stall ends: both buffer-dones, then the queue-done, and it gets both buffers back.
TEST_F(Scenario, AStallLongEnoughOverrunsAnInputThatRecyclesItsBuffers) {
  Load(Boards(R"([{"at": 0.005, "event": "stall", "board": "D", "type": 0, "for": 0.03}])"));
  StartInput(2);
  Step(15, true);
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{0, 0, 2})) << "the first buffer is held back";
  Step(21, true);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  EXPECT_TRUE(receiver_.Take().empty());
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{0, 0, 2}));
  Step(35, true);
  EXPECT_EQ(Messages(receiver_.Take()),
            (std::vector<unsigned>{VX_MSG_BUFFER_DONE, VX_MSG_BUFFER_DONE, VX_MSG_QUEUE_DONE}));
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{2, 0, 0})) << "both came back and were queued again";
  EXPECT_EQ(WordsOf<uint16_t>(buffers_[1], kScans).back(), Code(0.02 * 19));
}

// A shorter stall only delays: its end hands the held buffer over with its buffer-done,
// the program gives it back and the run goes on with every scan.
TEST_F(Scenario, AShortStallDelaysTheBufferDoneToItsEnd) {
  Load(Boards(R"([{"at": 0.005, "event": "stall", "board": "D", "type": 0, "for": 0.01}])"));
  StartInput(2);
  Step(14, true);
  EXPECT_TRUE(receiver_.Take().empty());
  Step(15, true);
  EXPECT_EQ(Messages(receiver_.Take()), (std::vector<unsigned>{VX_MSG_BUFFER_DONE}));
  Step(60, true);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);
  EXPECT_EQ(Messages(receiver_.Take()).size(), 5u);  // buffers done at ticks 20..60
}

TEST_F(Scenario, AnEndRunEventEndsTheRunAsIfTheBoardFinished) {
  Load(Boards(R"([{"at": 0.1, "event": "endRun", "board": "D", "type": 0}])"));
  StartInput(100);
  Step(99);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);
  Step(100);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  EXPECT_EQ(ValidOf(buffers_[9]), kScans) << "the scans up to the end are kept";
}

int CollectBoard(const char* name, int64_t user) {
  reinterpret_cast<std::vector<std::string>*>(static_cast<intptr_t>(user))->emplace_back(name);
  return 1;
}

std::vector<std::string> BoardNames() {
  std::vector<std::string> names;
  EXPECT_EQ(vxDaEnumBoards(&CollectBoard, static_cast<int64_t>(reinterpret_cast<intptr_t>(&names))),
            0);
  return names;
}

// While unplugged, every call on the board, by name or by handle, answers "not found"
// and the board is not listed; its run ended. The other board carries on; plugged back,
// the handles work again.
TEST_F(Scenario, AnUnpluggedBoardAnswersNotFoundUntilPluggedBack) {
  Load(Boards(R"([{"at": 0.2, "event": "unplug", "board": "D", "for": 0.3},
                  {"at": 1.0, "event": "unplug", "board": "D"},
                  {"at": 1.5, "event": "plug", "board": "D"}])"));
  StartInput(100);
  const VxSubsystemHandle din = Subsystem("D", VX_SS_DIN, 0);
  const VxSubsystemHandle other = Subsystem("E", VX_SS_DIN, 0);
  ASSERT_EQ(vxDaConfig(din), 0);
  ASSERT_EQ(vxDaConfig(other), 0);
  ASSERT_EQ(vxSimAdvance(0.25), 0);
  int32_t value = 0;
  VxBoardHandle board = 0;
  int state = -1;
  EXPECT_EQ(vxDaGetSingleValue(din, &value, 0, 1.0), VXE_BOARD_NOT_FOUND);
  EXPECT_EQ(vxDaGetRunState(ss_, &state), VXE_BOARD_NOT_FOUND);
  EXPECT_EQ(vxDaOpenBoard("D", &board), VXE_BOARD_NOT_FOUND);
  EXPECT_EQ(vxDaGetSingleValue(other, &value, 0, 1.0), 0);
  EXPECT_EQ(BoardNames(), (std::vector<std::string>{"E"}));
  EXPECT_NE(Log().find("vxDaGetSingleValue(S2, *, 0, 1) = 2\n"), std::string::npos) << Log();
  ASSERT_EQ(vxSimAdvance(0.25), 0);
  EXPECT_EQ(vxDaGetSingleValue(din, &value, 0, 1.0), 0);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE) << "the run ended at the unplug";
  EXPECT_EQ(BoardNames(), (std::vector<std::string>{"D", "E"}));
  ASSERT_EQ(vxSimAdvance(0.75), 0);
  EXPECT_EQ(vxDaGetSingleValue(din, &value, 0, 1.0), VXE_BOARD_NOT_FOUND);
  ASSERT_EQ(vxSimAdvance(0.5), 0);
  EXPECT_EQ(vxDaGetSingleValue(din, &value, 0, 1.0), 0);
}

// Each event joins the log as the control call it amounts to, among the driver's calls.
TEST_F(Scenario, FiredEventsAppearInTheCallLogAsControlLines) {
  Load(Boards(R"([{"at": 0.1, "event": "trigger", "board": "D", "type": 0},
                  {"at": 0.2, "event": "setInput", "board": "D", "type": 0, "channel": 1,
                   "value": 1.5},
                  {"at": 0.3, "event": "failCall", "call": "vxDaStart", "code": 6},
                  {"at": 0.4, "event": "stall", "board": "D", "type": 0, "for": 0.1},
                  {"at": 0.6, "event": "endRun", "board": "D", "type": 0},
                  {"at": 0.7, "event": "unplug", "board": "E", "for": 0.1}])"));
  ASSERT_EQ(vxSimAdvance(0.15), 0);
  VxBoardHandle board = 0;
  ASSERT_EQ(vxDaOpenBoard("D", &board), 0);
  ASSERT_EQ(vxSimAdvance(1.0), 0);
  EXPECT_EQ(Log(),
            "vxSimTrigger(\"D\", 0, 0) = 0\n"
            "vxDaOpenBoard(\"D\", *) = 0\n"
            "vxSimSetInput(\"D\", 0, 0, 1, 1.5) = 0\n"
            "vxSimFailCall(\"vxDaStart\", 6, 0, 1) = 0\n"
            "vxSimStall(\"D\", 0, 0, 0.1) = 0\n"
            "vxSimStallEnd(\"D\", 0, 0) = 0\n"
            "vxSimEndRun(\"D\", 0, 0) = 28\n"
            "vxSimUnplug(\"E\") = 0\n"
            "vxSimPlug(\"E\") = 0\n");
}

// On the real-time clock an event whose time has passed fires before the next call.
TEST_F(Scenario, OnTheRealTimeClockTheNextCallSeesAnEventWhoseTimeHasCome) {
  Load(R"({"boards": [{"name": "D", "subsystems": [{"type": 2, "element": 0}]}],
           "scenario": [{"at": 0, "event": "setInput", "board": "D", "type": 2, "value": 7},
                        {"at": 0, "event": "failCall", "call": "vxDaConfig", "code": 13}]})");
  const VxSubsystemHandle din = Subsystem("D", VX_SS_DIN, 0);
  EXPECT_EQ(vxDaConfig(din), 13);
  ASSERT_EQ(vxDaConfig(din), 0);
  EXPECT_EQ(Single(din, 0), 7);
}

TEST_F(Scenario, StallFromTheControlInterfaceHoldsBuffersForItsTime) {
  Load(Boards("[]"));
  StartInput(2);
  ASSERT_EQ(vxSimStall("D", VX_SS_AI, 0, 0.015), 0);
  Step(14, true);
  EXPECT_TRUE(receiver_.Take().empty());
  Step(15, true);
  EXPECT_EQ(Messages(receiver_.Take()), (std::vector<unsigned>{VX_MSG_BUFFER_DONE}));
  EXPECT_EQ(vxSimStall("D", VX_SS_DIN, 0, 1.0), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxSimStall("D", VX_SS_AI, 0, 0.0), VXE_INVALID_ARGUMENT);
}

struct BadCase {
  const char* scenario;
  const char* message;  // what vxSimLastError says
};

const BadCase kBadCases[] = {
    {R"({"at": 1})", "scenario: must be an array of events"},
    {R"([{"at": 1, "event": "explode"}])",
     "scenario[0]: \"explode\" is not an event (trigger, setInput, failCall, stall, endRun, "
     "unplug, plug)"},
    {R"([{"event": "trigger", "board": "D", "type": 0}])",
     "scenario[0] (trigger): needs \"at\", its model time in seconds"},
    {R"([{"at": 0}, {"at": -1, "event": "plug", "board": "D"}])",
     "scenario[0]: needs \"event\": trigger, setInput, failCall, stall, endRun, unplug or plug"},
    {R"([{"at": -1, "event": "plug", "board": "D"}])",
     "scenario[0] (plug): \"at\" must be at least 0"},
    {R"([{"at": 1, "event": "trigger", "board": "X", "type": 0}])",
     "scenario[0] (trigger): \"X\" is not a board"},
    {R"([{"at": 1, "event": "endRun", "board": "D", "type": 5}])",
     "scenario[0] (endRun): \"D\" has no counter/timer element 0"},
    {R"([{"at": 1, "event": "stall", "board": "D", "type": 2, "for": 1}])",
     "scenario[0] (stall): digital input has no buffers to stall"},
    {R"([{"at": 1, "event": "stall", "board": "D", "type": 0}])",
     "scenario[0] (stall): needs \"for\", how long in seconds"},
    {R"([{"at": 1, "event": "setInput", "board": "D", "type": 1, "value": 1}])",
     "scenario[0] (setInput): analog output is not an input"},
    {R"([{"at": 1, "event": "setInput", "board": "D", "type": 0, "channel": 4, "value": 1}])",
     "scenario[0] (setInput): \"channel\" must be within 0..3"},
    {R"([{"at": 1, "event": "failCall", "call": "vxDaExplode", "code": 1}])",
     "scenario[0] (failCall): \"vxDaExplode\" is not a driver call"},
    {R"([{"at": 1, "event": "failCall", "call": "vxDaStart", "code": 0}])",
     "scenario[0] (failCall): \"code\" must not be 0"},
    {R"([{"at": 1, "event": "unplug", "board": "D", "until": 2}])",
     "scenario[0] (unplug): unknown key \"until\""},
};

TEST_F(Scenario, ABadEventIsRefusedAtLoadWithItsPlaceNamed) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.scenario);
    EXPECT_EQ(vxSimLoadConfig(Boards(c.scenario).c_str()), VXE_INVALID_ARGUMENT);
    EXPECT_EQ(vxSimLastError(), std::string("vxSimLoadConfig: ") + c.message);
  }
  VxBoardHandle board = 0;
  EXPECT_EQ(vxDaOpenBoard("SIM0", &board), 0) << "the old boards stay";
}

TEST_F(Scenario, AScenarioHoldsAtMost4096Events) {
  std::string list = "[";
  for (int i = 0; i < 4097; ++i) {
    list += std::string(i ? "," : "") + R"({"at": 1, "event": "plug", "board": "D"})";
  }
  list += "]";
  EXPECT_EQ(vxSimLoadConfig(Boards(list).c_str()), VXE_INVALID_ARGUMENT);
  EXPECT_STREQ(
      vxSimLastError(),
      "vxSimLoadConfig: scenario: brings the scenario to 4097 events, more than the 4096 allowed");
}

void SetScenarioFile(const char* path) {
#ifdef _WIN32
  _putenv_s("VXSIM_SCENARIO", path == nullptr ? "" : path);
#else
  if (path == nullptr) {
    unsetenv("VXSIM_SCENARIO");
  } else {
    setenv("VXSIM_SCENARIO", path, 1);
  }
#endif
}

// VXSIM_SCENARIO names a file of events that join those of every description loaded;
// a bad one refuses the load with the file and the event named.
TEST_F(Scenario, VxsimScenarioAddsTheEventsOfAFile) {
  const std::string path = ::testing::TempDir() + "scenario_test_events_" +
                           std::to_string(std::random_device{}()) + ".json";
  {
    std::ofstream file(path);
    file << R"([{"at": 0.5, "event": "setInput", "board": "D", "type": 2, "value": 3}])";
  }
  SetScenarioFile(path.c_str());
  const int loaded = vxSimLoadConfig(
      Boards(R"([{"at": 0.5, "event": "setInput", "board": "E", "type": 2, "value": 4}])").c_str());
  const std::string error = vxSimLastError();
  {
    std::ofstream file(path);
    file << R"([{"at": 0.5, "event": "stall", "board": "E", "type": 2, "for": 1}])";
  }
  const int refused = vxSimLoadConfig(Boards("[]").c_str());
  const std::string refusal = vxSimLastError();
  SetScenarioFile(nullptr);
  std::remove(path.c_str());
  ASSERT_EQ(loaded, 0) << error;
  EXPECT_EQ(refused, VXE_INVALID_ARGUMENT);
  EXPECT_EQ(refusal, "vxSimLoadConfig: VXSIM_SCENARIO " + path +
                         ": scenario[0] (stall): digital input has no buffers to stall");
  const VxSubsystemHandle d = Subsystem("D", VX_SS_DIN, 0);
  const VxSubsystemHandle e = Subsystem("E", VX_SS_DIN, 0);
  ASSERT_EQ(vxDaConfig(d), 0);
  ASSERT_EQ(vxDaConfig(e), 0);
  ASSERT_EQ(vxSimAdvance(0.5), 0);
  EXPECT_EQ(Single(d, 0), 3);
  EXPECT_EQ(Single(e, 0), 4);
}

}  // namespace
