// AxAinSubsystem: construction, channel selection, timing and driver buffers.
#include "subsystem/ain.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "axi/axi.h"
#include "platform/message_window.h"
#include "subsystem/channel_number.h"
#include "subsystem/conversion.h"
#include "sync/sync_group.h"
#include "task/ax_exception.h"
#include "task/message_routing.h"
#include "task/task.h"
#include "task/trace.h"
#include "vxmem.h"

namespace axi {

namespace {

constexpr int kCapThermocouple = 111;
constexpr int kCapTemperatureStream = 112;
constexpr int kMeasurementVoltage = 0;
constexpr int kDefaultThermocoupleType = 1500;
constexpr unsigned kBufferModeContinuous = 1;
constexpr unsigned kBufferModeResend = 2;
constexpr int kClockSingleValue = 2;
constexpr unsigned kSyncSlave = 2;
constexpr int64_t kTicksPerSecond = 10000000;  // 100-ns intervals
// Longer time-outs are taken as this many seconds, which keeps the deadline in range.
constexpr double kLongestTimeoutSeconds = 1.0e9;

bool IsFloatKind(int kind) {
  return kind >= kKindTemperature && kind <= kKindFloatVoltage;
}

// The read's deadline: the time-out in whole seconds (the fraction dropped) after now.
int64_t DeadlineAfter(double timeout) {
  const double seconds = timeout >= kLongestTimeoutSeconds ? kLongestTimeoutSeconds
                         : timeout > 0.0                   ? std::trunc(timeout)
                                                           : 0.0;
  return platform::SystemTime100ns() + static_cast<int64_t>(seconds) * kTicksPerSecond;
}

}  // namespace

const char* const kSettingsKey = "SOFTWARE\\Korvane, Inc\\Sorvik3\\3.0.0.0";

int ReadRegistryDword(const char* valueName, uint32_t* value) {
  uint32_t read = 0;
  if (platform::ReadRegistryDword(kSettingsKey, valueName, &read) != 0) {
    return AXI_E_REGISTRY_READ_FAILED;
  }
  *value = read;
  return 0;
}

AxAinSubsystem::AxAinSubsystem(AxTask* task, int /*element*/, int inputConfiguration)
    : AxSubsystem(task) {
  Trace("Entering AxAinSubsystem constructor");
  m_TimingChanged = false;
  m_AbortRequested = false;
  if (!m_NewBufferEvent.Valid()) throw AxException(AXI_E_EVENT_CREATE_FAILED);

  uint32_t maxQueueSize = 0;
  m_MaxQueueSize = ReadRegistryDword("MaxQueueSize", &maxQueueSize) == 0
                       ? static_cast<int32_t>(maxQueueSize)
                       : -1;

  const int singleEnded = Capability(VX_CAP_SINGLE_ENDED);
  const int differential = Capability(VX_CAP_DIFFERENTIAL);
  if (inputConfiguration == VX_INPUT_SINGLE_ENDED && singleEnded == 0) {
    throw AxException(AXI_E_NO_SINGLE_ENDED);
  }
  if (inputConfiguration == VX_INPUT_DIFFERENTIAL && differential == 0) {
    throw AxException(AXI_E_NO_DIFFERENTIAL);
  }
  ThrowOnVxError(vxDaSetChannelType(m_Handle, inputConfiguration));

  m_ThermocoupleSupport = Capability(kCapThermocouple);
  m_TemperatureStreamSupport = Capability(kCapTemperatureStream);
  m_ChannelTypeSupport = Capability(VX_CAP_CHANNEL_TYPE);
  ThrowOnVxError(vxDaGetEncoding(m_Handle, &m_Encoding));
  if (m_ChannelTypeSupport != 0) {
    ThrowOnVxError(vxDaSetChannelMeasurementType(m_Handle, 0, kMeasurementVoltage));
  }

  // A one-channel list on channel 0, configured, so single values work from the start.
  ThrowOnVxError(vxDaSetChannelListSize(m_Handle, 1));
  ThrowOnVxError(vxDaSetChannelListEntry(m_Handle, 0, 0));
  ThrowOnVxError(vxDaConfig(m_Handle));

  // The driver reports finished buffers and run-time errors to a window of our own; it
  // hands the task back with every notification. A window whose registration fails is
  // destroyed here, before the members its handlers use.
  if (Capability(VX_CAP_NOTIFICATIONS) != 0 && !m_Window) {
    auto window =
        std::make_unique<platform::MessageWindow>("AInMessageWindow", &RouteNotification, m_Task);
    ThrowOnVxError(
        vxDaSetNotificationWindow(m_Handle, window->NotifyHandle(),
                                  static_cast<int64_t>(reinterpret_cast<intptr_t>(m_Task))));
    m_Window = std::move(window);
  }
  Trace("Exiting AxAinSubsystem constructor");
}

AxAinSubsystem::~AxAinSubsystem() {
  // No handler may run while the queue and the buffers go away.
  StopNotifications();
  // Driver buffers belong to this subsystem: give them back to the buffer library.
  int state = 0;
  if (vxDaGetRunState(m_Handle, &state) == 0 && state == kRunStateRunning) vxDaAbort(m_Handle);
  if (vxDaFlushBuffers(m_Handle) == 0) {
    VxBufferHandle buffer = 0;
    while (vxDaGetBuffer(m_Handle, &buffer) == 0 && buffer != 0) {
      vxMemFreeBuffer(buffer);
      buffer = 0;
    }
  }
  ClearDataQueue();
}

int AxAinSubsystem::ParseChannelNumber(std::string token) {
  return ParseDecimalChannel(token);
}

void AxAinSubsystem::SetRange(double minVolts, double maxVolts) {
  SetDriverRange(minVolts, maxVolts);
}

void AxAinSubsystem::AddChannelEntry(int channel, unsigned gain, bool flag, int kind) {
  if (Capability(VX_CAP_FLOAT_DATA) != 0) kind = kKindFloatVoltage;
  AxSubsystem::AddChannelEntry(channel, gain, flag, kind);
  if (m_ChannelTypeSupport != 0) {
    ThrowOnVxError(vxDaSetChannelMeasurementType(m_Handle, channel, kMeasurementVoltage));
  }
  if (m_ThermocoupleSupport != 0 && m_TemperatureStreamSupport != 0) {
    ThrowOnVxError(vxDaSetThermocoupleType(m_Handle, channel, kDefaultThermocoupleType));
  }
}

double AxAinSubsystem::SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate,
                                 int clockMode, int bufferCount, unsigned syncMode) {
  Trace("Entering AxAinSubsystem::SetTiming()");
  if (Capability(VX_CAP_CONTINUOUS) == 0) throw AxException(AXI_E_NO_TIMED_IO);
  if (bufferMode == kBufferModeResend) throw AxException(AXI_E_RESEND_BUFFER_INVALID);
  m_BufferSamples = SamplesPerBuffer(samplesPerChannel);

  if (clockMode != kClockSingleValue && bufferMode == kBufferModeContinuous) {
    if (Capability(VX_CAP_BUFFERING) == 0) throw AxException(AXI_E_NO_BUFFERING);
    ThrowOnVxError(vxDaSetWrapMode(m_Handle, VX_WRAP_NONE));
    m_State = SubsystemState::Idle;
    ReleaseDriverBuffers();
    for (int i = 0; i < bufferCount; ++i) {
      VxBufferHandle buffer = 0;
      ThrowOnVxError(vxMemAllocBuffer(0, 0, m_BufferSamples, m_BytesPerSample, &buffer));
      const int queued = vxDaPutBuffer(m_Handle, buffer);
      if (queued != 0) vxMemFreeBuffer(buffer);  // never lent, so still ours to free
      ThrowOnVxError(queued);
    }
  }

  const double actualRate =
      AxSubsystem::SetTiming(bufferMode, samplesPerChannel, rate, clockMode, bufferCount, syncMode);
  SyncGroups().AssignRole(m_Task->SyncGroupId(), m_Task, syncMode);
  m_TimingChanged = true;
  Trace("Exiting AxAinSubsystem::SetTiming()");
  return actualRate;
}

void AxAinSubsystem::ReadDblData2D(double* data, unsigned samplesPerChannel, unsigned channelCount,
                                   double timeout, unsigned char noWait, unsigned* channelsRead,
                                   unsigned* samplesPerChannelRead) {
  Trace("Entering AxAinSubsystem::ReadDblData2D()");
  unsigned ignoredChannels = 0;
  unsigned ignoredSamples = 0;
  if (channelsRead == nullptr) channelsRead = &ignoredChannels;
  if (samplesPerChannelRead == nullptr) samplesPerChannelRead = &ignoredSamples;
  *channelsRead = 0;
  *samplesPerChannelRead = 0;
  const int64_t deadline = DeadlineAfter(timeout);
  (void)deadline;
  (void)noWait;

  const unsigned n = static_cast<unsigned>(m_ChannelList.Count());
  if (channelCount == 0 || channelCount != n) throw AxException(AXI_E_INVALID_NUMBER_OF_CHANNELS);
  if (samplesPerChannel == 0) throw AxException(AXI_E_INVALID_NUMBER_OF_POINTS);

  const int pending = TakePendingError();
  if (pending != 0) throw AxException(pending);

  ConfigureForSingleValues();
  IsRunning();  // a slave whose group is not defined fails here (1092)

  uint64_t copied = 0;
  if (m_ClockMode == kClockSingleValue) {
    ReadSingleValues(data, samplesPerChannel, n);
    copied = uint64_t{samplesPerChannel} * n;
  } else {
    throw AxException(AXI_E_NOT_IMPLEMENTED);
  }

  *channelsRead = n;
  *samplesPerChannelRead = static_cast<unsigned>(copied / n);
  if (m_AbortRequested) throw AxException(AXI_E_ABORTED);
  Trace("Exiting AxAinSubsystem::ReadDblData2D(). Samples per channel read = ",
        static_cast<int>(*samplesPerChannelRead));
}

void AxAinSubsystem::ConfigureForSingleValues() {
  int flow = 0;
  ThrowOnVxError(vxDaGetDataFlow(m_Handle, &flow));
  if (m_ClockMode != kClockSingleValue) return;
  // A new range or channel list (Idle) reaches the driver only with a configure.
  if (flow == VX_DATAFLOW_SINGLE_VALUE && m_State != SubsystemState::Idle) return;
  if (Capability(VX_CAP_SINGLE_VALUE) == 0) throw AxException(AXI_E_NO_SINGLE_VALUE);
  ThrowOnVxError(vxDaSetDataFlow(m_Handle, VX_DATAFLOW_SINGLE_VALUE));
  Config();
}

bool AxAinSubsystem::IsRunning() {
  if (m_SyncMode == kSyncSlave) {
    const uint8_t group = m_Task->SyncGroupId();
    if (SyncGroups().FindSyncGroup(group, false) < 0) {
      throw AxException(AXI_E_SYNC_GROUP_NOT_DEFINED);
    }
    return SyncGroups().IsStarted(group);
  }
  return RunState() != kRunStateIdle;
}

void AxAinSubsystem::ReadSingleValues(double* data, unsigned samplesPerChannel, unsigned n) {
  // Value i is sample i / n of list position i % n, so every scan reads the channels in
  // list order.
  for (unsigned s = 0; s < samplesPerChannel; ++s) {
    for (unsigned c = 0; c < n; ++c) {
      const ChannelEntry entry = m_ChannelList.At(static_cast<int>(c));
      double& out = data[uint64_t{c} * samplesPerChannel + s];
      if (IsFloatKind(entry.Kind)) {
        float value = 0.0f;
        ThrowOnVxError(vxDaGetSingleFloatValue(m_Handle, &value, entry.Channel, entry.Gain));
        out = static_cast<double>(value);
        continue;
      }
      int32_t code = 0;
      ThrowOnVxError(vxDaGetSingleValue(m_Handle, &code, entry.Channel, entry.Gain));
      out = m_RawFormat ? static_cast<double>(code) : ConvertCode(entry, code);
    }
  }
}

double AxAinSubsystem::ConvertCode(const ChannelEntry& entry, int32_t code) {
  const double volts = CodeToVolts(m_RangeMin, m_RangeMax, entry.Gain, m_Resolution, m_Encoding,
                                   code, entry.Multiplier, entry.Addend);
  const double* p = entry.SensorParam;
  double result = volts;
  if (entry.Kind == kKindStrain) {
    ThrowOnVxError(vxDaConvertVoltsToStrain(entry.BridgeConfig, p[4], volts,
                                            entry.ExcitationVoltage, p[1], p[0], p[2], p[3], p[5],
                                            &result));
  } else if (entry.Kind == kKindBridgeSensor) {
    ThrowOnVxError(vxDaConvertVoltsToBridgeUnits(p[4], volts, entry.ExcitationVoltage, p[6], p[0],
                                                 p[2], p[7], p[5], &result));
  }
  return result;
}

void AxAinSubsystem::ReleaseDriverBuffers() {
  ThrowOnVxError(vxDaFlushBuffers(m_Handle));
  int done = 0;
  ThrowOnVxError(vxDaGetQueueSize(m_Handle, VX_QUEUE_DONE, &done));
  for (int i = 0; i < done; ++i) {
    VxBufferHandle buffer = 0;
    ThrowOnVxError(vxDaGetBuffer(m_Handle, &buffer));
    ThrowOnVxError(vxMemFreeBuffer(buffer));
  }
  m_BufferCount = 0;
}

void AxAinSubsystem::ClearDataQueue() {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  m_DataQueue.clear();
}

size_t AxAinSubsystem::QueuedBufferCount() {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  return m_DataQueue.size();
}

}  // namespace axi
