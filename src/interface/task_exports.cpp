// Status, configuration, triggering, clock and properties, run control: exports that
// check their result pointers and hand their arguments to the task.
#include "axi/axi.h"
#include "interface/export_frame.h"
#include "task/task.h"

using axi::AnyNull;
using axi::ArgumentChecks;
using axi::AxTask;
using axi::TaskExport;

int AxiCheckStatus(int* taskHandle) {
  return axi::TracedTaskExport(
      "AxiCheckStatus", [&](axi::ExportArgs& args) { args.Handle(taskHandle); },
      "Entering AxiCheckStatus()", taskHandle, [](AxTask& task) { return task.CheckStatus(); });
}

int AxiSelectChannels(int* channelCount, int* taskHandle, const char* channels, int gain,
                      double rangeMin, double rangeMax) {
  return axi::TracedTaskExport(
      "AxiSelectChannels",
      [&](axi::ExportArgs& args) {
        args.Out("channelCount", channelCount)
            .Handle(taskHandle)
            .Text("channels", channels)
            .In("gain", gain)
            .In("rangeMin", rangeMin)
            .In("rangeMax", rangeMax);
      },
      "Entering AxiSelectChannels()", taskHandle,
      [&] {
        return ArgumentChecks().Refuse(AnyNull(channelCount, channels),
                                       AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) {
        return task.SelectChannels(channelCount, channels, gain, rangeMin, rangeMax);
      });
}

int AxiSelectRawFormat(int* taskHandle, unsigned char raw) {
  return axi::TracedTaskExport(
      "AxiSelectRawFormat", [&](axi::ExportArgs& args) { args.Handle(taskHandle).In("raw", raw); },
      "Entering AxiSelectRawFormat()", taskHandle,
      [&](AxTask& task) { return task.SelectRawFormat(raw); });
}

int AxiSetTiming(double* actualRate, int* taskHandle, unsigned bufferMode,
                 unsigned samplesPerChannel, double rate, int clockMode, int bufferCount,
                 unsigned syncMode) {
  return axi::TracedTaskExport(
      "AxiSetTiming",
      [&](axi::ExportArgs& args) {
        args.Out("actualRate", actualRate)
            .Handle(taskHandle)
            .In("bufferMode", bufferMode)
            .In("samplesPerChannel", samplesPerChannel)
            .In("rate", rate)
            .In("clockMode", clockMode)
            .In("bufferCount", bufferCount)
            .In("syncMode", syncMode);
      },
      "Entering AxiSetTiming()", taskHandle,
      [&] {
        return ArgumentChecks()
            .Refuse(!(rate > 0.0), AXI_E_INVALID_SAMPLE_RATE)  // not a number is refused too
            .Refuse(actualRate == nullptr, AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) {
        return task.SetTiming(actualRate, bufferMode, samplesPerChannel, rate, clockMode,
                              bufferCount, syncMode);
      });
}

int AxiSubsystemConfig(int* taskHandle) {
  return axi::TracedTaskExport(
      "AxiSubsystemConfig", [&](axi::ExportArgs& args) { args.Handle(taskHandle); },
      "Entering AxiSubsystemConfig()", taskHandle,
      [](AxTask& task) { return task.SubsystemConfig(); });
}

int AxiSubsystemSetChannelGain(int* taskHandle, int channel, double* gain) {
  return axi::TracedTaskExport(
      "AxiSubsystemSetChannelGain",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle).In("channel", channel).InOut("gain", gain);
      },
      "Entering AxiSubsystemSetChannelGain()", taskHandle,
      [&] { return ArgumentChecks().Refuse(gain == nullptr, AXI_E_INVALID_RESULT_POINTER); },
      [&](AxTask& task) { return task.SubsystemSetChannelGain(channel, *gain, gain); });
}

int AxiSubsystemSetChannelOption(int* taskHandle, unsigned channel, double addend,
                                 double multiplier, int currentSourceOption, int channelOption,
                                 unsigned char applyScaling, unsigned char applyDriverOptions) {
  return axi::TracedTaskExport(
      "AxiSubsystemSetChannelOption",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .In("channel", channel)
            .In("addend", addend)
            .In("multiplier", multiplier)
            .In("currentSourceOption", currentSourceOption)
            .In("channelOption", channelOption)
            .In("applyScaling", applyScaling)
            .In("applyDriverOptions", applyDriverOptions);
      },
      "Entering AxiSubsystemSetChannelOption()", taskHandle,
      [&](AxTask& task) {
        return task.SubsystemSetChannelOption(channel, addend, multiplier, currentSourceOption,
                                              channelOption, applyScaling, applyDriverOptions);
      });
}

int AxiSetTrigger(int* taskHandle, int type, int polarity, double level) {
  return axi::TracedTaskExport(
      "AxiSetTrigger",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle).In("type", type).In("polarity", polarity).In("level", level);
      },
      "Entering AxiSetTrigger", taskHandle,
      [&](AxTask& task) { return task.SetTrigger(type, polarity, level); });
}

int AxiSetTriggerThresholdChannel(int* taskHandle, int channel) {
  return axi::TracedTaskExport(
      "AxiSetTriggerThresholdChannel",
      [&](axi::ExportArgs& args) { args.Handle(taskHandle).In("channel", channel); },
      "Entering AxiSetTriggerThresholdChannel", taskHandle,
      [&](AxTask& task) { return task.SetTriggerThresholdChannel(channel); });
}

int AxiSetReferenceTrigger(int* taskHandle, int type, int polarity, unsigned postTriggerScans,
                           double level, int thresholdChannel) {
  return axi::TracedTaskExport(
      "AxiSetReferenceTrigger",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .In("type", type)
            .In("polarity", polarity)
            .In("postTriggerScans", postTriggerScans)
            .In("level", level)
            .In("thresholdChannel", thresholdChannel);
      },
      "Entering AxiSetReferenceTrigger()", taskHandle,
      [&](AxTask& task) {
        return task.SetReferenceTrigger(type, polarity, postTriggerScans, level, thresholdChannel);
      });
}

int AxiSetTriggeredScan(int* taskHandle, unsigned char enable, unsigned unused, unsigned scanCount,
                        int retriggerSource, double retriggerFrequency) {
  return axi::TracedTaskExport(
      "AxiSetTriggeredScan",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .In("enable", enable)
            .In("unused", unused)
            .In("scanCount", scanCount)
            .In("retriggerSource", retriggerSource)
            .In("retriggerFrequency", retriggerFrequency);
      },
      "Entering AxiSetTriggeredScan()", taskHandle,
      [&](AxTask& task) {
        return task.SetTriggeredScan(enable, unused, scanCount, retriggerSource,
                                     retriggerFrequency);
      });
}

// The settings operations write every value back, so each value pointer is needed
// whether its set flag is true or not (which also covers the set flags' own checks).
int AxiTriggerSettings(int* taskHandle, unsigned* triggerCode, unsigned* secondSetting,
                       unsigned char setTrigger, unsigned char setSecondSetting) {
  return axi::TracedTaskExport(
      "AxiTriggerSettings",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .InOut("triggerCode", triggerCode)
            .InOut("secondSetting", secondSetting)
            .In("setTrigger", setTrigger)
            .In("setSecondSetting", setSecondSetting);
      },
      "Entering AxiTriggerSettings()", taskHandle,
      [&] {
        return ArgumentChecks().Refuse(AnyNull(triggerCode, secondSetting),
                                       AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) {
        return task.TriggerSettings(triggerCode, secondSetting, setTrigger, setSecondSetting);
      });
}

int AxiTriggerProperties(int* taskHandle, unsigned char* cap21, unsigned char* cap9,
                         unsigned char* cap19, unsigned char* cap17, unsigned char* cap18,
                         unsigned char* cap16, unsigned char* cap120, unsigned char* cap119) {
  const axi::ExportCall call("AxiTriggerProperties", [&](axi::ExportArgs& args) {
    args.Handle(taskHandle)
        .Out("cap21", cap21)
        .Out("cap9", cap9)
        .Out("cap19", cap19)
        .Out("cap17", cap17)
        .Out("cap18", cap18)
        .Out("cap16", cap16)
        .Out("cap120", cap120)
        .Out("cap119", cap119);
  });
  unsigned char* flags[8] = {cap21, cap9, cap19, cap17, cap18, cap16, cap120, cap119};
  return call.Returns(TaskExport(
      "Entering AxiTriggerProperties()", taskHandle,
      [&] {
        return ArgumentChecks().Refuse(
            AnyNull(cap21, cap9, cap19, cap17, cap18, cap16, cap120, cap119),
            AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) { return task.TriggerProperties(flags); }));
}

int AxiClockSettings(int* taskHandle, double* frequency, unsigned* divider,
                     unsigned char* internalClock, unsigned char setFrequency,
                     unsigned char setDivider, unsigned char setSource) {
  return axi::TracedTaskExport(
      "AxiClockSettings",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .InOut("frequency", frequency)
            .InOut("divider", divider)
            .InOut("internalClock", internalClock)
            .In("setFrequency", setFrequency)
            .In("setDivider", setDivider)
            .In("setSource", setSource);
      },
      "Entering AxiClockSettings()", taskHandle,
      [&] {
        return ArgumentChecks().Refuse(AnyNull(frequency, divider, internalClock),
                                       AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) {
        return task.ClockSettings(frequency, divider, internalClock, setFrequency, setDivider,
                                  setSource);
      });
}

int AxiClockProperties(int* taskHandle, double* cap61, double* cap62, double* cap65, double* cap66,
                       double* cap67, unsigned char* cap24, unsigned char* cap25,
                       unsigned char* cap99) {
  const axi::ExportCall call("AxiClockProperties", [&](axi::ExportArgs& args) {
    args.Handle(taskHandle)
        .Out("cap61", cap61)
        .Out("cap62", cap62)
        .Out("cap65", cap65)
        .Out("cap66", cap66)
        .Out("cap67", cap67)
        .Out("cap24", cap24)
        .Out("cap25", cap25)
        .Out("cap99", cap99);
  });
  double* values[5] = {cap61, cap62, cap65, cap66, cap67};
  unsigned char* flags[3] = {cap24, cap25, cap99};
  return call.Returns(TaskExport(
      "Entering AxiClockProperties()", taskHandle,
      [&] {
        return ArgumentChecks().Refuse(
            AnyNull(cap61, cap62, cap65, cap66, cap67, cap24, cap25, cap99),
            AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) { return task.ClockProperties(values, flags); }));
}

int AxiChannelListProperties(int* taskHandle, int* maxChannelListSize, int* channelCount) {
  return axi::TracedTaskExport(
      "AxiChannelListProperties",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .Out("maxChannelListSize", maxChannelListSize)
            .Out("channelCount", channelCount);
      },
      "Entering AxiChannelListProperties()", taskHandle,
      [&] {
        return ArgumentChecks().Refuse(AnyNull(maxChannelListSize, channelCount),
                                       AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) { return task.ChannelListProperties(maxChannelListSize, channelCount); });
}

int AxiSubsystemProperties(int* taskHandle, int capability, int* count, int index, double* first,
                           double* second) {
  return axi::TracedTaskExport(
      "AxiSubsystemProperties",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .In("capability", capability)
            .Out("count", count)
            .In("index", index)
            .Out("first", first)
            .Out("second", second);
      },
      "Entering AxiSubsystemProperties()", taskHandle,
      [&] {
        return ArgumentChecks().Refuse(AnyNull(count, first, second), AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) {
        return task.SubsystemProperties(capability, count, index, first, second);
      });
}

int AxiSubsystemStart(int* taskHandle) {
  return axi::TracedTaskExport(
      "AxiSubsystemStart", [&](axi::ExportArgs& args) { args.Handle(taskHandle); },
      "Entering AxiSubsystemStart()", taskHandle,
      [](AxTask& task) { return task.SubsystemStart(); });
}

int AxiSubsystemStop(int* taskHandle, unsigned char orderly) {
  return axi::TracedTaskExport(
      "AxiSubsystemStop",
      [&](axi::ExportArgs& args) { args.Handle(taskHandle).In("orderly", orderly); },
      "Entering AxiSubsystemStop()", taskHandle,
      [&](AxTask& task) { return task.SubsystemStop(orderly); });
}

int AxiSubsystemWaitUntilDone(int* taskHandle, double timeout) {
  return axi::TracedTaskExport(
      "AxiSubsystemWaitUntilDone",
      [&](axi::ExportArgs& args) { args.Handle(taskHandle).In("timeout", timeout); },
      "Entering AxiSubsystemWaitUntilDone()", taskHandle,
      [&](AxTask& task) { return task.SubsystemWaitUntilDone(timeout); });
}
