// Numbers the tool passes to the library and the driver that have no public name in
// axi/axi.h yet. They live here, in one place, so they can switch to public constants
// as those appear.
#ifndef AXI_TOOL_AXI_NUMBERS_H
#define AXI_TOOL_AXI_NUMBERS_H

namespace axitool {

// AxiSetTiming: buffer modes and clock modes.
constexpr unsigned kBufferFinite = 0;
constexpr unsigned kBufferContinuous = 1;
constexpr int kClockInternal = 0;
constexpr unsigned kSyncNone = 0;

// AxiSubsystemStop: orderly flag.
constexpr unsigned char kStopAbort = 0;
constexpr unsigned char kStopOrderly = 1;

// AxiSetTrigger: trigger types and polarities.
constexpr int kTriggerExternal = 0;
constexpr int kTriggerThreshold = 1;
constexpr int kTriggerSoftware = 2;
constexpr int kPolarityRising = 0;
constexpr int kPolarityFalling = 1;

// Counter gate selectors (AxiSubsystemSetCtrCountMode, AxiSubsystemSetCtrRateMode).
constexpr int kGateLowLevel = 0;
constexpr int kGateHighLevel = 1;
constexpr int kGateNone = 2;

// Driver subsystem types as the driver enumerates them (counter/timer elements whose
// quadrature capability is set are the library's quadrature decoders, two elements lower).
constexpr int kDriverCounterTimer = 5;
constexpr int kQuadratureElementOffset = 2;

// Driver data encodings.
constexpr int kEncodingBinary = 200;
constexpr int kEncodingTwosComplement = 201;

// Driver capabilities the tool reads (integer queries unless said otherwise).
constexpr int kCapSingleEnded = 12;
constexpr int kCapDifferential = 13;
constexpr int kCapTriggeredScan = 23;
constexpr int kCapContinuous = 35;
constexpr int kCapSingleValue = 36;
constexpr int kCapSimultaneousStart = 51;
constexpr int kCapLargestTriggeredScanCount = 88;
constexpr int kCapBuffering = 91;
constexpr int kCapMeasureEdges = 96;
constexpr int kCapQuadratureDecoder = 101;
constexpr int kCapThresholdChannels = 105;  // value list: channels that compare levels
constexpr int kCapFloatData = 116;
constexpr int kCapChannelCount = 150;  // number of channels
constexpr int kCapRanges = 151;        // value list: [min, max] volts at gain 1
constexpr int kCapGains = 152;         // value list: [gain, 0]

}  // namespace axitool

#endif
