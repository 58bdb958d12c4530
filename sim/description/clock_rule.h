// How the sample clock turns a requested frequency into one it can make: base / k
// for a whole divisor k, within the clock's min..max.
#ifndef VXSIM_CLOCK_RULE_H
#define VXSIM_CLOCK_RULE_H

#include <cstdint>

#include "description/description.h"

namespace vxsim {

// k = round(base / requested), at least 1, then the nearest k whose frequency lies in
// min..max. 0 when the request is not a positive finite number or no k fits.
uint64_t ClockDivisor(const ClockDesc& clock, double requested);

// base / ClockDivisor, or 0.0 when there is no divisor.
double ActualFrequency(const ClockDesc& clock, double requested);

}  // namespace vxsim

#endif
