// AxAinSubsystem: analog input. Built for subsystem type 0 with the host's input
// configuration (100 single-ended, 101 differential). Continuous acquisition keeps a set
// of driver buffers circulating; the notification thread converts each finished buffer
// into a QueuedBuffer of the data queue, from which host reads take their values.
//
// Threads: m_QueueLock guards m_DataQueue (handler appends, reads take, Start clears);
// m_NewBufferEvent wakes a waiting read; m_AbortRequested is set by Stop(false) on either
// thread and polled by reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "subsystem/subsystem.h"

namespace axi {

// Converted values of one driver buffer: scan after scan, channel after channel.
struct QueuedBuffer {
  std::unique_ptr<double[]> Samples;
  int32_t Count = 0;
};

// The registry key of the library's settings (local machine).
extern const char* const kSettingsKey;

// Reads a 32-bit value of the settings key: 0 and the value, or 1065 ("Failed to read the
// system registry") with the value untouched.
int ReadRegistryDword(const char* valueName, uint32_t* value);

class AxAinSubsystem : public AxSubsystem {
 public:
  AxAinSubsystem(AxTask* task, int element, int inputConfiguration);
  ~AxAinSubsystem() override;

  int ParseChannelNumber(std::string token) override;
  void SetRange(double minVolts, double maxVolts) override;
  double SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate, int clockMode,
                   int bufferCount, unsigned syncMode) override;
  void AddChannelEntry(int channel, unsigned gain, bool flag, int kind) override;

  // Single values (clock mode 2): one driver call per value, converted on the spot.
  // Otherwise values from the data queue, starting the acquisition when it is idle.
  // The host array is channel-major.
  void ReadDblData2D(double* data, unsigned samplesPerChannel, unsigned channelCount,
                     double timeout, unsigned char noWait, unsigned* channelsRead,
                     unsigned* samplesPerChannelRead) override;
  // Clears the stop and abort marks, the event and the data queue (a partly copied entry
  // stays), then starts the driver or reports readiness to the start list.
  void Start() override;
  // The base stop; an abort also wakes a waiting read, which ends with 1080.
  void Stop(bool orderly) override;

  // Notification thread: a finished buffer is converted at once into a queue entry and
  // the driver buffer goes back (continuous) or is freed (finite). Failures are recorded
  // as the pending error when none is waiting.
  void BufferDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;
  void QueueDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;
  void QueueStoppedHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;
  void IoCompleteHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;

  // The run is over and every value was taken: driver idle, its three buffer queues and
  // the data queue empty.
  bool IsAcquisitionExhausted();
  // Entries the data queue may hold: "MaxQueueSize", else one more than the buffers.
  int QueueLimit() const;

  // Flushes the driver's buffers back and frees them; m_BufferCount becomes 0.
  void ReleaseDriverBuffers();
  // Frees every queued entry.
  void ClearDataQueue();

  int Encoding() const { return m_Encoding; }
  int MaxQueueSize() const { return m_MaxQueueSize; }
  bool TimingChanged() const { return m_TimingChanged; }
  int ThermocoupleSupport() const { return m_ThermocoupleSupport; }
  int TemperatureStreamSupport() const { return m_TemperatureStreamSupport; }
  int ChannelTypeSupport() const { return m_ChannelTypeSupport; }
  size_t QueuedBufferCount();

 protected:
  // Volts (or strain and bridge units) of one code of the channel entry.
  double ConvertCode(const ChannelEntry& entry, int32_t code);
  // Selects single-value data flow and configures when the driver may not hold the
  // latest settings (another data flow, or changed settings since the last configure).
  void ConfigureForSingleValues();
  // The run the read follows: its sync group's started mark for a slave, else the
  // driver's run state.
  bool IsRunning();
  void ReadSingleValues(double* data, unsigned samplesPerChannel, unsigned channelCount);
  // Copies queued values until the read has them all, the time-out passes, the run is
  // over (continuous) or it was aborted. Returns the values copied, whole scans only.
  uint64_t ReadQueuedValues(double* data, unsigned samplesPerChannel, unsigned n, double timeout,
                            bool noWait, int64_t deadline);
  void TakeFrontEntry();
  void ReleaseCurrentBuffer();
  // A finite read's one driver buffer, replacing any earlier ones.
  void QueueFiniteBuffer();

  // Notification-thread helpers.
  void RecordError(int code);
  void ReturnDriverBuffer(VxBufferHandle buffer, bool recycle);
  void FreeUnread(VxBufferHandle buffer);
  void ConvertSamples(const void* samples, unsigned count, unsigned n, double* out);

  std::deque<QueuedBuffer> m_DataQueue;
  std::mutex m_QueueLock;
  platform::AutoResetEvent m_NewBufferEvent;
  int32_t m_Encoding = 0;
  int32_t m_ThermocoupleSupport = 0;
  int32_t m_TemperatureStreamSupport = 0;
  int32_t m_ChannelTypeSupport = 0;
  int32_t m_MaxQueueSize = -1;
  bool m_TimingChanged = false;
  std::atomic<bool> m_AbortRequested{false};
};

}  // namespace axi
