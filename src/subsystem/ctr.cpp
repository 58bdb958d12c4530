/*
 * Runs a counter in the mode the host picks and turns its 32-bit count into a double. A mode
 * operation sends its settings, calls vxDaConfig and records the choice in m_Mode; the measurement
 * modes also set m_MeasureKind. ReadDblDataPt later decides from these two fields how to read and
 * convert. Count and up/down modes call Start themselves, while the other modes stay Configured
 * until Start is called or the first read does it. A measurement read waits in SettledMeasurement
 * and then re-arms the counter; a read in another mode takes the count once, without waiting.
 */
#include "subsystem/ctr.h"

#include <cmath>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "platform/platform.h"
#include "subsystem/channel_number.h"
#include "subsystem/untimed.h"
#include "task/task.h"

namespace axi {

namespace {

// Selects which capability to ask the driver for; the frequency itself comes back from
// CapabilityValue.
constexpr int kCapClockFrequency = AXI_CAP_CLOCK_BASE;  // the counter's clock in Hz (a double)
// Sent unchanged in both one-shot modes, because the caller's pulse width goes into the clock
// frequency instead.
constexpr double kOneShotPulseWidth = 100.0;
constexpr unsigned kMeasurePollMs = 1;
constexpr int64_t kTicksPerSecond = 10000000;  // 100-ns intervals
// Longer time-outs count as this many seconds, which keeps the deadline in range.
constexpr double kLongestTimeoutSeconds = 1.0e9;
// Counts from here up stand for negative values: 4294967295 less 2^32 gives -1, while 2147483647
// stays as it is.
constexpr double kSignBoundary = 2147483648.0;  // 2^31
constexpr double kCountSpan = 4294967296.0;     // 2^32

// Gate type sent for a host gate selector; a selector missing from a table sends none.
struct GateChoice {
  int selector;
  int gateType;
};
// Shared by count mode and rate mode.
constexpr GateChoice kCountGates[] = {{AXI_GATE_NONE, VX_GATE_NONE},
                                      {AXI_GATE_LOW_LEVEL, VX_GATE_LOW_LEVEL},
                                      {AXI_GATE_HIGH_LEVEL, VX_GATE_HIGH_LEVEL}};
constexpr GateChoice kOneShotGates[] = {{AXI_GATE_HIGH_EDGE, VX_GATE_HIGH_EDGE},
                                        {AXI_GATE_LOW_EDGE, VX_GATE_LOW_EDGE},
                                        {AXI_GATE_NONE, VX_GATE_NONE}};
// AXI_GATE_NONE has no row here, so with that selector the repeat mode sends no gate type and the
// driver keeps the one it has.
constexpr GateChoice kOneShotRepeatGates[] = {{AXI_GATE_HIGH_EDGE, VX_GATE_HIGH_EDGE},
                                              {AXI_GATE_LOW_EDGE, VX_GATE_LOW_EDGE}};

// Sends the gate type of the matching row. A selector without a row is no error: the loop ends,
// nothing is sent and the caller goes on configuring.
template <size_t N>
void SelectGate(VxSubsystemHandle handle, const GateChoice (&table)[N], int selector) {
  for (const GateChoice& choice : table) {
    if (choice.selector == selector) {
      ThrowOnVxError(vxDaSetGateType(handle, choice.gateType));
      return;
    }
  }
}

// Each measurement edge needs its bit of VX_CAP_MEASURE_EDGES; checked in this order.
struct EdgeSupport {
  unsigned edge;
  int mask;
  int missing;
};
// When both edges of a measurement are unsupported, the earlier row decides the error: clock
// falling to gate rising reports AXI_E_NO_GATE_RISING_EDGE.
constexpr EdgeSupport kEdgeSupport[] = {
    {VX_EDGE_GATE_RISING, AXI_EDGE_MASK_GATE_RISING, AXI_E_NO_GATE_RISING_EDGE},
    {VX_EDGE_GATE_FALLING, AXI_EDGE_MASK_GATE_FALLING, AXI_E_NO_GATE_FALLING_EDGE},
    {VX_EDGE_CLOCK_RISING, AXI_EDGE_MASK_CLOCK_RISING, AXI_E_NO_CLOCK_RISING_EDGE},
    {VX_EDGE_CLOCK_FALLING, AXI_EDGE_MASK_CLOCK_FALLING, AXI_E_NO_CLOCK_FALLING_EDGE},
};

// The whole seconds of a time-out (fraction dropped), bounded.
int64_t WholeSeconds(double timeout) {
  // Written as a negated comparison so that NaN also ends up as 0.
  if (!(timeout > 0.0)) return 0;
  // The bound comes before the cast, since converting a double too large for int64_t is undefined.
  // At the bound the deadline adds 1e9 x 1e7 = 1e16 ticks, well inside 64 bits.
  if (timeout >= kLongestTimeoutSeconds) return static_cast<int64_t>(kLongestTimeoutSeconds);
  return static_cast<int64_t>(std::trunc(timeout));
}

}  // namespace

AxCtrSubsystem::AxCtrSubsystem(AxTask* task, int /*element*/) : AxSubsystem(task) {
  Trace("Entering AxCtrSubsystem constructor");
  m_Mode = VX_CTR_COUNT;  // event counting until a mode is chosen; nothing sent
  Trace("Exiting AxCtrSubsystem constructor");
}

int AxCtrSubsystem::ParseChannelNumber(std::string token) {
  return ParseDecimalChannel(token);
}

void AxCtrSubsystem::ReadDblDataPt(double* value, double timeout) {
  Trace("Entering AxCtrSubsystem::ReadDblDataPt()");
  // Taken before configuring and starting, so that time counts against the time-out as well. A
  // time-out of 2.7 becomes 2 seconds, or 20000000 ticks.
  const int64_t deadline = platform::SystemTime100ns() + WholeSeconds(timeout) * kTicksPerSecond;
  ConfigureSingleValueReadIfIdle();
  // A counter that is already Started, as after SetCtrCountMode, skips this and keeps its count
  // running.
  if (m_State == SubsystemState::Configured) Start();

  double result = 0.0;
  if (m_Mode == VX_CTR_MEASURE) {
    const uint32_t count = SettledMeasurement(timeout, deadline);
    const double clock = CapabilityValue(kCapClockFrequency);
    // Without a usable clock the count cannot be turned into time: the board is at fault,
    // and an infinite period or a zero frequency must not pass for a measurement.
    if (!(clock > 0.0) || !std::isfinite(clock)) throw AxException(AXI_E_DEVICE_ERROR);
    // With a 20 MHz clock, a count of 40000 gives 40000 / 20000000 x 1000 = 2 ms.
    const double milliseconds = static_cast<double>(count) / clock * 1000.0;
    // Period and plain measurements both return milliseconds. A frequency is their reciprocal, so
    // 2 ms reads as 0.5, in cycles per millisecond. The division is defined because
    // SettledMeasurement never returns a count of 0.
    result = m_MeasureKind == kFrequency ? 1.0 / milliseconds : milliseconds;
    // Re-arm for the next measurement.
    Stop(true);
    // Stop has waited for the run to end and set the state to Idle. Config makes it Configured
    // again without resending the mode or edges, and Start needs the driver idle to begin the next
    // measurement.
    Config();
    Start();
  } else {
    // Continuous measurement also comes through here, so its result is the raw count and not a
    // time.
    uint32_t count = 0;
    ThrowOnVxError(vxDaReadCounter(m_Handle, &count));
    result = static_cast<double>(count);
  }
  // An up/down count is a signed 32-bit value.
  if (m_Mode == VX_CTR_UP_DOWN && result >= kSignBoundary) result -= kCountSpan;
  *value = result;
  Trace("Exiting AxCtrSubsystem::ReadDblDataPt()\n");
}

// Polls until two successive readings agree. Each reading is compared only with the one just
// before it, so a changing count restarts the comparison.
uint32_t AxCtrSubsystem::SettledMeasurement(double timeout, int64_t deadline) {
  uint32_t previous = 0;
  ThrowOnVxError(vxDaReadCounter(m_Handle, &previous));
  for (;;) {
    platform::SleepMs(kMeasurePollMs);
    uint32_t current = 0;
    ThrowOnVxError(vxDaReadCounter(m_Handle, &current));
    // A steady 0 is not accepted as a result, so a counter that stays at 0 runs into the time-out.
    if (current == previous && current != 0) return current;
    previous = current;
    // A task being closed must not keep its closer waiting on a signal that never comes.
    if (m_Task->IsClosing()) throw AxException(AXI_E_ABORTED);
    // A time-out of 0 (or below a second) gives up at the first unsettled pair.
    const bool expired = !(timeout > 0.0) || platform::SystemTime100ns() >= deadline;
    if (expired) {
      // The abort leaves the state Idle, so the next read configures single values again and
      // restarts the counter in the same mode.
      Stop(false);
      throw AxException(AXI_E_TIMEOUT);
    }
  }
}

// There is no return statement here, so this relies on RefuseTimedIo not coming back.
double AxCtrSubsystem::SetTiming(unsigned, unsigned, double, int, int, unsigned) {
  RefuseTimedIo();
}

void AxCtrSubsystem::Start() {
  Trace("Entering AxCtrSubsystem::Start()");
  // Asks the driver and not m_State, so calling this while the counter runs neither restarts it
  // nor changes the recorded state.
  if (RunState() == kRunStateIdle) StartDriverOrList();
  Trace("Exiting AxCtrSubsystem::Start()");
}

// Sends the edges without the capability check of SetCtrMeasureMode and leaves the clock source as
// it is. The counter is not started here.
void AxCtrSubsystem::SetCtrContMeasureMode(unsigned startEdge, unsigned endEdge) {
  m_Mode = VX_CTR_CONT_MEASURE;
  m_MeasureKind = kPlainMeasure;
  ThrowOnVxError(vxDaSetCounterMode(m_Handle, VX_CTR_CONT_MEASURE));
  ThrowOnVxError(vxDaSetMeasureStartEdge(m_Handle, startEdge));
  ThrowOnVxError(vxDaSetMeasureStopEdge(m_Handle, endEdge));
  ThrowOnVxError(vxDaConfig(m_Handle));
  m_State = SubsystemState::Configured;
}

void AxCtrSubsystem::SetCtrCountMode(int gateSelector) {
  m_Mode = VX_CTR_COUNT;
  ThrowOnVxError(vxDaSetClockSource(m_Handle, VX_CLOCK_EXTERNAL));
  ThrowOnVxError(vxDaSetCounterMode(m_Handle, VX_CTR_COUNT));
  SelectGate(m_Handle, kCountGates, gateSelector);
  ThrowOnVxError(vxDaConfig(m_Handle));
  m_State = SubsystemState::Configured;
  // Counting does not wait for the first read: the driver is started now or, if the task has a
  // start list, marked ready in it.
  Start();
}

void AxCtrSubsystem::SetCtrFreqMode(int gateFlag) {
  // The same edge starts and stops the measurement, so the count spans one whole period of the
  // chosen signal.
  const unsigned edge = gateFlag != 0 ? VX_EDGE_GATE_RISING : VX_EDGE_CLOCK_RISING;
  SetCtrMeasureMode(edge, edge);
  // Must follow SetCtrMeasureMode, which resets the kind to kPlainMeasure; set earlier, the read
  // would return milliseconds instead of a frequency.
  m_MeasureKind = kFrequency;
}

double AxCtrSubsystem::SetCtrOneShotMode(double pulseWidth, int gateSelector, unsigned pulseType) {
  return SetOneShot(VX_CTR_ONE_SHOT, pulseWidth, gateSelector, pulseType);
}

double AxCtrSubsystem::SetCtrOneShotRepeatMode(double pulseWidth, int gateSelector,
                                               unsigned pulseType) {
  return SetOneShot(VX_CTR_ONE_SHOT_REPEAT, pulseWidth, gateSelector, pulseType);
}

// A width of 5 ms is sent as a clock of (1 / 5) x 1000 = 200 Hz, so one clock period lasts as long
// as the pulse.
double AxCtrSubsystem::SetOneShot(int32_t mode, double pulseWidth, int gateSelector,
                                  unsigned pulseType) {
  m_Mode = mode;
  ThrowOnVxError(vxDaSetClockSource(m_Handle, VX_CLOCK_INTERNAL));
  ThrowOnVxError(vxDaSetCounterMode(m_Handle, mode));
  ThrowOnVxError(vxDaSetPulseType(m_Handle, pulseType));
  // The pulse width in milliseconds becomes the clock period.
  ThrowOnVxError(vxDaSetClockFrequency(m_Handle, (1.0 / pulseWidth) * 1000.0));
  ThrowOnVxError(vxDaSetPulseWidth(m_Handle, kOneShotPulseWidth));
  if (mode == VX_CTR_ONE_SHOT) {
    SelectGate(m_Handle, kOneShotGates, gateSelector);
  } else {
    SelectGate(m_Handle, kOneShotRepeatGates, gateSelector);
  }
  ThrowOnVxError(vxDaConfig(m_Handle));
  m_State = SubsystemState::Configured;
  double frequency = 0.0;
  // Reads back the frequency the driver reports, so the caller learns the width in effect: 200 Hz
  // returns 1000 / 200 = 5 ms.
  ThrowOnVxError(vxDaGetClockFrequency(m_Handle, &frequency));
  return 1000.0 / frequency;
}

void AxCtrSubsystem::SetCtrPeriodMode(int gateFlag) {
  const unsigned edge = gateFlag != 0 ? VX_EDGE_GATE_RISING : VX_EDGE_CLOCK_RISING;
  SetCtrMeasureMode(edge, edge);
  // Comes after SetCtrMeasureMode for the same reason as in SetCtrFreqMode.
  m_MeasureKind = kPeriod;
}

// Returns the frequency read back after vxDaConfig, which may differ from the one requested.
double AxCtrSubsystem::SetCtrRateMode(double frequency, double pulseWidth, int gateSelector) {
  m_Mode = VX_CTR_RATE;
  ThrowOnVxError(vxDaSetClockSource(m_Handle, VX_CLOCK_INTERNAL));
  ThrowOnVxError(vxDaSetCounterMode(m_Handle, VX_CTR_RATE));
  ThrowOnVxError(vxDaSetClockFrequency(m_Handle, frequency));
  ThrowOnVxError(vxDaSetPulseWidth(m_Handle, pulseWidth));
  SelectGate(m_Handle, kCountGates, gateSelector);
  ThrowOnVxError(vxDaConfig(m_Handle));
  m_State = SubsystemState::Configured;
  double actual = 0.0;
  ThrowOnVxError(vxDaGetClockFrequency(m_Handle, &actual));
  return actual;
}

void AxCtrSubsystem::SetCtrMeasureMode(unsigned startEdge, unsigned endEdge) {
  m_Mode = VX_CTR_MEASURE;
  m_MeasureKind = kPlainMeasure;
  const int supported = Capability(VX_CAP_MEASURE_EDGES);
  for (const EdgeSupport& support : kEdgeSupport) {
    // An edge used for both start and stop is tested once. All checks come before the first driver
    // setting, so a refused edge leaves the driver's mode unchanged.
    const bool used = startEdge == support.edge || endEdge == support.edge;
    if (used && (supported & support.mask) == 0) throw AxException(support.missing);
  }
  ThrowOnVxError(vxDaSetClockSource(m_Handle, VX_CLOCK_INTERNAL));
  ThrowOnVxError(vxDaSetCounterMode(m_Handle, VX_CTR_MEASURE));
  ThrowOnVxError(vxDaSetMeasureStartEdge(m_Handle, startEdge));
  ThrowOnVxError(vxDaSetMeasureStopEdge(m_Handle, endEdge));
  ThrowOnVxError(vxDaConfig(m_Handle));
  m_State = SubsystemState::Configured;
}

// Takes no gate selector and sends no gate type. Recording the mode in m_Mode is what makes the
// read treat the count as signed.
void AxCtrSubsystem::SetCtrUpDownMode() {
  m_Mode = VX_CTR_UP_DOWN;
  ThrowOnVxError(vxDaSetClockSource(m_Handle, VX_CLOCK_EXTERNAL));
  ThrowOnVxError(vxDaSetCounterMode(m_Handle, VX_CTR_UP_DOWN));
  ThrowOnVxError(vxDaConfig(m_Handle));
  m_State = SubsystemState::Configured;
  Start();
}

}  // namespace axi
