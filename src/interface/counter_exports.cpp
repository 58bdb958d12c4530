// Counter/timer modes and the quadrature decoder.
#include "axi/axi.h"
#include "interface/export_frame.h"
#include "task/task.h"

using axi::ArgumentChecks;
using axi::AxTask;
using axi::TaskExport;

namespace {

// The pulse modes write the actual value through a result pointer the host must give.
template <typename Operation>
int PulseModeExport(const char* entryText, double* result, int* taskHandle, Operation&& operation) {
  return TaskExport(
      entryText, taskHandle,
      [&] { return ArgumentChecks().Refuse(result == nullptr, AXI_E_INVALID_RESULT_POINTER); },
      operation);
}

}  // namespace

int AxiSubsystemSetCtrContMeasureMode(int* taskHandle, unsigned startEdge, unsigned endEdge) {
  const axi::ExportCall call("AxiSubsystemSetCtrContMeasureMode", [&](axi::ExportArgs& args) {
    args.Handle(taskHandle).In("startEdge", startEdge).In("endEdge", endEdge);
  });
  return call.Returns(TaskExport(
      "Entering AxiSubsystemSetCtrContMeasureMode()", taskHandle,
      [&](AxTask& task) { return task.SubsystemSetCtrContMeasureMode(startEdge, endEdge); }));
}

int AxiSubsystemSetCtrCountMode(int* taskHandle, int gateSelector) {
  const axi::ExportCall call("AxiSubsystemSetCtrCountMode", [&](axi::ExportArgs& args) {
    args.Handle(taskHandle).In("gateSelector", gateSelector);
  });
  return call.Returns(
      TaskExport("Entering AxiSubsystemSetCtrCountMode()", taskHandle,
                 [&](AxTask& task) { return task.SubsystemSetCtrCountMode(gateSelector); }));
}

int AxiSubsystemSetCtrFreqMode(int* taskHandle, int gateFlag) {
  const axi::ExportCall call("AxiSubsystemSetCtrFreqMode", [&](axi::ExportArgs& args) {
    args.Handle(taskHandle).In("gateFlag", gateFlag);
  });
  return call.Returns(
      TaskExport("Entering AxiSubsystemSetCtrFreqMode()", taskHandle,
                 [&](AxTask& task) { return task.SubsystemSetCtrFreqMode(gateFlag); }));
}

int AxiSubsystemSetCtrOneShotMode(double* result, int* taskHandle, double pulseWidth,
                                  int gateSelector, unsigned pulseType) {
  const axi::ExportCall call("AxiSubsystemSetCtrOneShotMode", [&](axi::ExportArgs& args) {
    args.Out("result", result)
        .Handle(taskHandle)
        .In("pulseWidth", pulseWidth)
        .In("gateSelector", gateSelector)
        .In("pulseType", pulseType);
  });
  return call.Returns(PulseModeExport(
      "Entering AxiSubsystemSetCtrOneShotMode()", result, taskHandle, [&](AxTask& task) {
        return task.SubsystemSetCtrOneShotMode(result, pulseWidth, gateSelector, pulseType);
      }));
}

int AxiSubsystemSetCtrOneShotRepeatMode(double* result, int* taskHandle, double pulseWidth,
                                        int gateSelector, unsigned pulseType) {
  const axi::ExportCall call("AxiSubsystemSetCtrOneShotRepeatMode", [&](axi::ExportArgs& args) {
    args.Out("result", result)
        .Handle(taskHandle)
        .In("pulseWidth", pulseWidth)
        .In("gateSelector", gateSelector)
        .In("pulseType", pulseType);
  });
  return call.Returns(PulseModeExport(
      "Entering AxiSubsystemSetCtrOneShotRepeatMode()", result, taskHandle, [&](AxTask& task) {
        return task.SubsystemSetCtrOneShotRepeatMode(result, pulseWidth, gateSelector, pulseType);
      }));
}

int AxiSubsystemSetCtrPeriodMode(int* taskHandle, int gateFlag) {
  const axi::ExportCall call("AxiSubsystemSetCtrPeriodMode", [&](axi::ExportArgs& args) {
    args.Handle(taskHandle).In("gateFlag", gateFlag);
  });
  return call.Returns(
      TaskExport("Entering AxiSubsystemSetCtrPeriodMode()", taskHandle,
                 [&](AxTask& task) { return task.SubsystemSetCtrPeriodMode(gateFlag); }));
}

int AxiSubsystemSetCtrRateMode(double* result, int* taskHandle, double frequency, double pulseWidth,
                               int gateSelector) {
  const axi::ExportCall call("AxiSubsystemSetCtrRateMode", [&](axi::ExportArgs& args) {
    args.Out("result", result)
        .Handle(taskHandle)
        .In("frequency", frequency)
        .In("pulseWidth", pulseWidth)
        .In("gateSelector", gateSelector);
  });
  return call.Returns(PulseModeExport(
      "Entering AxiSubsystemSetCtrRateMode()", result, taskHandle, [&](AxTask& task) {
        return task.SubsystemSetCtrRateMode(result, frequency, pulseWidth, gateSelector);
      }));
}

int AxiSubsystemSetCtrMeasureMode(int* taskHandle, unsigned startEdge, unsigned endEdge) {
  const axi::ExportCall call("AxiSubsystemSetCtrMeasureMode", [&](axi::ExportArgs& args) {
    args.Handle(taskHandle).In("startEdge", startEdge).In("endEdge", endEdge);
  });
  return call.Returns(TaskExport(
      "Entering AxiSubsystemSetCtrMeasureMode()", taskHandle,
      [&](AxTask& task) { return task.SubsystemSetCtrMeasureMode(startEdge, endEdge); }));
}

int AxiSubsystemSetCtrUpDownMode(int* taskHandle) {
  const axi::ExportCall call("AxiSubsystemSetCtrUpDownMode",
                             [&](axi::ExportArgs& args) { args.Handle(taskHandle); });
  return call.Returns(TaskExport("Entering AxiSubsystemSetCtrUpDownMode()", taskHandle,
                                 [](AxTask& task) { return task.SubsystemSetCtrUpDownMode(); }));
}

int AxiSubsystemSetQuadEncoder(int* taskHandle, unsigned firstSetting, unsigned secondSetting,
                               unsigned char decoderFlag) {
  const axi::ExportCall call("AxiSubsystemSetQuadEncoder", [&](axi::ExportArgs& args) {
    args.Handle(taskHandle)
        .In("firstSetting", firstSetting)
        .In("secondSetting", secondSetting)
        .In("decoderFlag", decoderFlag);
  });
  return call.Returns(
      TaskExport("Entering AxiSubsystemSetQuadEncoder()", taskHandle, [&](AxTask& task) {
        return task.SubsystemSetQuadEncoder(firstSetting, secondSetting, decoderFlag);
      }));
}
