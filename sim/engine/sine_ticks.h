// A clocked sine's values at the ticks of a run, a window of ticks at a time, without a
// library call per sample.
//
// At a tick that is a multiple of kSineAnchorTicks the phase is the single-value
// formula's, to the bit. A tick after it turns that anchor twice, by angles worked out
// once per run with std::sin/std::cos: to the start of its window, then within the
// window. Nothing is carried from one tick to the next, so a value depends on its tick
// alone (never on which ticks were asked for before) and rounding errors do not build up
// along a run.
//
// Not thread-safe by itself: its owner keeps one per sine channel.
//
// Exists for speed only: the single-value formula (std::sin per sample) gives the same
// values within the bound in docs/simulated-boards.md. Justified by
// bench/sim_sampling_bench.cpp (shape sine against ramp and the bare loop, same run).
#ifndef VXSIM_SINE_TICKS_H
#define VXSIM_SINE_TICKS_H

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "description/description.h"
#include "engine/signal_model.h"

namespace vxsim {

// Sines are recomputed exactly at run ticks that are multiples of this (a power of two).
constexpr uint64_t kSineAnchorTicks = 256;

class SineTicks {
 public:
  // Ticks per window (a power of two dividing kSineAnchorTicks).
  static constexpr std::size_t kWindow = 64;

  // offset + amplitude sin(2 pi (f t + phase / 360)) of `signal`'s frequency and phase,
  // at t = start + tick / rate; offset and amplitude in whatever unit the caller wants.
  void Prepare(const SignalDesc& signal, double start, double rate, double offset,
               double amplitude) {
    signal_ = &signal;
    start_ = start;
    rate_ = rate;
    offset_ = offset;
    amplitude_ = amplitude;
    anchored_ = false;
    // The angle of n ticks, reduced to whole cycles before it is made radians so that
    // std::sin and std::cos see a small argument whatever the frequency.
    const double cyclesPerTick = signal.frequency / rate;
    auto turn = [cyclesPerTick](double ticks, double& c, double& s) {
      const double cycles = ticks * cyclesPerTick;
      const double angle = kTwoPi * (cycles - ExactFloor(cycles));
      c = std::cos(angle);
      s = std::sin(angle);
    };
    for (std::size_t i = 0; i < kWindow; ++i) {
      turn(static_cast<double>(i), stepCos_[i], stepSin_[i]);
    }
    for (std::size_t k = 0; k < kWindows; ++k) {
      turn(static_cast<double>(k * kWindow), windowCos_[k], windowSin_[k]);
    }
  }

  // out[j * stride] = convert(the value at tick first + j) for j < count. Whole windows
  // take a loop of fixed length the compiler makes vector code of (a good part of one
  // too, through a local window); a few ticks of a window are made one by one. Both give
  // a tick the same bits.
  template <typename Out, typename Convert>
  void Values(uint64_t first, uint64_t count, Out* out, std::size_t stride, Convert convert) {
    while (count > 0) {
      const auto from = static_cast<std::size_t>(first % kWindow);
      const auto n = static_cast<std::size_t>(count < kWindow - from ? count : kWindow - from);
      const Turn turn = WindowStart(first);
      if (n == kWindow) {
        for (std::size_t i = 0; i < kWindow; ++i) out[i * stride] = convert(Value(turn, i));
      } else if (n >= kWindow / 4) {
        Out window[kWindow];
        for (std::size_t i = 0; i < kWindow; ++i) window[i] = convert(Value(turn, i));
        for (std::size_t i = 0; i < n; ++i) out[i * stride] = window[from + i];
      } else {
        for (std::size_t i = 0; i < n; ++i) out[i * stride] = convert(Value(turn, from + i));
      }
      out += n * stride;
      first += n;
      count -= n;
    }
  }

 private:
  static constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
  static constexpr std::size_t kWindows = static_cast<std::size_t>(kSineAnchorTicks) / kWindow;

  // amplitude x (sin, cos) at the first tick of a window.
  struct Turn {
    double sin;
    double cos;
  };

  Turn WindowStart(uint64_t tick) {
    const uint64_t anchor = tick - tick % kSineAnchorTicks;
    if (!anchored_ || anchor != anchor_) Anchor(anchor);
    const std::size_t k = static_cast<std::size_t>(tick % kSineAnchorTicks) / kWindow;
    // For k = 0 the turn is (1, 0) and the anchor's own values come out.
    return {amplitude_ * (sin_ * windowCos_[k] + cos_ * windowSin_[k]),
            amplitude_ * (cos_ * windowCos_[k] - sin_ * windowSin_[k])};
  }

  // The value i ticks into the window: one expression for both loops, so that a tick has
  // the same bits whichever loop made it.
  double Value(const Turn& turn, std::size_t i) const {
    return offset_ + (turn.sin * stepCos_[i] + turn.cos * stepSin_[i]);
  }

  // The single-value formula's phase at the anchor tick.
  void Anchor(uint64_t anchor) {
    const double t = start_ + static_cast<double>(anchor) / rate_;
    const double phase = kTwoPi * CyclePosition(*signal_, t);
    sin_ = std::sin(phase);
    cos_ = std::cos(phase);
    anchor_ = anchor;
    anchored_ = true;
  }

  const SignalDesc* signal_ = nullptr;
  double start_ = 0.0;
  double rate_ = 1.0;
  double offset_ = 0.0;
  double amplitude_ = 0.0;
  // (cos, sin) of the angle of i ticks, i < kWindow, and of k windows, k < kWindows.
  double stepCos_[kWindow] = {};
  double stepSin_[kWindow] = {};
  double windowCos_[kWindows] = {};
  double windowSin_[kWindows] = {};
  // The last anchor's (sin, cos): a cache, anchors are recomputed the same way each time.
  uint64_t anchor_ = 0;
  double sin_ = 0.0;
  double cos_ = 1.0;
  bool anchored_ = false;
};

}  // namespace vxsim

#endif
