// AxAoutSubsystem: analog output, built for AXI_SS_ANALOG_OUTPUT. Writes single values at
// once, or buffers of output codes that the driver plays under its clock.
//
// Threads: writes, SetTiming, Start and Stop run on host threads, the handlers on the
// notification thread. m_Lock guards m_QueuedBuffers and every take-and-free of finished
// buffers (buffer-done handler, the flush of Stop, destruction), so no buffer is freed
// twice. m_State and m_PendingError are the base's atomics; Stop holds no lock while it
// waits for the I/O-complete handler to set Idle.
//
// m_State follows the notifications, which reach the notification thread some time after
// the driver posted them (on Windows through the window's message queue). Whether a run
// still plays is therefore always asked of the driver: a late I/O-complete of an earlier
// run neither ends a running output's wait nor turns its writes into single values.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "subsystem/subsystem.h"

namespace axi {

class AxAoutSubsystem : public AxSubsystem {
 public:
  AxAoutSubsystem(AxTask* task, int element);
  // Buffers still lent to the driver (a run never stopped) are taken back and freed.
  ~AxAoutSubsystem() override;

  int ParseChannelNumber(std::string token) override;
  void SetRange(double minVolts, double maxVolts) override;

  void WriteDblData1D(double timeout, const double* data, unsigned count,
                      int* queuedBuffers) override;
  void WriteDblData2D(double timeout, const double* data, unsigned channelCount,
                      unsigned samplesPerChannel, unsigned char start, int* queuedBuffers) override;

  double SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate, int clockMode,
                   int bufferCount, unsigned syncMode) override;
  void Start() override;
  void Stop(bool orderly) override;

  void BufferDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;
  void QueueDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;
  void QueueStoppedHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;
  void IoCompleteHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;

  int Encoding() const { return m_Encoding; }
  int QueuedBuffers();

 protected:
  int32_t m_Encoding = 0;
  std::mutex m_Lock;
  int32_t m_QueuedBuffers = 0;  // buffers lent to the driver and not yet taken back
  // Buffers taken back whose free failed; freed again at the next chance (under m_Lock).
  std::vector<VxBufferHandle> m_Unfreed;
  // A continuous run this task started and the host has not stopped since. Playing: its
  // end, when the driver reports it idle, is an underflow (the output ran dry), not a
  // finished run. RanDry: that was reported; the task stays clocked for a new start.
  enum class ContinuousRun { None, Playing, RanDry };
  std::atomic<ContinuousRun> m_ContinuousRun{ContinuousRun::None};

 private:
  enum class WriteShape { OneChannel, Channels };

  // What 1D and 2D writes share: 1D is a write of one channel whose start decision
  // follows the buffer mode instead of the start flag. True when a buffer was queued.
  bool Write(WriteShape shape, const double* data, unsigned channelCount,
             unsigned samplesPerChannel, unsigned char start, int* queuedBuffers);
  void WriteSingleValues(const double* data, unsigned channelCount, unsigned samplesPerChannel);
  // Returns false when the buffer's data could not be reached (recorded as pending error).
  bool QueueOutputBuffer(const double* data, unsigned channelCount, unsigned samplesPerChannel);
  void StartIfIdle();
  int64_t CodeOf(double value, double gain) const;
  // Polls until m_State is Idle and the driver reports the run idle, at most 1000 x 10 ms;
  // 1080 when the task is being closed.
  void WaitForIdle();
  // A continuous run the task started that the driver no longer plays: the output ran dry.
  // Takes its buffers back; the caller reports it once (1008). The task stays clocked, so
  // later writes queue for a new start.
  void EndRunThatRanDry();
  // The end of a finite output a write started: waits for it to play out, then flushes.
  void FinishFiniteOutput();
  // Under m_Lock: takes every finished buffer back and frees it; the count becomes 0.
  // Returns the code of a driver call that failed (0: none); what it could not free stays
  // counted, to be freed by a later flush or at destruction.
  int FlushBuffers();
  int FreeDoneBuffersLocked();
  int RetryUnfreedLocked();  // the first failing free's code, 0 when all went back
};

}  // namespace axi
