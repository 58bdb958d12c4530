#include "engine/scan_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/signal_model.h"
#include "vxdaapi.h"

namespace vxsim {
namespace {

// Scans are made this many words at a time in a scratch block (the working set stays in
// the first-level cache), then copied out.
constexpr std::size_t kBlockWords = 4096;

uint32_t FloatWord(double value) {
  const auto single = static_cast<float>(value);
  uint32_t word = 0;
  std::memcpy(&word, &single, sizeof word);
  return word;
}

}  // namespace

int64_t ScanSampler::Converter::Round(double code) const {
  if (std::isnan(code)) return 0;
  code = code < lowest ? lowest : code;
  code = code > highest ? highest : code;
  // std::round (halves away from zero) without the library call or a branch on the
  // fraction, which is as good as random: the code is in range here.
  const auto whole = static_cast<int64_t>(code);
  const double fraction = code - static_cast<double>(whole);
  return whole + static_cast<int64_t>(fraction >= 0.5) - static_cast<int64_t>(fraction <= -0.5);
}

int64_t ScanSampler::Converter::Code(double volts) const {
  // The operations of VoltsToCode, in its order, so the code is the same to the bit.
  return Round((volts - base) / span * full);
}

void ScanSampler::Prepare(const SubsystemDesc& desc, const Settings& active, double start,
                          double rate, bool floats) {
  desc_ = &desc;
  floats_ = floats;
  start_ = start;
  rate_ = rate;
  twos_ = desc.encoding == VX_ENCODING_TWOS_COMPLEMENT;
  const int bits = desc.resolution;
  mask_ = bits >= 64 ? ~0ULL : (1ULL << bits) - 1ULL;
  signBit_ = twos_ && bits < 64 ? 1ULL << (bits - 1) : 0;

  const double min = active.rangeMin;
  const double max = active.rangeMax;
  converter_.full = std::ldexp(1.0, bits);
  converter_.span = max - min;
  if (twos_) {
    converter_.base = (min + max) / 2.0;
    converter_.lowest = -converter_.full / 2.0;
    converter_.highest = converter_.full / 2.0 - 1.0;
  } else {
    converter_.base = min;
    converter_.lowest = 0.0;
    converter_.highest = converter_.full - 1.0;
  }
  // CodeToVolts of a ramp code, for float-data boards.
  rampVoltsStep_ = (max - min) / converter_.full;
  rampVoltsBase_ = twos_ ? (min + max) / 2.0 : min;

  entries_.assign(active.channelList.size(), Entry{});
  sines_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    e.channel = active.channelList[i].channel;
    e.gain = active.channelList[i].gain;
    e.signal = &desc.signals[static_cast<std::size_t>(e.channel)];
    for (std::size_t j = 0; j < entries_.size(); ++j) {
      if (active.channelList[j].channel != e.channel) continue;
      if (j < i) ++e.before;
      if (j != i) ++e.perScan;
    }
    const SignalDesc& s = *e.signal;
    switch (s.shape) {
      case SignalShape::kRamp: {
        e.own = Source::kRamp;
        const auto start64 = static_cast<uint64_t>(static_cast<int64_t>(s.start));
        const auto step64 = static_cast<uint64_t>(static_cast<int64_t>(s.step));
        e.rampBase = start64 + e.before * step64;
        e.rampStride = e.perScan * step64;
        break;
      }
      case SignalShape::kSine: {
        double offset = s.offset;
        double amplitude = s.amplitude;
        if (!floats_) {
          const double perVolt = converter_.full / converter_.span;
          offset = (s.offset * e.gain - converter_.base) * perVolt;
          amplitude = s.amplitude * e.gain * perVolt;
        }
        // Values this large could overflow on the way (infinity times a zero turn is NaN):
        // those take the single-value formula, which converts anything.
        const bool usable = std::fabs(offset) < 1e300 && std::fabs(amplitude) < 1e300;
        e.own = usable ? Source::kSine : Source::kExact;
        if (usable) {
          e.sine = sines_.size();
          sines_.emplace_back();
          sines_.back().Prepare(s, start, rate, offset, amplitude);
        }
        break;
      }
      case SignalShape::kDc:
        e.own = Source::kLevel;
        e.ownLevel = LevelWord(s.value, e);
        e.level = e.ownLevel;
        break;
      case SignalShape::kLoopback:
        e.own = Source::kLevel;  // its level is set before every block
        e.loopback = true;
        break;
      case SignalShape::kSquare:
        e.own = Source::kSquare;
        e.high = LevelWord(s.offset + s.amplitude, e);
        e.low = LevelWord(s.offset + -s.amplitude, e);
        break;
      case SignalShape::kTriangle:
        e.own = Source::kTriangle;
        break;
      case SignalShape::kNoise:
        e.own = Source::kNoise;
        break;
      case SignalShape::kRecording:
        e.own = Source::kExact;  // sample by sample, as a single value reads it
        break;
    }
    e.now = e.own;
  }
}

uint32_t ScanSampler::CodeWord(int64_t code) const {
  return static_cast<uint32_t>(static_cast<uint64_t>(code));
}

uint32_t ScanSampler::LevelWord(double volts, const Entry& e) const {
  return floats_ ? FloatWord(volts) : CodeWord(converter_.Code(volts * e.gain));
}

void ScanSampler::SetLevel(std::size_t entry, double volts) {
  Entry& e = entries_[entry];
  e.now = Source::kLevel;
  e.level = LevelWord(volts, e);
}

void ScanSampler::UseSource(std::size_t entry, ValueSource source, const void* context) {
  Entry& e = entries_[entry];
  e.now = Source::kFunction;
  e.source = source;
  e.context = context;
}

void ScanSampler::UseSignal(std::size_t entry) {
  Entry& e = entries_[entry];
  e.now = e.own;
  e.level = e.ownLevel;
}

// ---- Sines ------------------------------------------------------------------------

namespace {

// Adding 1.5 x 2^52 to a double of magnitude below 2^51 leaves its nearest whole number
// (ties to even, in the default rounding mode) in the low bits of the sum's
// representation, as two's complement. Unlike a conversion to a 64-bit integer this is
// plain arithmetic the compiler can do two or four values at a time.
constexpr double kRoundingShift = 6755399441055744.0;

}  // namespace

template <typename Word>
void ScanSampler::SineWords(const Entry& e, uint64_t first, uint64_t count, Word* out,
                            std::size_t stride) {
  SineTicks& sine = sines_[e.sine];
  if (floats_) {
    sine.Values(first, count, out, stride,
                [](double value) { return static_cast<Word>(FloatWord(value)); });
    return;
  }
  // The nearest code, clamped (a sine's value is finite and within its bound of the exact
  // one, so a tie may go either way).
  const double lowest = converter_.lowest;
  const double highest = converter_.highest;
  sine.Values(first, count, out, stride, [lowest, highest](double value) {
    value = value < lowest ? lowest : value;
    value = value > highest ? highest : value;
    const double shifted = value + kRoundingShift;
    uint64_t bits = 0;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<Word>(bits);
  });
}

// ---- Blocks -----------------------------------------------------------------------

template <typename Word>
void ScanSampler::FillEntry(Entry& e, uint64_t first, uint64_t count, Word* out,
                            std::size_t stride) {
  switch (e.now) {
    case Source::kLevel: {
      const auto word = static_cast<Word>(e.level);
      for (uint64_t j = 0; j < count; ++j) out[j * stride] = word;
      return;
    }
    case Source::kRamp: {
      uint64_t raw = e.rampBase + first * e.rampStride;
      const uint64_t sign = signBit_;
      if (floats_) {
        for (uint64_t j = 0; j < count; ++j, raw += e.rampStride) {
          const auto code = static_cast<int64_t>(((raw & mask_) ^ sign) - sign);
          out[j * stride] = static_cast<Word>(
              FloatWord(rampVoltsBase_ + static_cast<double>(code) * rampVoltsStep_));
        }
      } else {
        // The code's low bits, sign-extended for two's complement.
        for (uint64_t j = 0; j < count; ++j, raw += e.rampStride) {
          out[j * stride] = static_cast<Word>(((raw & mask_) ^ sign) - sign);
        }
      }
      return;
    }
    case Source::kSine:
      SineWords(e, first, count, out, stride);
      return;
    case Source::kFunction:
    case Source::kExact: {
      const bool exact = e.now == Source::kExact;
      const bool recording = e.signal->shape == SignalShape::kRecording;
      for (uint64_t j = 0; j < count; ++j) {
        const uint64_t tick = first + j;
        const double t = start_ + static_cast<double>(tick) / rate_;
        const uint64_t k = tick * e.perScan + e.before;
        // A recording plays from the run's first scan; the other signals follow model time.
        const double signalTime = recording ? static_cast<double>(tick) / rate_ : t;
        const double value = exact ? AnalogValue(*e.signal, e.channel, signalTime, k)
                                   : e.source(e.context, e.channel, t, k);
        out[j * stride] = static_cast<Word>(LevelWord(value, e));
      }
      return;
    }
    case Source::kSquare:
    case Source::kTriangle:
    case Source::kNoise: {
      const SignalDesc& s = *e.signal;
      for (uint64_t j = 0; j < count; ++j) {
        const uint64_t tick = first + j;
        uint32_t word = 0;
        if (e.now == Source::kNoise) {
          word = LevelWord(
              s.offset + s.amplitude * NoiseUnit(s, e.channel, tick * e.perScan + e.before), e);
        } else {
          const double x = CyclePosition(s, start_ + static_cast<double>(tick) / rate_);
          word = e.now == Source::kSquare ? (x < 0.5 ? e.high : e.low)
                                          : LevelWord(s.offset + s.amplitude * TriangleUnit(x), e);
        }
        out[j * stride] = static_cast<Word>(word);
      }
      return;
    }
  }
}

template <typename Word>
void ScanSampler::FillWords(uint64_t first, uint64_t count, unsigned char* out) {
  const std::size_t n = entries_.size();
  const std::size_t scansPerBlock = n >= kBlockWords ? 1 : kBlockWords / n;
  Word block[kBlockWords];
  std::vector<Word> wide;  // a scan longer than the block
  Word* scratch = block;
  if (n > kBlockWords) {
    wide.resize(n);
    scratch = wide.data();
  }
  while (count > 0) {
    const uint64_t scans = count < scansPerBlock ? count : scansPerBlock;
    for (std::size_t i = 0; i < n; ++i) FillEntry(entries_[i], first, scans, scratch + i, n);
    const std::size_t bytes = static_cast<std::size_t>(scans) * n * sizeof(Word);
    std::memcpy(out, scratch, bytes);
    out += bytes;
    first += scans;
    count -= scans;
  }
}

void ScanSampler::Fill(uint64_t first, uint64_t count, unsigned char* out, unsigned bytesPerWord) {
  if (bytesPerWord == 2) {
    FillWords<uint16_t>(first, count, out);
  } else {
    FillWords<uint32_t>(first, count, out);
  }
}

}  // namespace vxsim
