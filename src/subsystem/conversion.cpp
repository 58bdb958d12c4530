// Code and volt conversions. The powers of two are formed in 64 bits, so a 32-bit
// resolution neither overflows nor shifts out of range.
#include "subsystem/conversion.h"

#include <cmath>
#include <limits>

#include "axi/axi.h"
#include "base/ax_exception.h"

namespace axi {

namespace {

constexpr int kLargestResolution = 32;

void RequireResolution(int resolution) {
  if (resolution < 1 || resolution > kLargestResolution) {
    throw AxException(AXI_E_INVALID_RESOLUTION);
  }
}

// Truncated toward zero and held inside the integer type, so a large quotient (a tiny
// gain) cannot make an undefined conversion.
template <typename Integer>
Integer TruncateSaturated(double value) {
  const double truncated = std::trunc(value);
  const double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
  const double highest = static_cast<double>(std::numeric_limits<Integer>::max());
  if (!(truncated > lowest)) return std::numeric_limits<Integer>::min();
  if (truncated >= highest) return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(truncated);
}

}  // namespace

double CodeToVolts(double min, double max, double gain, int resolution, int encoding, int32_t code,
                   double multiplier, double addend) {
  if (!(gain > 0.0)) throw AxException(AXI_E_INVALID_GAIN);
  RequireResolution(resolution);
  double volts = 0.0;
  if (encoding == kEncodingBinary) {
    // Binary codes are never negative: a 32-bit code above 2^31 - 1 is taken unsigned.
    const double full = static_cast<double>(int64_t{1} << resolution);
    const double unsignedCode = static_cast<double>(static_cast<uint32_t>(code));
    volts = (unsignedCode / full) * (max - min) + min;
  } else {
    const int64_t half = int64_t{1} << (resolution - 1);
    const int64_t wide = code;
    const double magnitude = static_cast<double>(wide & (half - 1));
    volts = ((max - min) / static_cast<double>(half) * 0.5) * magnitude +
            ((wide & half) != 0 ? min : 0.0);
  }
  return volts * multiplier / gain + addend;
}

CodeConversion::CodeConversion(double min, double max, double gain, int resolution, int encoding,
                               double multiplier, double addend)
    : m_Binary(encoding == kEncodingBinary),
      m_Span(max - min),
      m_Min(min),
      m_Half(0),
      m_Multiplier(multiplier),
      m_Gain(gain),
      m_Addend(addend) {
  if (!(gain > 0.0)) throw AxException(AXI_E_INVALID_GAIN);
  RequireResolution(resolution);
  if (m_Binary) {
    m_PerCode = 1.0 / static_cast<double>(int64_t{1} << resolution);  // exact: a power of two
  } else {
    m_Half = int64_t{1} << (resolution - 1);
    m_PerCode = (max - min) / static_cast<double>(m_Half) * 0.5;
  }
  // x / gain equals x * (1 / gain) exactly when 1 / gain is exact: gain a power of two.
  int exponent = 0;
  m_Divide = !(std::isfinite(gain) && std::frexp(gain, &exponent) == 0.5);
  m_InverseGain = 1.0 / gain;
}

double CodeConversion::Volts(int32_t code) const {
  double volts = 0.0;
  if (m_Binary) {
    volts = (static_cast<double>(static_cast<uint32_t>(code)) * m_PerCode) * m_Span + m_Min;
  } else {
    const int64_t wide = code;
    volts =
        m_PerCode * static_cast<double>(wide & (m_Half - 1)) + ((wide & m_Half) != 0 ? m_Min : 0.0);
  }
  const double scaled = volts * m_Multiplier;
  return (m_Divide ? scaled / m_Gain : scaled * m_InverseGain) + m_Addend;
}

template <bool kTwos, bool kDivide, typename Word>
void CodeConversion::Run(const Word* words, std::size_t count, std::size_t stride,
                         double* out) const {
  // Locals, so the loop keeps them in registers.
  const double perCode = m_PerCode;
  const double span = m_Span;
  const double min = m_Min;
  const int64_t half = m_Half;
  const double multiplier = m_Multiplier;
  const double gain = m_Gain;
  const double inverseGain = m_InverseGain;
  const double addend = m_Addend;
  auto volts = [&](Word word) {
    double v = 0.0;
    if (kTwos) {
      const auto wide = static_cast<int64_t>(word);
      v = perCode * static_cast<double>(wide & (half - 1)) + ((wide & half) != 0 ? min : 0.0);
    } else {
      // Binary codes are never negative: 32-bit ones above 2^31 - 1 are taken unsigned.
      v = (static_cast<double>(static_cast<uint32_t>(word)) * perCode) * span + min;
    }
    const double scaled = v * multiplier;
    return (kDivide ? scaled / gain : scaled * inverseGain) + addend;
  };
  if (stride != 1) {
    for (std::size_t i = 0; i < count; ++i) out[i * stride] = volts(words[i * stride]);
    return;
  }
  // Four independent values at a time, which the compiler carries out as vector
  // operations (the same operations on each value).
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const double v0 = volts(words[i]);
    const double v1 = volts(words[i + 1]);
    const double v2 = volts(words[i + 2]);
    const double v3 = volts(words[i + 3]);
    out[i] = v0;
    out[i + 1] = v1;
    out[i + 2] = v2;
    out[i + 3] = v3;
  }
  for (; i < count; ++i) out[i] = volts(words[i]);
}

void CodeConversion::Convert(const uint16_t* words, std::size_t count, std::size_t stride,
                             double* out) const {
  if (m_Binary) {
    if (m_Divide) return Run<false, true>(words, count, stride, out);
    return Run<false, false>(words, count, stride, out);
  }
  // Two's complement words are signed 16-bit codes.
  const auto* codes = reinterpret_cast<const int16_t*>(words);
  if (m_Divide) return Run<true, true>(codes, count, stride, out);
  Run<true, false>(codes, count, stride, out);
}

void CodeConversion::Convert(const int32_t* codes, std::size_t count, std::size_t stride,
                             double* out) const {
  if (m_Binary) {
    if (m_Divide) return Run<false, true>(codes, count, stride, out);
    return Run<false, false>(codes, count, stride, out);
  }
  if (m_Divide) return Run<true, true>(codes, count, stride, out);
  Run<true, false>(codes, count, stride, out);
}

int64_t VoltsToCode(double min, double max, double gain, int resolution, int encoding,
                    double volts) {
  RequireResolution(resolution);
  if (encoding != kEncodingBinary && encoding != kEncodingTwosComplement) {
    throw AxException(AXI_E_INVALID_ENCODING);
  }
  if (!(min < max)) throw AxException(AXI_E_INVALID_RANGE);
  if (!(gain > 0.0)) throw AxException(AXI_E_INVALID_GAIN);

  const double full = static_cast<double>(int64_t{1} << resolution);
  double v = volts;
  if (v >= max) v = max - (max - min) / full;  // one step below the top
  if (!(v >= min)) v = min;                    // also takes NaN to the bottom
  if (encoding == kEncodingBinary) {
    return TruncateSaturated<int64_t>((v / gain - min) / (max - min) * full);
  }
  const double half = static_cast<double>(int64_t{1} << (resolution - 1));
  return TruncateSaturated<int32_t>((v / gain - (min + max) * 0.5) / ((max - min) * 0.5) * half);
}

}  // namespace axi
