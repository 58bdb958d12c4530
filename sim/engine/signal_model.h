// The deterministic signals behind every input, and the conversions between volts and
// sample codes that a converter of given range, resolution and encoding makes.
#ifndef VXSIM_SIGNAL_MODEL_H
#define VXSIM_SIGNAL_MODEL_H

#include <cstdint>

#include "description/description.h"

namespace vxsim {

// floor(x), exactly, without a library call (the samplers call it for every sample).
inline double ExactFloor(double x) {
  if (!(x > -4503599627370496.0 && x < 4503599627370496.0)) return x;  // whole already (or NaN)
  const double whole = static_cast<double>(static_cast<int64_t>(x));
  return whole > x ? whole - 1.0 : whole;
}

// Position within the period at model time t, 0 <= x < 1.
inline double CyclePosition(const SignalDesc& s, double t) {
  const double x = s.frequency * t + s.phase / 360.0;
  return x - ExactFloor(x);
}

// A counter-based generator: the same (seed, channel, k) always gives the same number.
inline uint64_t MixBits(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Noise in [-1, 1) for sample k of a channel.
inline double NoiseUnit(const SignalDesc& s, int channel, uint64_t k) {
  const uint64_t bits = MixBits(s.seed ^ MixBits((static_cast<uint64_t>(channel) << 40) ^ k));
  const double unit = static_cast<double>(bits >> 11) / 9007199254740992.0;  // [0, 1)
  return 2.0 * unit - 1.0;
}

// The triangle's shape in [-1, 1] at a position within the period: starts at 0 and
// rises, like the sine.
inline double TriangleUnit(double x) {
  return x < 0.25 ? 4.0 * x : (x < 0.75 ? 2.0 - 4.0 * x : 4.0 * x - 4.0);
}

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
// VX_ENCODING_BINARY: 0 .. 2^r - 1 (min .. max);
// VX_ENCODING_TWOS_COMPLEMENT: -2^(r-1) .. 2^(r-1) - 1 (centred).
int64_t VoltsToCode(double volts, double min, double max, int resolution, int encoding);
double CodeToVolts(int64_t code, double min, double max, int resolution, int encoding);

// The low `resolution` bits of a code, read back as unsigned (binary) or signed (two's
// complement).
int64_t NormaliseCode(int64_t code, int resolution, int encoding);

}  // namespace vxsim

#endif
