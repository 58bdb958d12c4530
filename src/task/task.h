// AxTask: the object behind a task handle, one opened subsystem of one board. It owns the
// subsystem object and forwards every host operation to it inside the task guard (an
// AxException becomes its code, anything else AXI_E_UNKNOWN; no exception leaves an operation).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/platform.h"
#include "vxdaapi.h"

struct TedsBasicInfo;
struct TedsStrainInfo;
struct TedsBridgeSensorInfo;

namespace axi {

class AxSubsystem;
class SimultaneousStartList;

class AxTask {
 public:
  AxTask();
  ~AxTask();  // the destruction steps: subsystem, handle, registries, board, lists, sync group
  AxTask(const AxTask&) = delete;
  AxTask& operator=(const AxTask&) = delete;

  // Given by AxiCreateTask right after registration.
  void SetHandles(VxBoardHandle board, VxSubsystemHandle subsystem, int taskHandle);
  void ClearSubsystemHandle();

  // Accessors used by the subsystems.
  VxBoardHandle BoardHandle() const { return m_BoardHandle; }
  VxSubsystemHandle SubsystemHandle() const { return m_SubsystemHandle; }
  int TaskHandle() const { return m_TaskHandle; }
  int SubsystemType() const { return m_SubsystemType; }
  AxSubsystem* Subsystem() const { return m_AxSS.get(); }
  const char* BoardModel() const;  // "" until the first SetTrigger fetched it
  bool HasStartList() const { return m_StartList != nullptr; }
  SimultaneousStartList* StartList() const { return m_StartList; }
  void SetStartList(SimultaneousStartList* list) { m_StartList = list; }
  uint8_t SyncGroupId() const { return m_SyncGroupId; }

  // ---- Operations; each returns a result code ----
  int OpenSubsystem(int subsystemType, int element, int inputConfiguration);
  // Gives the task a subsystem object made by the caller, as OpenSubsystem would (tests
  // use kinds with handlers of their own); AXI_E_SUBSYSTEM_ALREADY_OPEN when it has one already.
  int AdoptSubsystem(std::unique_ptr<AxSubsystem> subsystem);
  int SelectChannels(int* channelCount, const char* channels, int gain, double rangeMin,
                     double rangeMax);
  int SelectRawFormat(unsigned char raw);
  int SetTiming(double* actualRate, unsigned bufferMode, unsigned samplesPerChannel, double rate,
                int clockMode, int bufferCount, unsigned syncMode);
  int SetTrigger(int type, int polarity, double level);
  int SetTriggerThresholdChannel(int channel);
  int SetReferenceTrigger(int type, int polarity, unsigned postTriggerScans, double level,
                          int thresholdChannel);
  int SetTriggeredScan(unsigned char enable, unsigned unused, unsigned scanCount,
                       int retriggerSource, double retriggerFrequency);

  int ReadDblDataPt(double* value, double timeout);
  int ReadDblData1D(double* data, int count, double timeout, unsigned char noWait, int* countRead);
  int ReadDblData2D(double* data, unsigned samplesPerChannel, unsigned channelCount, double timeout,
                    unsigned char noWait, unsigned* channelsRead, unsigned* samplesPerChannelRead);
  int ReadU32DataPt(unsigned* value, double timeout);
  int ReadU32Data1D(unsigned* data, int count, double timeout, unsigned char noWait,
                    int* countRead);
  int ReadU32Data2D(unsigned* data, unsigned samplesPerChannel, unsigned channelCount,
                    double timeout, unsigned char noWait, unsigned* channelsRead,
                    unsigned* samplesPerChannelRead);
  int ReadU16DataPt(unsigned short* value, double timeout);
  int ReadU16Data1D(unsigned short* data, int count, double timeout, unsigned char noWait,
                    int* countRead);
  int ReadU16Data2D(unsigned short* data, unsigned samplesPerChannel, unsigned channelCount,
                    double timeout, unsigned char noWait, unsigned* channelsRead,
                    unsigned* samplesPerChannelRead);

  int WriteDblDataPt(double timeout, double value);
  int WriteDblData1D(double timeout, const double* data, unsigned count, int* queuedBuffers);
  int WriteDblData2D(double timeout, const double* data, unsigned channelCount,
                     unsigned samplesPerChannel, unsigned char start, int* queuedBuffers);
  int WriteU32DataPt(double timeout, unsigned value);
  int WriteU32Data1D(double timeout, const unsigned* data, unsigned count, int* queuedBuffers);
  int WriteU32Data2D(double timeout, const unsigned* data, unsigned channelCount,
                     unsigned samplesPerChannel, unsigned char start, int* queuedBuffers);
  int WriteU16DataPt(double timeout, unsigned short value);
  int WriteU16Data1D(double timeout, const unsigned short* data, unsigned count,
                     int* queuedBuffers);
  int WriteU16Data2D(double timeout, const unsigned short* data, unsigned channelCount,
                     unsigned samplesPerChannel, unsigned char start, int* queuedBuffers);

  int SubsystemStart();
  int SubsystemStop(unsigned char orderly);
  int SubsystemConfig();
  int SubsystemWaitUntilDone(double timeout);
  int SubsystemSimultaneousStartSetup(SimultaneousStartList* list, int taskHandle);
  int SubsystemSetChannelGain(int channel, double gain, double* actualGain);
  int SubsystemSetChannelOption(unsigned channel, double addend, double multiplier,
                                int currentSourceOption, int channelOption,
                                unsigned char applyScaling, unsigned char applyDriverOptions);

  int SubsystemSetCtrContMeasureMode(unsigned startEdge, unsigned endEdge);
  int SubsystemSetCtrCountMode(int gateSelector);
  int SubsystemSetCtrFreqMode(int gateFlag);
  int SubsystemSetCtrOneShotMode(double* result, double pulseWidth, int gateSelector,
                                 unsigned pulseType);
  int SubsystemSetCtrOneShotRepeatMode(double* result, double pulseWidth, int gateSelector,
                                       unsigned pulseType);
  int SubsystemSetCtrPeriodMode(int gateFlag);
  int SubsystemSetCtrRateMode(double* result, double frequency, double pulseWidth,
                              int gateSelector);
  int SubsystemSetCtrMeasureMode(unsigned startEdge, unsigned endEdge);
  int SubsystemSetCtrUpDownMode();
  int SubsystemSetQuadEncoder(unsigned firstSetting, unsigned secondSetting,
                              unsigned char decoderFlag);

  int TriggerSettings(unsigned* triggerCode, unsigned* secondSetting, unsigned char setTrigger,
                      unsigned char setSecondSetting);
  // flags: the eight host flags in the export's order.
  int TriggerProperties(unsigned char* flags[8]);
  int ClockSettings(double* frequency, unsigned* divider, unsigned char* internalClock,
                    unsigned char setFrequency, unsigned char setDivider, unsigned char setSource);
  // values: capabilities 61, 62, 65, 66, 67; flags: 24, 25, 99.
  int ClockProperties(double* values[5], unsigned char* flags[3]);
  int ChannelListProperties(int* maxChannelListSize, int* channelCount);
  int SubsystemProperties(int capability, int* count, int index, double* first, double* second);
  int BoardSerialNumber(int* serialNumber);

  int StrainSettings(int channel, int bridgeConfig, int excitationSource, double excitationVoltage,
                     double p1, double p2, double p3, double p4, double p5, double p6);
  int SensorSettings(int channel, int excitationSource, double excitationVoltage, double p1,
                     double p2, double p3, double p4, double p5, double p6);
  int SetShuntResistor(int channel, unsigned char enable);
  int ThermocoupleSettings(int channel, int thermocoupleType, unsigned char flag, int filterType);
  int RtdSettings(int channel, int rtdType, int resistiveConfig, double d1, double d2, double d3,
                  double d4, int filterType);
  int ThermistorSettings(int channel, double t1, double t2, double t3, int resistiveConfig,
                         int filterType);
  int ResistanceSettings(int channel, double value, int resistiveConfig);
  int CurrentSettings(int channel, double value);
  int BridgeConfigSettings(int channel, int bridgeConfig, double value);
  int SetTerminationResistor(int channel, unsigned char enable);
  int GetTedsStrainInfo(TedsBasicInfo* basic, TedsStrainInfo* strain, int channel);
  int GetTedsBridgeSensorInfo(TedsBasicInfo* basic, TedsBridgeSensorInfo* bridge, int channel);

  // Called on the notification thread; always 0.
  int HandleMessage(unsigned msg, uint64_t wParam, int64_t lParam);
  // Takes the pending run-time error and clears it in one atomic step.
  int CheckStatus();

  // ---- Life across threads ----
  // Host calls and routed notifications hold a use while they run; closing marks the
  // task and waits until the other uses have ended, so a task is never freed under a
  // caller. Acquire fails once closing has begun.
  bool TryAcquire();
  void Release();
  // Marks the task closing and waits until only the caller's own use is left; true for
  // the caller that began closing. False, at once, when another thread already began:
  // that caller must only release its use (waiting would deadlock both closers).
  bool BeginClose();
  bool IsClosing() const;

 private:
  int m_SubsystemType = 0;
  std::unique_ptr<AxSubsystem> m_AxSS;
  int m_TaskHandle = 0;
  SimultaneousStartList* m_StartList = nullptr;
  VxBoardHandle m_BoardHandle = 0;
  VxSubsystemHandle m_SubsystemHandle = 0;
  std::unique_ptr<char[]> m_BoardModel;       // 64 characters once fetched
  std::unique_ptr<char[]> m_SecondBoardText;  // fetched with the model, kept, never read
  uint8_t m_SyncGroupId = 0;
  // m_AxSS as the notification thread sees it: published once the object is complete,
  // withdrawn before it is destroyed.
  std::atomic<AxSubsystem*> m_Active{nullptr};

  static constexpr uint32_t kClosingBit = 0x80000000u;
  std::atomic<uint32_t> m_Uses{0};  // uses in progress, plus kClosingBit once closing
  // Once closing has begun, uses end under m_CloseLock and the closer waits on
  // m_UseEnded under it: the closer cannot free the task while a releasing thread is
  // still touching it.
  std::mutex m_CloseLock;
  std::condition_variable m_UseEnded;
};

// Keeps an acquired task alive for the holder's scope.
class TaskRef {
 public:
  TaskRef() = default;
  explicit TaskRef(AxTask* acquired) : m_Task(acquired) {}
  ~TaskRef() { Reset(); }
  TaskRef(TaskRef&& other) noexcept : m_Task(other.m_Task) { other.m_Task = nullptr; }
  TaskRef& operator=(TaskRef&& other) noexcept {
    if (this != &other) {
      Reset();
      m_Task = other.m_Task;
      other.m_Task = nullptr;
    }
    return *this;
  }
  TaskRef(const TaskRef&) = delete;
  TaskRef& operator=(const TaskRef&) = delete;

  // A reference to `task` when it is there and not being closed (TryAcquire), else none.
  static TaskRef Acquire(AxTask* task) {
    return task != nullptr && task->TryAcquire() ? TaskRef(task) : TaskRef();
  }

  AxTask* get() const { return m_Task; }
  AxTask* operator->() const { return m_Task; }
  explicit operator bool() const { return m_Task != nullptr; }
  void Reset() {
    if (m_Task != nullptr) m_Task->Release();
    m_Task = nullptr;
  }

 private:
  AxTask* m_Task = nullptr;
};

}  // namespace axi
