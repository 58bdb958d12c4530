// AxAinSubsystem: construction, channel selection, timing and driver buffers.
#include "subsystem/ain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "platform/message_window.h"
#include "subsystem/channel_number.h"
#include "subsystem/conversion.h"
#include "sync/sync_group.h"
#include "task/task.h"
#include "vxmem.h"

namespace axi {

namespace {

constexpr int kCapThermocouple = AXI_CAP_THERMOCOUPLE;
constexpr int kCapTemperatureStream = AXI_CAP_TEMPERATURE_STREAM;
constexpr int kMeasurementVoltage = 0;
constexpr int kDefaultThermocoupleType = AXI_THERMOCOUPLE_TYPE_DEFAULT;
constexpr unsigned kBufferModeContinuous = AXI_BUFFER_MODE_CONTINUOUS;
constexpr unsigned kBufferModeResend = AXI_BUFFER_MODE_RESEND;
constexpr unsigned kBufferModeFinite = AXI_BUFFER_MODE_FINITE;
constexpr unsigned kSyncMaster = AXI_SYNC_MODE_MASTER;
constexpr unsigned kSyncSlave = AXI_SYNC_MODE_SLAVE;
constexpr std::size_t kAssistLowWater = 2;     // queued entries below which a read delivers
constexpr unsigned kReadWaitMs = 100;          // a read notices flags and lost signals this often
constexpr int64_t kTicksPerSecond = 10000000;  // 100-ns intervals
// Longer time-outs are taken as this many seconds, which keeps the deadline in range.
constexpr double kLongestTimeoutSeconds = 1.0e9;

// Driver failures inside the buffer handler: traced with their code, then recorded.
void ThrowTracedOnFailure(int result) {
  if (result != 0) throw AxException(TraceVxError(result));
}

bool IsFloatKind(int kind) {
  return kind >= kKindTemperature && kind <= kKindFloatVoltage;
}

// `scans` interleaved scans of n values into the host's channel-major array, each
// channel's values as one run into its own block (data + c x samplesPerChannel). The
// scans go a few hundred at a time, so the source stays in cache across the channels.
void CopyScans(const double* source, uint64_t scans, unsigned n, double* data,
               unsigned samplesPerChannel) {
  if (n == 1) {
    if (scans > 0) std::memcpy(data, source, static_cast<std::size_t>(scans) * sizeof(double));
    return;
  }
  constexpr uint64_t kScansPerPass = 256;
  for (uint64_t first = 0; first < scans; first += kScansPerPass) {
    const uint64_t length = std::min(kScansPerPass, scans - first);
    for (unsigned c = 0; c < n; ++c) {
      double* to = data + uint64_t{c} * samplesPerChannel + first;
      const double* from = source + first * n + c;
      for (uint64_t s = 0; s < length; ++s) to[s] = from[s * n];
    }
  }
}

// The read's deadline: the time-out in whole seconds (the fraction dropped) after now.
int64_t DeadlineAfter(double timeout) {
  const double seconds = timeout >= kLongestTimeoutSeconds ? kLongestTimeoutSeconds
                         : timeout > 0.0                   ? std::trunc(timeout)
                                                           : 0.0;
  return platform::SystemTime100ns() + static_cast<int64_t>(seconds) * kTicksPerSecond;
}

}  // namespace

int ReadRegistryDword(const char* valueName, uint32_t* value) {
  uint32_t read = 0;
  if (platform::ReadSettingDword(valueName, &read) != 0) {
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

  // The driver reports finished buffers and run-time errors to a window of our own.
  OpenNotificationWindow("AInMessageWindow");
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
      m_BufferAddresses.Free(buffer);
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
      int result = vxMemAllocBuffer(0, 0, m_BufferSamples, m_BytesPerSample, &buffer);
      if (result == 0) {
        result = vxDaPutBuffer(m_Handle, buffer);
        if (result != 0) m_BufferAddresses.Free(buffer);  // never lent, so still ours to free
      }
      if (result != 0) {
        // A refused buffer (out of memory, or more than the driver takes) ends the set-up;
        // the buffers lent so far go back too, so nothing stays allocated for a failed call.
        try {
          ReleaseDriverBuffers();
        } catch (const AxException&) {
          // The refusal is what the host needs to hear; what could not be freed stays lent.
        }
        ThrowOnVxError(result);
      }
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
  // Single values never wait: only a buffered read needs its deadline (and the clock).
  const int64_t deadline = m_ClockMode == kClockSingleValue ? 0 : DeadlineAfter(timeout);
  // Where the platform allows, a buffered read delivers the driver's notifications itself
  // from here on, so a finished buffer reaches it without a second thread hand-off.
  platform::MessageWindow* const assisted =
      m_ClockMode != kClockSingleValue && m_Window && platform::MessageWindow::AssistedDelivery()
          ? m_Window.get()
          : nullptr;
  platform::AssistScope assisting(assisted);

  const unsigned n = static_cast<unsigned>(m_ChannelList.Count());
  if (channelCount == 0 || channelCount != n) throw AxException(AXI_E_INVALID_NUMBER_OF_CHANNELS);
  if (samplesPerChannel == 0) throw AxException(AXI_E_INVALID_NUMBER_OF_POINTS);

  const int pending = TakePendingError();
  if (pending != 0) throw AxException(pending);

  ConfigureForSingleValues();
  bool running = IsRunning();

  if (!running && m_ClockMode != kClockSingleValue) {
    if (m_BufferMode == kBufferModeFinite) QueueFiniteBuffer();
    if (IsAcquisitionExhausted()) return;
    if (!m_StopRequested || m_TimingChanged) {
      // The task still takes the run for going: it ran out before its queue-done came.
      m_ReadRestartedRun = !m_TimingChanged && m_BufferMode == kBufferModeContinuous &&
                           m_State == SubsystemState::Started;
      Config();
      // What is queued comes first, unless new timing made it another acquisition's.
      StartAcquisition(!m_TimingChanged);
      running = IsRunning();
      if (!running && (m_Task->HasStartList() || m_SyncMode == kSyncSlave)) {
        // The run begins with the simultaneous start or with the master.
        *channelsRead = n;
        *samplesPerChannelRead = 0;
        Trace("Exiting AxAinSubsystem::ReadDblData2D() early due to simulateous start.");
        return;
      }
    }
  }

  uint64_t copied = 0;
  int endCode = 0;
  if (m_ClockMode == kClockSingleValue) {
    ReadSingleValues(data, samplesPerChannel, n);
    copied = uint64_t{samplesPerChannel} * n;
  } else {
    copied = ReadQueuedValues(data, samplesPerChannel, n, timeout, noWait != 0, deadline, assisted,
                              &endCode);
    assisting.Leave();  // the window's thread delivers what the end of the run brings
    if (endCode == 0 && m_BufferMode == kBufferModeFinite && noWait == 0) {
      WaitForSubsystemToStop(timeout);
      ReleaseCurrentBuffer();  // the rest of a finite run's entry is not kept
    }
  }

  // The values copied are the host's even when the read ends with a code: the outputs
  // say how many, so no scan is taken from the queue without being counted.
  *channelsRead = n;
  *samplesPerChannelRead = static_cast<unsigned>(copied / n);
  if (endCode != 0) throw AxException(endCode);
  if (m_AbortRequested) throw AxException(AXI_E_ABORTED);
  Trace("Exiting AxAinSubsystem::ReadDblData2D(). Samples per channel read = ",
        static_cast<int>(*samplesPerChannelRead));
}

uint64_t AxAinSubsystem::ReadQueuedValues(double* data, unsigned samplesPerChannel, unsigned n,
                                          double timeout, bool noWait, int64_t deadline,
                                          platform::MessageWindow* assisted, int* endCode) {
  const uint64_t total = uint64_t{samplesPerChannel} * n;
  uint64_t copied = 0;
  uint64_t w = 0;  // next sample number of every channel
  unsigned waits = 0;
  while (!m_AbortRequested) {
    const uint64_t arrivals = m_Arrivals.Count();  // before the queue is looked at
    // While the queue runs low, one waiting notification per entry taken keeps the
    // driver's buffers going back as the read copies. Above that the read only takes,
    // so entries the window's thread queued between reads are used up instead of
    // piling up towards the queue limit.
    if (assisted != nullptr && QueuedBufferCount() < kAssistLowWater) assisted->DeliverOrWait(0);
    if (!m_CurrentBuffer && QueuedBufferCount() > 0) {
      if (QueuedBufferCount() > static_cast<size_t>(QueueLimit())) {
        *endCode = AXI_E_DATA_QUEUE_OVERFLOW;
        break;
      }
      *endCode = TakeFrontEntry();
      if (*endCode != 0) break;  // scans are missing here: the read ends at the gap
    }
    if (m_CurrentBuffer) {
      const uint64_t left = static_cast<uint64_t>(m_CurrentPoints - m_ReadPos);
      // Whole scans only; the values of one scan go to the same sample number.
      const uint64_t scans = std::min(total - copied, left) / n;
      CopyScans(m_CurrentBuffer.get() + m_ReadPos, scans, n, data + w, samplesPerChannel);
      w += scans;
      m_ReadPos += static_cast<int32_t>(scans * n);
      copied += scans * n;
      // A tail shorter than one scan cannot be placed; it is dropped so the next entry
      // starts a whole scan (and the loop always makes progress).
      if (m_CurrentPoints - m_ReadPos < static_cast<int32_t>(n)) ReleaseCurrentBuffer();
    } else {
      *endCode = TakePendingError();
      if (*endCode != 0) break;
      if (timeout == 0.0) {
        if (copied == 0) *endCode = AXI_E_TIMEOUT;
        break;
      }
      if (timeout > 0.0 && platform::SystemTime100ns() >= deadline) {
        *endCode = AXI_E_TIMEOUT;
        break;
      }
      if (m_BufferMode == kBufferModeContinuous && (noWait || IsAcquisitionExhausted())) break;
      if (assisted != nullptr) {
        assisted->DeliverOrWait(kReadWaitMs);
      } else if (m_Arrivals.SpinForNext(arrivals)) {
        // Its signal was given before it was counted: taken here, so a later wait does
        // not return at once for it. What came meanwhile is in the queue, looked at next.
        m_NewBufferEvent.Reset();
        continue;
      } else {
        m_NewBufferEvent.Wait(kReadWaitMs);
      }
      ++waits;
      Trace("   ReadData() Sleeping. Count = ", static_cast<int>(waits));
    }
    if (copied >= total) break;
  }
  return copied;
}

int AxAinSubsystem::TakeFrontEntry() {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  if (m_DataQueue.empty()) return 0;
  const int gap = m_DataQueue.front().GapCode;
  if (gap != 0) {
    m_DataQueue.pop_front();
    return gap;
  }
  m_CurrentBuffer = std::move(m_DataQueue.front().Samples);
  m_CurrentPoints = m_DataQueue.front().Count;
  m_CurrentCapacity = m_DataQueue.front().Capacity;
  m_DataQueue.pop_front();
  m_ReadPos = 0;
  Trace("    DeQueued Buffer");
  return 0;
}

void AxAinSubsystem::ReleaseCurrentBuffer() {
  m_ArrayPool.Give(SampleArray{std::move(m_CurrentBuffer), m_CurrentCapacity});
  m_CurrentBuffer.reset();
  m_CurrentCapacity = 0;
  m_CurrentPoints = 0;
  m_ReadPos = 0;
}

void AxAinSubsystem::QueueFiniteBuffer() {
  ReleaseDriverBuffers();
  Trace("  QueueBuffer()");
  VxBufferHandle buffer = 0;
  ThrowOnVxError(vxMemAllocBuffer(0, 0, m_BufferSamples, m_BytesPerSample, &buffer));
  if (Capability(VX_CAP_CONTINUOUS) == 0 || Capability(VX_CAP_BUFFERING) == 0) {
    m_BufferAddresses.Free(buffer);  // never lent to the driver
    throw AxException(AXI_E_NO_CONTINUOUS_BUFFERING);
  }
  const int queued = vxDaPutBuffer(m_Handle, buffer);
  if (queued != 0) m_BufferAddresses.Free(buffer);
  ThrowOnVxError(queued);
  m_StopRequested = false;
}

bool AxAinSubsystem::IsAcquisitionExhausted() {
  int state = kRunStateRunning;  // in case the driver leaves it untouched
  ThrowOnVxError(vxDaGetRunState(m_Handle, &state));
  for (int queue : {VX_QUEUE_READY, VX_QUEUE_DONE, VX_QUEUE_INPROCESS}) {
    int size = 0;
    ThrowOnVxError(vxDaGetQueueSize(m_Handle, queue, &size));
    if (size != 0) return false;
  }
  return state == kRunStateIdle && QueuedBufferCount() == 0;
}

int AxAinSubsystem::QueueLimit() const {
  if (m_MaxQueueSize != -1) return m_MaxQueueSize;
  return m_BufferCount < INT32_MAX ? m_BufferCount + 1 : INT32_MAX;
}

// ---- Start, stop and the notification handlers ----

void AxAinSubsystem::Start() {
  StartAcquisition(false);
}

void AxAinSubsystem::StartAcquisition(bool keepQueued) {
  Trace("Entering AxAinSubsystem::Start()");
  m_StopRequested = false;
  m_AbortRequested = false;
  m_NewBufferEvent.Reset();
  if (!keepQueued) {
    m_ReadRestartedRun = false;
    ClearDataQueue();  // a partly copied current entry is kept
  }
  if (m_ClockMode != kClockSingleValue) {
    if (Capability(VX_CAP_CONTINUOUS) == 0) throw AxException(AXI_E_NO_TIMED_IO);
    PublishConversionSettings();  // before the first buffer of the run can arrive
    if (RunState() == kRunStateIdle) {
      StartDriverOrList();
      if (m_SyncMode == kSyncMaster) {
        const uint8_t group = m_Task->SyncGroupId();
        if (SyncGroups().FindSyncGroup(group, false) < 0) {
          throw AxException(AXI_E_SYNC_GROUP_NOT_DEFINED);
        }
        SyncGroups().SetStarted(group, true);
      }
    }
  }
  // The latest timing is running now (whoever started it): a read after a stop only
  // drains the queue instead of starting again.
  m_TimingChanged = false;
  Trace("Exiting AxAinSubsystem::Start()");
}

int AxAinSubsystem::TakeStatusCode() {
  const int pending = TakePendingError();
  if (pending != 0) return pending;
  std::lock_guard<std::mutex> lock(m_QueueLock);
  for (auto entry = m_DataQueue.begin(); entry != m_DataQueue.end(); ++entry) {
    if (entry->GapCode == 0) continue;
    const int gap = entry->GapCode;
    m_DataQueue.erase(entry);
    return gap;
  }
  return 0;
}

void AxAinSubsystem::Stop(bool orderly) {
  AxSubsystem::Stop(orderly);
  if (!orderly) {
    m_AbortRequested = true;
    m_NewBufferEvent.Set();  // a waiting read wakes and ends with AXI_E_ABORTED
    if (m_Window) m_Window->WakeAssistants();
  }
  if (m_SyncMode == kSyncMaster) {
    const uint8_t group = m_Task->SyncGroupId();
    if (SyncGroups().FindSyncGroup(group, false) < 0) {
      throw AxException(AXI_E_SYNC_GROUP_NOT_DEFINED);
    }
    SyncGroups().SetStarted(group, false);
  }
}

void AxAinSubsystem::QueueGap(int code) {
  {
    std::lock_guard<std::mutex> lock(m_QueueLock);
    if (m_DataQueue.empty() || m_DataQueue.back().GapCode == 0) {
      QueuedBuffer gap;
      gap.GapCode = code;
      m_DataQueue.push_back(std::move(gap));
    }
  }
  m_NewBufferEvent.Set();
  m_Arrivals.Note();
}

bool AxAinSubsystem::ReturnDriverBuffer(VxBufferHandle buffer, bool recycle) {
  if (!recycle) {
    const int freed = m_BufferAddresses.Free(buffer);
    if (freed != 0) {
      RecordPendingError(TraceVxError(freed));
      return false;
    }
    Trace("    **** BufferDoneHandler - VX buffer NOT re-queued");
    return true;
  }
  const int queued = vxDaPutBuffer(m_Handle, buffer);
  if (queued != 0) {
    RecordPendingError(TraceVxError(queued));
    // Taken off the done queue, the buffer is ours alone: it is offered once more, then
    // given back to the buffer library, so a refusal never leaks it.
    if (vxDaPutBuffer(m_Handle, buffer) != 0) {
      if (TraceVxError(m_BufferAddresses.Free(buffer)) == 0) {
        Trace("    **** BufferDoneHandler - VX buffer NOT re-queued");
      }
      return false;
    }
  }
  Trace("    **** BufferDoneHandler - VX buffer re-queued");
  return true;
}

void AxAinSubsystem::FreeUnread(VxBufferHandle buffer) {
  const int result = m_BufferAddresses.Free(buffer);
  if (result != 0) RecordPendingError(TraceVxError(result));
}

void AxAinSubsystem::BufferDoneHandler(unsigned, uint64_t, int64_t) {
  const std::shared_ptr<const ConversionSettings> settings = CurrentConversionSettings();
  const unsigned n = settings ? static_cast<unsigned>(settings->Entries.size()) : 0;
  Trace("*** AxAinSubsystem BUFFER DONE ****");
  VxBufferHandle buffer = 0;
  const int taken = vxDaGetBuffer(m_Handle, &buffer);
  if (taken != 0) {
    RecordPendingError(TraceVxError(taken));
    return;
  }
  if (buffer == 0) return;  // the done queue was empty: nothing arrived
  if (m_StopRequested && m_BufferMode == kBufferModeFinite) {
    Trace("    **** Extra buffer with data arrived after Stop, ignore it");
    FreeUnread(buffer);
    return;
  }
  if (QueuedBufferCount() > static_cast<size_t>(QueueLimit())) {
    // The host fell behind: end the run, so a waiting read ends with AXI_E_ABORTED.
    try {
      Stop(false);
    } catch (...) {
      FreeUnread(buffer);
      throw;
    }
    Trace("    **** Stop() called, buffer ignored");
    FreeUnread(buffer);
    return;
  }

  const bool recycle = m_BufferMode == kBufferModeContinuous;
  int dropped = 0;  // why this buffer's scans could not be queued
  try {
    unsigned valid = 0;
    ThrowTracedOnFailure(vxMemGetValidSamples(buffer, &valid));
    if (valid == 0) {
      Trace("    **** Buffer has no points");
      ReturnDriverBuffer(buffer, recycle);
      return;
    }
    SampleArray array = m_ArrayPool.Take(valid);
    QueuedBuffer entry;
    entry.Samples = std::move(array.Values);
    entry.Capacity = array.Capacity;
    entry.Count = static_cast<int32_t>(valid);
    void* samples = nullptr;
    ThrowTracedOnFailure(m_BufferAddresses.Get(buffer, &samples));
    if ((m_BytesPerSample != 2 && m_BytesPerSample != 4) || n == 0) {
      throw AxException(AXI_E_INVALID_CONDITION);
    }
    ConvertSamples(*settings, samples, valid, entry.Samples.get());
    size_t queued = 0;
    {
      std::lock_guard<std::mutex> lock(m_QueueLock);
      m_DataQueue.push_back(std::move(entry));
      queued = m_DataQueue.size();
    }
    Trace("    **** buffer queued: size = ", static_cast<int>(queued));
  } catch (const AxException& e) {
    dropped = e.Code();
  } catch (...) {
    dropped = AXI_E_BUFFER_DONE_EXCEPTION;
  }
  // A buffer whose scans were lost leaves a gap marker in their place, so the read that
  // gets there reports the code with what it copied before it. The buffer itself goes
  // back as a read one would.
  if (dropped != 0) QueueGap(dropped);
  if (ReturnDriverBuffer(buffer, recycle) && dropped == 0) {
    m_NewBufferEvent.Set();
    m_Arrivals.Note();
  }
}

void AxAinSubsystem::ConvertSamples(const ConversionSettings& settings, const void* samples,
                                    unsigned count, double* out) {
  // One buffer is converted one way, even if the host changes the format meanwhile.
  const bool raw = m_RawFormat;
  const ChannelEntry& first = settings.Entries.front();
  if (IsFloatKind(first.Kind)) {
    Trace("    **** Float Temp");
    const float* floats = static_cast<const float*>(samples);
    for (unsigned i = 0; i < count; ++i) out[i] = static_cast<double>(floats[i]);
    if (!raw) ConvertFloatScans(settings.Entries, out, count);
    return;
  }
  const bool binary = m_Encoding == kEncodingBinary;
  const bool narrow = m_BytesPerSample == 2;
  if (raw) {
    Trace("    **** return raw data");
  } else {
    Trace("    **** return volt data");
  }
  if (narrow) {
    Trace(binary ? "    **** binary encoding" : "    **** two's complement encoding");
  }
  if (!raw) {
    ConvertVolts(settings, samples, count, out);
    return;
  }
  // Raw codes: the number as the driver stored it (4-byte codes unsigned).
  if (!narrow) {
    const auto* words = static_cast<const uint32_t*>(samples);
    for (unsigned i = 0; i < count; ++i) out[i] = static_cast<double>(words[i]);
  } else if (binary) {
    const auto* words = static_cast<const uint16_t*>(samples);
    for (unsigned i = 0; i < count; ++i) out[i] = static_cast<double>(words[i]);
  } else {
    const auto* words = static_cast<const int16_t*>(samples);
    for (unsigned i = 0; i < count; ++i) out[i] = static_cast<double>(words[i]);
  }
}

void AxAinSubsystem::ConvertVolts(const ConversionSettings& settings, const void* samples,
                                  unsigned count, double* out) {
  const std::vector<ChannelEntry>& entries = settings.Entries;
  const unsigned n = static_cast<unsigned>(entries.size());
  // Entries that receive samples (a buffer may hold less than one scan).
  const unsigned used = std::min(n, count);
  auto convert = [&](const CodeConversion& conversion, unsigned first, std::size_t values,
                     std::size_t stride) {
    if (m_BytesPerSample == 2) {
      conversion.Convert(static_cast<const uint16_t*>(samples) + first, values, stride,
                         out + first);
    } else {
      conversion.Convert(static_cast<const int32_t*>(samples) + first, values, stride, out + first);
    }
  };
  // The usual list: every entry in volts with the same gain and scaling, so the whole
  // buffer is one contiguous pass.
  const ChannelEntry& lead = entries.front();
  bool alike = true;
  for (unsigned c = 0; c < used; ++c) {
    const ChannelEntry& e = entries[c];
    alike = alike && e.Kind == kKindVoltage && e.Gain == lead.Gain &&
            e.Multiplier == lead.Multiplier && e.Addend == lead.Addend;
  }
  if (alike) {
    convert(CodeConversion(settings.RangeMin, settings.RangeMax, lead.Gain, m_Resolution,
                           m_Encoding, lead.Multiplier, lead.Addend),
            0, count, 1);
    return;
  }
  // Otherwise one pass per entry over its own samples (every n-th), then a kind's own
  // conversion of the volts where it has one.
  for (unsigned c = 0; c < used; ++c) {
    const ChannelEntry& e = entries[c];
    const std::size_t values = (count - c + n - 1) / n;
    convert(CodeConversion(settings.RangeMin, settings.RangeMax, e.Gain, m_Resolution, m_Encoding,
                           e.Multiplier, e.Addend),
            c, values, n);
    if (e.Kind == kKindVoltage) continue;
    for (std::size_t j = 0; j < values; ++j) {
      double& value = out[c + j * n];
      value = ConvertSensorVolts(e, value);
    }
  }
}

void AxAinSubsystem::QueueDoneHandler(unsigned, uint64_t, int64_t) {
  // The message may come late: a host that saw the driver idle can have started the next
  // run already. A run the driver still makes is not the one that ran out, so the driver's
  // own state decides (a failed query is taken as the message says), unless a read started
  // this run again to go on with the one that ran out: the scans in between are missing.
  int state = kRunStateIdle;
  const bool running = vxDaGetRunState(m_Handle, &state) == 0 && state == kRunStateRunning;
  const bool continued = m_ReadRestartedRun.exchange(false);
  if (running && !continued) {
    Trace("*** AxAinSubsystem QUEUE DONE ****");
    return;
  }
  if (!running) m_State = SubsystemState::Idle;
  // A continuous run that nobody stopped ran out of buffers: the scans from here until
  // the next start are missing. (A finite run ends this way by design.)
  if (m_BufferMode == kBufferModeContinuous && !m_StopRequested) QueueGap(AXI_E_OVERRUN);
  Trace("*** AxAinSubsystem QUEUE DONE ****");
}

void AxAinSubsystem::QueueStoppedHandler(unsigned, uint64_t, int64_t) {
  m_State = SubsystemState::Idle;
  Trace("*** AxAinSubsystem QUEUE STOPPED ****");
}

void AxAinSubsystem::IoCompleteHandler(unsigned, uint64_t, int64_t) {
  Trace("*** AxAinSubsystem IO COMPLETE ****");  // the state stays as it is
}

void AxAinSubsystem::ConfigureForSingleValues() {
  if (m_ClockMode != kClockSingleValue) return;  // a buffered read asks the driver nothing here
  int flow = 0;
  ThrowOnVxError(vxDaGetDataFlow(m_Handle, &flow));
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
        out = m_RawFormat ? static_cast<double>(value) : ConvertFloatValue(entry, value);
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
  return entry.Kind == kKindVoltage ? volts : ConvertSensorVolts(entry, volts);
}

void AxAinSubsystem::ReleaseDriverBuffers() {
  ThrowOnVxError(vxDaFlushBuffers(m_Handle));
  int done = 0;
  ThrowOnVxError(vxDaGetQueueSize(m_Handle, VX_QUEUE_DONE, &done));
  for (int i = 0; i < done; ++i) {
    VxBufferHandle buffer = 0;
    ThrowOnVxError(vxDaGetBuffer(m_Handle, &buffer));
    ThrowOnVxError(m_BufferAddresses.Free(buffer));
  }
  m_BufferCount = 0;
}

void AxAinSubsystem::ClearDataQueue() {
  std::deque<QueuedBuffer> cleared;
  {
    std::lock_guard<std::mutex> lock(m_QueueLock);
    cleared.swap(m_DataQueue);
  }
  for (QueuedBuffer& entry : cleared) {
    m_ArrayPool.Give(SampleArray{std::move(entry.Samples), entry.Capacity});
  }
}

void AxAinSubsystem::PublishConversionSettings() {
  auto settings = std::make_shared<ConversionSettings>();
  const int count = m_ChannelList.Count();
  settings->Entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) settings->Entries.push_back(m_ChannelList.At(i));
  settings->RangeMin = m_RangeMin;
  settings->RangeMax = m_RangeMax;
  std::lock_guard<std::mutex> lock(m_ConversionLock);
  m_ConversionSettings = std::move(settings);
}

std::shared_ptr<const ConversionSettings> AxAinSubsystem::CurrentConversionSettings() {
  std::lock_guard<std::mutex> lock(m_ConversionLock);
  return m_ConversionSettings;
}

size_t AxAinSubsystem::QueuedBufferCount() {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  return m_DataQueue.size();
}

}  // namespace axi
