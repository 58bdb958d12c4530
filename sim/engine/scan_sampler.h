// Samples the scans of a clocked analog-input run a block at a time: the words the
// board writes to its buffers (raw codes, or 32-bit floats on a float-data board) for
// ticks first .. first + count - 1, scan after scan, channel-list order within a scan.
//
// What can be worked out once is, when the run begins: the range and code constants of
// every channel-list entry, ramp strides, the sine's tables of turns. Per sample, ramps
// cost a few integer operations, constant levels a store, and sines a few multiplications
// and additions (SineTicks: exact at every kSineAnchorTicks-th tick of the run, so the
// samples depend on the tick alone, never on how the run was cut into blocks). Square,
// triangle and noise are evaluated with the single-value formulas, to the bit.
//
// Not thread-safe by itself: its run's subsystem owns it, under the simulator's lock.
//
// The block paths (ramps, levels, sines) exist for speed only: the single-value formulas
// (kExact) make the same samples, sines within the bound in docs/simulated-boards.md.
// Justified by bench/sim_sampling_bench.cpp, whose square, triangle and noise shapes take
// the exact path beside them in the same run.
#ifndef VXSIM_SCAN_SAMPLER_H
#define VXSIM_SCAN_SAMPLER_H

#include <cstdint>
#include <vector>

#include "description/description.h"
#include "engine/sine_ticks.h"
#include "engine/subsystem_settings.h"

namespace vxsim {

class ScanSampler {
 public:
  // A run of `active`'s channel list on the described converter, tick 0 at model time
  // `start`, `rate` ticks per second; `floats`: samples are floats in volts or units.
  void Prepare(const SubsystemDesc& desc, const Settings& active, double start, double rate,
               bool floats);

  std::size_t Entries() const { return entries_.size(); }
  int Channel(std::size_t entry) const { return entries_[entry].channel; }
  bool FollowsOutput(std::size_t entry) const { return entries_[entry].loopback; }

  // Per block, before Fill: entry `entry` takes the fixed level `volts` (a fixed input
  // or the output it follows), values from `source` (volts or units of the channel at
  // model time t for its sample k; a sensor wired to it), or its own signal again.
  using ValueSource = double (*)(const void* context, int channel, double t, uint64_t k);
  void SetLevel(std::size_t entry, double volts);
  void UseSource(std::size_t entry, ValueSource source, const void* context);
  void UseSignal(std::size_t entry);

  // Writes the words of `count` scans from tick `first`: 2-byte words (the low half of
  // each code) or 4-byte words, as `bytesPerWord` says, packed from `out` on.
  void Fill(uint64_t first, uint64_t count, unsigned char* out, unsigned bytesPerWord);

 private:
  // kExact: a signal evaluated with the single-value formula, sample by sample.
  enum class Source { kRamp, kSine, kLevel, kSquare, kTriangle, kNoise, kExact, kFunction };

  // Volts to the converter's nearest code, clamped, as a single value converts them.
  struct Converter {
    double base = 0.0;  // volts at code 0: min (binary) or the middle (two's complement)
    double span = 0.0;
    double full = 0.0;
    double lowest = 0.0;
    double highest = 0.0;
    int64_t Code(double volts) const;
    int64_t Round(double code) const;  // nearest code of a real code value, clamped
  };

  struct Entry {
    int channel = 0;
    double gain = 1.0;
    const SignalDesc* signal = nullptr;
    Source own = Source::kLevel;  // from the signal
    Source now = Source::kLevel;  // for the next block (a level overrides)
    bool loopback = false;
    uint64_t perScan = 1;  // samples of this channel per scan (listed more than once)
    uint64_t before = 0;   // samples of this channel earlier in the same scan
    // Ramp: raw code of tick m is rampBase + m * rampStride, modulo 2^resolution.
    uint64_t rampBase = 0;
    uint64_t rampStride = 0;
    std::size_t sine = 0;   // the sine's tables and anchor in sines_
    uint32_t level = 0;     // the word of the level in use
    uint32_t ownLevel = 0;  // a dc signal's own level
    uint32_t high = 0;      // a square's words in the first and second half period
    uint32_t low = 0;
    ValueSource source = nullptr;  // kFunction
    const void* context = nullptr;
  };

  uint32_t LevelWord(double volts, const Entry& e) const;
  uint32_t CodeWord(int64_t code) const;
  // A sine entry's words for scans first .. first + count - 1, `stride` words apart: the
  // values clamped and rounded to codes, or floats.
  template <typename Word>
  void SineWords(const Entry& e, uint64_t first, uint64_t count, Word* out, std::size_t stride);
  // One entry's words for scans first .. first + count - 1, `stride` words apart.
  template <typename Word>
  void FillEntry(Entry& e, uint64_t first, uint64_t count, Word* out, std::size_t stride);
  template <typename Word>
  void FillWords(uint64_t first, uint64_t count, unsigned char* out);

  const SubsystemDesc* desc_ = nullptr;
  std::vector<Entry> entries_;
  std::vector<SineTicks> sines_;  // one per sine entry: values in code units or volts
  Converter converter_;
  bool floats_ = false;
  bool twos_ = false;
  uint64_t mask_ = 0;     // the resolution's codes
  uint64_t signBit_ = 0;  // two's complement: the sign bit of the resolution
  double rampVoltsBase_ = 0.0;
  double rampVoltsStep_ = 0.0;
  double start_ = 0.0;
  double rate_ = 1.0;
};

}  // namespace vxsim

#endif
