// AxSubsystem: construction, destruction, channel entries and the "Not implemented"
// defaults of the operations a kind may lack.
#include "subsystem/subsystem.h"

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "platform/message_window.h"
#include "task/message_routing.h"
#include "task/task.h"

namespace axi {

namespace {

// Being marked noreturn lets the defaults that declare an int or double result end in this call
// without a return statement.
[[noreturn]] void NotImplemented() {
  throw AxException(AXI_E_NOT_IMPLEMENTED);
}

}  // namespace

// Borrows the driver handle from the task and derives the sample layout from the resolution. If
// the resolution query fails, the exception leaves the constructor, so the destructor and its
// driver reset do not run for this object.
AxSubsystem::AxSubsystem(AxTask* task) : m_Task(task) {
  Trace("Entering AxSubsystem constructor");
  m_Handle = task->SubsystemHandle();
  int resolution = 0;
  ThrowOnVxError(vxDaGetResolution(m_Handle, &resolution));
  // A resolution above 16 bits needs four bytes per sample: 16 gives 2, 24 gives 4.
  // RequireNarrowSamples and the buffer code of the kinds depend on the resolution and width
  // recorded here.
  m_BytesPerSample = static_cast<unsigned>(resolution) > 16 ? 4 : 2;
  m_Resolution = resolution;
}

// Results of the driver calls are ignored because an exception must not leave a destructor. The
// threshold DAC handle is non-zero only after a threshold trigger has opened an output, and is
// released here because it was kept for the subsystem's life.
AxSubsystem::~AxSubsystem() {
  Trace("Entering AxSubsystem destructor");
  vxDaResetSubsystem(m_Handle);
  if (m_ThresholdDac != 0) vxDaReleaseDASS(m_ThresholdDac);
  StopNotifications();
}

void AxSubsystem::OpenNotificationWindow(const char* className) {
  // The capability is asked before the window is looked at, so a failing query throws even when a
  // window already exists. Without notifications the call returns quietly and m_Window stays null.
  if (Capability(VX_CAP_NOTIFICATIONS) == 0 || m_Window) return;
  auto window = std::make_unique<platform::MessageWindow>(className, &RouteNotification, m_Task);
  // The task pointer travels as a 64-bit integer. If registration throws, the local owner destroys
  // the window and m_Window stays empty, so a later call can try again.
  ThrowOnVxError(vxDaSetNotificationWindow(
      m_Handle, window->NotifyHandle(), static_cast<int64_t>(reinterpret_cast<intptr_t>(m_Task))));
  // Ownership moves to the member only after the driver has accepted the window, so a non-null
  // m_Window means that registration succeeded.
  m_Window = std::move(window);
}

// Ends delivery in a fixed order: unregister first, destroy the window second. It throws nothing
// on a refusal by the driver, which lets destructors call it.
void AxSubsystem::StopNotifications() {
  if (!m_Window) return;
  // The driver must not post to the window once it is gone. A refused unregistration is
  // asked once more; a driver that still holds the target keeps a target that drops its
  // posts, since the run's end (an abort, the reset) is still to be posted to it.
  if (vxDaSetNotificationWindow(m_Handle, nullptr, 0) != 0 &&
      vxDaSetNotificationWindow(m_Handle, nullptr, 0) != 0) {
    // Reached only when both attempts were refused, since the second call is made only after the
    // first returns non-zero.
    m_Window->KeepTargetAfterDestruction();
  }
  // Leaves m_Window null, which turns the next call into a no-op.
  m_Window.reset();
}

// A failed query is thrown, so callers that compare the result with 0 do not mistake a failure for
// an absent capability.
int AxSubsystem::Capability(int capability) {
  int value = 0;
  ThrowOnVxError(vxDaGetCapability(m_Handle, capability, &value));
  return value;
}

double AxSubsystem::CapabilityValue(int capability) {
  double value = 0.0;
  ThrowOnVxError(vxDaGetCapabilityValue(m_Handle, capability, &value));
  return value;
}

// ---- Channel entries ----

void AxSubsystem::AddChannelEntry(int channel, unsigned gain, bool flag, int kind) {
  ChannelEntry entry;
  entry.Channel = channel;
  entry.Gain = static_cast<double>(gain);
  entry.Flag = flag;
  // Multiplier 1 and addend 0 are the neutral scaling, so a new entry leaves values as they are.
  entry.Multiplier = 1.0;
  entry.Addend = 0.0;
  entry.Kind = kind;
  // No check for an already listed channel is made here. The length of this list multiplies the
  // buffer size in SamplesPerBuffer, so channels belong in the list before SetTiming runs.
  m_ChannelList.Append(entry);
}

// Goes through the virtual AddChannelEntry, so a kind that overrides that method also handles
// channels added here.
void AxSubsystem::AddChannel(int channel, unsigned gain, bool flag) {
  AddChannelEntry(channel, gain, flag, kKindVoltage);
}

void AxSubsystem::SetDriverRange(double minVolts, double maxVolts) {
  // The driver is asked first: if it refuses the range, the throw leaves the recorded range and
  // the state as they were.
  ThrowOnVxError(vxDaSetRange(m_Handle, maxVolts, minVolts));
  // Back to Idle, because the new range needs another configuration; ConfigureSingleValueIfIdle
  // acts on this state.
  m_State = SubsystemState::Idle;
  m_RangeMin = minVolts;
  m_RangeMax = maxVolts;
}

void AxSubsystem::CheckSimultaneousStart() {
  if (Capability(VX_CAP_SIMULTANEOUS_START) == 0) {
    throw AxException(AXI_E_NO_SIMULTANEOUS_START);
  }
}

// ---- Defaults: "Not implemented" ----

int AxSubsystem::ParseChannelNumber(std::string /*token*/) {
  NotImplemented();
}
void AxSubsystem::SetRange(double, double) {
  NotImplemented();
}
// Throws before touching the output counts, so a caller must not read them after the exception.
// The same holds for the TEDS defaults and their records.
void AxSubsystem::ReadDblData2D(double*, unsigned, unsigned, double, unsigned char, unsigned*,
                                unsigned*) {
  NotImplemented();
}
void AxSubsystem::WriteDblData2D(double, const double*, unsigned, unsigned, unsigned char, int*) {
  NotImplemented();
}

void AxSubsystem::SetChannelOption(unsigned, double, double, int, int, unsigned char,
                                   unsigned char) {
  NotImplemented();
}
void AxSubsystem::StrainSettings(int, int, int, double, double, double, double, double, double,
                                 double) {
  NotImplemented();
}
void AxSubsystem::SensorSettings(int, int, double, double, double, double, double, double, double) {
  NotImplemented();
}
void AxSubsystem::GetTedsStrainInfo(TedsBasicInfo*, TedsStrainInfo*, int) {
  NotImplemented();
}
void AxSubsystem::GetTedsBridgeSensorInfo(TedsBasicInfo*, TedsBridgeSensorInfo*, int) {
  NotImplemented();
}
void AxSubsystem::SetShuntResistor(int, unsigned char) {
  NotImplemented();
}
void AxSubsystem::ThermocoupleSettings(int, int, unsigned char, int) {
  NotImplemented();
}
void AxSubsystem::RtdSettings(int, int, int, double, double, double, double, int) {
  NotImplemented();
}
void AxSubsystem::ThermistorSettings(int, double, double, double, int, int) {
  NotImplemented();
}
void AxSubsystem::ResistanceSettings(int, double, int) {
  NotImplemented();
}
void AxSubsystem::CurrentSettings(int, double) {
  NotImplemented();
}
void AxSubsystem::BridgeConfigSettings(int, int, double) {
  NotImplemented();
}
void AxSubsystem::SetTerminationResistor(int, unsigned char) {
  NotImplemented();
}

void AxSubsystem::SetCtrContMeasureMode(unsigned, unsigned) {
  NotImplemented();
}
void AxSubsystem::SetCtrCountMode(int) {
  NotImplemented();
}
void AxSubsystem::SetCtrFreqMode(int) {
  NotImplemented();
}
// The double result of the counter modes exists only in a kind that overrides them; here the
// exception replaces it.
double AxSubsystem::SetCtrOneShotMode(double, int, unsigned) {
  NotImplemented();
}
double AxSubsystem::SetCtrOneShotRepeatMode(double, int, unsigned) {
  NotImplemented();
}
void AxSubsystem::SetCtrPeriodMode(int) {
  NotImplemented();
}
double AxSubsystem::SetCtrRateMode(double, double, int) {
  NotImplemented();
}
void AxSubsystem::SetCtrMeasureMode(unsigned, unsigned) {
  NotImplemented();
}
void AxSubsystem::SetCtrUpDownMode() {
  NotImplemented();
}
void AxSubsystem::SetQuadEncoder(unsigned, unsigned, unsigned char) {
  NotImplemented();
}

}  // namespace axi
