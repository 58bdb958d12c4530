// Exports: channel list, range, encoding, clock, data flow, triggers and counter modes.
// Reading the data flow goes on while a clocked input makes its scans; the rest wait.
#include "exports/call_frame.h"
#include "vxdaapi.h"

using namespace vxsim;

extern "C" {

// ---- Channel list, range, encoding ---------------------------------------------------

VXDAAPI int vxDaSetChannelListSize(VxSubsystemHandle ss, unsigned size) {
  return SubsystemCall("vxDaSetChannelListSize", ss, {HandleArg(ss), UnsignedArg(size)},
                       [&](Subsystem& s) -> int { return s.SetChannelListSize(size); });
}

VXDAAPI int vxDaSetChannelListEntry(VxSubsystemHandle ss, unsigned position, int channel) {
  return SubsystemCall(
      "vxDaSetChannelListEntry", ss, {HandleArg(ss), UnsignedArg(position), SignedArg(channel)},
      [&](Subsystem& s) -> int { return s.SetChannelListEntry(position, channel); });
}

VXDAAPI int vxDaSetChannelListGain(VxSubsystemHandle ss, unsigned position, double gain) {
  return SubsystemCall("vxDaSetChannelListGain", ss,
                       {HandleArg(ss), UnsignedArg(position), DoubleArg(gain)},
                       [&](Subsystem& s) -> int { return s.SetChannelListGain(position, gain); });
}

VXDAAPI int vxDaGetChannelListGain(VxSubsystemHandle ss, unsigned position, double* gain) {
  return SubsystemCall("vxDaGetChannelListGain", ss,
                       {HandleArg(ss), UnsignedArg(position), OutArg(gain)},
                       [&](Subsystem& s) -> int { return s.GetChannelListGain(position, gain); });
}

VXDAAPI int vxDaSetChannelListFlag(VxSubsystemHandle ss, unsigned position, int flag) {
  return SubsystemCall("vxDaSetChannelListFlag", ss,
                       {HandleArg(ss), UnsignedArg(position), SignedArg(flag)},
                       [&](Subsystem& s) -> int { return s.SetChannelListFlag(position, flag); });
}

VXDAAPI int vxDaSetRange(VxSubsystemHandle ss, double maxVolts, double minVolts) {
  return SubsystemCall("vxDaSetRange", ss,
                       {HandleArg(ss), DoubleArg(maxVolts), DoubleArg(minVolts)},
                       [&](Subsystem& s) -> int { return s.SetRange(maxVolts, minVolts); });
}

VXDAAPI int vxDaGetRange(VxSubsystemHandle ss, double* maxVolts, double* minVolts) {
  return SubsystemCall("vxDaGetRange", ss, {HandleArg(ss), OutArg(maxVolts), OutArg(minVolts)},
                       [&](Subsystem& s) -> int { return s.GetRange(maxVolts, minVolts); });
}

VXDAAPI int vxDaGetResolution(VxSubsystemHandle ss, int* bits) {
  return SubsystemCall("vxDaGetResolution", ss, {HandleArg(ss), OutArg(bits)},
                       [&](Subsystem& s) -> int { return s.GetResolution(bits); });
}

VXDAAPI int vxDaGetEncoding(VxSubsystemHandle ss, int* encoding) {
  return SubsystemCall("vxDaGetEncoding", ss, {HandleArg(ss), OutArg(encoding)},
                       [&](Subsystem& s) -> int { return s.GetEncoding(encoding); });
}

VXDAAPI int vxDaSetChannelType(VxSubsystemHandle ss, int inputConfiguration) {
  return SubsystemCall("vxDaSetChannelType", ss, {HandleArg(ss), SignedArg(inputConfiguration)},
                       [&](Subsystem& s) -> int { return s.SetChannelType(inputConfiguration); });
}

// ---- Clock and data flow ---------------------------------------------------------------

VXDAAPI int vxDaSetClockSource(VxSubsystemHandle ss, int source) {
  return SubsystemCall("vxDaSetClockSource", ss, {HandleArg(ss), SignedArg(source)},
                       [&](Subsystem& s) -> int { return s.SetClockSource(source); });
}

VXDAAPI int vxDaGetClockSource(VxSubsystemHandle ss, int* source) {
  return SubsystemCall("vxDaGetClockSource", ss, {HandleArg(ss), OutArg(source)},
                       [&](Subsystem& s) -> int { return s.GetClockSource(source); });
}

VXDAAPI int vxDaSetClockFrequency(VxSubsystemHandle ss, double hertz) {
  return SubsystemCall("vxDaSetClockFrequency", ss, {HandleArg(ss), DoubleArg(hertz)},
                       [&](Subsystem& s) -> int { return s.SetClockFrequency(hertz); });
}

VXDAAPI int vxDaGetClockFrequency(VxSubsystemHandle ss, double* hertz) {
  return SubsystemCall("vxDaGetClockFrequency", ss, {HandleArg(ss), OutArg(hertz)},
                       [&](Subsystem& s) -> int { return s.GetClockFrequency(hertz); });
}

VXDAAPI int vxDaSetExternalClockDivider(VxSubsystemHandle ss, unsigned divider) {
  return SubsystemCall("vxDaSetExternalClockDivider", ss, {HandleArg(ss), UnsignedArg(divider)},
                       [&](Subsystem& s) -> int { return s.SetExternalClockDivider(divider); });
}

VXDAAPI int vxDaGetExternalClockDivider(VxSubsystemHandle ss, unsigned* divider) {
  return SubsystemCall("vxDaGetExternalClockDivider", ss, {HandleArg(ss), OutArg(divider)},
                       [&](Subsystem& s) -> int { return s.GetExternalClockDivider(divider); });
}

VXDAAPI int vxDaSetSyncMode(VxSubsystemHandle ss, unsigned mode) {
  return SubsystemCall("vxDaSetSyncMode", ss, {HandleArg(ss), UnsignedArg(mode)},
                       [&](Subsystem& s) -> int { return s.SetSyncMode(mode); });
}

VXDAAPI int vxDaSetDataFlow(VxSubsystemHandle ss, int flow) {
  return SubsystemCall("vxDaSetDataFlow", ss, {HandleArg(ss), SignedArg(flow)},
                       [&](Subsystem& s) -> int { return s.SetDataFlow(flow); });
}

VXDAAPI int vxDaGetDataFlow(VxSubsystemHandle ss, int* flow) {
  return SubsystemCall(
      "vxDaGetDataFlow", ss, {HandleArg(ss), OutArg(flow)},
      [&](Subsystem& s) -> int { return s.GetDataFlow(flow); }, DuringFill::kGoOn);
}

// ---- Triggers ----------------------------------------------------------------------------

VXDAAPI int vxDaSetTrigger(VxSubsystemHandle ss, unsigned trigger) {
  return SubsystemCall("vxDaSetTrigger", ss, {HandleArg(ss), UnsignedArg(trigger)},
                       [&](Subsystem& s) -> int { return s.SetTrigger(trigger); });
}

VXDAAPI int vxDaGetTrigger(VxSubsystemHandle ss, unsigned* trigger) {
  return SubsystemCall("vxDaGetTrigger", ss, {HandleArg(ss), OutArg(trigger)},
                       [&](Subsystem& s) -> int { return s.GetTrigger(trigger); });
}

VXDAAPI int vxDaSetSecondaryTrigger(VxSubsystemHandle ss, unsigned value) {
  return SubsystemCall("vxDaSetSecondaryTrigger", ss, {HandleArg(ss), UnsignedArg(value)},
                       [&](Subsystem& s) -> int { return s.SetSecondaryTrigger(value); });
}

VXDAAPI int vxDaGetSecondaryTrigger(VxSubsystemHandle ss, unsigned* value) {
  return SubsystemCall("vxDaGetSecondaryTrigger", ss, {HandleArg(ss), OutArg(value)},
                       [&](Subsystem& s) -> int { return s.GetSecondaryTrigger(value); });
}

VXDAAPI int vxDaSetReferenceTrigger(VxSubsystemHandle ss, unsigned trigger) {
  return SubsystemCall("vxDaSetReferenceTrigger", ss, {HandleArg(ss), UnsignedArg(trigger)},
                       [&](Subsystem& s) -> int { return s.SetReferenceTrigger(trigger); });
}

VXDAAPI int vxDaSetThresholdChannel(VxSubsystemHandle ss, int channel) {
  return SubsystemCall("vxDaSetThresholdChannel", ss, {HandleArg(ss), SignedArg(channel)},
                       [&](Subsystem& s) -> int { return s.SetThresholdChannel(channel); });
}

VXDAAPI int vxDaSetThresholdLevel(VxSubsystemHandle ss, double volts) {
  return SubsystemCall("vxDaSetThresholdLevel", ss, {HandleArg(ss), DoubleArg(volts)},
                       [&](Subsystem& s) -> int { return s.SetThresholdLevel(volts); });
}

VXDAAPI int vxDaSetReferenceThresholdChannel(VxSubsystemHandle ss, int channel) {
  return SubsystemCall(
      "vxDaSetReferenceThresholdChannel", ss, {HandleArg(ss), SignedArg(channel)},
      [&](Subsystem& s) -> int { return s.SetReferenceThresholdChannel(channel); });
}

VXDAAPI int vxDaSetReferenceThresholdLevel(VxSubsystemHandle ss, double volts) {
  return SubsystemCall("vxDaSetReferenceThresholdLevel", ss, {HandleArg(ss), DoubleArg(volts)},
                       [&](Subsystem& s) -> int { return s.SetReferenceThresholdLevel(volts); });
}

VXDAAPI int vxDaSetPostTriggerScanCount(VxSubsystemHandle ss, unsigned count) {
  return SubsystemCall("vxDaSetPostTriggerScanCount", ss, {HandleArg(ss), UnsignedArg(count)},
                       [&](Subsystem& s) -> int { return s.SetPostTriggerScanCount(count); });
}

VXDAAPI int vxDaSetTriggeredScanEnable(VxSubsystemHandle ss, int enable) {
  return SubsystemCall("vxDaSetTriggeredScanEnable", ss, {HandleArg(ss), SignedArg(enable)},
                       [&](Subsystem& s) -> int { return s.SetTriggeredScanEnable(enable); });
}

VXDAAPI int vxDaSetTriggeredScanCount(VxSubsystemHandle ss, unsigned count) {
  return SubsystemCall("vxDaSetTriggeredScanCount", ss, {HandleArg(ss), UnsignedArg(count)},
                       [&](Subsystem& s) -> int { return s.SetTriggeredScanCount(count); });
}

VXDAAPI int vxDaSetRetriggerMode(VxSubsystemHandle ss, int mode) {
  return SubsystemCall("vxDaSetRetriggerMode", ss, {HandleArg(ss), SignedArg(mode)},
                       [&](Subsystem& s) -> int { return s.SetRetriggerMode(mode); });
}

VXDAAPI int vxDaSetRetriggerSource(VxSubsystemHandle ss, int source) {
  return SubsystemCall("vxDaSetRetriggerSource", ss, {HandleArg(ss), SignedArg(source)},
                       [&](Subsystem& s) -> int { return s.SetRetriggerSource(source); });
}

VXDAAPI int vxDaSetRetriggerFrequency(VxSubsystemHandle ss, double hertz) {
  return SubsystemCall("vxDaSetRetriggerFrequency", ss, {HandleArg(ss), DoubleArg(hertz)},
                       [&](Subsystem& s) -> int { return s.SetRetriggerFrequency(hertz); });
}

// ---- Counters and quadrature decoders ----------------------------------------------------

VXDAAPI int vxDaSetCounterMode(VxSubsystemHandle ss, int mode) {
  return SubsystemCall("vxDaSetCounterMode", ss, {HandleArg(ss), SignedArg(mode)},
                       [&](Subsystem& s) -> int { return s.SetCounterMode(mode); });
}

VXDAAPI int vxDaSetGateType(VxSubsystemHandle ss, int gateType) {
  return SubsystemCall("vxDaSetGateType", ss, {HandleArg(ss), SignedArg(gateType)},
                       [&](Subsystem& s) -> int { return s.SetGateType(gateType); });
}

VXDAAPI int vxDaSetPulseType(VxSubsystemHandle ss, unsigned pulseType) {
  return SubsystemCall("vxDaSetPulseType", ss, {HandleArg(ss), UnsignedArg(pulseType)},
                       [&](Subsystem& s) -> int { return s.SetPulseType(pulseType); });
}

VXDAAPI int vxDaSetPulseWidth(VxSubsystemHandle ss, double percent) {
  return SubsystemCall("vxDaSetPulseWidth", ss, {HandleArg(ss), DoubleArg(percent)},
                       [&](Subsystem& s) -> int { return s.SetPulseWidth(percent); });
}

VXDAAPI int vxDaSetMeasureStartEdge(VxSubsystemHandle ss, unsigned edge) {
  return SubsystemCall("vxDaSetMeasureStartEdge", ss, {HandleArg(ss), UnsignedArg(edge)},
                       [&](Subsystem& s) -> int { return s.SetMeasureStartEdge(edge); });
}

VXDAAPI int vxDaSetMeasureStopEdge(VxSubsystemHandle ss, unsigned edge) {
  return SubsystemCall("vxDaSetMeasureStopEdge", ss, {HandleArg(ss), UnsignedArg(edge)},
                       [&](Subsystem& s) -> int { return s.SetMeasureStopEdge(edge); });
}

VXDAAPI int vxDaSetQuadDecoder(VxSubsystemHandle ss, unsigned prescale, int indexEnable,
                               unsigned scaleMode) {
  return SubsystemCall(
      "vxDaSetQuadDecoder", ss,
      {HandleArg(ss), UnsignedArg(prescale), SignedArg(indexEnable), UnsignedArg(scaleMode)},
      [&](Subsystem& s) -> int { return s.SetQuadDecoder(prescale, indexEnable, scaleMode); });
}

}  // extern "C"
