// A clocked sine's values tick by tick, before they become codes or floats: within the
// documented bound of the exact sine, the single-value formula's own at every anchor
// tick, and the same however the ticks were asked for.
#include "engine/sine_ticks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using vxsim::kSineAnchorTicks;
using vxsim::SineTicks;

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr std::size_t kWindow = SineTicks::kWindow;

struct Case {
  const char* name;
  double frequency, phase, offset, amplitude, start, rate;
  uint64_t first;  // the first tick looked at
};

const Case kCases[] = {
    {"slow", 1.7, 0, 0.5, 9, 7.25, 50000, 0},
    {"close to half the rate", 24999.3, 33, 0, 5, 0.3, 50000, 0},
    {"many cycles per tick", 123456.7, -12, 1, 2, 0, 1000, 0},
    {"negative frequency", -37.5, 30, -1, 4, 0.3, 20000, 0},
    {"an uneven rate", 50, 90, 2, 3, 1, 3333.3, 0},
    {"a phase of many cycles", 13, -36000.5, 0, 1, 0, 20000, 0},
    {"late in a long run", 1000.1, 0, 0, 1, 5000, 20000, uint64_t{1} << 32},
    {"an offset far from zero", 10, 0, 32767.5, 0.25, 0, 20000, 12345},
    {"a large amplitude", 3, 45, 0, 2.5e9, 0.5, 100000, 0},
};

vxsim::SignalDesc Signal(const Case& c) {
  vxsim::SignalDesc s;
  s.shape = vxsim::SignalShape::kSine;
  s.frequency = c.frequency;
  s.phase = c.phase;
  s.offset = c.offset;
  s.amplitude = c.amplitude;
  return s;
}

double Same(double value) {
  return value;
}

// The values of ticks first .. first + count - 1, asked for in one go.
std::vector<double> ValuesOf(SineTicks& sine, uint64_t first, std::size_t count) {
  std::vector<double> values(count);
  sine.Values(first, count, values.data(), 1, Same);
  return values;
}

}  // namespace

TEST(SineTicks, ValuesStayWithinTheirBoundOfTheExactSine) {
  const std::size_t count = 5 * kSineAnchorTicks + 37;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const vxsim::SignalDesc signal = Signal(c);
    SineTicks sine;
    sine.Prepare(signal, c.start, c.rate, c.offset, c.amplitude);
    const std::vector<double> values = ValuesOf(sine, c.first, count);
    double worst = 0.0;
    for (std::size_t j = 0; j < count; ++j) {
      const uint64_t m = c.first + j;
      const long double t =
          static_cast<long double>(c.start) + static_cast<long double>(m) / c.rate;
      const long double cycles = c.frequency * t + c.phase / 360.0L;
      const long double exact =
          c.offset + c.amplitude * std::sin(2.0L * kPi * (cycles - std::floor(cycles)));
      const double bound =
          c.amplitude * (1e-13 + 4e-15 * static_cast<double>(std::fabs(c.frequency * t) +
                                                             std::fabs(c.phase) / 360.0L)) +
          2.3e-16 * std::fabs(c.offset);
      const double off = static_cast<double>(std::fabs(values[j] - exact));
      worst = std::max(worst, off / bound);
      ASSERT_LE(off, bound) << "tick " << m;
      if (m % kSineAnchorTicks == 0) {
        // The single-value formula at the tick's model time, to the bit.
        const double at = c.start + static_cast<double>(m) / c.rate;
        const double formula = c.offset + c.amplitude * std::sin(2.0 * 3.14159265358979323846 *
                                                                 vxsim::CyclePosition(signal, at));
        ASSERT_EQ(values[j], formula) << "anchor tick " << m;
      }
    }
    RecordProperty(std::string("worst_fraction_of_bound ") + c.name, std::to_string(worst));
  }
}

TEST(SineTicks, AValueDependsOnItsTickAloneNotOnHowTheTicksWereAskedFor) {
  const Case& c = kCases[4];  // an offset, so that the order of the additions shows
  const vxsim::SignalDesc signal = Signal(c);
  const uint64_t first = 3 * kSineAnchorTicks - 5;
  const std::size_t count = 4 * kSineAnchorTicks;
  SineTicks whole;
  whole.Prepare(signal, c.start, c.rate, c.offset, c.amplitude);
  const std::vector<double> expected = ValuesOf(whole, first, count);
  // Every tick twice, in pieces of random lengths in a shuffled order, on a sampler that
  // has been elsewhere first: first in pieces shorter than a window (every tick made one
  // by one), then in pieces of up to three windows.
  SineTicks pieces;
  pieces.Prepare(signal, c.start, c.rate, c.offset, c.amplitude);
  double elsewhere[3];
  pieces.Values(1000 * kSineAnchorTicks + 7, 3, elsewhere, 1, Same);
  std::mt19937 random(7);
  std::vector<std::pair<std::size_t, std::size_t>> cuts;  // (from, count)
  for (const std::size_t longest : {kWindow - 1, 3 * kWindow}) {
    std::uniform_int_distribution<std::size_t> length(1, longest);
    for (std::size_t j = 0; j < count;) {
      const std::size_t n = std::min(length(random), count - j);
      cuts.emplace_back(j, n);
      j += n;
    }
  }
  std::shuffle(cuts.begin(), cuts.end(), random);
  std::vector<double> piece;
  for (const auto& cut : cuts) {
    piece.assign(cut.second, 0.0);
    pieces.Values(first + cut.first, cut.second, piece.data(), 1, Same);
    for (std::size_t i = 0; i < cut.second; ++i) {
      ASSERT_EQ(piece[i], expected[cut.first + i]) << "tick " << first + cut.first + i;
    }
  }
}
