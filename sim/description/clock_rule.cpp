#include "description/clock_rule.h"

#include <algorithm>
#include <cmath>

namespace vxsim {
namespace {

constexpr double kLargestDivisor = 9007199254740992.0;  // 2^53: exact in a double

}  // namespace

uint64_t ClockDivisor(const ClockDesc& clock, double requested) {
  if (!std::isfinite(requested) || requested <= 0.0 || clock.base <= 0.0) return 0;
  const double base = clock.base;
  double k = std::round(base / requested);
  if (k < 1.0) k = 1.0;
  if (k > kLargestDivisor) k = kLargestDivisor;
  if (base / k > clock.max) {
    k = std::min(std::ceil(base / clock.max), kLargestDivisor);
    while (base / k > clock.max && k < kLargestDivisor) k += 1.0;
  } else if (base / k < clock.min) {
    k = std::min(std::floor(base / clock.min), kLargestDivisor);
    while (k > 1.0 && base / k < clock.min) k -= 1.0;
  }
  if (k < 1.0) return 0;
  const double actual = base / k;
  if (actual < clock.min || actual > clock.max) return 0;
  return static_cast<uint64_t>(k);
}

double ActualFrequency(const ClockDesc& clock, double requested) {
  const uint64_t k = ClockDivisor(clock, requested);
  return k == 0 ? 0.0 : clock.base / static_cast<double>(k);
}

}  // namespace vxsim
