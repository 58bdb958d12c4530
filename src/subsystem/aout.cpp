// AxAoutSubsystem: construction, channel selection, timing, start and stop, the writes
// (single values and buffers) and the handlers that take finished buffers back.
#include "subsystem/aout.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "platform/message_window.h"
#include "platform/platform.h"
#include "subsystem/channel_number.h"
#include "subsystem/conversion.h"
#include "subsystem/truncation.h"
#include "sync/simultaneous_start_list.h"
#include "task/task.h"
#include "vxmem.h"

namespace axi {

namespace {

constexpr unsigned kBufferModeFinite = AXI_BUFFER_MODE_FINITE;
constexpr unsigned kBufferModeContinuous = AXI_BUFFER_MODE_CONTINUOUS;
constexpr unsigned kBufferModeResend = AXI_BUFFER_MODE_RESEND;
constexpr unsigned char kStartOutput = 1;
constexpr int kStopPolls = 1000;
constexpr int kDriverAlreadyStopped = 28;
constexpr unsigned kStopPollMs = 10;

// An output buffer that goes back to the buffer library unless the driver took it.
class AllocatedBuffer {
 public:
  AllocatedBuffer() = default;
  ~AllocatedBuffer() {
    if (m_Handle != 0) vxMemFreeBuffer(m_Handle);
  }
  AllocatedBuffer(const AllocatedBuffer&) = delete;
  AllocatedBuffer& operator=(const AllocatedBuffer&) = delete;
  VxBufferHandle* Out() { return &m_Handle; }
  VxBufferHandle Get() const { return m_Handle; }
  void Lent() { m_Handle = 0; }

 private:
  VxBufferHandle m_Handle = 0;
};

}  // namespace

AxAoutSubsystem::AxAoutSubsystem(AxTask* task, int /*element*/) : AxSubsystem(task) {
  Trace("Entering AxAoutSubsystem constructor");
  m_QueuedBuffers = 0;
  ThrowOnVxError(vxDaGetEncoding(m_Handle, &m_Encoding));

  // Finished output buffers are reported to a window of our own.
  OpenNotificationWindow("AOutMessageWindow");
  Trace("Exiting AxAoutSubsystem constructor");
}

AxAoutSubsystem::~AxAoutSubsystem() {
  // No handler may run while this part goes away.
  StopNotifications();
  // Buffers of a run that was never stopped (or whose done notifications were dropped
  // while the task closed) would stay allocated: stop the run and free them here.
  try {
    std::lock_guard<std::mutex> lock(m_Lock);
    RetryUnfreedLocked();
    if (m_QueuedBuffers == 0 && m_Unfreed.empty()) return;
    int state = kRunStateIdle;
    if (vxDaGetRunState(m_Handle, &state) != 0 || state != kRunStateIdle) vxDaAbort(m_Handle);
    if (vxDaFlushBuffers(m_Handle) == 0) FreeDoneBuffersLocked();
    m_QueuedBuffers = 0;
  } catch (...) {
    // Nothing leaves a destructor; what could not be freed stays with the driver.
  }
}

int AxAoutSubsystem::ParseChannelNumber(std::string token) {
  return ParseDecimalChannel(token);
}

void AxAoutSubsystem::SetRange(double minVolts, double maxVolts) {
  SetDriverRange(minVolts, maxVolts);
}

double AxAoutSubsystem::SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate,
                                  int clockMode, int bufferCount, unsigned syncMode) {
  Trace("Entering AxAOutSubsystem::SetTiming()");
  if (Capability(VX_CAP_CONTINUOUS) == 0) throw AxException(AXI_E_NO_TIMED_IO);
  ThrowOnVxError(
      vxDaSetWrapMode(m_Handle, bufferMode == kBufferModeResend ? VX_WRAP_MULTIPLE : VX_WRAP_NONE));
  m_State = SubsystemState::Idle;
  const double actualRate =
      AxSubsystem::SetTiming(bufferMode, samplesPerChannel, rate, clockMode, bufferCount, syncMode);
  m_ContinuousRun = ContinuousRun::None;
  Trace("Exiting AxAOutSubsystem::SetTiming()");
  return actualRate;
}

void AxAoutSubsystem::Start() {
  Trace("Entering AxAoutSubsystem::Start()");
  if (m_ClockMode != kClockSingleValue) {
    if (Capability(VX_CAP_CONTINUOUS) == 0) throw AxException(AXI_E_NO_TIMED_IO);
    if (RunState() == kRunStateIdle) {
      // Started is recorded before the driver starts: a short run may end, and its
      // I/O-complete handler set Idle, before the start call returns.
      const SubsystemState before = m_State.exchange(SubsystemState::Started);
      try {
        if (m_Task->HasStartList()) {
          m_Task->StartList()->MarkReady(m_Task->TaskHandle(), m_Handle);
        } else {
          ThrowOnVxError(vxDaStart(m_Handle));
          // A list's members start when the last is ready, so only a run started here is
          // known to be playing now.
          if (m_BufferMode == kBufferModeContinuous) m_ContinuousRun = ContinuousRun::Playing;
        }
      } catch (...) {
        SubsystemState started = SubsystemState::Started;
        m_State.compare_exchange_strong(started, before);
        throw;
      }
      m_StopRequested = false;
    }
  }
  Trace("Exiting AxAoutSubsystem::Start()");
}

void AxAoutSubsystem::Stop(bool orderly) {
  Trace("Entering AxAoutSubsystem::Stop()");
  m_ContinuousRun = ContinuousRun::None;
  if (RunState() == kRunStateRunning) {
    m_StopRequested = true;
    // A run that ended by itself between the two calls is already stopped: not a failure.
    const int result = orderly ? vxDaStop(m_Handle) : vxDaAbort(m_Handle);
    if (result != kDriverAlreadyStopped) ThrowOnVxError(result);
  }
  WaitForIdle();
  const int flushed = FlushBuffers();
  if (flushed != 0) throw AxException(flushed);
  Trace("Exiting AxAoutSubsystem::Stop()");
}

void AxAoutSubsystem::WaitForIdle() {
  // No lock is held: the I/O-complete or error handler ends the wait. An Idle set by a
  // late notification of an earlier run must not end it while the driver still plays
  // (a flush then would fail and leave the buffers with the driver), so the driver's own
  // run state has the last word.
  for (int poll = 0; poll < kStopPolls; ++poll) {
    if (m_State == SubsystemState::Idle && RunState() == kRunStateIdle) return;
    if (m_Task->IsClosing()) throw AxException(AXI_E_ABORTED);
    platform::SleepMs(kStopPollMs);
  }
}

void AxAoutSubsystem::EndRunThatRanDry() {
  m_ContinuousRun = ContinuousRun::RanDry;
  // The run is over: what it played and what was queued too late go back to the buffer
  // library now; a failure there is reported by the next write.
  const int flushed = FlushBuffers();
  if (flushed != 0) RecordPendingError(flushed);
  m_State = SubsystemState::Configured;
}

void AxAoutSubsystem::FinishFiniteOutput() {
  // No stop: an orderly one ends the run after the buffer in progress and would drop the
  // buffers queued behind it. The run ends by itself after its last buffer.
  WaitForIdle();
  // Still playing after the bound: its buffers stay queued (and counted) until they finish.
  if (RunState() != kRunStateIdle) return;
  const int flushed = FlushBuffers();
  if (flushed != 0) throw AxException(flushed);
}

int AxAoutSubsystem::FlushBuffers() {
  std::lock_guard<std::mutex> lock(m_Lock);
  const int flushed = TraceVxError(vxDaFlushBuffers(m_Handle));
  if (flushed != 0) return flushed;
  const int freed = FreeDoneBuffersLocked();
  if (freed == 0) m_QueuedBuffers = 0;
  return freed;
}

int AxAoutSubsystem::FreeDoneBuffersLocked() {
  const int retried = RetryUnfreedLocked();
  for (;;) {
    VxBufferHandle buffer = 0;
    const int taken = TraceVxError(vxDaGetBuffer(m_Handle, &buffer));
    if (taken != 0) return taken;
    if (buffer == 0) return retried;
    const int freed = TraceVxError(vxMemFreeBuffer(buffer));
    if (freed != 0) {
      // Off the done queue, so only we can still free it: kept for the next try.
      m_Unfreed.push_back(buffer);
      return freed;
    }
    if (m_QueuedBuffers > 0) --m_QueuedBuffers;
  }
}

int AxAoutSubsystem::QueuedBuffers() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_QueuedBuffers;
}

// ---- Writes ----

void AxAoutSubsystem::WriteDblData1D(double /*timeout*/, const double* data, unsigned count,
                                     int* queuedBuffers) {
  Trace("Entering AxAoutSubsystem::WriteDblData1D()");
  if (Write(WriteShape::OneChannel, data, 1, count, 0, queuedBuffers)) {
    Trace("Exiting AxAoutSubsystem::WriteDblData1D()");
  }
}

void AxAoutSubsystem::WriteDblData2D(double /*timeout*/, const double* data, unsigned channelCount,
                                     unsigned samplesPerChannel, unsigned char start,
                                     int* queuedBuffers) {
  Trace("Entering AxAoutSubsystem::WriteDblData2D()");
  if (Write(WriteShape::Channels, data, channelCount, samplesPerChannel, start, queuedBuffers)) {
    Trace("Exiting AxAoutSubsystem::WriteDblData2D()");
  }
}

bool AxAoutSubsystem::Write(WriteShape shape, const double* data, unsigned channelCount,
                            unsigned samplesPerChannel, unsigned char start, int* queuedBuffers) {
  int ignored = 0;
  if (queuedBuffers == nullptr) queuedBuffers = &ignored;
  *queuedBuffers = QueuedBuffers();
  if (samplesPerChannel == 0) return false;

  const unsigned listed = static_cast<unsigned>(m_ChannelList.Count());
  const unsigned expected = shape == WriteShape::OneChannel ? 1u : channelCount;
  if (expected == 0 || listed != expected || channelCount != expected) {
    throw AxException(AXI_E_INVALID_NUMBER_OF_CHANNELS);
  }
  const int pending = TakePendingError();
  if (pending != 0) throw AxException(pending);

  const int singleValue = Capability(VX_CAP_SINGLE_VALUE);
  // A continuous run the task started: the driver, not a notification that may still be
  // on its way, tells whether it still plays.
  if (m_ContinuousRun == ContinuousRun::Playing && RunState() == kRunStateIdle) {
    EndRunThatRanDry();
    *queuedBuffers = QueuedBuffers();
    throw AxException(AXI_E_FIFO_UNDERFLOW);
  }
  // While such a run plays, or after its running dry was reported, the task keeps its
  // clock: the end of that run never turns later writes into single values.
  if (m_State == SubsystemState::Idle && m_ContinuousRun == ContinuousRun::None) {
    m_ClockMode = kClockSingleValue;
    if (singleValue == 0) throw AxException(AXI_E_NO_SINGLE_VALUE);
    ThrowOnVxError(vxDaSetDataFlow(m_Handle, VX_DATAFLOW_SINGLE_VALUE));
    ThrowOnVxError(vxDaConfig(m_Handle));
    m_State = SubsystemState::Configured;
  }
  if (m_ClockMode == kClockSingleValue) {
    if (singleValue == 0) throw AxException(AXI_E_NO_SINGLE_VALUE);
    WriteSingleValues(data, channelCount, samplesPerChannel);
    return false;
  }

  if (!QueueOutputBuffer(data, channelCount, samplesPerChannel)) return false;
  const int pendingAfterQueue = TakePendingError();
  if (pendingAfterQueue != 0) throw AxException(pendingAfterQueue);

  const bool startWanted =
      shape == WriteShape::OneChannel ? m_BufferMode == kBufferModeResend : start == kStartOutput;
  if (startWanted) StartIfIdle();
  // A finite output started by this write plays every queued buffer, earlier writes' too,
  // and is then taken back. Without the start flag the buffer stays queued for a later
  // start instead of being discarded.
  if (shape == WriteShape::Channels && m_BufferMode == kBufferModeFinite && startWanted) {
    FinishFiniteOutput();
  }
  *queuedBuffers = QueuedBuffers();
  return true;
}

int64_t AxAoutSubsystem::CodeOf(double value, double gain) const {
  if (m_RawFormat) return static_cast<int64_t>(TruncatedBits(value));
  return VoltsToCode(m_RangeMin, m_RangeMax, gain, m_Resolution, m_Encoding, value);
}

// Element i of a write is channel position i mod channels and sample i div channels; the
// host's array is channel-major.
void AxAoutSubsystem::WriteSingleValues(const double* data, unsigned channelCount,
                                        unsigned samplesPerChannel) {
  std::vector<ChannelEntry> entries;
  entries.reserve(channelCount);
  for (unsigned c = 0; c < channelCount; ++c) entries.push_back(ChannelAt(static_cast<int>(c)));
  for (unsigned s = 0; s < samplesPerChannel; ++s) {
    for (unsigned c = 0; c < channelCount; ++c) {
      const ChannelEntry& entry = entries[c];
      const double value = data[static_cast<size_t>(c) * samplesPerChannel + s];
      const auto code = static_cast<uint32_t>(CodeOf(value, entry.Gain));
      ThrowOnVxError(
          vxDaPutSingleValue(m_Handle, static_cast<int32_t>(code), entry.Channel, entry.Gain));
    }
  }
}

bool AxAoutSubsystem::QueueOutputBuffer(const double* data, unsigned channelCount,
                                        unsigned samplesPerChannel) {
  const unsigned n = SamplesPerBuffer(samplesPerChannel);
  AllocatedBuffer buffer;
  ThrowOnVxError(vxMemAllocBuffer(0, 0, n, m_BytesPerSample, buffer.Out()));
  void* raw = nullptr;
  const int pointerResult = vxMemGetBufferPtr(buffer.Get(), &raw);
  if (pointerResult != 0) {
    Trace("VX error = ", pointerResult);
    RecordPendingError(pointerResult);
    return false;
  }

  std::vector<ChannelEntry> entries;
  entries.reserve(channelCount);
  for (unsigned c = 0; c < channelCount; ++c) entries.push_back(ChannelAt(static_cast<int>(c)));
  auto* narrow = static_cast<uint16_t*>(raw);
  auto* wide = static_cast<uint32_t*>(raw);
  size_t i = 0;
  for (unsigned s = 0; s < samplesPerChannel; ++s) {
    for (unsigned c = 0; c < channelCount; ++c, ++i) {
      const double value = data[static_cast<size_t>(c) * samplesPerChannel + s];
      const int64_t code = CodeOf(value, entries[c].Gain);
      if (m_BytesPerSample == 2) {
        narrow[i] = static_cast<uint16_t>(code);
      } else {
        wide[i] = static_cast<uint32_t>(code);
      }
    }
  }

  if (Capability(VX_CAP_CONTINUOUS) == 0 || Capability(VX_CAP_BUFFERING) == 0) {
    throw AxException(AXI_E_NO_CONTINUOUS_BUFFERING);
  }
  ThrowOnVxError(vxMemSetValidSamples(buffer.Get(), n));
  ThrowOnVxError(vxDaPutBuffer(m_Handle, buffer.Get()));
  buffer.Lent();
  std::lock_guard<std::mutex> lock(m_Lock);
  ++m_QueuedBuffers;
  return true;
}

void AxAoutSubsystem::StartIfIdle() {
  if (RunState() != kRunStateIdle) return;
  Config();
  Start();
}

// ---- Handlers (notification thread) ----

void AxAoutSubsystem::BufferDoneHandler(unsigned, uint64_t, int64_t) {
  Trace("*** AxAoutSubsystem BUFFER DONE ****");
  std::lock_guard<std::mutex> lock(m_Lock);
  RetryUnfreedLocked();
  VxBufferHandle buffer = 0;
  int result = vxDaGetBuffer(m_Handle, &buffer);
  if (result == 0 && buffer == 0) return;  // nothing finished: the done queue is empty
  if (result == 0) {
    result = vxMemFreeBuffer(buffer);
    if (result == 0 && m_QueuedBuffers > 0) --m_QueuedBuffers;
    // Taken off the done queue, so only we can still free it: kept for the next try.
    if (result != 0) m_Unfreed.push_back(buffer);
  }
  if (result != 0) {
    Trace("VX error = ", result);
    RecordPendingError(result);
  }
}

int AxAoutSubsystem::RetryUnfreedLocked() {
  std::vector<VxBufferHandle> still;
  int failed = 0;
  for (VxBufferHandle buffer : m_Unfreed) {
    const int result = vxMemFreeBuffer(buffer);
    if (result != 0) {
      if (failed == 0) failed = result;
      still.push_back(buffer);
    } else if (m_QueuedBuffers > 0) {
      --m_QueuedBuffers;
    }
  }
  m_Unfreed.swap(still);
  return failed;
}

void AxAoutSubsystem::QueueDoneHandler(unsigned, uint64_t, int64_t) {
  Trace("*** AxAoutSubsystem QUEUE DONE ****");
}

void AxAoutSubsystem::QueueStoppedHandler(unsigned, uint64_t, int64_t) {
  Trace("*** AxAoutSubsystem QUEUE STOPPED ****");
}

void AxAoutSubsystem::IoCompleteHandler(unsigned, uint64_t, int64_t) {
  m_State = SubsystemState::Idle;
  Trace("*** AxAoutSubsystem IO COMPLETE ****");
}

}  // namespace axi
