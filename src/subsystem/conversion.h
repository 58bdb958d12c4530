// Conversions between sample codes and volts, shared by the analog-input reads (codes to
// volts or engineering units) and by analog output and the trigger threshold (volts to
// codes). VX_ENCODING_BINARY is offset binary; any other encoding is two's complement.
#pragma once

#include <cstddef>
#include <cstdint>

namespace axi {

constexpr int kEncodingBinary = 200;
constexpr int kEncodingTwosComplement = 201;

// Volts of a code for a range of min..max at gain 1, then scaled: volts x multiplier /
// gain + addend. AXI_E_INVALID_GAIN for a gain of 0 or less; AXI_E_INVALID_RESOLUTION for a
// resolution outside 1..32.
double CodeToVolts(double min, double max, double gain, int resolution, int encoding, int32_t code,
                   double multiplier, double addend);

// CodeToVolts for a whole buffer of one channel-list entry's codes: the checks and the
// constants once, then per code the same operations in the same order (a division by a
// power of two taken as the product with its exact reciprocal), so every value equals
// CodeToVolts to the bit.
class CodeConversion {
 public:
  // Throws as CodeToVolts does: AXI_E_INVALID_GAIN for a gain of 0 or less, then
  // AXI_E_INVALID_RESOLUTION for a resolution outside 1..32.
  CodeConversion(double min, double max, double gain, int resolution, int encoding,
                 double multiplier, double addend);

  double Volts(int32_t code) const;

  // `count` codes `stride` elements apart into `out` (the same stride): 2-byte words as
  // the driver stores them (unsigned for binary, signed for two's complement), or
  // signed 32-bit codes.
  void Convert(const uint16_t* words, std::size_t count, std::size_t stride, double* out) const;
  void Convert(const int32_t* codes, std::size_t count, std::size_t stride, double* out) const;

 private:
  template <bool kTwos, bool kDivide, typename Word>
  void Run(const Word* words, std::size_t count, std::size_t stride, double* out) const;

  bool m_Binary;
  bool m_Divide;     // the gain has no exact reciprocal
  double m_PerCode;  // binary: 1 / 2^resolution; two's complement: volts per code
  double m_Span;     // max - min
  double m_Min;
  int64_t m_Half;  // two's complement: 2^(resolution - 1)
  double m_Multiplier;
  double m_Gain;
  double m_InverseGain;
  double m_Addend;
};

// The code of a voltage: clamped to min .. one step below max before the gain applies,
// truncated toward zero. Binary codes are 0 .. 2^resolution - 1; two's complement codes
// fit 32 bits. Checks in this order: AXI_E_INVALID_RESOLUTION (outside 1..32),
// AXI_E_INVALID_ENCODING (neither VX_ENCODING_BINARY nor VX_ENCODING_TWOS_COMPLEMENT),
// AXI_E_INVALID_RANGE (min not below max), AXI_E_INVALID_GAIN (0 or less).
int64_t VoltsToCode(double min, double max, double gain, int resolution, int encoding,
                    double volts);

}  // namespace axi
