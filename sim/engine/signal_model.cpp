#include "engine/signal_model.h"

#include <cmath>

#include "vxdaapi.h"

namespace vxsim {
namespace {

constexpr double kPi = 3.14159265358979323846;
// An event due within this much model time is counted, as clocked runs take a sample due
// within their slack: a span like 0.7 - 0.2 of decimal steps lands a hair below the exact
// multiple of the period and would otherwise lose its last event.
constexpr double kCountSlackSeconds = 1e-9;

uint64_t Mask(int resolution) {
  return resolution >= 64 ? ~0ULL : (1ULL << resolution) - 1ULL;
}

}  // namespace

double AnalogValue(const SignalDesc& s, int channel, double t, uint64_t k) {
  switch (s.shape) {
    case SignalShape::kSine:
      return s.offset + s.amplitude * std::sin(2.0 * kPi * CyclePosition(s, t));
    case SignalShape::kSquare:
      return s.offset + (CyclePosition(s, t) < 0.5 ? s.amplitude : -s.amplitude);
    case SignalShape::kTriangle:
      return s.offset + s.amplitude * TriangleUnit(CyclePosition(s, t));
    case SignalShape::kDc:
      return s.value;
    case SignalShape::kNoise:
      return s.offset + s.amplitude * NoiseUnit(s, channel, k);
    case SignalShape::kRecording: {
      // The sample taken last by model time t, the file's first at time 0; a sample
      // period's millionth of slack takes a tick computed a rounding error short.
      const std::vector<double>& v = s.recorded->values;
      const double at = ExactFloor(t * s.recorded->rate + 1e-6);
      const double n = static_cast<double>(v.size());
      if (!(at > 0.0)) return v.front();
      if (s.loop) return v[static_cast<std::size_t>(std::fmod(at, n))];
      return at >= n ? v.back() : v[static_cast<std::size_t>(at)];
    }
    case SignalShape::kRamp:
    case SignalShape::kLoopback:
      break;
  }
  return 0.0;
}

int64_t RampCode(const SignalDesc& s, uint64_t k, int resolution, int encoding) {
  const uint64_t raw = static_cast<uint64_t>(static_cast<int64_t>(s.start)) +
                       k * static_cast<uint64_t>(static_cast<int64_t>(s.step));
  return NormaliseCode(static_cast<int64_t>(raw & Mask(resolution)), resolution, encoding);
}

uint64_t CountValue(const SignalDesc& s, double seconds, int resolution) {
  uint64_t raw = 0;
  if (s.shape == SignalShape::kRamp) {
    const double elapsed = seconds > 0.0 ? seconds + kCountSlackSeconds : 0.0;
    const double events = std::floor(s.rate * elapsed);
    const auto count = static_cast<uint64_t>(std::fmod(events, 18446744073709551616.0));
    raw = static_cast<uint64_t>(static_cast<int64_t>(s.start)) +
          count * static_cast<uint64_t>(static_cast<int64_t>(s.step));
  } else {
    raw = static_cast<uint64_t>(s.value);
  }
  return raw & Mask(resolution);
}

int64_t VoltsToCode(double volts, double min, double max, int resolution, int encoding) {
  const double full = std::ldexp(1.0, resolution);
  double code = 0.0;
  double lowest = 0.0;
  double highest = full - 1.0;
  if (encoding == VX_ENCODING_TWOS_COMPLEMENT) {
    code = (volts - (min + max) / 2.0) / (max - min) * full;
    lowest = -full / 2.0;
    highest = full / 2.0 - 1.0;
  } else {
    code = (volts - min) / (max - min) * full;
  }
  if (std::isnan(code)) return 0;
  code = std::round(code);
  if (code < lowest) code = lowest;
  if (code > highest) code = highest;
  return static_cast<int64_t>(code);
}

double CodeToVolts(int64_t code, double min, double max, int resolution, int encoding) {
  const double full = std::ldexp(1.0, resolution);
  const double step = (max - min) / full;
  const int64_t c = NormaliseCode(code, resolution, encoding);
  if (encoding == VX_ENCODING_TWOS_COMPLEMENT) {
    return (min + max) / 2.0 + static_cast<double>(c) * step;
  }
  return min + static_cast<double>(c) * step;
}

int64_t NormaliseCode(int64_t code, int resolution, int encoding) {
  const uint64_t bits = static_cast<uint64_t>(code) & Mask(resolution);
  if (encoding == VX_ENCODING_TWOS_COMPLEMENT && resolution < 64 &&
      (bits & (1ULL << (resolution - 1))) != 0) {
    return static_cast<int64_t>(bits) - static_cast<int64_t>(1ULL << resolution);
  }
  return static_cast<int64_t>(bits);
}

}  // namespace vxsim
