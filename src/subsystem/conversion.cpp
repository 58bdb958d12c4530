// Code and volt conversions. The powers of two are formed in 64 bits, so a 32-bit
// resolution neither overflows nor shifts out of range.
#include "subsystem/conversion.h"

#include <cmath>
#include <limits>

#include "axi/axi.h"
#include "task/ax_exception.h"

namespace axi {

namespace {

constexpr int kLargestResolution = 32;

void RequireResolution(int resolution) {
  if (resolution < 1 || resolution > kLargestResolution) {
    throw AxException(AXI_E_INVALID_RESOLUTION);
  }
}

// Truncated toward zero and held inside the integer type, so a large quotient (a tiny
// gain) cannot make an undefined conversion.
template <typename Integer>
Integer TruncateSaturated(double value) {
  const double truncated = std::trunc(value);
  const double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
  const double highest = static_cast<double>(std::numeric_limits<Integer>::max());
  if (!(truncated > lowest)) return std::numeric_limits<Integer>::min();
  if (truncated >= highest) return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(truncated);
}

}  // namespace

double CodeToVolts(double min, double max, double gain, int resolution, int encoding, int32_t code,
                   double multiplier, double addend) {
  if (!(gain > 0.0)) throw AxException(AXI_E_INVALID_GAIN);
  RequireResolution(resolution);
  double volts = 0.0;
  if (encoding == kEncodingBinary) {
    // Binary codes are never negative: a 32-bit code above 2^31 - 1 is taken unsigned.
    const double full = static_cast<double>(int64_t{1} << resolution);
    const double unsignedCode = static_cast<double>(static_cast<uint32_t>(code));
    volts = (unsignedCode / full) * (max - min) + min;
  } else {
    const int64_t half = int64_t{1} << (resolution - 1);
    const int64_t wide = code;
    const double magnitude = static_cast<double>(wide & (half - 1));
    volts = ((max - min) / static_cast<double>(half) * 0.5) * magnitude +
            ((wide & half) != 0 ? min : 0.0);
  }
  return volts * multiplier / gain + addend;
}

int64_t VoltsToCode(double min, double max, double gain, int resolution, int encoding,
                    double volts) {
  RequireResolution(resolution);
  if (encoding != kEncodingBinary && encoding != kEncodingTwosComplement) {
    throw AxException(AXI_E_INVALID_ENCODING);
  }
  if (!(min < max)) throw AxException(AXI_E_INVALID_RANGE);
  if (!(gain > 0.0)) throw AxException(AXI_E_INVALID_GAIN);

  const double full = static_cast<double>(int64_t{1} << resolution);
  double v = volts;
  if (v >= max) v = max - (max - min) / full;  // one step below the top
  if (!(v >= min)) v = min;                    // also takes NaN to the bottom
  if (encoding == kEncodingBinary) {
    return TruncateSaturated<int64_t>((v / gain - min) / (max - min) * full);
  }
  const double half = static_cast<double>(int64_t{1} << (resolution - 1));
  return TruncateSaturated<int32_t>((v / gain - (min + max) * 0.5) / ((max - min) * 0.5) * half);
}

}  // namespace axi
