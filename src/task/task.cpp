// AxTask: creation of the subsystem object, the forwarding operations inside the task
// guard, the board-level operations, notification dispatch, life across threads and the
// ordered destruction.
#include "task/task.h"

#include <new>
#include <string>
#include <utility>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "subsystem/ain.h"
#include "subsystem/aout.h"
#include "subsystem/ctr.h"
#include "subsystem/din.h"
#include "subsystem/dout.h"
#include "subsystem/quad.h"
#include "subsystem/subsystem.h"
#include "sync/simultaneous_start_list.h"
#include "sync/sync_group.h"
#include "task/device_registry.h"
#include "task/registries.h"
#include "task/task_registry.h"

namespace axi {

namespace {

// Size in bytes of each board text buffer, terminator included, so at most 63 characters of a text
// are kept.
constexpr unsigned kBoardTextCapacity = 64;

// The task guard: the entry trace (when given), AXI_E_SUBSYSTEM_NOT_OPEN without a subsystem, the
// operation, and every exception turned into a result code.
template <typename Operation>
int Guard(const char* entryText, AxSubsystem* subsystem, Operation&& operation) {
  // The trace runs inside the try and ahead of the null test, so a call without a subsystem is
  // still traced and an exception from Trace becomes a code too. A normal return of the operation
  // gives 0, so it can report failure only by throwing.
  try {
    if (entryText != nullptr) Trace(entryText);
    if (subsystem == nullptr) return AXI_E_SUBSYSTEM_NOT_OPEN;
    operation(*subsystem);
    return 0;
  } catch (const AxException& exception) {
    // An AxException brings its own code; anything else, std::bad_alloc included, ends as
    // AXI_E_UNKNOWN.
    return exception.Code();
  } catch (...) {
    return AXI_E_UNKNOWN;
  }
}

// Only the analog input kind takes inputConfiguration; for the other kinds the value is dropped.
// An exception from a constructor passes through to OpenSubsystem, which turns it into a code.
std::unique_ptr<AxSubsystem> MakeSubsystem(AxTask* task, int subsystemType, int element,
                                           int inputConfiguration) {
  switch (subsystemType) {
    case AXI_SS_ANALOG_INPUT:
      return std::make_unique<AxAinSubsystem>(task, element, inputConfiguration);
    case AXI_SS_ANALOG_OUTPUT:
      return std::make_unique<AxAoutSubsystem>(task, element);
    case AXI_SS_DIGITAL_INPUT:
      return std::make_unique<AxDinSubsystem>(task, element);
    case AXI_SS_DIGITAL_OUTPUT:
      return std::make_unique<AxDoutSubsystem>(task, element);
    case AXI_SS_QUADRATURE_DECODER:
      return std::make_unique<AxQuadSubsystem>(task, element);
    case AXI_SS_COUNTER_TIMER:
      return std::make_unique<AxCtrSubsystem>(task, element);
    default:
      return nullptr;  // no object: every later operation answers AXI_E_SUBSYSTEM_NOT_OPEN
  }
}

}  // namespace

// Joins adjacent literals at compile time, so name must itself be a string literal: "SetTiming"
// gives "Entering AxTask::SetTiming()".
#define AX_TASK_ENTRY(name) "Entering AxTask::" name "()"

AxTask::AxTask() {
  Trace("Entering AxTask constructor");
}

// Tears down from the notification side towards the board. With m_Active null, a message handled
// from then on finds no subsystem. The driver handle is released before the registry entry,
// because removing the entry may close the board the handle belongs to. The use count is not
// looked at here: waiting for other threads is the work of BeginClose.
AxTask::~AxTask() {
  Trace("Entering axTask::destructor()");
  // Each step runs even when an earlier one failed.
  m_Active.store(nullptr);
  m_AxSS.reset();  // a streaming kind's window thread has ended when this returns
  // Zero means there is nothing to give back: no handle was set, or ClearSubsystemHandle took it
  // away.
  if (m_SubsystemHandle != 0) vxDaReleaseDASS(m_SubsystemHandle);
  // The registries exist between library attach and detach.
  if (RegistriesExist()) {
    Tasks().Unregister(m_TaskHandle);
    // Releases one open of the board's first entry, removes this task's entry and closes
    // the board when no entry refers to it any more, as one step.
    Devices().ReleaseTaskEntry(m_TaskHandle);
  }
  m_BoardModel.reset();
  m_SecondBoardText.reset();
  // A true result from Detach makes this task the one that deletes the list. After a false result
  // others may still use or delete it, so the pointer is dropped either way.
  if (m_StartList != nullptr) {
    if (m_StartList->Detach()) delete m_StartList;
    m_StartList = nullptr;
  }
  // Called without a test of the id, so Forget also has to cope with a task that joined no group.
  SyncGroups().Forget(m_SyncGroupId, this);
}

// Must run before OpenSubsystem, which refuses a zero board or subsystem handle. The destructor
// releases the subsystem handle itself but leaves the board to the device registry, since other
// tasks may share it. A second call overwrites the old handles without releasing them.
void AxTask::SetHandles(VxBoardHandle board, VxSubsystemHandle subsystem, int taskHandle) {
  m_BoardHandle = board;
  m_SubsystemHandle = subsystem;
  m_TaskHandle = taskHandle;
}

// Takes the handle out of the destructor's care, so the caller answers for its release. From then
// on OpenSubsystem gives AXI_E_SUBSYSTEM_NOT_OPEN; the board and task handles stay as they were.
void AxTask::ClearSubsystemHandle() {
  m_SubsystemHandle = 0;
}

// Gives an empty text, not null, until SetTrigger has fetched the board texts. The characters
// belong to the task, so the pointer must not outlive it.
const char* AxTask::BoardModel() const {
  return m_BoardModel ? m_BoardModel.get() : "";
}

// ---- Creation of the subsystem object ----

int AxTask::OpenSubsystem(int subsystemType, int element, int inputConfiguration) {
  // Two levels of try give two kinds of answer: an AxException from a constructor keeps its own
  // code, while std::bad_alloc and the rest reach the outer handler as AXI_E_NO_MEMORY. When a
  // constructor fails, m_AxSS is still empty and the call can be repeated.
  try {
    Trace(AX_TASK_ENTRY("OpenSubsystem"));
    // The board is tested first, so a task with both handles 0 answers AXI_E_BOARD_NOT_OPEN.
    if (m_BoardHandle == 0) return AXI_E_BOARD_NOT_OPEN;
    if (m_SubsystemHandle == 0) return AXI_E_SUBSYSTEM_NOT_OPEN;
    if (m_AxSS) return AXI_E_SUBSYSTEM_ALREADY_OPEN;
    // Stored before the object is built, since the constructor receives this task and could ask it
    // for the type. The new value stays even if construction fails.
    m_SubsystemType = subsystemType;
    std::unique_ptr<AxSubsystem> subsystem;
    try {
      subsystem = MakeSubsystem(this, subsystemType, element, inputConfiguration);
    } catch (const AxException& exception) {
      // Whatever the constructor had built is released by now.
      Trace("Exiting AxTask::OpenSubsystem() (in exception Handler)");
      return exception.Code();
    }
    m_AxSS = std::move(subsystem);
    // Published only once the object is complete and owned: HandleMessage reads m_Active on the
    // notification thread, and a message that arrives during construction finds null and is
    // dropped.
    m_Active.store(m_AxSS.get());
    Trace("Exiting AxTask::OpenSubsystem()");
    return 0;
  } catch (...) {
    return AXI_E_NO_MEMORY;
  }
}

// Takes ownership of a ready-made object without looking at the handles or setting
// m_SubsystemType. On AXI_E_SUBSYSTEM_ALREADY_OPEN the object passed in is destroyed with the
// parameter. An empty pointer is accepted: the answer is 0 and the task still has no subsystem.
int AxTask::AdoptSubsystem(std::unique_ptr<AxSubsystem> subsystem) {
  if (m_AxSS) return AXI_E_SUBSYSTEM_ALREADY_OPEN;
  m_AxSS = std::move(subsystem);
  m_Active.store(m_AxSS.get());
  return 0;
}

// ---- Forwarding operations ----

int AxTask::SelectRawFormat(unsigned char raw) {
  Trace(AX_TASK_ENTRY("SelectRawFormat"));
  if (!m_AxSS) return AXI_E_SUBSYSTEM_NOT_OPEN;
  // Flags compared with 0 reach the subsystem as bool, so 2 counts as true just like 1. Others,
  // such as noWait and start in the data calls, go down as the raw byte.
  m_AxSS->SetRawFormat(raw != 0);
  return 0;
}

int AxTask::SetTiming(double* actualRate, unsigned bufferMode, unsigned samplesPerChannel,
                      double rate, int clockMode, int bufferCount, unsigned syncMode) {
  return Guard(AX_TASK_ENTRY("SetTiming"), m_AxSS.get(), [&](AxSubsystem& ss) {
    const double actual =
        ss.SetTiming(bufferMode, samplesPerChannel, rate, clockMode, bufferCount, syncMode);
    // Written only after the subsystem has accepted the settings, so on failure the caller's
    // variable keeps its old value. Null means the rate is not wanted.
    if (actualRate != nullptr) *actualRate = actual;
  });
}

// Works in two phases: fetch the board texts if they are missing, then set the trigger. A failure
// in the first phase returns before the trigger of the subsystem is touched.
int AxTask::SetTrigger(int type, int polarity, double level) {
  try {
    Trace(AX_TASK_ENTRY("SetTrigger"));
    if (!m_AxSS) return AXI_E_SUBSYSTEM_NOT_OPEN;
    // Both texts are fetched together and kept, so later calls skip the driver. After a failed
    // attempt the members are unchanged and the next call asks again.
    if (!m_BoardModel || !m_SecondBoardText) {
      DeviceRegistry& devices = Devices();
      const int index = devices.IndexOfBoardHandle(m_BoardHandle);
      std::string name;
      // The name is a copy, so it stays valid through the driver call, which runs outside the
      // registry lock.
      if (index < 0 || !devices.NameAt(index, &name)) return AXI_E_OBJECT_NOT_FOUND;
      // The buffers have local owners until the driver call has succeeded; an early return frees
      // them and leaves the members alone.
      std::unique_ptr<char[]> model(new char[kBoardTextCapacity]());
      std::unique_ptr<char[]> second(new char[kBoardTextCapacity]());
      VxBoardInfo info{};
      const int result =
          vxDaGetBoardInfo(name.c_str(), model.get(), second.get(), kBoardTextCapacity, &info);
      if (result != 0) return result;
      // Guarantees an end inside the buffer however the driver filled it: a text that takes all 64
      // bytes keeps its first 63 characters.
      model[kBoardTextCapacity - 1] = '\0';
      second[kBoardTextCapacity - 1] = '\0';
      m_BoardModel = std::move(model);
      m_SecondBoardText = std::move(second);
    }
  } catch (...) {
    // Any exception of the first phase gives AXI_E_NO_MEMORY, whereas the trigger call below
    // reports through Guard.
    return AXI_E_NO_MEMORY;
  }
  // The entry is traced already, so Guard gets no text. This method has no channel parameter and
  // hands the subsystem its own current threshold channel; SetReferenceTrigger takes one from the
  // caller instead.
  return Guard(nullptr, m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.SetTrigger(type, polarity, level, ss.ThresholdChannel());
  });
}

int AxTask::SetTriggerThresholdChannel(int channel) {
  Trace(AX_TASK_ENTRY("SetTriggerThresholdChannel"));
  if (!m_AxSS) return AXI_E_SUBSYSTEM_NOT_OPEN;
  m_AxSS->SetTriggerThresholdChannel(channel);
  return 0;
}

int AxTask::SetReferenceTrigger(int type, int polarity, unsigned postTriggerScans, double level,
                                int thresholdChannel) {
  return Guard(AX_TASK_ENTRY("SetReferenceTrigger"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.SetReferenceTrigger(type, polarity, postTriggerScans, level, thresholdChannel);
  });
}

// The second argument is accepted and ignored, whatever its value.
int AxTask::SetTriggeredScan(unsigned char enable, unsigned /*unused*/, unsigned scanCount,
                             int retriggerSource, double retriggerFrequency) {
  return Guard(AX_TASK_ENTRY("SetTriggeredScan"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.SetTriggeredScan(enable != 0, scanCount, retriggerSource, retriggerFrequency);
  });
}

// The reads come as point, 1D and 2D for double, U32 and U16 samples. Buffers, counts and result
// pointers go to the subsystem as given, with no test for null or range at this level.
int AxTask::ReadDblDataPt(double* value, double timeout) {
  return Guard(AX_TASK_ENTRY("ReadDblDataPt"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.ReadDblDataPt(value, timeout); });
}

int AxTask::ReadDblData1D(double* data, int count, double timeout, unsigned char noWait,
                          int* countRead) {
  return Guard(AX_TASK_ENTRY("ReadDblData1D"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.ReadDblData1D(data, count, timeout, noWait, countRead); });
}

// The 2D reads take samplesPerChannel before channelCount, the 2D writes the other way round. Both
// are unsigned, so a swap compiles: 100 samples on 4 channels is (100, 4) here and (4, 100) in
// WriteDblData2D.
int AxTask::ReadDblData2D(double* data, unsigned samplesPerChannel, unsigned channelCount,
                          double timeout, unsigned char noWait, unsigned* channelsRead,
                          unsigned* samplesPerChannelRead) {
  return Guard(AX_TASK_ENTRY("ReadDblData2D"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.ReadDblData2D(data, samplesPerChannel, channelCount, timeout, noWait, channelsRead,
                     samplesPerChannelRead);
  });
}

int AxTask::ReadU32DataPt(unsigned* value, double timeout) {
  return Guard(AX_TASK_ENTRY("ReadU32DataPt"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.ReadU32DataPt(value, timeout); });
}

int AxTask::ReadU32Data1D(unsigned* data, int count, double timeout, unsigned char noWait,
                          int* countRead) {
  return Guard(AX_TASK_ENTRY("ReadU32Data1D"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.ReadU32Data1D(data, count, timeout, noWait, countRead); });
}

// The two results stand in the opposite order to the two sizes: channelsRead first, then
// samplesPerChannelRead.
int AxTask::ReadU32Data2D(unsigned* data, unsigned samplesPerChannel, unsigned channelCount,
                          double timeout, unsigned char noWait, unsigned* channelsRead,
                          unsigned* samplesPerChannelRead) {
  return Guard(AX_TASK_ENTRY("ReadU32Data2D"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.ReadU32Data2D(data, samplesPerChannel, channelCount, timeout, noWait, channelsRead,
                     samplesPerChannelRead);
  });
}

int AxTask::ReadU16DataPt(unsigned short* value, double timeout) {
  return Guard(AX_TASK_ENTRY("ReadU16DataPt"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.ReadU16DataPt(value, timeout); });
}

int AxTask::ReadU16Data1D(unsigned short* data, int count, double timeout, unsigned char noWait,
                          int* countRead) {
  return Guard(AX_TASK_ENTRY("ReadU16Data1D"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.ReadU16Data1D(data, count, timeout, noWait, countRead); });
}

int AxTask::ReadU16Data2D(unsigned short* data, unsigned samplesPerChannel, unsigned channelCount,
                          double timeout, unsigned char noWait, unsigned* channelsRead,
                          unsigned* samplesPerChannelRead) {
  return Guard(AX_TASK_ENTRY("ReadU16Data2D"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.ReadU16Data2D(data, samplesPerChannel, channelCount, timeout, noWait, channelsRead,
                     samplesPerChannelRead);
  });
}

// In the writes the timeout comes ahead of the data, in the reads after it. Here both arguments
// are double, so the compiler does not notice an exchange.
int AxTask::WriteDblDataPt(double timeout, double value) {
  return Guard(AX_TASK_ENTRY("WriteDblDataPt"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.WriteDblDataPt(timeout, value); });
}

int AxTask::WriteDblData1D(double timeout, const double* data, unsigned count, int* queuedBuffers) {
  return Guard(AX_TASK_ENTRY("WriteDblData1D"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.WriteDblData1D(timeout, data, count, queuedBuffers); });
}

int AxTask::WriteDblData2D(double timeout, const double* data, unsigned channelCount,
                           unsigned samplesPerChannel, unsigned char start, int* queuedBuffers) {
  return Guard(AX_TASK_ENTRY("WriteDblData2D"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.WriteDblData2D(timeout, data, channelCount, samplesPerChannel, start, queuedBuffers);
  });
}

int AxTask::WriteU32DataPt(double timeout, unsigned value) {
  return Guard(AX_TASK_ENTRY("WriteU32DataPt"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.WriteU32DataPt(timeout, value); });
}

int AxTask::WriteU32Data1D(double timeout, const unsigned* data, unsigned count,
                           int* queuedBuffers) {
  return Guard(AX_TASK_ENTRY("WriteU32Data1D"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.WriteU32Data1D(timeout, data, count, queuedBuffers); });
}

int AxTask::WriteU32Data2D(double timeout, const unsigned* data, unsigned channelCount,
                           unsigned samplesPerChannel, unsigned char start, int* queuedBuffers) {
  return Guard(AX_TASK_ENTRY("WriteU32Data2D"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.WriteU32Data2D(timeout, data, channelCount, samplesPerChannel, start, queuedBuffers);
  });
}

int AxTask::WriteU16DataPt(double timeout, unsigned short value) {
  return Guard(AX_TASK_ENTRY("WriteU16DataPt"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.WriteU16DataPt(timeout, value); });
}

int AxTask::WriteU16Data1D(double timeout, const unsigned short* data, unsigned count,
                           int* queuedBuffers) {
  return Guard(AX_TASK_ENTRY("WriteU16Data1D"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.WriteU16Data1D(timeout, data, count, queuedBuffers); });
}

int AxTask::WriteU16Data2D(double timeout, const unsigned short* data, unsigned channelCount,
                           unsigned samplesPerChannel, unsigned char start, int* queuedBuffers) {
  return Guard(AX_TASK_ENTRY("WriteU16Data2D"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.WriteU16Data2D(timeout, data, channelCount, samplesPerChannel, start, queuedBuffers);
  });
}

// The task keeps no record of being configured or running. Whether Start, Stop or Config is
// allowed at the moment is decided in the subsystem, and a refusal arrives as an exception.
int AxTask::SubsystemStart() {
  return Guard(AX_TASK_ENTRY("SubsystemStart"), m_AxSS.get(), [](AxSubsystem& ss) { ss.Start(); });
}

int AxTask::SubsystemStop(unsigned char orderly) {
  return Guard(AX_TASK_ENTRY("SubsystemStop"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.Stop(orderly != 0); });
}

int AxTask::SubsystemConfig() {
  return Guard(AX_TASK_ENTRY("SubsystemConfig"), m_AxSS.get(),
               [](AxSubsystem& ss) { ss.Config(); });
}

// Guard gives 0 for any normal return, so running out of time can be reported only by an exception
// from the subsystem.
int AxTask::SubsystemWaitUntilDone(double timeout) {
  return Guard(AX_TASK_ENTRY("SubsystemWaitUntilDone"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.WaitForSubsystemToStop(timeout); });
}

// The steps are ordered: the old list is given up, the subsystem is checked, then the new list is
// tested and attached. A call that fails in the check or on a null list has therefore already
// taken the task off a different former list. The task handle is not used.
int AxTask::SubsystemSimultaneousStartSetup(SimultaneousStartList* list, int /*taskHandle*/) {
  try {
    Trace(AX_TASK_ENTRY("SubsystemSimultaneousStartSetup"));
    // A list the task already holds is left alone here, because detaching from it could delete the
    // very object the caller has just passed.
    if (m_StartList != nullptr && m_StartList != list) {
      if (m_StartList->Detach()) delete m_StartList;
      m_StartList = nullptr;
    }
  } catch (...) {
    return AXI_E_UNKNOWN;
  }
  // Checked before the list is tested, so a task without a subsystem answers
  // AXI_E_SUBSYSTEM_NOT_OPEN even when the list is null as well.
  const int checked =
      Guard(nullptr, m_AxSS.get(), [](AxSubsystem& ss) { ss.CheckSimultaneousStart(); });
  if (checked != 0) return checked;
  if (list == nullptr) return AXI_E_TASK_LIST_INVALID;
  m_StartList = list;
  list->Attach();
  return 0;
}

int AxTask::SubsystemSetChannelGain(int channel, double gain, double* actualGain) {
  return Guard(AX_TASK_ENTRY("SubsystemSetChannelGain"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.SetChannelGain(channel, gain, actualGain); });
}

// The addend stands before the multiplier and both are double, so only the position tells them
// apart.
int AxTask::SubsystemSetChannelOption(unsigned channel, double addend, double multiplier,
                                      int currentSourceOption, int channelOption,
                                      unsigned char applyScaling,
                                      unsigned char applyDriverOptions) {
  return Guard(AX_TASK_ENTRY("SubsystemSetChannelOption"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.SetChannelOption(channel, addend, multiplier, currentSourceOption, channelOption,
                        applyScaling, applyDriverOptions);
  });
}

int AxTask::SubsystemSetCtrContMeasureMode(unsigned startEdge, unsigned endEdge) {
  return Guard(AX_TASK_ENTRY("SubsystemSetCtrContMeasureMode"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.SetCtrContMeasureMode(startEdge, endEdge); });
}

// The counter modes do not test m_SubsystemType: the call reaches whatever kind the task holds,
// and only an exception from that kind can refuse it.
int AxTask::SubsystemSetCtrCountMode(int gateSelector) {
  return Guard(AX_TASK_ENTRY("SubsystemSetCtrCountMode"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.SetCtrCountMode(gateSelector); });
}

int AxTask::SubsystemSetCtrFreqMode(int gateFlag) {
  return Guard(AX_TASK_ENTRY("SubsystemSetCtrFreqMode"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.SetCtrFreqMode(gateFlag); });
}

// The result is the value the subsystem returns, not the requested pulseWidth. It is written only
// when the mode was accepted, and null means it is not wanted.
int AxTask::SubsystemSetCtrOneShotMode(double* result, double pulseWidth, int gateSelector,
                                       unsigned pulseType) {
  return Guard(AX_TASK_ENTRY("SubsystemSetCtrOneShotMode"), m_AxSS.get(), [&](AxSubsystem& ss) {
    const double value = ss.SetCtrOneShotMode(pulseWidth, gateSelector, pulseType);
    if (result != nullptr) *result = value;
  });
}

int AxTask::SubsystemSetCtrOneShotRepeatMode(double* result, double pulseWidth, int gateSelector,
                                             unsigned pulseType) {
  return Guard(
      AX_TASK_ENTRY("SubsystemSetCtrOneShotRepeatMode"), m_AxSS.get(), [&](AxSubsystem& ss) {
        const double value = ss.SetCtrOneShotRepeatMode(pulseWidth, gateSelector, pulseType);
        if (result != nullptr) *result = value;
      });
}

int AxTask::SubsystemSetCtrPeriodMode(int gateFlag) {
  return Guard(AX_TASK_ENTRY("SubsystemSetCtrPeriodMode"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.SetCtrPeriodMode(gateFlag); });
}

// Frequency and pulse width are both double and are told apart by position alone; the result
// follows the same rule as in the one-shot modes.
int AxTask::SubsystemSetCtrRateMode(double* result, double frequency, double pulseWidth,
                                    int gateSelector) {
  return Guard(AX_TASK_ENTRY("SubsystemSetCtrRateMode"), m_AxSS.get(), [&](AxSubsystem& ss) {
    const double value = ss.SetCtrRateMode(frequency, pulseWidth, gateSelector);
    if (result != nullptr) *result = value;
  });
}

int AxTask::SubsystemSetCtrMeasureMode(unsigned startEdge, unsigned endEdge) {
  return Guard(AX_TASK_ENTRY("SubsystemSetCtrMeasureMode"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.SetCtrMeasureMode(startEdge, endEdge); });
}

int AxTask::SubsystemSetCtrUpDownMode() {
  return Guard(AX_TASK_ENTRY("SubsystemSetCtrUpDownMode"), m_AxSS.get(),
               [](AxSubsystem& ss) { ss.SetCtrUpDownMode(); });
}

int AxTask::SubsystemSetQuadEncoder(unsigned firstSetting, unsigned secondSetting,
                                    unsigned char decoderFlag) {
  return Guard(AX_TASK_ENTRY("SubsystemSetQuadEncoder"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.SetQuadEncoder(firstSetting, secondSetting, decoderFlag);
  });
}

// The pointers are passed down whether or not the two flags are set, so the subsystem alone
// decides when they are read or written.
int AxTask::TriggerSettings(unsigned* triggerCode, unsigned* secondSetting,
                            unsigned char setTrigger, unsigned char setSecondSetting) {
  return Guard(AX_TASK_ENTRY("TriggerSettings"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.TriggerSettings(triggerCode, secondSetting, setTrigger != 0, setSecondSetting != 0);
  });
}

// The 8 is not enforced: the parameter is really a pointer to pointers, so the length of the array
// rests with the caller.
int AxTask::TriggerProperties(unsigned char* flags[8]) {
  return Guard(AX_TASK_ENTRY("TriggerProperties"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.TriggerProperties(flags); });
}

int AxTask::ClockSettings(double* frequency, unsigned* divider, unsigned char* internalClock,
                          unsigned char setFrequency, unsigned char setDivider,
                          unsigned char setSource) {
  return Guard(AX_TASK_ENTRY("ClockSettings"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.ClockSettings(frequency, divider, internalClock, setFrequency != 0, setDivider != 0,
                     setSource != 0);
  });
}

// As in TriggerProperties, the sizes 5 and 3 only document what the caller has to supply.
int AxTask::ClockProperties(double* values[5], unsigned char* flags[3]) {
  return Guard(AX_TASK_ENTRY("ClockProperties"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.ClockProperties(values, flags); });
}

int AxTask::ChannelListProperties(int* maxChannelListSize, int* channelCount) {
  return Guard(AX_TASK_ENTRY("ChannelListProperties"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.ChannelListProperties(maxChannelListSize, channelCount);
  });
}

// The index turns unsigned on the way down: with a 32-bit int, -1 reaches the subsystem as
// 4294967295.
int AxTask::SubsystemProperties(int capability, int* count, int index, double* first,
                                double* second) {
  return Guard(AX_TASK_ENTRY("SubsystemProperties"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.SubsystemProperties(capability, count, static_cast<unsigned>(index), first, second);
  });
}

// Asks the driver through the board handle, yet still requires an open subsystem, like the
// forwarding operations.
int AxTask::BoardSerialNumber(int* serialNumber) {
  Trace(AX_TASK_ENTRY("BoardSerialNumber"));
  if (!m_AxSS) return AXI_E_SUBSYSTEM_NOT_OPEN;
  if (serialNumber == nullptr) return AXI_E_INVALID_RESULT_POINTER;
  // The driver call takes seven result pointers, so each needs a place; only the sixth value,
  // results[5], is handed to the caller.
  uint32_t results[7] = {};
  const int result = vxDaGetBoardSerialNumber(m_BoardHandle, &results[0], &results[1], &results[2],
                                              &results[3], &results[4], &results[5], &results[6]);
  // A driver failure leaves *serialNumber unchanged, and the caller gets what TraceVxError returns
  // for the code.
  if (result != 0) return TraceVxError(result);
  *serialNumber = static_cast<int>(results[5]);
  return 0;
}

// Seven double arguments follow each other, so a shifted value compiles silently; keep the order
// the same in the declaration, the forwarding call and the subsystem. SensorSettings has the same
// tail without bridgeConfig.
int AxTask::StrainSettings(int channel, int bridgeConfig, int excitationSource,
                           double excitationVoltage, double p1, double p2, double p3, double p4,
                           double p5, double p6) {
  return Guard(AX_TASK_ENTRY("StrainSettings"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.StrainSettings(channel, bridgeConfig, excitationSource, excitationVoltage, p1, p2, p3, p4,
                      p5, p6);
  });
}

int AxTask::SensorSettings(int channel, int excitationSource, double excitationVoltage, double p1,
                           double p2, double p3, double p4, double p5, double p6) {
  return Guard(AX_TASK_ENTRY("SensorSettings"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.SensorSettings(channel, excitationSource, excitationVoltage, p1, p2, p3, p4, p5, p6);
  });
}

int AxTask::SetShuntResistor(int channel, unsigned char enable) {
  return Guard(AX_TASK_ENTRY("SetShuntResistor"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.SetShuntResistor(channel, enable); });
}

int AxTask::ThermocoupleSettings(int channel, int thermocoupleType, unsigned char flag,
                                 int filterType) {
  return Guard(AX_TASK_ENTRY("ThermocoupleSettings"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.ThermocoupleSettings(channel, thermocoupleType, flag, filterType);
  });
}

// Here resistiveConfig stands before the double values, in ThermistorSettings after them. Since
// int and double convert into each other implicitly, arguments in the wrong place can still
// compile.
int AxTask::RtdSettings(int channel, int rtdType, int resistiveConfig, double d1, double d2,
                        double d3, double d4, int filterType) {
  return Guard(AX_TASK_ENTRY("RtdSettings"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.RtdSettings(channel, rtdType, resistiveConfig, d1, d2, d3, d4, filterType);
  });
}

int AxTask::ThermistorSettings(int channel, double t1, double t2, double t3, int resistiveConfig,
                               int filterType) {
  return Guard(AX_TASK_ENTRY("ThermistorSettings"), m_AxSS.get(), [&](AxSubsystem& ss) {
    ss.ThermistorSettings(channel, t1, t2, t3, resistiveConfig, filterType);
  });
}

// The value precedes resistiveConfig, while BridgeConfigSettings takes its configuration first and
// the value last.
int AxTask::ResistanceSettings(int channel, double value, int resistiveConfig) {
  return Guard(AX_TASK_ENTRY("ResistanceSettings"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.ResistanceSettings(channel, value, resistiveConfig); });
}

int AxTask::CurrentSettings(int channel, double value) {
  return Guard(AX_TASK_ENTRY("CurrentSettings"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.CurrentSettings(channel, value); });
}

int AxTask::BridgeConfigSettings(int channel, int bridgeConfig, double value) {
  return Guard(AX_TASK_ENTRY("BridgeConfigSettings"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.BridgeConfigSettings(channel, bridgeConfig, value); });
}

int AxTask::SetTerminationResistor(int channel, unsigned char enable) {
  return Guard(AX_TASK_ENTRY("SetTerminationResistor"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.SetTerminationResistor(channel, enable); });
}

// The caller owns both structures. After an error code their contents cannot be relied on, as the
// subsystem may have stopped partway.
int AxTask::GetTedsStrainInfo(TedsBasicInfo* basic, TedsStrainInfo* strain, int channel) {
  return Guard(AX_TASK_ENTRY("GetTedsStrainInfo"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.GetTedsStrainInfo(basic, strain, channel); });
}

int AxTask::GetTedsBridgeSensorInfo(TedsBasicInfo* basic, TedsBridgeSensorInfo* bridge,
                                    int channel) {
  return Guard(AX_TASK_ENTRY("GetTedsBridgeSensorInfo"), m_AxSS.get(),
               [&](AxSubsystem& ss) { ss.GetTedsBridgeSensorInfo(basic, bridge, channel); });
}

// ---- Notifications and status ----

namespace {

using Handler = void (AxSubsystem::*)(unsigned, uint64_t, int64_t);

// One row ties a message id to its handler and to the text traced when that handler throws. All
// handlers share one signature, so a single call expression in HandleMessage serves every row.
struct Dispatch {
  unsigned message;
  Handler handler;
  const char* caughtText;
};

constexpr const char* kErrorCaught = "AxTask call to m_AxSS->ErrorHandler() caught";

// Searched from the top with the first match taken, so a second row for the same id would have no
// effect. An id without a row is no error: VX_MSG_1135, for example, finds its task by subsystem
// handle in RouteNotification and then goes to DefaultMessageHandler.
constexpr Dispatch kDispatch[] = {
    {VX_MSG_TRIGGER_ERROR, &AxSubsystem::ErrorHandler, kErrorCaught},
    {VX_MSG_UNDERFLOW_ERROR, &AxSubsystem::ErrorHandler, kErrorCaught},
    {VX_MSG_OVERFLOW_ERROR, &AxSubsystem::ErrorHandler, kErrorCaught},
    {VX_MSG_DEVICE_ERROR, &AxSubsystem::ErrorHandler, kErrorCaught},
    {VX_MSG_BUFFER_DONE, &AxSubsystem::BufferDoneHandler,
     "AxTask call to m_AxSS->BufferDoneHandler() caught"},
    {VX_MSG_QUEUE_DONE, &AxSubsystem::QueueDoneHandler,
     "AxTask call to m_AxSS->QueueDoneHandler() caught"},
    {VX_MSG_QUEUE_STOPPED, &AxSubsystem::QueueStoppedHandler,
     "AxTask call to m_AxSS->QueueStoppedHandler() caught"},
    {VX_MSG_MEASURE_DONE, &AxSubsystem::MeasureDoneHandler,
     "AxTask call to m_AxSS->MeasureDoneHandler() caught"},
    {VX_MSG_IO_COMPLETE, &AxSubsystem::IoCompleteHandler,
     "AxTask call to m_AxSS->IoCompleteHandler() caught"},
};

// The 0 is a filler that is not compared with anything: this row is returned only after the search
// has failed.
constexpr Dispatch kDefaultDispatch = {0, &AxSubsystem::DefaultMessageHandler,
                                       "AxTask call to m_AxSS->DefaultMessageHandler() caught"};

// The returned reference names a constant of static lifetime, so it stays valid after the call.
const Dispatch& DispatchFor(unsigned message) {
  for (const Dispatch& dispatch : kDispatch) {
    if (dispatch.message == message) return dispatch;
  }
  return kDefaultDispatch;
}

}  // namespace

// Runs on the notification thread while RouteNotification holds a TaskRef. The answer is 0 in
// every case, so a failed handler shows only in the trace.
int AxTask::HandleMessage(unsigned msg, uint64_t wParam, int64_t lParam) {
  try {
    Trace("Entering AxTask::HandleMessage\n");
    // Read once into a local, so the null test and the call use the same pointer even if m_Active
    // changes in between.
    AxSubsystem* subsystem = m_Active.load();
    if (subsystem == nullptr) {
      Trace("No subsystem to pass message to");
      return 0;
    }
    const Dispatch& dispatch = DispatchFor(msg);
    // The inner try keeps a handler's exception apart from the outer one: it is traced with the
    // text of its row, and the exit trace still follows.
    try {
      (subsystem->*dispatch.handler)(msg, wParam, lParam);
    } catch (...) {
      Trace(dispatch.caughtText);
    }
    Trace("Exiting AxTask::HandleMessage\n");
  } catch (...) {
    // Nothing leaves the notification thread's handling.
  }
  return 0;
}

// Uses neither trace nor Guard: the code comes back as the subsystem's return value, not as an
// exception.
int AxTask::CheckStatus() {
  AxSubsystem* subsystem = m_AxSS.get();
  if (subsystem == nullptr) return AXI_E_SUBSYSTEM_NOT_OPEN;
  return subsystem->TakeStatusCode();
}

// ---- Life across threads ----

bool AxTask::TryAcquire() {
  // The closing bit and the use count share one atomic word, so testing the bit and adding a use
  // happen as one step. With two separate variables a close could slip in between them.
  uint32_t uses = m_Uses.load();
  do {
    // A failed exchange loads the current word into uses, so each turn tests the bit afresh and
    // notices a close that has just begun.
    if ((uses & kClosingBit) != 0) return false;
  } while (!m_Uses.compare_exchange_weak(uses, uses + 1));
  return true;
}

void AxTask::Release() {
  // While nobody is closing, the count drops without the lock. If the bit appears between the load
  // and the exchange, the exchange fails, uses receives the new word and the loop ends, which
  // leads to the locked path that wakes the closer.
  uint32_t uses = m_Uses.load();
  while ((uses & kClosingBit) == 0) {
    if (m_Uses.compare_exchange_weak(uses, uses - 1)) return;
  }
  // Closing: the closer may free the task as soon as it sees the count drop, so the
  // count drops and the closer is woken under the lock it must take before it returns.
  std::lock_guard<std::mutex> hold(m_CloseLock);
  m_Uses.fetch_sub(1);
  m_UseEnded.notify_all();
}

// Refuses new uses and then waits for the running ones. After true the caller alone may free the
// task; after false it must leave the task to the other closer.
bool AxTask::BeginClose() {
  std::unique_lock<std::mutex> hold(m_CloseLock);
  // fetch_or returns the word from before the change, so only one caller sees the bit clear. Later
  // callers get false at once, without waiting for the uses to end.
  const uint32_t before = m_Uses.fetch_or(kClosingBit);
  if ((before & kClosingBit) != 0) return false;  // another thread is closing the task
  // The wait gives up m_CloseLock while it sleeps, which lets Release in. With 3 uses the word is
  // the bit plus 3; two releases bring the masked count to 1 and the wait ends. One use may
  // remain, so the caller may hold one itself, but with two it would block.
  m_UseEnded.wait(hold, [this] { return (m_Uses.load() & ~kClosingBit) <= 1; });
  return true;
}

// A false answer may be out of date on return, so code that needs the task to stay alive has to
// use TryAcquire.
bool AxTask::IsClosing() const {
  return (m_Uses.load() & kClosingBit) != 0;
}

}  // namespace axi
