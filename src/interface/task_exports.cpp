// Status, configuration, triggering, clock and properties, run control: exports that
// check their result pointers and hand their arguments to the task.
#include "axi/axi.h"
#include "interface/export_frame.h"
#include "task/task.h"

using axi::AnyNull;
using axi::ArgumentChecks;
using axi::AxTask;
using axi::TaskExport;

// The handle arrives as a pointer and goes to TaskExport unread, here and in the exports below.
// Exports with no other pointer give only the task lambda, as here; the rest put a lambda that
// checks their pointers ahead of it.
int AxiCheckStatus(int* taskHandle) {
  return TaskExport("Entering AxiCheckStatus()", taskHandle,
                    [](AxTask& task) { return task.CheckStatus(); });
}

int AxiSelectChannels(int* channelCount, int* taskHandle, const char* channels, int gain,
                      double rangeMin, double rangeMax) {
  return TaskExport(
      "Entering AxiSelectChannels()", taskHandle,
      [&] {
        // channels is an input, yet a null one gets the same code as a null result pointer. An
        // empty string passes this test, and gain and the range limits go on unchecked.
        return ArgumentChecks().Refuse(AnyNull(channelCount, channels),
                                       AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) {
        return task.SelectChannels(channelCount, channels, gain, rangeMin, rangeMax);
      });
}

int AxiSelectRawFormat(int* taskHandle, unsigned char raw) {
  // The lambda may capture raw by reference because it runs before this function returns.
  return TaskExport("Entering AxiSelectRawFormat()", taskHandle,
                    [&](AxTask& task) { return task.SelectRawFormat(raw); });
}

int AxiSetTiming(double* actualRate, int* taskHandle, unsigned bufferMode,
                 unsigned samplesPerChannel, double rate, int clockMode, int bufferCount,
                 unsigned syncMode) {
  return TaskExport(
      "Entering AxiSetTiming()", taskHandle,
      [&] {
        // For a rate of -5.0 or 0.0 the comparison is false and its negation refuses the call.
        // There is no upper bound here: even positive infinity goes on to SetTiming.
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
  return TaskExport("Entering AxiSubsystemConfig()", taskHandle,
                    [](AxTask& task) { return task.SubsystemConfig(); });
}

// gain carries the requested value in and takes the result out. The null check has to come before
// the task lambda, which reads *gain to hand over the request next to the pointer.
int AxiSubsystemSetChannelGain(int* taskHandle, int channel, double* gain) {
  return TaskExport(
      "Entering AxiSubsystemSetChannelGain()", taskHandle,
      [&] { return ArgumentChecks().Refuse(gain == nullptr, AXI_E_INVALID_RESULT_POINTER); },
      [&](AxTask& task) { return task.SubsystemSetChannelGain(channel, *gain, gain); });
}

int AxiSubsystemSetChannelOption(int* taskHandle, unsigned channel, double addend,
                                 double multiplier, int currentSourceOption, int channelOption,
                                 unsigned char applyScaling, unsigned char applyDriverOptions) {
  // channel is unsigned here but a signed int in AxiSubsystemSetChannelGain, so a host's -1
  // arrives as 4294967295 where int has 32 bits.
  return TaskExport("Entering AxiSubsystemSetChannelOption()", taskHandle, [&](AxTask& task) {
    return task.SubsystemSetChannelOption(channel, addend, multiplier, currentSourceOption,
                                          channelOption, applyScaling, applyDriverOptions);
  });
}

int AxiSetTrigger(int* taskHandle, int type, int polarity, double level) {
  // type, polarity and level are handed on as given; no range or combination is tested at this
  // level.
  return TaskExport("Entering AxiSetTrigger", taskHandle,
                    [&](AxTask& task) { return task.SetTrigger(type, polarity, level); });
}

int AxiSetTriggerThresholdChannel(int* taskHandle, int channel) {
  return TaskExport("Entering AxiSetTriggerThresholdChannel", taskHandle,
                    [&](AxTask& task) { return task.SetTriggerThresholdChannel(channel); });
}

int AxiSetReferenceTrigger(int* taskHandle, int type, int polarity, unsigned postTriggerScans,
                           double level, int thresholdChannel) {
  return TaskExport("Entering AxiSetReferenceTrigger()", taskHandle, [&](AxTask& task) {
    // The order must match SetReferenceTrigger: these numeric types convert to one another
    // implicitly, so two swapped arguments would still compile.
    return task.SetReferenceTrigger(type, polarity, postTriggerScans, level, thresholdChannel);
  });
}

int AxiSetTriggeredScan(int* taskHandle, unsigned char enable, unsigned unused, unsigned scanCount,
                        int retriggerSource, double retriggerFrequency) {
  return TaskExport("Entering AxiSetTriggeredScan()", taskHandle, [&](AxTask& task) {
    // unused is passed on too, which keeps the arguments after it in their positions.
    return task.SetTriggeredScan(enable, unused, scanCount, retriggerSource, retriggerFrequency);
  });
}

// The settings operations write every value back, so each value pointer is needed
// whether its set flag is true or not (which also covers the set flags' own checks).
int AxiTriggerSettings(int* taskHandle, unsigned* triggerCode, unsigned* secondSetting,
                       unsigned char setTrigger, unsigned char setSecondSetting) {
  return TaskExport(
      "Entering AxiTriggerSettings()", taskHandle,
      [&] {
        return ArgumentChecks().Refuse(AnyNull(triggerCode, secondSetting),
                                       AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) {
        // The host's variables are written even for a flag of 0, so a call with both flags 0
        // serves as a plain read, and a host that needs its old values must keep a copy.
        return task.TriggerSettings(triggerCode, secondSetting, setTrigger, setSecondSetting);
      });
}

int AxiTriggerProperties(int* taskHandle, unsigned char* cap21, unsigned char* cap9,
                         unsigned char* cap19, unsigned char* cap17, unsigned char* cap18,
                         unsigned char* cap16, unsigned char* cap120, unsigned char* cap119) {
  // The order is the contract with TriggerProperties, which sees positions and not names: flags[0]
  // is cap21 and flags[7] is cap119. Filling the array may precede the null check because it only
  // copies pointers. The array lives in this call's stack frame, so its address must not be kept
  // after the call.
  unsigned char* flags[8] = {cap21, cap9, cap19, cap17, cap18, cap16, cap120, cap119};
  return TaskExport(
      "Entering AxiTriggerProperties()", taskHandle,
      [&] {
        // A new flag needs a place in the parameters, the array and this list; left out here, a
        // null pointer could reach the task inside the array.
        return ArgumentChecks().Refuse(
            AnyNull(cap21, cap9, cap19, cap17, cap18, cap16, cap120, cap119),
            AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) { return task.TriggerProperties(flags); });
}

int AxiClockSettings(int* taskHandle, double* frequency, unsigned* divider,
                     unsigned char* internalClock, unsigned char setFrequency,
                     unsigned char setDivider, unsigned char setSource) {
  return TaskExport(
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
  // There are two arrays because the results have two types. Positions count within each array, so
  // cap67 is values[4] and cap24 starts again at flags[0].
  double* values[5] = {cap61, cap62, cap65, cap66, cap67};
  unsigned char* flags[3] = {cap24, cap25, cap99};
  return TaskExport(
      "Entering AxiClockProperties()", taskHandle,
      [&] {
        return ArgumentChecks().Refuse(
            AnyNull(cap61, cap62, cap65, cap66, cap67, cap24, cap25, cap99),
            AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) { return task.ClockProperties(values, flags); });
}

int AxiChannelListProperties(int* taskHandle, int* maxChannelListSize, int* channelCount) {
  return TaskExport(
      "Entering AxiChannelListProperties()", taskHandle,
      [&] {
        // Both results are required; a host that wants one of them must still supply a variable
        // for the other.
        return ArgumentChecks().Refuse(AnyNull(maxChannelListSize, channelCount),
                                       AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) { return task.ChannelListProperties(maxChannelListSize, channelCount); });
}

int AxiSubsystemProperties(int* taskHandle, int capability, int* count, int index, double* first,
                           double* second) {
  return TaskExport(
      "Entering AxiSubsystemProperties()", taskHandle,
      [&] {
        // All three pointers are required whatever capability is asked about; capability and index
        // themselves are not tested here.
        return ArgumentChecks().Refuse(AnyNull(count, first, second), AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) {
        return task.SubsystemProperties(capability, count, index, first, second);
      });
}

int AxiSubsystemStart(int* taskHandle) {
  return TaskExport("Entering AxiSubsystemStart()", taskHandle,
                    [](AxTask& task) { return task.SubsystemStart(); });
}

int AxiSubsystemStop(int* taskHandle, unsigned char orderly) {
  // orderly is passed on as the byte the host gave, not reduced to 0 or 1.
  return TaskExport("Entering AxiSubsystemStop()", taskHandle,
                    [&](AxTask& task) { return task.SubsystemStop(orderly); });
}

int AxiSubsystemWaitUntilDone(int* taskHandle, double timeout) {
  // timeout is not tested, so negative and not-a-number values reach the task. CloseTask on
  // another thread destroys the task only once this call has returned.
  return TaskExport("Entering AxiSubsystemWaitUntilDone()", taskHandle,
                    [&](AxTask& task) { return task.SubsystemWaitUntilDone(timeout); });
}
