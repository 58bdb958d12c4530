// Counter/timer modes: the settings each mode operation sends, the edge capability checks,
// the reads (plain and signed counts, measurements with their clock conversion, time-out
// and re-arm) and the counter's own start.
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>

#include "subsystem/ctr.h"
#include "subsystem_fixture.h"

namespace axi::test {
namespace {

// Runs counter tasks against the simulated driver. A typical case opens a kCtr task, selects a
// mode, reads through ReadDblDataPt and then judges the return code, the output value, the
// subsystem state and the logged driver calls. The log is shared and keeps growing, so a case
// clears it just before the step whose calls it compares. DriverRunState asks the driver itself,
// so the cases call it outside the stretch of log they compare exactly.
class CounterTest : public SubsystemTest {
 protected:
  // The driver calls since the log was cleared, without the subsystem handle, so that a
  // case reads as "vxDaSetGateType(500) = 0".
  static std::vector<std::string> Calls() {
    // Matches the opening parenthesis, the handle and a following comma if there is one: "(S3,
    // 500)" becomes "(500)" and "(S3)" becomes "()".
    static const std::regex handle(R"(\(S\d+(, )?)");
    std::vector<std::string> calls;
    const std::string log = CallLog();
    size_t position = 0;
    while (position < log.size()) {
      size_t end = log.find('\n', position);
      // A last line without a newline is still taken; position then moves past the end and the
      // loop stops. A log that ends in a newline adds no empty entry.
      if (end == std::string::npos) end = log.size();
      calls.push_back(std::regex_replace(log.substr(position, end - position), handle, "("));
      position = end + 1;
    }
    return calls;
  }

  // The cast is unchecked, so the task must have been opened with kCtr.
  static AxCtrSubsystem* Counter(AxTask* task) {
    return static_cast<AxCtrSubsystem*>(task->Subsystem());
  }

  // Returns void because ASSERT_EQ needs that. A failed assertion leaves this helper but not the
  // test that called it.
  static void FixCount(double count, int element = 0) {
    ASSERT_EQ(0, vxSimSetInput("T0", kCtr, element, 0, count));
  }

  // Uses EXPECT_EQ because a function returning a value cannot use ASSERT_EQ. The cases expect 1
  // from a running counter and 0 from one that is not running.
  static int DriverRunState(AxTask* task) {
    int state = -1;
    EXPECT_EQ(0, vxDaGetRunState(task->SubsystemHandle(), &state));
    return state;
  }
};

using CallList = std::vector<std::string>;

TEST_F(CounterTest, ModeOperationsSendTheirSettingsInOrder) {
  struct Case {
    const char* name;
    // The second argument receives the result of the pulse operations; the other operations ignore
    // it.
    std::function<int(AxTask&, double*)> select;
    CallList calls;
    int mode;
    SubsystemState state;
  };
  // Count and up/down modes configure and start the counter at once, asking for the run state
  // before the start. The other modes end after the configuration and leave the start for later.
  const CallList countStart = {"vxDaConfig() = 0", "vxDaGetRunState(*) = 0", "vxDaStart() = 0"};
  // Takes the first list by value, so appending to it leaves the shared lists unchanged for later
  // rows.
  auto concat = [](CallList first, const CallList& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  const CallList countMode = {"vxDaSetClockSource(401) = 0", "vxDaSetCounterMode(700) = 0"};
  // The same gate argument maps to different settings in different operations: 0 sends 502 when
  // counting but 503 for a one-shot, and 2 sends 500 for a one-shot but nothing for a repeated
  // one. A 2.0 ms pulse asks for 1000 / 2.0 = 500 Hz with a pulse width of 100. The pulse modes
  // read the frequency back last, because the driver may not set exactly what was asked.
  const Case cases[] = {
      {"count, gate 2", [](AxTask& t, double*) { return t.SubsystemSetCtrCountMode(2); },
       concat(concat(countMode, {"vxDaSetGateType(500) = 0"}), countStart), 700,
       SubsystemState::Started},
      {"count, gate 0", [](AxTask& t, double*) { return t.SubsystemSetCtrCountMode(0); },
       concat(concat(countMode, {"vxDaSetGateType(502) = 0"}), countStart), 700,
       SubsystemState::Started},
      {"count, gate 1", [](AxTask& t, double*) { return t.SubsystemSetCtrCountMode(1); },
       concat(concat(countMode, {"vxDaSetGateType(501) = 0"}), countStart), 700,
       SubsystemState::Started},
      {"count, gate 3: no gate", [](AxTask& t, double*) { return t.SubsystemSetCtrCountMode(3); },
       concat(countMode, countStart), 700, SubsystemState::Started},
      {"up/down", [](AxTask& t, double*) { return t.SubsystemSetCtrUpDownMode(); },
       concat({"vxDaSetClockSource(401) = 0", "vxDaSetCounterMode(704) = 0"}, countStart), 704,
       SubsystemState::Started},
      {"rate, gate 1",
       [](AxTask& t, double* r) { return t.SubsystemSetCtrRateMode(r, 1000.0, 25.0, 1); },
       {"vxDaSetClockSource(400) = 0", "vxDaSetCounterMode(701) = 0",
        "vxDaSetClockFrequency(1000) = 0", "vxDaSetPulseWidth(25) = 0", "vxDaSetGateType(501) = 0",
        "vxDaConfig() = 0", "vxDaGetClockFrequency(*) = 0"},
       701,
       SubsystemState::Configured},
      {"rate, gate 7: no gate",
       [](AxTask& t, double* r) { return t.SubsystemSetCtrRateMode(r, 1000.0, 25.0, 7); },
       {"vxDaSetClockSource(400) = 0", "vxDaSetCounterMode(701) = 0",
        "vxDaSetClockFrequency(1000) = 0", "vxDaSetPulseWidth(25) = 0", "vxDaConfig() = 0",
        "vxDaGetClockFrequency(*) = 0"},
       701,
       SubsystemState::Configured},
      {"one-shot, gate 0",
       [](AxTask& t, double* r) { return t.SubsystemSetCtrOneShotMode(r, 2.0, 0, 9); },
       {"vxDaSetClockSource(400) = 0", "vxDaSetCounterMode(702) = 0", "vxDaSetPulseType(9) = 0",
        "vxDaSetClockFrequency(500) = 0", "vxDaSetPulseWidth(100) = 0", "vxDaSetGateType(503) = 0",
        "vxDaConfig() = 0", "vxDaGetClockFrequency(*) = 0"},
       702,
       SubsystemState::Configured},
      {"one-shot, gate 2",
       [](AxTask& t, double* r) { return t.SubsystemSetCtrOneShotMode(r, 2.0, 2, 9); },
       {"vxDaSetClockSource(400) = 0", "vxDaSetCounterMode(702) = 0", "vxDaSetPulseType(9) = 0",
        "vxDaSetClockFrequency(500) = 0", "vxDaSetPulseWidth(100) = 0", "vxDaSetGateType(500) = 0",
        "vxDaConfig() = 0", "vxDaGetClockFrequency(*) = 0"},
       702,
       SubsystemState::Configured},
      {"repeated one-shot, gate 1",
       [](AxTask& t, double* r) { return t.SubsystemSetCtrOneShotRepeatMode(r, 2.0, 1, 0); },
       {"vxDaSetClockSource(400) = 0", "vxDaSetCounterMode(703) = 0", "vxDaSetPulseType(0) = 0",
        "vxDaSetClockFrequency(500) = 0", "vxDaSetPulseWidth(100) = 0", "vxDaSetGateType(504) = 0",
        "vxDaConfig() = 0", "vxDaGetClockFrequency(*) = 0"},
       703,
       SubsystemState::Configured},
      {"repeated one-shot, gate 2: no gate",
       [](AxTask& t, double* r) { return t.SubsystemSetCtrOneShotRepeatMode(r, 2.0, 2, 0); },
       {"vxDaSetClockSource(400) = 0", "vxDaSetCounterMode(703) = 0", "vxDaSetPulseType(0) = 0",
        "vxDaSetClockFrequency(500) = 0", "vxDaSetPulseWidth(100) = 0", "vxDaConfig() = 0",
        "vxDaGetClockFrequency(*) = 0"},
       703,
       SubsystemState::Configured},
      {"measure",
       [](AxTask& t, double*) { return t.SubsystemSetCtrMeasureMode(751, 753); },
       {"vxDaGetCapability(96, *) = 0", "vxDaSetClockSource(400) = 0",
        "vxDaSetCounterMode(705) = 0", "vxDaSetMeasureStartEdge(751) = 0",
        "vxDaSetMeasureStopEdge(753) = 0", "vxDaConfig() = 0"},
       705,
       SubsystemState::Configured},
      {"frequency on gate edges",
       [](AxTask& t, double*) { return t.SubsystemSetCtrFreqMode(1); },
       {"vxDaGetCapability(96, *) = 0", "vxDaSetClockSource(400) = 0",
        "vxDaSetCounterMode(705) = 0", "vxDaSetMeasureStartEdge(750) = 0",
        "vxDaSetMeasureStopEdge(750) = 0", "vxDaConfig() = 0"},
       705,
       SubsystemState::Configured},
      {"period on clock edges",
       [](AxTask& t, double*) { return t.SubsystemSetCtrPeriodMode(0); },
       {"vxDaGetCapability(96, *) = 0", "vxDaSetClockSource(400) = 0",
        "vxDaSetCounterMode(705) = 0", "vxDaSetMeasureStartEdge(752) = 0",
        "vxDaSetMeasureStopEdge(752) = 0", "vxDaConfig() = 0"},
       705,
       SubsystemState::Configured},
      {"continuous measure: no capability test, no clock source",
       [](AxTask& t, double*) { return t.SubsystemSetCtrContMeasureMode(752, 751); },
       {"vxDaSetCounterMode(706) = 0", "vxDaSetMeasureStartEdge(752) = 0",
        "vxDaSetMeasureStopEdge(751) = 0", "vxDaConfig() = 0"},
       706,
       SubsystemState::Configured},
  };
  AxTask* task = Open(kCtr);
  for (const Case& c : cases) {
    // Cleared in each pass so that the stop at the end of the previous row does not appear among
    // this row's calls.
    vxSimClearLog();
    ClearTraces();
    double result = -1.0;
    EXPECT_EQ(0, c.select(*task, &result)) << c.name;
    EXPECT_EQ(c.calls, Calls()) << c.name;
    EXPECT_EQ(c.mode, Counter(task)->Mode()) << c.name;
    EXPECT_EQ(c.state, task->Subsystem()->State()) << c.name;
    // The mode operations trace nothing of their own (the task's entry text, and the
    // counter's start where they start it).
    const size_t expectedTraces = c.state == SubsystemState::Started ? 3u : 1u;
    EXPECT_EQ(expectedTraces, Traces().size()) << c.name;
    ASSERT_EQ(0, task->SubsystemStop(0)) << c.name;
  }
}

TEST_F(CounterTest, MeasurementKindFollowsTheLastMeasurementOperation) {
  AxTask* task = Open(kCtr);
  EXPECT_EQ(0, task->SubsystemSetCtrFreqMode(0));
  EXPECT_EQ(AxCtrSubsystem::kFrequency, Counter(task)->MeasureKind());
  EXPECT_EQ(0, task->SubsystemSetCtrPeriodMode(1));
  EXPECT_EQ(AxCtrSubsystem::kPeriod, Counter(task)->MeasureKind());
  EXPECT_EQ(0, task->SubsystemSetCtrMeasureMode(750, 752));
  EXPECT_EQ(AxCtrSubsystem::kPlainMeasure, Counter(task)->MeasureKind());
  // Puts the kind back to frequency so that the continuous operation has something to reset.
  // Without this step the plain kind set two lines earlier would satisfy the last check.
  EXPECT_EQ(0, task->SubsystemSetCtrFreqMode(1));
  EXPECT_EQ(0, task->SubsystemSetCtrContMeasureMode(750, 750));
  EXPECT_EQ(AxCtrSubsystem::kPlainMeasure, Counter(task)->MeasureKind());
}

TEST_F(CounterTest, EdgesMissingFromCapability96AreRefusedBeforeAnySetting) {
  struct Case {
    // Bit n of the mask allows edge 750 + n, and a missing edge is refused with 1050 + n. 0xB
    // lacks bit 2, so naming edge 752 gives 1052. With mask 0 and edges 753 and 751, the lower
    // edge is reported although it is the stop edge.
    int mask;
    std::function<int(AxTask&)> select;
    int expected;
  } const cases[] = {
      {0xE, [](AxTask& t) { return t.SubsystemSetCtrMeasureMode(752, 750); }, 1050},
      {0xD, [](AxTask& t) { return t.SubsystemSetCtrMeasureMode(751, 752); }, 1051},
      {0xB, [](AxTask& t) { return t.SubsystemSetCtrMeasureMode(750, 752); }, 1052},
      {0x7, [](AxTask& t) { return t.SubsystemSetCtrMeasureMode(753, 750); }, 1053},
      // Checked in edge order, whichever side names the edge.
      {0x0, [](AxTask& t) { return t.SubsystemSetCtrMeasureMode(753, 751); }, 1051},
      {0xE, [](AxTask& t) { return t.SubsystemSetCtrFreqMode(1); }, 1050},
      {0xB, [](AxTask& t) { return t.SubsystemSetCtrFreqMode(0); }, 1052},
      {0xE, [](AxTask& t) { return t.SubsystemSetCtrPeriodMode(-5); }, 1050},
      {0xB, [](AxTask& t) { return t.SubsystemSetCtrPeriodMode(0); }, 1052},
      // The other bits are not needed.
      {0x4, [](AxTask& t) { return t.SubsystemSetCtrFreqMode(0); }, 0},
      {0x1, [](AxTask& t) { return t.SubsystemSetCtrPeriodMode(1); }, 0},
  };
  AxTask* task = Open(kCtr);
  for (const Case& c : cases) {
    // Leaves mode 700 behind, so the 705 checked below must come from the operation under test.
    // That operation records its mode even when it then refuses the edge.
    ASSERT_EQ(0, task->SubsystemSetCtrCountMode(3));  // another mode, started
    ASSERT_EQ(0, task->SubsystemStop(1));
    ASSERT_EQ(0, vxSimSetCapability("T0", kCtr, 0, 96, c.mask));
    vxSimClearLog();
    EXPECT_EQ(c.expected, c.select(*task)) << c.mask;
    EXPECT_EQ(705, Counter(task)->Mode()) << c.mask;
    if (c.expected != 0) {
      EXPECT_EQ(CallList{"vxDaGetCapability(96, *) = 0"}, Calls()) << c.mask;
      // A refused frequency or period operation must not leave its kind behind. The accepted rows
      // stand last in the table, so no refused row starts with a kind they have set.
      EXPECT_EQ(AxCtrSubsystem::kPlainMeasure, Counter(task)->MeasureKind()) << c.mask;
      EXPECT_EQ(SubsystemState::Idle, task->Subsystem()->State()) << c.mask;
    }
  }
}

TEST_F(CounterTest, FailingDriverCallEndsTheModeOperationWithItsCode) {
  AxTask* task = Open(kCtr);
  // Lets no call through before failing one with code 7. The pulse width is sent after the clock
  // frequency and before the gate type, so the gate and the configuration must be absent from the
  // log.
  ASSERT_EQ(0, vxSimFailCall("vxDaSetPulseWidth", 7, 0, 1));
  vxSimClearLog();
  double result = -1.0;
  EXPECT_EQ(7, task->SubsystemSetCtrRateMode(&result, 1000.0, 50.0, 2));
  EXPECT_EQ(-1.0, result);
  EXPECT_EQ(701, Counter(task)->Mode());  // recorded before the first call
  EXPECT_EQ(0, CallCount("vxDaSetGateType("));
  EXPECT_EQ(0, CallCount("vxDaConfig("));
  EXPECT_EQ(SubsystemState::Idle, task->Subsystem()->State());
  EXPECT_EQ(1, TraceCount("VX error"));

  // A failed capability query returns the driver's own code 5, not one of the missing-edge codes,
  // and no edge setting follows it.
  ASSERT_EQ(0, vxSimFailCall("vxDaGetCapability", 5, 0, 1));
  EXPECT_EQ(5, task->SubsystemSetCtrMeasureMode(750, 750));
  EXPECT_EQ(0, CallCount("vxDaSetMeasureStartEdge("));
}

TEST_F(CounterTest, PulseOperationsReturnWhatTheDriverSet) {
  AxTask* task = Open(kCtr);
  double result = 0.0;
  // 2 ms pulses: a 500 Hz clock, which the 20 MHz base makes exactly.
  ASSERT_EQ(0, task->SubsystemSetCtrOneShotMode(&result, 2.0, 0, 0));
  // The result is a pulse length in milliseconds worked out from the frequency read back: 1000 /
  // 500 Hz = 2.0.
  EXPECT_DOUBLE_EQ(2.0, result);
  ASSERT_EQ(0, task->SubsystemSetCtrOneShotRepeatMode(&result, 0.5, 0, 0));
  EXPECT_DOUBLE_EQ(0.5, result);
  // 3 MHz is not a divisor of the base: the driver makes 20 MHz / 7.
  ASSERT_EQ(0, task->SubsystemSetCtrRateMode(&result, 3.0e6, 50.0, 2));
  // Rate mode returns the frequency itself, in Hz. 20 MHz / 3 MHz is 6.67, which the driver rounds
  // to the whole divisor 7, about 2.857 MHz.
  EXPECT_DOUBLE_EQ(20.0e6 / 7.0, result);
  // One-shot with 3 ms asks for 333.33 Hz; the driver's 20 MHz / 60000 is exactly that.
  ASSERT_EQ(0, task->SubsystemSetCtrOneShotMode(&result, 3.0, 1, 0));
  EXPECT_DOUBLE_EQ(1000.0 / (20.0e6 / 60000.0), result);
}

// The same 32-bit reading is given to two counters. The up/down one takes it as signed, so
// 2147483648 becomes 2147483648 - 4294967296 = -2147483648, and 4294967295 becomes -1.
TEST_F(CounterTest, CountsAreUnsignedExceptInUpDownMode) {
  struct Case {
    double count;
    double counted;  // event count
    double upDown;
  } const cases[] = {
      {0.0, 0.0, 0.0},
      {2147483647.0, 2147483647.0, 2147483647.0},
      {2147483648.0, 2147483648.0, -2147483648.0},
      {4294967295.0, 4294967295.0, -1.0},
  };
  AxTask* counting = Open(kCtr, 0);
  AxTask* upDown = Open(kCtr, 1);
  ASSERT_EQ(0, counting->SubsystemSetCtrCountMode(2));
  ASSERT_EQ(0, upDown->SubsystemSetCtrUpDownMode());
  for (const Case& c : cases) {
    FixCount(c.count, 0);
    FixCount(c.count, 1);
    // 0.5 cannot be a count, so it shows whether the read wrote its output.
    double value = 0.5;
    ASSERT_EQ(0, counting->ReadDblDataPt(&value, 0));
    EXPECT_EQ(c.counted, value) << c.count;
    ASSERT_EQ(0, upDown->ReadDblDataPt(&value, 0));
    EXPECT_EQ(c.upDown, value) << c.count;
  }
}

TEST_F(CounterTest, FirstReadWithoutAModeConfiguresSingleValuesAndStarts) {
  AxTask* task = Open(kCtr);
  FixCount(1234);
  vxSimClearLog();
  ClearTraces();
  double value = 0.0;
  // With no mode selected the read does the whole preparation itself: it checks capability 36,
  // sets the data flow, configures, starts and then reads. The next read finds the counter started
  // and skips all of that.
  ASSERT_EQ(0, task->ReadDblDataPt(&value, 0));
  EXPECT_EQ(1234.0, value);
  EXPECT_EQ(
      (CallList{"vxDaGetCapability(36, *) = 0", "vxDaSetDataFlow(801) = 0", "vxDaConfig() = 0",
                "vxDaGetRunState(*) = 0", "vxDaStart() = 0", "vxDaReadCounter(*) = 0"}),
      Calls());
  EXPECT_EQ(1, TraceCount("  Doing Config()"));
  EXPECT_EQ(1, TraceCount("Exiting AxCtrSubsystem::ReadDblDataPt()\n"));
  EXPECT_EQ(SubsystemState::Started, task->Subsystem()->State());
  EXPECT_EQ(1, DriverRunState(task));

  // Later reads only read.
  vxSimClearLog();
  ASSERT_EQ(0, task->ReadDblDataPt(&value, 0));
  EXPECT_EQ(CallList{"vxDaReadCounter(*) = 0"}, Calls());
}

TEST_F(CounterTest, ReadThatMustConfigureNeedsSingleValues) {
  AxTask* task = Open(kCtr);
  // Without capability 36 the read cannot prepare the counter, so it fails before configuring and
  // leaves both the output and the Idle state as they were.
  ASSERT_EQ(0, vxSimSetCapability("T0", kCtr, 0, 36, 0));
  vxSimClearLog();
  double value = -1.0;
  EXPECT_EQ(1035, task->ReadDblDataPt(&value, 0));
  EXPECT_EQ(-1.0, value);
  EXPECT_EQ(0, CallCount("vxDaConfig("));
  EXPECT_EQ(SubsystemState::Idle, task->Subsystem()->State());
  // A counter configured by its mode does not need them.
  ASSERT_EQ(0, task->SubsystemSetCtrCountMode(2));
  // Succeeds although capability 36 is still 0, because the mode operation has already configured
  // the counter and the read skips that check.
  EXPECT_EQ(0, task->ReadDblDataPt(&value, 0));
}

TEST_F(CounterTest, ConfiguredCounterStartsAtItsFirstRead) {
  AxTask* task = Open(kCtr);
  double result = 0.0;
  ASSERT_EQ(0, task->SubsystemSetCtrRateMode(&result, 1000.0, 50.0, 2));
  EXPECT_EQ(0, DriverRunState(task));
  vxSimClearLog();
  double value = 0.0;
  ASSERT_EQ(0, task->ReadDblDataPt(&value, 0));
  // No vxDaConfig here: the rate operation has already configured the counter, so the read adds
  // just the start.
  EXPECT_EQ((CallList{"vxDaGetRunState(*) = 0", "vxDaStart() = 0", "vxDaReadCounter(*) = 0"}),
            Calls());
  EXPECT_EQ(SubsystemState::Started, task->Subsystem()->State());
}

TEST_F(CounterTest, MeasurementIsConvertedWithTheCounterClock) {
  struct Case {
    const char* name;
    std::function<int(AxTask&)> select;
    // 2000 ticks at 1 MHz last 2 ms. Period and plain measurements return that time in
    // milliseconds; frequency returns its inverse, 1 / 2 ms = 0.5 kHz.
    double expected;
  } const cases[] = {
      {"period", [](AxTask& t) { return t.SubsystemSetCtrPeriodMode(1); }, 2.0},
      {"frequency", [](AxTask& t) { return t.SubsystemSetCtrFreqMode(0); }, 0.5},
      {"plain", [](AxTask& t) { return t.SubsystemSetCtrMeasureMode(750, 753); }, 2.0},
  };
  AxTask* task = Open(kCtr);
  ASSERT_EQ(0, vxSimSetCapability("T0", kCtr, 0, 67, 1.0e6));
  FixCount(2000);  // 2000 ticks of 1 MHz: 2 ms
  for (const Case& c : cases) {
    ASSERT_EQ(0, c.select(*task)) << c.name;
    double value = 0.0;
    ASSERT_EQ(0, task->ReadDblDataPt(&value, 0)) << c.name;
    EXPECT_DOUBLE_EQ(c.expected, value) << c.name;
    // A successful measurement starts the counter again, so it has to be stopped before the next
    // mode is selected.
    ASSERT_EQ(0, task->SubsystemStop(1));
  }
}

// A board that reports no usable clock cannot have its counts turned into time: each
// measurement kind fails with 1010 instead of reporting an infinite period or a zero
// frequency as a result.
TEST_F(CounterTest, MeasurementWithoutAUsableClockIsADeviceError) {
  const std::function<int(AxTask&)> kinds[] = {
      [](AxTask& t) { return t.SubsystemSetCtrPeriodMode(1); },
      [](AxTask& t) { return t.SubsystemSetCtrFreqMode(0); },
      [](AxTask& t) { return t.SubsystemSetCtrMeasureMode(750, 753); },
  };
  const double clocks[] = {0.0, -1.0e6};  // the simulated board takes finite values only
  AxTask* task = Open(kCtr);
  // A steady non-zero count lets the measurement settle, so the clock alone decides the outcome.
  FixCount(2000);
  for (double clock : clocks) {
    ASSERT_EQ(0, vxSimSetCapability("T0", kCtr, 0, 67, clock));
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
      SCOPED_TRACE("clock " + std::to_string(clock) + ", kind " + std::to_string(k));
      // Selecting the mode succeeds even with a bad clock; the clock is looked up after the
      // readings have settled.
      ASSERT_EQ(0, kinds[k](*task));
      double value = -7.0;
      EXPECT_EQ(AXI_E_DEVICE_ERROR, task->ReadDblDataPt(&value, 0));
      EXPECT_EQ(-7.0, value) << "no result is handed out";
      ASSERT_EQ(0, task->SubsystemStop(1));
    }
  }
}

TEST_F(CounterTest, SettledMeasurementReArmsTheCounter) {
  AxTask* task = Open(kCtr);
  ASSERT_EQ(0, task->SubsystemSetCtrPeriodMode(1));
  // 40000 ticks of the 20 MHz clock are 2 ms.
  FixCount(40000);
  vxSimClearLog();
  ClearTraces();
  double value = 0.0;
  ASSERT_EQ(0, task->ReadDblDataPt(&value, 0));
  EXPECT_DOUBLE_EQ(2.0, value);  // the board's 20 MHz clock
  // Two equal non-zero readings settle the measurement, and the clock is fetched after them for
  // the conversion. The counter is then stopped, configured and started so that the next read gets
  // a new measurement.
  EXPECT_EQ((CallList{"vxDaGetRunState(*) = 0", "vxDaStart() = 0", "vxDaReadCounter(*) = 0",
                      "vxDaReadCounter(*) = 0", "vxDaGetCapabilityValue(67, *) = 0",
                      // re-arm: orderly stop and its wait, configure, start
                      "vxDaGetRunState(*) = 0", "vxDaStop() = 0", "vxDaGetRunState(*) = 0",
                      "vxDaConfig() = 0", "vxDaGetRunState(*) = 0", "vxDaStart() = 0"}),
            Calls());
  EXPECT_EQ(SubsystemState::Started, task->Subsystem()->State());
  EXPECT_EQ(1, DriverRunState(task));
  EXPECT_EQ(1, TraceCount("Exiting AxCtrSubsystem::ReadDblDataPt()\n"));

  // A started counter is read again without a new start first.
  vxSimClearLog();
  ASSERT_EQ(0, task->ReadDblDataPt(&value, 0));
  EXPECT_EQ((CallList{"vxDaReadCounter(*) = 0", "vxDaReadCounter(*) = 0",
                      "vxDaGetCapabilityValue(67, *) = 0", "vxDaGetRunState(*) = 0",
                      "vxDaStop() = 0", "vxDaGetRunState(*) = 0", "vxDaConfig() = 0",
                      "vxDaGetRunState(*) = 0", "vxDaStart() = 0"}),
            Calls());
}

TEST_F(CounterTest, MeasurementThatDoesNotSettleTimesOutWithTheCounterAborted) {
  struct Case {
    double count;
    double timeout;
    int expected;
  } const cases[] = {
      {0.0, 0.0, 1004},   // zero readings never count as settled
      {0.0, 0.5, 1004},   // under a second: no time at all
      {40000.0, 0.0, 0},  // two equal non-zero readings at once
  };
  AxTask* task = Open(kCtr);
  for (const Case& c : cases) {
    // Selected again for each row, because a time-out leaves the subsystem Idle.
    ASSERT_EQ(0, task->SubsystemSetCtrMeasureMode(750, 750));
    FixCount(c.count);
    // Cleared after the mode is selected, so that its vxDaConfig is not mistaken for a re-arm in
    // the check below.
    vxSimClearLog();
    double value = -1.0;
    EXPECT_EQ(c.expected, task->ReadDblDataPt(&value, c.timeout)) << c.count << " " << c.timeout;
    if (c.expected == 1004) {
      EXPECT_EQ(-1.0, value);
      // Even with no time allowed the counter is read twice, since settling is judged by comparing
      // two readings. That is why the row with 40000 succeeds at time-out 0.
      EXPECT_EQ(2, CallCount("vxDaReadCounter("));
      EXPECT_EQ(1, CallCount("vxDaAbort("));
      EXPECT_EQ(0, CallCount("vxDaConfig("));  // no re-arm
      EXPECT_EQ(0, DriverRunState(task));
      EXPECT_EQ(SubsystemState::Idle, task->Subsystem()->State());
    } else {
      EXPECT_DOUBLE_EQ(2.0, value);
      ASSERT_EQ(0, task->SubsystemStop(1));
    }
  }
}

TEST_F(CounterTest, MeasurementTimeOutCountsWholeSeconds) {
  AxTask* task = Open(kCtr);
  ASSERT_EQ(0, task->SubsystemSetCtrMeasureMode(750, 750));
  FixCount(0);
  const auto begin = std::chrono::steady_clock::now();
  double value = 0.0;
  // 1.9 is cut to one whole second. The upper bound of 1.85 below would catch a wait that used the
  // fraction, and the lower bound leaves a little room for timer granularity.
  EXPECT_EQ(1004, task->ReadDblDataPt(&value, 1.9));
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_GE(waited, 0.99);
  EXPECT_LT(waited, 1.85);
  // More than two reads show that the counter is polled during the wait, not just at its start.
  EXPECT_GT(CallCount("vxDaReadCounter("), 2);
  EXPECT_EQ(1, CallCount("vxDaAbort("));
}

TEST_F(CounterTest, ClosingTheTaskEndsAMeasurementWait) {
  AxTask* task = Open(kCtr);
  ASSERT_EQ(0, task->SubsystemSetCtrMeasureMode(750, 750));
  FixCount(0);
  // Taken before the thread starts, so the close cannot complete before the reader has had its
  // turn.
  ASSERT_TRUE(task->TryAcquire());  // the reading host thread's use
  std::atomic<int> result{-1};
  std::thread reader([&] {
    double value = 0.0;
    // The count stays 0 and the time-out is far too long to run out, so the close is what has to
    // end this wait, with 1080.
    result = task->ReadDblDataPt(&value, 1.0e12);
    task->Release();
  });
  ASSERT_TRUE(task->TryAcquire());  // the closer's own use
  EXPECT_TRUE(task->BeginClose());  // returns once the reader has given its use back
  reader.join();
  EXPECT_EQ(1080, result.load());
  task->Release();
}

TEST_F(CounterTest, StartStartsAnIdleCounterAndKeepsTheStopRequest) {
  AxTask* task = Open(kCtr);
  AxSubsystem* ss = task->Subsystem();
  double result = 0.0;
  ASSERT_EQ(0, task->SubsystemSetCtrRateMode(&result, 1000.0, 50.0, 2));
  // The stop sets the stop request and ends the configured state, so the counter is configured
  // once more before the start under test.
  ASSERT_EQ(0, task->SubsystemStop(1));
  ASSERT_TRUE(ss->StopRequested());
  ASSERT_EQ(0, task->SubsystemConfig());
  ClearTraces();
  vxSimClearLog();
  EXPECT_EQ(0, task->SubsystemStart());
  EXPECT_EQ(1, CallCount("vxDaStart("));
  EXPECT_EQ(SubsystemState::Started, ss->State());
  // The counter's start leaves the earlier stop request in place; code that looks at StopRequested
  // must not expect a start to clear it.
  EXPECT_TRUE(ss->StopRequested());
  EXPECT_EQ(1, TraceCount("Entering AxCtrSubsystem::Start()"));
  EXPECT_EQ(1, TraceCount("Exiting AxCtrSubsystem::Start()"));

  // A running counter is left alone.
  EXPECT_EQ(0, task->SubsystemStart());
  // The log was not cleared after the first start, so a count of 1 means the second call sent no
  // start to the driver.
  EXPECT_EQ(1, CallCount("vxDaStart("));
}

}  // namespace
}  // namespace axi::test
