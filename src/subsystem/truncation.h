// Conversion of doubles to integer patterns as the integer reads and the digital writes
// need it: truncated toward zero to a 64-bit integer, of which the caller keeps the low
// bits. Values outside the 64-bit range saturate and NaN gives 0 (no undefined cast).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace axi {

inline uint64_t TruncatedBits(double value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated >= 9223372036854775808.0) {
    return static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  }
  if (truncated < -9223372036854775808.0) {
    return static_cast<uint64_t>(std::numeric_limits<int64_t>::min());
  }
  return static_cast<uint64_t>(static_cast<int64_t>(truncated));
}

}  // namespace axi
