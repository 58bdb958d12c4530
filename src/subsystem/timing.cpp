// Timing and clock of AxSubsystem: the shared SetTiming step that records the settings,
// programs clock, data flow and sync mode and configures the driver, and the clock
// settings and properties any subsystem answers.
#include <cstdint>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "subsystem/subsystem.h"

namespace axi {

namespace {

constexpr int kCapSettableSyncMode = VX_CAP_SYNC_MODE;
constexpr int kDriverNoValue = VXE_NO_VALUE;  // a read-back that has nothing to report

// A read-back query: VXE_NO_VALUE gives the fallback, other failures are thrown.
template <typename Query, typename Value>
Value ReadBack(Query query, Value fallback) {
  // Value is deduced from the fallback, so the fallback must have exactly the type the query
  // writes, hence 1u for the divider and int{} for the source.
  Value value = fallback;
  const int result = query(&value);
  if (result == kDriverNoValue) return fallback;
  ThrowOnVxError(result);
  return value;
}

}  // namespace

unsigned AxSubsystem::SamplesPerBuffer(unsigned samplesPerChannel) const {
  // Widening both factors first keeps the product exact. With 4 channels, 1000 samples give 4000,
  // while 0x40000000 samples give 0x100000000 and are refused. An empty list gives 0.
  const uint64_t samples =
      static_cast<uint64_t>(samplesPerChannel) * static_cast<uint64_t>(m_ChannelList.Count());
  if (samples > 0xFFFFFFFFu) throw AxException(AXI_E_INVALID_NUMBER_OF_POINTS);
  return static_cast<unsigned>(samples);
}

// Records the host's settings, programs the driver for the clock mode, applies them with one
// configuration and reads the real clock back. The channel list must already be complete, because
// its length enters the buffer size.
double AxSubsystem::SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate,
                              int clockMode, int bufferCount, unsigned syncMode) {
  Trace("Entering AxSubsystem::SetTiming()");
  // Set before anything is recorded, so a refused rate leaves the earlier settings in the fields.
  ThrowOnVxError(vxDaSetClockFrequency(m_Handle, rate));

  m_SampleRate = rate;
  m_BufferMode = bufferMode;
  m_SyncMode = syncMode;
  m_BufferSamples = SamplesPerBuffer(samplesPerChannel);
  m_ClockMode = clockMode;
  m_BufferCount = bufferCount;

  switch (clockMode) {
    case kClockContinuousInternal:
    case kClockContinuousExternal:
      // The continuous modes run from the driver's channel list, so it is loaded before the
      // configuration below. The two modes differ only in the clock source.
      SetChannelList();
      if (Capability(VX_CAP_CONTINUOUS) == 0) throw AxException(AXI_E_NO_CONTINUOUS_MODE);
      ThrowOnVxError(vxDaSetDataFlow(m_Handle, VX_DATAFLOW_CONTINUOUS));
      ThrowOnVxError(vxDaSetClockSource(
          m_Handle, clockMode == kClockContinuousInternal ? VX_CLOCK_INTERNAL : VX_CLOCK_EXTERNAL));
      break;
    case kClockSingleValue:
      // Single values carry their channel and gain, so the list is not loaded here.
      if (Capability(VX_CAP_SINGLE_VALUE) == 0) throw AxException(AXI_E_NO_SINGLE_VALUE);
      ThrowOnVxError(vxDaSetDataFlow(m_Handle, VX_DATAFLOW_SINGLE_VALUE));
      break;
    // Other modes program neither data flow nor clock source, but still go on to the sync mode and
    // the configuration.
    default:
      break;
  }

  // Where the driver has no settable sync mode, the requested one stays recorded but is not sent,
  // and no error is raised.
  if (Capability(kCapSettableSyncMode) != 0) {
    ThrowOnVxError(vxDaSetSyncMode(m_Handle, syncMode));
  }
  // Comes after all the settings above because it applies them. The state changes only once it has
  // succeeded.
  ThrowOnVxError(vxDaConfig(m_Handle));
  m_State = SubsystemState::Configured;

  // The driver may settle on another frequency than requested. The caller gets the actual one,
  // while m_SampleRate keeps the request.
  double actual = 0.0;
  ThrowOnVxError(vxDaGetClockFrequency(m_Handle, &actual));
  return actual;
}

void AxSubsystem::ClockSettings(double* frequency, unsigned* divider, unsigned char* internalClock,
                                bool setFrequency, bool setDivider, bool setSource) {
  // All pointers are checked before the first driver call, so a missing one is reported with
  // nothing changed. Each pointer serves as input when its set flag is true and as output
  // afterwards.
  if ((setFrequency && frequency == nullptr) || (setDivider && divider == nullptr) ||
      (setSource && internalClock == nullptr)) {
    throw AxException(AXI_E_INVALID_RESULT_POINTER);
  }
  if (setFrequency) ThrowOnVxError(vxDaSetClockFrequency(m_Handle, *frequency));
  if (setDivider) ThrowOnVxError(vxDaSetExternalClockDivider(m_Handle, *divider));
  if (setSource) {
    ThrowOnVxError(
        vxDaSetClockSource(m_Handle, *internalClock != 0 ? VX_CLOCK_INTERNAL : VX_CLOCK_EXTERNAL));
  }
  // A pure query skips this and leaves the driver's configuration alone.
  if (setFrequency || setDivider || setSource) ThrowOnVxError(vxDaConfig(m_Handle));

  const VxSubsystemHandle handle = m_Handle;
  // All three values are read before any is stored, so a failing read leaves the host's variables
  // untouched.
  const double actualFrequency =
      ReadBack([handle](double* v) { return vxDaGetClockFrequency(handle, v); }, 0.0);
  const unsigned actualDivider =
      ReadBack([handle](unsigned* v) { return vxDaGetExternalClockDivider(handle, v); }, 1u);
  const int source =
      ReadBack([handle](int* v) { return vxDaGetClockSource(handle, v); }, int{VX_CLOCK_EXTERNAL});

  // Pointers the host left null are not written (the export lets unset ones through).
  if (frequency != nullptr) *frequency = actualFrequency;
  if (divider != nullptr) *divider = actualDivider;
  // A driver with no source to report falls back to external, which the host sees as 0.
  if (internalClock != nullptr) *internalClock = source == VX_CLOCK_INTERNAL ? 1 : 0;
}

void AxSubsystem::ClockProperties(double* values[5], unsigned char* flags[3]) {
  static constexpr int kValueCapabilities[5] = {
      AXI_CAP_CLOCK_FREQUENCY_MAX, AXI_CAP_CLOCK_FREQUENCY_MIN, AXI_CAP_CLOCK_DIVIDER_MAX,
      AXI_CAP_CLOCK_DIVIDER_MIN, AXI_CAP_CLOCK_BASE};
  static constexpr int kFlagCapabilities[3] = {AXI_CAP_CLOCK_FLAG_24, AXI_CAP_CLOCK_FLAG_25,
                                               AXI_CAP_CLOCK_FLAG_99};
  for (int i = 0; i < 5; ++i) {
    double unused = 0.0;
    // A null entry only discards the value; the capability is still queried, so a driver failure
    // throws either way.
    double* out = values[i] != nullptr ? values[i] : &unused;
    ThrowOnVxError(vxDaGetCapabilityValue(m_Handle, kValueCapabilities[i], out));
  }
  for (int i = 0; i < 3; ++i) {
    const int value = Capability(kFlagCapabilities[i]);
    // Any non-zero answer becomes 1, so a capability value of 4 is also stored as 1.
    if (flags[i] != nullptr) *flags[i] = value != 0 ? 1 : 0;
  }
}

}  // namespace axi
