// Counter/timer modes and the quadrature decoder.
#include "axi/axi.h"
#include "interface/export_frame.h"
#include "task/task.h"

using axi::ArgumentChecks;
using axi::AxTask;

namespace {

// The pulse modes write the actual value through a result pointer the host must give.
template <typename Describe, typename Operation>
int PulseModeExport(const char* name, Describe describe, const char* entryText, double* result,
                    int* taskHandle, Operation&& operation) {
  // The result check sits between the null test of taskHandle and the task lookup. A null result
  // with a handle that names no task therefore gives AXI_E_INVALID_RESULT_POINTER, while a null
  // taskHandle gives AXI_E_INVALID_TASK whatever result is. By the time the operation runs, result
  // is known to be non-null, so the operations pass it on without testing it.
  return axi::TracedTaskExport(
      name, describe, entryText, taskHandle,
      [&] { return ArgumentChecks().Refuse(result == nullptr, AXI_E_INVALID_RESULT_POINTER); },
      operation);
}

// The two one-shot modes, which differ only in whether the pulse repeats.
int OneShotExport(const char* name, const char* entryText, double* result, int* taskHandle,
                  double pulseWidth, int gateSelector, unsigned pulseType,
                  int (AxTask::*mode)(double*, double, int, unsigned)) {
  // Both lambdas capture this function's parameters by reference. That holds because the frame
  // runs them before it returns; neither may be kept for later.
  return PulseModeExport(
      name,
      [&](axi::ExportArgs& args) {
        // On entry result shows as its address, as in result=0x7ffd10. On return only result can
        // appear, as in *result=0.5, and only when the code is 0; Handle and In add nothing then.
        args.Out("result", result)
            .Handle(taskHandle)
            .In("pulseWidth", pulseWidth)
            .In("gateSelector", gateSelector)
            .In("pulseType", pulseType);
      },
      entryText, result, taskHandle,
      [&](AxTask& task) { return (task.*mode)(result, pulseWidth, gateSelector, pulseType); });
}

// The two measure modes, between a start and an end edge.
int EdgeMeasureExport(const char* name, const char* entryText, int* taskHandle, unsigned startEdge,
                      unsigned endEdge, int (AxTask::*mode)(unsigned, unsigned)) {
  // No checks lambda is passed, so the shorter TaskExport overload is chosen and only the handle
  // is tested here. The two edges reach the task method as given, and its result becomes the
  // export's.
  return axi::TracedTaskExport(
      name,
      [&](axi::ExportArgs& args) {
        // The describing lambda runs before TaskExport tests taskHandle, so it must cope with
        // null. Handle does: it prints taskHandle=null instead of reading through the pointer.
        args.Handle(taskHandle).In("startEdge", startEdge).In("endEdge", endEdge);
      },
      entryText, taskHandle, [&](AxTask& task) { return (task.*mode)(startEdge, endEdge); });
}

}  // namespace

int AxiSubsystemSetCtrContMeasureMode(int* taskHandle, unsigned startEdge, unsigned endEdge) {
  return EdgeMeasureExport("AxiSubsystemSetCtrContMeasureMode",
                           "Entering AxiSubsystemSetCtrContMeasureMode()", taskHandle, startEdge,
                           endEdge, &AxTask::SubsystemSetCtrContMeasureMode);
}

int AxiSubsystemSetCtrCountMode(int* taskHandle, int gateSelector) {
  return axi::TracedTaskExport(
      "AxiSubsystemSetCtrCountMode",
      [&](axi::ExportArgs& args) { args.Handle(taskHandle).In("gateSelector", gateSelector); },
      "Entering AxiSubsystemSetCtrCountMode()", taskHandle,
      [&](AxTask& task) { return task.SubsystemSetCtrCountMode(gateSelector); });
}

// Two strings and the method name carry the export's name; a copy of this function needs the three
// changed together, or the trace names the wrong call.
int AxiSubsystemSetCtrFreqMode(int* taskHandle, int gateFlag) {
  return axi::TracedTaskExport(
      "AxiSubsystemSetCtrFreqMode",
      [&](axi::ExportArgs& args) { args.Handle(taskHandle).In("gateFlag", gateFlag); },
      "Entering AxiSubsystemSetCtrFreqMode()", taskHandle,
      [&](AxTask& task) { return task.SubsystemSetCtrFreqMode(gateFlag); });
}

// The two one-shot methods must keep identical signatures, since OneShotExport takes either
// through one member pointer type.
int AxiSubsystemSetCtrOneShotMode(double* result, int* taskHandle, double pulseWidth,
                                  int gateSelector, unsigned pulseType) {
  return OneShotExport("AxiSubsystemSetCtrOneShotMode", "Entering AxiSubsystemSetCtrOneShotMode()",
                       result, taskHandle, pulseWidth, gateSelector, pulseType,
                       &AxTask::SubsystemSetCtrOneShotMode);
}

int AxiSubsystemSetCtrOneShotRepeatMode(double* result, int* taskHandle, double pulseWidth,
                                        int gateSelector, unsigned pulseType) {
  return OneShotExport("AxiSubsystemSetCtrOneShotRepeatMode",
                       "Entering AxiSubsystemSetCtrOneShotRepeatMode()", result, taskHandle,
                       pulseWidth, gateSelector, pulseType,
                       &AxTask::SubsystemSetCtrOneShotRepeatMode);
}

int AxiSubsystemSetCtrPeriodMode(int* taskHandle, int gateFlag) {
  return axi::TracedTaskExport(
      "AxiSubsystemSetCtrPeriodMode",
      [&](axi::ExportArgs& args) { args.Handle(taskHandle).In("gateFlag", gateFlag); },
      "Entering AxiSubsystemSetCtrPeriodMode()", taskHandle,
      [&](AxTask& task) { return task.SubsystemSetCtrPeriodMode(gateFlag); });
}

// Takes a frequency besides the pulse width, so its method does not fit OneShotExport's member
// pointer type. It uses PulseModeExport directly and so keeps the same null check on result.
int AxiSubsystemSetCtrRateMode(double* result, int* taskHandle, double frequency, double pulseWidth,
                               int gateSelector) {
  return PulseModeExport(
      "AxiSubsystemSetCtrRateMode",
      [&](axi::ExportArgs& args) {
        args.Out("result", result)
            .Handle(taskHandle)
            .In("frequency", frequency)
            .In("pulseWidth", pulseWidth)
            .In("gateSelector", gateSelector);
      },
      "Entering AxiSubsystemSetCtrRateMode()", result, taskHandle,
      [&](AxTask& task) {
        return task.SubsystemSetCtrRateMode(result, frequency, pulseWidth, gateSelector);
      });
}

int AxiSubsystemSetCtrMeasureMode(int* taskHandle, unsigned startEdge, unsigned endEdge) {
  return EdgeMeasureExport("AxiSubsystemSetCtrMeasureMode",
                           "Entering AxiSubsystemSetCtrMeasureMode()", taskHandle, startEdge,
                           endEdge, &AxTask::SubsystemSetCtrMeasureMode);
}

// The operation captures nothing because the method takes no arguments; taskHandle is needed only
// for the trace and the lookup.
int AxiSubsystemSetCtrUpDownMode(int* taskHandle) {
  return axi::TracedTaskExport(
      "AxiSubsystemSetCtrUpDownMode", [&](axi::ExportArgs& args) { args.Handle(taskHandle); },
      "Entering AxiSubsystemSetCtrUpDownMode()", taskHandle,
      [](AxTask& task) { return task.SubsystemSetCtrUpDownMode(); });
}

int AxiSubsystemSetQuadEncoder(int* taskHandle, unsigned firstSetting, unsigned secondSetting,
                               unsigned char decoderFlag) {
  return axi::TracedTaskExport(
      "AxiSubsystemSetQuadEncoder",
      [&](axi::ExportArgs& args) {
        // decoderFlag picks the unsigned char overload of In, which prints a number: a flag of 1
        // shows as decoderFlag=1.
        args.Handle(taskHandle)
            .In("firstSetting", firstSetting)
            .In("secondSetting", secondSetting)
            .In("decoderFlag", decoderFlag);
      },
      "Entering AxiSubsystemSetQuadEncoder()", taskHandle,
      [&](AxTask& task) {
        return task.SubsystemSetQuadEncoder(firstSetting, secondSetting, decoderFlag);
      });
}
