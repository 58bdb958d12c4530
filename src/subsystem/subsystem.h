// AxSubsystem: the abstract base of the six subsystem kinds. The task owns exactly one
// and forwards every host operation to one of the 56 virtual operations below, in their
// fixed order. The base holds what every kind shares (driver handle, channel list,
// timing, state, the run-time error slot filled on the notification thread, the
// notification window of the streaming kinds) and supplies working defaults for the
// lifecycle and the data-type adapters, and "Not implemented" (AXI_E_NOT_IMPLEMENTED) for the rest.
//
// Threads: every operation runs on the calling host thread except the six handlers and
// DefaultMessageHandler, which run on the notification window's thread. Shared with that
// thread are m_State, m_PendingError and m_StopRequested (atomics); whatever else a kind
// shares with its handlers it locks itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "axi/axi.h"
#include "subsystem/channel_entry.h"
#include "task/indexed_list.h"
#include "vxdaapi.h"

struct TedsBasicInfo;
struct TedsStrainInfo;
struct TedsBridgeSensorInfo;

namespace axi {

namespace platform {
class MessageWindow;
}

class AxTask;

enum class SubsystemState : int32_t {
  Idle = 0,        // settings changed or run ended: configure before the next run
  Configured = 1,  // vxDaConfig has been applied
  Started = 2,     // started directly or through a simultaneous start
  IoComplete = 3,  // the driver reported the end of input/output
};

// Run states reported by vxDaGetRunState that the lifecycle distinguishes.
constexpr int kRunStateIdle = 0;
constexpr int kRunStateRunning = 1;

// Clock modes of SetTiming (m_ClockMode).
constexpr int kClockContinuousInternal = AXI_CLOCK_MODE_INTERNAL;
constexpr int kClockContinuousExternal = AXI_CLOCK_MODE_EXTERNAL;
constexpr int kClockSingleValue = AXI_CLOCK_MODE_SINGLE_VALUE;

class AxSubsystem {
 public:
  explicit AxSubsystem(AxTask* task);
  virtual ~AxSubsystem();
  AxSubsystem(const AxSubsystem&) = delete;
  AxSubsystem& operator=(const AxSubsystem&) = delete;

  // ---- The 56 virtual operations, in their fixed order ----
  virtual int ParseChannelNumber(std::string token);
  virtual void SetRange(double minVolts, double maxVolts);

  virtual void ReadDblDataPt(double* value, double timeout);
  virtual void ReadDblData1D(double* data, int count, double timeout, unsigned char noWait,
                             int* countRead);
  virtual void ReadDblData2D(double* data, unsigned samplesPerChannel, unsigned channelCount,
                             double timeout, unsigned char noWait, unsigned* channelsRead,
                             unsigned* samplesPerChannelRead);
  virtual void ReadU32DataPt(unsigned* value, double timeout);
  virtual void ReadU32Data1D(unsigned* data, int count, double timeout, unsigned char noWait,
                             int* countRead);
  virtual void ReadU32Data2D(unsigned* data, unsigned samplesPerChannel, unsigned channelCount,
                             double timeout, unsigned char noWait, unsigned* channelsRead,
                             unsigned* samplesPerChannelRead);
  virtual void ReadU16DataPt(unsigned short* value, double timeout);
  virtual void ReadU16Data1D(unsigned short* data, int count, double timeout, unsigned char noWait,
                             int* countRead);
  virtual void ReadU16Data2D(unsigned short* data, unsigned samplesPerChannel,
                             unsigned channelCount, double timeout, unsigned char noWait,
                             unsigned* channelsRead, unsigned* samplesPerChannelRead);

  virtual void WriteDblDataPt(double timeout, double value);
  virtual void WriteDblData1D(double timeout, const double* data, unsigned count,
                              int* queuedBuffers);
  virtual void WriteDblData2D(double timeout, const double* data, unsigned channelCount,
                              unsigned samplesPerChannel, unsigned char start, int* queuedBuffers);
  virtual void WriteU32DataPt(double timeout, unsigned value);
  virtual void WriteU32Data1D(double timeout, const unsigned* data, unsigned count,
                              int* queuedBuffers);
  virtual void WriteU32Data2D(double timeout, const unsigned* data, unsigned channelCount,
                              unsigned samplesPerChannel, unsigned char start, int* queuedBuffers);
  virtual void WriteU16DataPt(double timeout, unsigned short value);
  virtual void WriteU16Data1D(double timeout, const unsigned short* data, unsigned count,
                              int* queuedBuffers);
  virtual void WriteU16Data2D(double timeout, const unsigned short* data, unsigned channelCount,
                              unsigned samplesPerChannel, unsigned char start, int* queuedBuffers);

  // Returns the clock frequency the driver set.
  virtual double SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate,
                           int clockMode, int bufferCount, unsigned syncMode);
  virtual void Start();
  virtual void Config();
  virtual void Stop(bool orderly);
  virtual void AddChannelEntry(int channel, unsigned gain, bool flag, int kind);
  virtual void AddChannel(int channel, unsigned gain, bool flag);

  virtual void SetChannelOption(unsigned channel, double addend, double multiplier,
                                int currentSourceOption, int channelOption,
                                unsigned char applyScaling, unsigned char applyDriverOptions);
  virtual void StrainSettings(int channel, int bridgeConfig, int excitationSource,
                              double excitationVoltage, double p1, double p2, double p3, double p4,
                              double p5, double p6);
  virtual void SensorSettings(int channel, int excitationSource, double excitationVoltage,
                              double p1, double p2, double p3, double p4, double p5, double p6);
  virtual void GetTedsStrainInfo(TedsBasicInfo* basic, TedsStrainInfo* strain, int channel);
  virtual void GetTedsBridgeSensorInfo(TedsBasicInfo* basic, TedsBridgeSensorInfo* bridge,
                                       int channel);
  virtual void SetShuntResistor(int channel, unsigned char enable);
  virtual void ThermocoupleSettings(int channel, int thermocoupleType, unsigned char flag,
                                    int filterType);
  virtual void RtdSettings(int channel, int rtdType, int resistiveConfig, double d1, double d2,
                           double d3, double d4, int filterType);
  virtual void ThermistorSettings(int channel, double t1, double t2, double t3, int resistiveConfig,
                                  int filterType);
  virtual void ResistanceSettings(int channel, double value, int resistiveConfig);
  virtual void CurrentSettings(int channel, double value);
  virtual void BridgeConfigSettings(int channel, int bridgeConfig, double value);
  virtual void SetTerminationResistor(int channel, unsigned char enable);

  virtual void SetCtrContMeasureMode(unsigned startEdge, unsigned endEdge);
  virtual void SetCtrCountMode(int gateSelector);
  virtual void SetCtrFreqMode(int gateFlag);
  virtual double SetCtrOneShotMode(double pulseWidth, int gateSelector, unsigned pulseType);
  virtual double SetCtrOneShotRepeatMode(double pulseWidth, int gateSelector, unsigned pulseType);
  virtual void SetCtrPeriodMode(int gateFlag);
  virtual double SetCtrRateMode(double frequency, double pulseWidth, int gateSelector);
  virtual void SetCtrMeasureMode(unsigned startEdge, unsigned endEdge);
  virtual void SetCtrUpDownMode();
  virtual void SetQuadEncoder(unsigned firstSetting, unsigned secondSetting,
                              unsigned char decoderFlag);

  // Notification handlers (notification thread). They never throw in the base.
  virtual void BufferDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam);
  virtual void ErrorHandler(unsigned msg, uint64_t wParam, int64_t lParam);
  virtual void QueueDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam);
  virtual void QueueStoppedHandler(unsigned msg, uint64_t wParam, int64_t lParam);
  virtual void IoCompleteHandler(unsigned msg, uint64_t wParam, int64_t lParam);
  virtual void MeasureDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam);

  // What the task's status check reports and clears (host thread): the pending error. A
  // kind that ties run-time errors to a place in its data also reports those.
  virtual int TakeStatusCode() { return TakePendingError(); }

  // ---- Non-virtual operations ----
  // Polls the driver every 10 ms until it is no longer running; a timeout above 0 is
  // used in whole seconds (AXI_E_TIMEOUT when it has passed), 0 or less waits without limit. Ends
  // with AXI_E_ABORTED as soon as the owning task is being closed.
  void WaitForSubsystemToStop(double timeout);
  void DefaultMessageHandler(unsigned msg, uint64_t wParam, int64_t lParam);
  // Scratch array of the integer read adapters; reused while the count stays the same.
  double* GetScratch(int count);
  int GetChannelCount() const { return m_ChannelList.Count(); }
  void ClearChannelList() { m_ChannelList.Clear(); }
  int GetPendingError() const { return m_PendingError.load(); }
  void SetPendingError(int code) { m_PendingError.store(code); }
  // Reads and clears the pending error in one atomic step, so no code stored by the
  // notification thread in between is lost.
  int TakePendingError() { return m_PendingError.exchange(0); }
  // Stores a run-time failure for the host's next report; a code already waiting is kept.
  void RecordPendingError(int code) {
    int none = 0;
    m_PendingError.compare_exchange_strong(none, code);
  }
  void SetRawFormat(bool raw) { m_RawFormat = raw; }

  // Triggering.
  void SetTrigger(int type, int polarity, double level, unsigned thresholdChannel);
  void SetTriggerThresholdChannel(int channel);
  void SetReferenceTrigger(int type, int polarity, unsigned postTriggerScans, double level,
                           int thresholdChannel);
  void SetTriggeredScan(bool enable, unsigned scanCount, int retriggerSource,
                        double retriggerFrequency);
  void TriggerSettings(unsigned* triggerCode, unsigned* secondSetting, bool setTrigger,
                       bool setSecondSetting);
  void TriggerProperties(unsigned char* flags[8]);

  // Clock (timing.cpp).
  void ClockSettings(double* frequency, unsigned* divider, unsigned char* internalClock,
                     bool setFrequency, bool setDivider, bool setSource);
  void ClockProperties(double* values[5], unsigned char* flags[3]);

  // Channel list and properties (properties.cpp).
  void SetChannelList();
  void SetChannelGain(int channel, double gain, double* actualGain);
  void ChannelListProperties(int* maxChannelListSize, int* channelCount);
  void SubsystemProperties(int capability, int* count, unsigned index, double* first,
                           double* second);

  // VX_CAP_SIMULTANEOUS_START; AXI_E_NO_SIMULTANEOUS_START when the driver cannot start this
  // subsystem in a list.
  void CheckSimultaneousStart();

  // ---- Read-only views (tests and diagnostics) ----
  SubsystemState State() const { return m_State.load(); }
  VxSubsystemHandle Handle() const { return m_Handle; }
  AxTask* Task() const { return m_Task; }
  bool RawFormat() const { return m_RawFormat; }
  bool StopRequested() const { return m_StopRequested.load(); }
  double RangeMin() const { return m_RangeMin; }
  double RangeMax() const { return m_RangeMax; }
  double SampleRate() const { return m_SampleRate; }
  unsigned BufferMode() const { return m_BufferMode; }
  int ClockMode() const { return m_ClockMode; }
  unsigned SyncMode() const { return m_SyncMode; }
  unsigned ThresholdChannel() const { return m_ThresholdChannel; }
  unsigned BytesPerSample() const { return m_BytesPerSample; }
  int Resolution() const { return m_Resolution; }
  int BufferCount() const { return m_BufferCount; }
  unsigned BufferSamples() const { return m_BufferSamples; }
  platform::MessageWindow* Window() const { return m_Window.get(); }
  ChannelEntry ChannelAt(int index) { return m_ChannelList.At(index); }

 protected:
  // Integer and double capability queries; a driver failure is thrown.
  int Capability(int capability);
  double CapabilityValue(int capability);
  int RunState();

  // Guards of the data-type adapters: exactly one channel selected
  // (AXI_E_INVALID_NUMBER_OF_CHANNELS), samples of 16 bits or less
  // (AXI_E_SAMPLES_WIDER_THAN_16_BITS).
  void RequireOneChannel() const;
  void RequireNarrowSamples() const;

  // Starts the driver, or reports readiness to the task's simultaneous-start list, and
  // records Started. The lifecycle core shared by Start and the kinds' overrides.
  void StartDriverOrList();
  // Single-value set-up on first use: when Idle, trace "  Doing Config()", select data
  // flow VX_DATAFLOW_SINGLE_VALUE, configure and record Configured.
  void ConfigureSingleValueIfIdle();
  // The same for the counting kinds' reads: when Idle, trace "  Doing Config()", record
  // single-value clock mode, require VX_CAP_SINGLE_VALUE (AXI_E_NO_SINGLE_VALUE), then as above.
  void ConfigureSingleValueReadIfIdle();
  // Samples per driver buffer for the selected channels; AXI_E_INVALID_NUMBER_OF_POINTS when the
  // product does not fit 32 bits (a wrapped size would make buffers too small for the data).
  unsigned SamplesPerBuffer(unsigned samplesPerChannel) const;
  // vxDaSetRange (max before min), then Idle and the recorded range.
  void SetDriverRange(double minVolts, double maxVolts);
  // The streaming kinds' notification window, when the driver offers notifications and
  // none exists yet: created with `className` and registered with the driver together
  // with the task, which the driver hands back with every notification. A window whose
  // registration fails is destroyed here, before the members its handlers use.
  void OpenNotificationWindow(const char* className);
  // Unregisters the notification target from the driver and destroys the window, so no
  // handler runs any more. Kinds with a window call it first in their destructor; the
  // base destructor calls it again (then a no-op).
  void StopNotifications();

  // Fields in declaration order. m_State and m_PendingError are written on the
  // notification thread and read on host threads, m_StopRequested and m_RawFormat (which the
  // host may change during a run) the other way round.
  std::atomic<int32_t> m_PendingError{0};
  std::atomic<bool> m_RawFormat{false};
  IndexedList<ChannelEntry> m_ChannelList;
  VxSubsystemHandle m_Handle = 0;
  VxSubsystemHandle m_ThresholdDac = 0;
  std::atomic<SubsystemState> m_State{SubsystemState::Idle};
  double m_RangeMin = 0.0;
  double m_RangeMax = 0.0;
  std::unique_ptr<double[]> m_Scratch;
  int32_t m_ScratchCount = 0;
  int32_t m_ReadPos = 0;
  double m_SampleRate = 0.0;
  unsigned m_BufferMode = 0;
  int32_t m_ClockMode = 2;
  unsigned m_SyncMode = 0;
  AxTask* m_Task = nullptr;
  unsigned m_ThresholdChannel = 0;
  unsigned m_BytesPerSample = 2;
  int32_t m_Resolution = 0;
  int32_t m_BufferCount = 0;
  unsigned m_BufferSamples = 0;
  std::unique_ptr<platform::MessageWindow> m_Window;
  std::atomic<bool> m_StopRequested{false};
  std::unique_ptr<double[]> m_CurrentBuffer;
  int32_t m_CurrentPoints = 0;
};

}  // namespace axi
