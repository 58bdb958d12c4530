// AxAinSubsystem: construction, channel selection, timing and driver buffers.
#include "subsystem/ain.h"

#include <cstdint>
#include <memory>

#include "axi/axi.h"
#include "platform/message_window.h"
#include "subsystem/channel_number.h"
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
