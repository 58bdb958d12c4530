// Conversions between sample codes and volts, shared by the analog-input reads (codes to
// volts or engineering units) and by analog output and the trigger threshold (volts to
// codes). Encoding 200 is offset binary; any other encoding is two's complement.
#pragma once

#include <cstdint>

namespace axi {

constexpr int kEncodingBinary = 200;
constexpr int kEncodingTwosComplement = 201;

// Volts of a code for a range of min..max at gain 1, then scaled: volts x multiplier /
// gain + addend. 1030 for a gain of 0 or less; 1064 for a resolution outside 1..32.
double CodeToVolts(double min, double max, double gain, int resolution, int encoding, int32_t code,
                   double multiplier, double addend);

// The code of a voltage: clamped to min .. one step below max before the gain applies,
// truncated toward zero. Binary codes are 0 .. 2^resolution - 1; two's complement codes
// fit 32 bits. Checks in this order: 1064 resolution (outside 1..32), 1063 encoding
// (neither 200 nor 201), 1062 range (min not below max), 1030 gain (0 or less).
int64_t VoltsToCode(double min, double max, double gain, int resolution, int encoding,
                    double volts);

}  // namespace axi
