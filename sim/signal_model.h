// The deterministic signals behind every input, and the conversions between volts and
// sample codes that a converter of given range, resolution and encoding makes.
#ifndef VXSIM_SIGNAL_MODEL_H
#define VXSIM_SIGNAL_MODEL_H

#include <cstdint>

#include "description.h"

namespace vxsim {

// Value of an analog signal at model time t (seconds since reset); k is the number of
// samples of this channel taken before (used by noise). Ramp and loopback are not
// values of time and are handled by the caller.
double AnalogValue(const SignalDesc& signal, int channel, double t, uint64_t k);

// Raw code of sample k of a ramp: start + k * step modulo 2^resolution, as a signed code
// for two's complement encoding.
int64_t RampCode(const SignalDesc& signal, uint64_t k, int resolution, int encoding);

// Value of a dc or ramp count source after `seconds` of counting, modulo 2^resolution.
uint64_t CountValue(const SignalDesc& signal, double seconds, int resolution);

// Converter transfer: the nearest code, clamped to the codes the resolution has.
// Encoding 200: 0 .. 2^r - 1 (min .. max); 201: -2^(r-1) .. 2^(r-1) - 1 (centred).
int64_t VoltsToCode(double volts, double min, double max, int resolution, int encoding);
double CodeToVolts(int64_t code, double min, double max, int resolution, int encoding);

// The low `resolution` bits of a code, read back as unsigned (200) or signed (201).
int64_t NormaliseCode(int64_t code, int resolution, int encoding);

}  // namespace vxsim

#endif
