// Every export that looks a task up, called with arguments that pass all of its own
// checks, so that the task handle alone decides whether it reaches the task. Shared by
// the unit tests (entry traces) and the behaviour tests (lookups).
#pragma once

#include <vector>

#include "axi/axi.h"

namespace axi::testing_support {

// Pairs an export with the trace it starts with and a way to call it, so a test can loop over the
// exports and vary nothing but the task handle.
struct ExportCall {
  // A string literal, so the pointer stays valid for the whole run; ExportedNames copies the
  // pointer and not the text.
  const char* name;
  // Written out because it cannot be built from the name: AxiCloseTask traces AxiDeleteTask,
  // AxiSetTrigger has no parentheses, and AxiGetTedsBridgeSensorInfo traces a slightly different
  // spelling. A test that compares traces needs these exact characters.
  const char* entryText;  // the trace line the export starts with, without "\n"
  // Passes the handle pointer on as it is and returns the export's own result code. A plain
  // function pointer accepts just lambdas that capture nothing, so whatever an entry needs must be
  // a literal, a local of the lambda or something with static storage.
  int (*call)(int* taskHandle);
};

// Room for whatever the calls write; big enough for every shape they ask for.
struct ExportScratch {
  // The 2D reads announce room for 64 values, so the three sample arrays must not become shorter
  // than that.
  double doubles[64] = {};
  unsigned unsigneds[64] = {};
  unsigned short words[64] = {};
  int ints[8] = {};
  // AxiTriggerProperties uses all eight of these, one for each output.
  unsigned char flags[8] = {};
  // AxiBoardProperties takes four texts, and each needs its own full-size row so that they do not
  // run into one another.
  char texts[4][AXI_TEXT_SIZE] = {};
  // Shared by the two TEDS entries, so the later call replaces what the earlier one left here.
  TedsBasicInfo basic = {};
  TedsStrainInfo strain = {};
  TedsBridgeSensorInfo bridge = {};
};
// Being inline, this is one object for all source files that include the header. The calls write
// into the same memory, so a result is good until the next call, and two entries run at the same
// time would write over each other.
inline ExportScratch gScratch;

// Builds the list on the first call and returns the same vector from then on. The entries do real
// work when the handle names a live task, and AxiCloseTask comes first, so a caller that walks the
// list with one live handle must reckon with the task being closed before the other entries run.
inline const std::vector<ExportCall>& TaskExportCalls() {
  // The reference is static so that the lambdas can use it without capturing it; with a capture
  // they would no longer convert to the function pointer in ExportCall.
  static ExportScratch& s = gScratch;
  static const std::vector<ExportCall> calls = {
      {"AxiCloseTask", "Entering AxiDeleteTask()", [](int* h) { return AxiCloseTask(h); }},
      {"AxiCheckStatus", "Entering AxiCheckStatus()", [](int* h) { return AxiCheckStatus(h); }},
      {"AxiSelectChannels", "Entering AxiSelectChannels()",
       [](int* h) { return AxiSelectChannels(&s.ints[0], h, "0", 1, -10.0, 10.0); }},
      {"AxiSelectRawFormat", "Entering AxiSelectRawFormat()",
       [](int* h) { return AxiSelectRawFormat(h, 1); }},
      {"AxiSetTiming", "Entering AxiSetTiming()",
       [](int* h) { return AxiSetTiming(&s.doubles[0], h, 0, 100, 1000.0, 0, 4, 0); }},
      {"AxiSubsystemConfig", "Entering AxiSubsystemConfig()",
       [](int* h) { return AxiSubsystemConfig(h); }},
      {"AxiSubsystemSetChannelGain", "Entering AxiSubsystemSetChannelGain()",
       [](int* h) {
         // Other entries, AxiSetTiming among them, are handed this same slot and may change it, so
         // the gain is set again right before it is used.
         s.doubles[0] = 1.0;
         return AxiSubsystemSetChannelGain(h, 0, &s.doubles[0]);
       }},
      {"AxiSubsystemSetChannelOption", "Entering AxiSubsystemSetChannelOption()",
       [](int* h) { return AxiSubsystemSetChannelOption(h, 0, 0.0, 1.0, 0, 0, 0, 0); }},
      {"AxiSetTrigger", "Entering AxiSetTrigger",
       [](int* h) { return AxiSetTrigger(h, 0, 0, 0.0); }},
      {"AxiSetTriggerThresholdChannel", "Entering AxiSetTriggerThresholdChannel",
       [](int* h) { return AxiSetTriggerThresholdChannel(h, 0); }},
      {"AxiSetReferenceTrigger", "Entering AxiSetReferenceTrigger()",
       [](int* h) { return AxiSetReferenceTrigger(h, 0, 0, 0, 0.0, 0); }},
      {"AxiSetTriggeredScan", "Entering AxiSetTriggeredScan()",
       [](int* h) { return AxiSetTriggeredScan(h, 0, 0, 1, 0, 0.0); }},
      {"AxiTriggerSettings", "Entering AxiTriggerSettings()",
       [](int* h) { return AxiTriggerSettings(h, &s.unsigneds[0], &s.unsigneds[1], 0, 0); }},
      {"AxiTriggerProperties", "Entering AxiTriggerProperties()",
       [](int* h) {
         // The eight outputs are f to f + 7, which is exactly the length of the flags array; one
         // more output would need a longer array.
         unsigned char* f = s.flags;
         return AxiTriggerProperties(h, f, f + 1, f + 2, f + 3, f + 4, f + 5, f + 6, f + 7);
       }},
      {"AxiClockSettings", "Entering AxiClockSettings()",
       [](int* h) {
         return AxiClockSettings(h, &s.doubles[0], &s.unsigneds[0], &s.flags[0], 0, 0, 0);
       }},
      {"AxiClockProperties", "Entering AxiClockProperties()",
       [](int* h) {
         // Five doubles and three flags are handed over, each in a slot of its own, so no output
         // covers another.
         double* d = s.doubles;
         unsigned char* f = s.flags;
         return AxiClockProperties(h, d, d + 1, d + 2, d + 3, d + 4, f, f + 1, f + 2);
       }},
      {"AxiChannelListProperties", "Entering AxiChannelListProperties()",
       [](int* h) { return AxiChannelListProperties(h, &s.ints[0], &s.ints[1]); }},
      {"AxiSubsystemProperties", "Entering AxiSubsystemProperties()",
       [](int* h) {
         return AxiSubsystemProperties(h, 2, &s.ints[0], 0, &s.doubles[0], &s.doubles[1]);
       }},
      {"AxiReadDblDataPt", "Entering AxiReadDblDataPt()",
       [](int* h) { return AxiReadDblDataPt(&s.doubles[0], h, 0.0); }},
      {"AxiReadU32DataPt", "Entering AxiReadU32DataPt()",
       [](int* h) { return AxiReadU32DataPt(&s.unsigneds[0], h, 0.0); }},
      {"AxiReadU16DataPt", "Entering AxiReadU16DataPt()",
       [](int* h) { return AxiReadU16DataPt(&s.words[0], h, 0.0); }},
      {"AxiReadDblData1D", "Entering AxiReadDblData1D()",
       [](int* h) {
         // The count is passed by pointer and the slot is shared with other entries, so it is set
         // to 4 before every call. Without this, a value left by an earlier call could fail the
         // export's own checks and the handle would no longer decide the result.
         s.ints[0] = 4;
         return AxiReadDblData1D(&s.ints[0], s.doubles, h, 0.0, 1);
       }},
      {"AxiReadU32Data1D", "Entering AxiReadU32Data1D()",
       [](int* h) {
         // Set again for the same reason as in the double form: the slot may hold what the
         // previous read left there.
         s.ints[0] = 4;
         return AxiReadU32Data1D(&s.ints[0], s.unsigneds, h, 0.0, 1);
       }},
      {"AxiReadU16Data1D", "Entering AxiReadU16Data1D()",
       [](int* h) {
         // The 16-bit form reads into words, which has the same 64 elements, so a count of 4 fits
         // here as well.
         s.ints[0] = 4;
         return AxiReadU16Data1D(&s.ints[0], s.words, h, 0.0, 1);
       }},
      {"AxiReadDblData2D", "Entering AxiReadDblData2D()",
       [](int* h) {
         // The sizes are passed by pointer, so they are locals that start afresh on each call.
         // Four samples of two channels make 8 values, well within the 64 announced, which is the
         // true length of the array.
         unsigned size = 64, samples = 4, channels = 2;
         return AxiReadDblData2D(&size, s.doubles, h, &samples, &channels, 0.0, 1);
       }},
      {"AxiReadU32Data2D", "Entering AxiReadU32Data2D()",
       [](int* h) {
         // The announced size counts elements and not bytes, matching the 64 unsigneds behind the
         // pointer.
         unsigned size = 64, samples = 4, channels = 2;
         return AxiReadU32Data2D(&size, s.unsigneds, h, &samples, &channels, 0.0, 1);
       }},
      {"AxiReadU16Data2D", "Entering AxiReadU16Data2D()",
       [](int* h) {
         // The array of 16-bit words has 64 elements too, so the same three numbers hold for it.
         unsigned size = 64, samples = 4, channels = 2;
         return AxiReadU16Data2D(&size, s.words, h, &samples, &channels, 0.0, 1);
       }},
      {"AxiWriteDblDataPt", "Entering AxiWriteDblDataPt()",
       [](int* h) { return AxiWriteDblDataPt(h, 0.0, &s.doubles[0]); }},
      {"AxiWriteU32DataPt", "Entering AxiWriteU32DataPt()",
       [](int* h) { return AxiWriteU32DataPt(h, 0.0, &s.unsigneds[0]); }},
      {"AxiWriteU16DataPt", "Entering AxiWriteU16DataPt()",
       [](int* h) { return AxiWriteU16DataPt(h, 0.0, &s.words[0]); }},
      {"AxiWriteDblData1D", "Entering AxiWriteDblData1D()",
       [](int* h) { return AxiWriteDblData1D(4, h, 0.0, s.doubles, &s.ints[0]); }},
      {"AxiWriteU32Data1D", "Entering AxiWriteU32Data1D()",
       [](int* h) { return AxiWriteU32Data1D(4, h, 0.0, s.unsigneds, &s.ints[0]); }},
      {"AxiWriteU16Data1D", "Entering AxiWriteU16Data1D()",
       [](int* h) { return AxiWriteU16Data1D(4, h, 0.0, s.words, &s.ints[0]); }},
      {"AxiWriteDblData2D", "Entering AxiWriteDblData2D()",
       [](int* h) { return AxiWriteDblData2D(4, h, 0.0, s.doubles, 2, 0, &s.ints[0]); }},
      {"AxiWriteU32Data2D", "Entering AxiWriteU32Data2D()",
       [](int* h) { return AxiWriteU32Data2D(4, h, 0.0, s.unsigneds, 2, 0, &s.ints[0]); }},
      {"AxiWriteU16Data2D", "Entering AxiWriteU16Data2D()",
       [](int* h) { return AxiWriteU16Data2D(4, h, 0.0, s.words, 2, 0, &s.ints[0]); }},
      {"AxiSubsystemStart", "Entering AxiSubsystemStart()",
       [](int* h) { return AxiSubsystemStart(h); }},
      {"AxiSubsystemStop", "Entering AxiSubsystemStop()",
       [](int* h) { return AxiSubsystemStop(h, 1); }},
      {"AxiSubsystemWaitUntilDone", "Entering AxiSubsystemWaitUntilDone()",
       [](int* h) { return AxiSubsystemWaitUntilDone(h, 0.0); }},
      {"AxiSubsystemSetCtrContMeasureMode", "Entering AxiSubsystemSetCtrContMeasureMode()",
       [](int* h) { return AxiSubsystemSetCtrContMeasureMode(h, 750, 751); }},
      {"AxiSubsystemSetCtrCountMode", "Entering AxiSubsystemSetCtrCountMode()",
       [](int* h) { return AxiSubsystemSetCtrCountMode(h, 0); }},
      {"AxiSubsystemSetCtrFreqMode", "Entering AxiSubsystemSetCtrFreqMode()",
       [](int* h) { return AxiSubsystemSetCtrFreqMode(h, 0); }},
      {"AxiSubsystemSetCtrOneShotMode", "Entering AxiSubsystemSetCtrOneShotMode()",
       [](int* h) { return AxiSubsystemSetCtrOneShotMode(&s.doubles[0], h, 50.0, 0, 0); }},
      {"AxiSubsystemSetCtrOneShotRepeatMode", "Entering AxiSubsystemSetCtrOneShotRepeatMode()",
       [](int* h) { return AxiSubsystemSetCtrOneShotRepeatMode(&s.doubles[0], h, 50.0, 0, 0); }},
      {"AxiSubsystemSetCtrPeriodMode", "Entering AxiSubsystemSetCtrPeriodMode()",
       [](int* h) { return AxiSubsystemSetCtrPeriodMode(h, 0); }},
      {"AxiSubsystemSetCtrRateMode", "Entering AxiSubsystemSetCtrRateMode()",
       [](int* h) { return AxiSubsystemSetCtrRateMode(&s.doubles[0], h, 100.0, 50.0, 0); }},
      {"AxiSubsystemSetCtrMeasureMode", "Entering AxiSubsystemSetCtrMeasureMode()",
       [](int* h) { return AxiSubsystemSetCtrMeasureMode(h, 750, 751); }},
      {"AxiSubsystemSetCtrUpDownMode", "Entering AxiSubsystemSetCtrUpDownMode()",
       [](int* h) { return AxiSubsystemSetCtrUpDownMode(h); }},
      {"AxiSubsystemSetQuadEncoder", "Entering AxiSubsystemSetQuadEncoder()",
       [](int* h) { return AxiSubsystemSetQuadEncoder(h, 1, 0, 0); }},
      {"AxiStrainChannelSettings", "Entering AxiStrainChannelSettings()",
       [](int* h) {
         // Literals are passed throughout, so nothing an earlier call left in the scratch memory
         // can change how this one is checked.
         return AxiStrainChannelSettings(h, 0, 0, 0, 5.0, 2.0, 0.3, 350.0, 0.0, 0.0, 0.0);
       }},
      {"AxiBridgeSensorChannelSettings", "Entering AxiBridgeSensorChannelSettings()",
       [](int* h) {
         return AxiBridgeSensorChannelSettings(h, 0, 0, 5.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
       }},
      {"AxiSetShuntResistor", "Entering AxiSetShuntResistor()",
       [](int* h) { return AxiSetShuntResistor(h, 0, 0); }},
      {"AxiThermocoupleChannelSettings", "Entering AxiThermocoupleChannelSettings()",
       [](int* h) { return AxiThermocoupleChannelSettings(h, 0, 0, 0, 0); }},
      {"AxiRtdChannelSettings", "Entering AxiRtdChannelSettings()",
       [](int* h) { return AxiRtdChannelSettings(h, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0); }},
      {"AxiThermistorChannelSettings", "Entering AxiThermistorChannelSettings()",
       [](int* h) { return AxiThermistorChannelSettings(h, 0, 0.0, 0.0, 0.0, 0, 0); }},
      {"AxiResistanceChannelSettings", "Entering AxiResistanceChannelSettings()",
       [](int* h) { return AxiResistanceChannelSettings(h, 0, 0.001, 0); }},
      {"AxiCurrentChannelSettings", "Entering AxiCurrentChannelSettings()",
       [](int* h) { return AxiCurrentChannelSettings(h, 0, 0.0); }},
      {"AxiBridgeConfigChannelSettings", "Entering AxiBridgeConfigChannelSettings()",
       [](int* h) { return AxiBridgeConfigChannelSettings(h, 0, 0, 0.0); }},
      {"AxiSetTerminationResistor", "Entering AxiSetTerminationResistor()",
       [](int* h) { return AxiSetTerminationResistor(h, 0, 0); }},
      {"AxiGetTedsStrainInfo", "Entering AxiGetTedsStrainInfo()",
       [](int* h) { return AxiGetTedsStrainInfo(h, &s.basic, &s.strain, 0, 0, 1); }},
      {"AxiGetTedsBridgeSensorInfo", "Entering AxiGetTedsSBridgeSensorInfo()",
       [](int* h) { return AxiGetTedsBridgeSensorInfo(h, &s.basic, &s.bridge, 0, 0, 1); }},
      {"AxiBoardProperties", "Entering AxiBoardProperties()",
       [](int* h) {
         // The rows of texts are passed separately; each is AXI_TEXT_SIZE characters long.
         return AxiBoardProperties(h, s.texts[0], s.texts[1], s.texts[2], s.texts[3]);
       }},
      {"AxiBoardSerialNumber", "Entering AxiBoardSerialNumber()",
       [](int* h) { return AxiBoardSerialNumber(h, &s.ints[0]); }},
  };
  // Returning a reference to the static vector is sound because it lives until the program ends;
  // pointers to its entries stay valid too, as nothing is added later.
  return calls;
}

// The 67 names the library exports.
inline const std::vector<const char*>& ExportedNames() {
  // Filled once, on first use, by the lambda that is called on the spot. That lets the vector be
  // const although it is put together in a loop.
  static const std::vector<const char*> names = [] {
    // These four have no entry in TaskExportCalls, so they are named by hand. With the 63 entries
    // of that list they make the 67 names.
    std::vector<const char*> all = {"AxiCreateTask", "AxiGetErrorString", "AxiSimultaneousStart",
                                    "AxiGetBoardNames"};
    // An export added to TaskExportCalls shows up here by itself, so the number in the comment
    // above has to be raised along with it.
    for (const ExportCall& call : TaskExportCalls()) all.push_back(call.name);
    return all;
  }();
  return names;
}

}  // namespace axi::testing_support
