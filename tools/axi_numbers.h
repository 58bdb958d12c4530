// Numbers the tool needs that have no public name in axi/axi.h: they live here, in one
// place, so they can switch to public constants as those appear.
#ifndef AXI_TOOL_AXI_NUMBERS_H
#define AXI_TOOL_AXI_NUMBERS_H

namespace axitool {

// The driver enumerates quadrature decoders as counter/timers (VX_SS_CT); the library
// numbers them two elements lower.
constexpr int kDriverCounterTimer = 5;
constexpr int kQuadratureElementOffset = 2;

// Data encodings the driver reports.
constexpr int kEncodingBinary = 200;
constexpr int kEncodingTwosComplement = 201;

// Driver capabilities that tell what the driver API has no call for.
constexpr int kCapChannelCount = 150;  // integer: number of channels
constexpr int kCapRanges = 151;        // value list: [min, max] volts at gain 1
constexpr int kCapGains = 152;         // value list: [gain, 0]

}  // namespace axitool

#endif
