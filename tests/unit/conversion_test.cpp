// Code/volt conversions: the worked examples of both encodings, scaling, the clamp one
// step below the top, and the order of the argument checks.
#include "subsystem/conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "axi/axi.h"
#include "base/ax_exception.h"

namespace axi {
namespace {

constexpr int kBin = kEncodingBinary;
constexpr int kTwos = kEncodingTwosComplement;

// Runs a call and turns the way it ends into a number to compare: the code of the AxException it
// threw, or 0 when it returned normally. An exception of another type is not caught here, so it
// leaves the helper and fails the test.
template <typename Call>
int CodeOf(Call call) {
  try {
    call();
  } catch (const AxException& e) {
    return e.Code();
  }
  return 0;
}

TEST(CodeToVoltsTest, ConvertsBothEncodingsAndScales) {
  // Each row can be worked by hand. In 16 bits over -10..10 V a step is 20 / 65536 V, so binary
  // code 32768 is 32768 steps above -10 V, which is 0 V, while two's complement code -1 is one
  // step below 0 V.
  struct Case {
    double min, max, gain;
    int resolution, encoding;
    int32_t code;
    double multiplier, addend, volts;
  } const cases[] = {
      {-10, 10, 1, 16, kBin, 32768, 1, 0, 0.0},
      {-10, 10, 1, 16, kBin, 0, 1, 0, -10.0},
      {-10, 10, 1, 16, kBin, 65535, 1, 0, 10.0 - 20.0 / 65536},
      {-10, 10, 1, 16, kTwos, -1, 1, 0, -0.00030517578125},
      {-10, 10, 1, 16, kTwos, 0, 1, 0, 0.0},
      {-10, 10, 1, 16, kTwos, -32768, 1, 0, -10.0},
      {-10, 10, 1, 16, kTwos, 32767, 1, 0, 32767 * 20.0 / 65536},
      // A 16-bit pattern read as unsigned still converts as a negative code.
      {-10, 10, 1, 16, kTwos, 0xFFFF, 1, 0, -0.00030517578125},
      // Gain divides, then multiplier and addend scale: 5 V x 2 / 4 + 1.
      {-10, 10, 4, 16, kBin, 49152, 2, 1, 3.5},
      {0, 5, 1, 12, kBin, 2048, 1, 0, 2.5},
      // 32-bit resolutions: no overflow of the powers of two, binary codes unsigned.
      {-10, 10, 1, 32, kBin, static_cast<int32_t>(0x80000000u), 1, 0, 0.0},
      {-10, 10, 1, 32, kTwos, std::numeric_limits<int32_t>::min(), 1, 0, -10.0},
      {-10, 10, 1, 24, kTwos, 0x400000, 1, 0, 5.0},
  };
  for (const Case& c : cases) {
    // Allows a few units in the last place, because the expected volts are written as decimal
    // constants or short formulas. The CodeConversion tests below compare exact bits instead.
    EXPECT_DOUBLE_EQ(c.volts, CodeToVolts(c.min, c.max, c.gain, c.resolution, c.encoding, c.code,
                                          c.multiplier, c.addend))
        << "code " << c.code << " encoding " << c.encoding << " resolution " << c.resolution;
  }
}

TEST(CodeToVoltsTest, RefusesGainsOfZeroOrLess) {
  // NaN belongs in this list because every ordered comparison with it is false: a test for gain <=
  // 0 would let it through, while the negation of gain > 0 refuses it.
  for (double gain : {0.0, -1.0, std::nan("")}) {
    EXPECT_EQ(AXI_E_INVALID_GAIN, CodeOf([&] { CodeToVolts(-10, 10, gain, 16, kBin, 0, 1, 0); }));
  }
  // The gain is valid here, so the refusal can only come from the resolution, one bit above the
  // widest that converts.
  EXPECT_EQ(AXI_E_INVALID_RESOLUTION, CodeOf([] { CodeToVolts(-10, 10, 1, 33, kBin, 0, 1, 0); }));
}

// The per-buffer pass must give CodeToVolts's value to the bit for every code, strided
// or not; the ranges, gains (powers of two and others) and scalings are a spread of
// what hosts use.
TEST(CodeConversionTest, EveryCodeOfA16BitConverterMatchesCodeToVoltsBitForBit) {
  struct Range {
    double min, max;
  } const ranges[] = {{-10, 10}, {0, 5}, {-1.25, 3.7}, {-0.001, 0.001}};
  const double gains[] = {1, 2, 8, 0.5, 3, 7.3};
  struct Scaling {
    double multiplier, addend;
  } const scalings[] = {{1, 0}, {2.5, -1.125}, {-0.3, 1e-3}};
  std::vector<uint16_t> words(65536);
  // The factor is odd, so multiplying modulo 65536 gives each 16-bit value exactly once, in
  // scattered order: i = 1 gives 40503, i = 2 gives 81006 - 65536 = 15470. An even factor would
  // repeat some codes and leave others untested.
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(i * 40503u);
  std::vector<double> fast(words.size());
  for (int encoding : {kBin, kTwos}) {
    for (const Range& r : ranges) {
      for (double gain : gains) {
        for (const Scaling& sc : scalings) {
          // One object serves both strides and the single-code calls, so a conversion must not
          // change what the next one gives.
          const CodeConversion conversion(r.min, r.max, gain, 16, encoding, sc.multiplier,
                                          sc.addend);
          for (std::size_t stride : {std::size_t{1}, std::size_t{3}}) {
            // Rounds up so that the last word is reached. Stride 3 gives (65536 + 2) / 3 = 21846
            // codes, the last at index 21845 * 3 = 65535, still inside both vectors.
            const std::size_t count = (words.size() + stride - 1) / stride;
            // The stride applies to the output as well as the input: result j lands at fast[j *
            // stride]. At stride 3 the elements between still hold values from the pass before and
            // are not compared.
            conversion.Convert(words.data(), count, stride, fast.data());
            for (std::size_t j = 0; j < count; ++j) {
              const uint16_t word = words[j * stride];
              // The code as the driver's 2-byte sample gives it: unsigned or signed.
              const int32_t code =
                  encoding == kBin ? int32_t{word} : int32_t{static_cast<int16_t>(word)};
              const double expected =
                  CodeToVolts(r.min, r.max, gain, 16, encoding, code, sc.multiplier, sc.addend);
              // Comparing bytes also tells -0.0 from 0.0, which == would accept. ASSERT ends the
              // test at the first difference; the loops make over twelve million comparisons, and
              // EXPECT could print a message for each.
              ASSERT_EQ(0, std::memcmp(&expected, &fast[j * stride], sizeof expected))
                  << "code " << code << " encoding " << encoding << " range " << r.min << ".."
                  << r.max << " gain " << gain << " stride " << stride << ": " << expected << " vs "
                  << fast[j * stride];
              // The one-code path has to agree to the bit too, so that a caller may mix it with
              // Convert.
              const double single = conversion.Volts(code);
              ASSERT_EQ(0, std::memcmp(&expected, &single, sizeof expected)) << "code " << code;
            }
          }
        }
      }
    }
  }
}

TEST(CodeConversionTest, FourByteCodesMatchCodeToVoltsAndItsChecksComeInItsOrder) {
  // Some of these do not fit the narrower resolutions, such as 0x12345678 at 12 or 24 bits. For
  // them the test asks only for the same result as CodeToVolts, not for a particular voltage.
  const int32_t codes[] = {0,
                           1,
                           -1,
                           4095,
                           0x7FFFFF,
                           -0x800000,
                           0x12345678,
                           std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max()};
  for (int encoding : {kBin, kTwos}) {
    for (int resolution : {12, 24, 32}) {
      // Dividing by 3 is inexact in binary floating point, unlike dividing by 1 or 4, so this gain
      // can expose a different order of operations or a multiplication by a rounded reciprocal.
      for (double gain : {1.0, 4.0, 3.0}) {
        const CodeConversion conversion(-10, 10, gain, resolution, encoding, 1.5, 0.25);
        double out[std::size(codes)];
        conversion.Convert(codes, std::size(codes), 1, out);
        for (std::size_t i = 0; i < std::size(codes); ++i) {
          const double expected =
              CodeToVolts(-10, 10, gain, resolution, encoding, codes[i], 1.5, 0.25);
          EXPECT_EQ(0, std::memcmp(&expected, &out[i], sizeof expected))
              << "code " << codes[i] << " resolution " << resolution << " encoding " << encoding;
        }
      }
    }
  }
  // Gain and resolution are both bad here, and the gain's code must win. VoltsToCode has the
  // opposite order, so the two sets of checks cannot simply be shared.
  EXPECT_EQ(AXI_E_INVALID_GAIN, CodeOf([] { CodeConversion(-10, 10, 0.0, 33, kBin, 1, 0); }));
  EXPECT_EQ(AXI_E_INVALID_RESOLUTION, CodeOf([] { CodeConversion(-10, 10, 1.0, 33, kBin, 1, 0); }));
  // With 33 above, this covers both ends: resolutions just outside 1 to 32 are refused.
  EXPECT_EQ(AXI_E_INVALID_RESOLUTION, CodeOf([] { CodeConversion(-10, 10, 1.0, 0, kTwos, 1, 0); }));
}

TEST(VoltsToCodeTest, ConvertsClampsAndTruncates) {
  // The expected code is 64 bits wide because the top binary code at 32 bits, 4294967295, does not
  // fit an int32_t. In the first row 10 V would be step 65536, one more than 16 bits hold, so it
  // becomes 65535. For the truncation, -0.00045 V is about -1.47 steps and gives -1, where
  // rounding down would give -2. The NaN row matters because C++ leaves the conversion of NaN to
  // an integer undefined.
  struct Case {
    double min, max, gain;
    int resolution, encoding;
    double volts;
    int64_t code;
  } const cases[] = {
      {-10, 10, 1, 16, kBin, 10.0, 65535},
      {-10, 10, 1, 16, kTwos, 10.0, 32767},
      {-10, 10, 1, 16, kBin, 0.0, 32768},
      {-10, 10, 1, 16, kTwos, 0.0, 0},
      {-10, 10, 1, 16, kBin, -10.0, 0},
      {-10, 10, 1, 16, kTwos, -10.0, -32768},
      // Above and below the range: one step below the top, the bottom.
      {-10, 10, 1, 16, kBin, 25.0, 65535},
      {-10, 10, 1, 16, kBin, -25.0, 0},
      {-10, 10, 1, 16, kTwos, -25.0, -32768},
      // The clamp comes before the gain: 10 V at gain 2 is half of the top.
      {-10, 10, 2, 16, kBin, 10.0, 49151},
      // Truncated toward zero, not rounded.
      {-10, 10, 1, 16, kBin, 0.00045, 32769},
      {-10, 10, 1, 16, kTwos, -0.00045, -1},
      {-10, 10, 1, 32, kBin, 10.0, 4294967295LL},
      {-10, 10, 1, 32, kTwos, -10.0, -2147483648LL},
      {-10, 10, 1, 16, kBin, std::nan(""), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.code, VoltsToCode(c.min, c.max, c.gain, c.resolution, c.encoding, c.volts))
        << c.volts << " V, encoding " << c.encoding << ", gain " << c.gain;
  }
}

TEST(VoltsToCodeTest, ChecksResolutionEncodingRangeAndGainInThatOrder) {
  // The order shows because the rows carry several bad arguments at once. The first is wrong in
  // resolution, encoding, range and gain; the rows after it mend one at a time, and the code moves
  // on to the next check. Equal limits, as in 5..5, count as a bad range just like reversed ones.
  struct Case {
    int resolution, encoding;
    double min, max, gain;
    int code;
  } const cases[] = {
      {33, 7, 10, -10, 0, AXI_E_INVALID_RESOLUTION},
      {0, kBin, -10, 10, 1, AXI_E_INVALID_RESOLUTION},
      {16, 7, 10, -10, 0, AXI_E_INVALID_ENCODING},
      {16, kTwos, 10, -10, 0, AXI_E_INVALID_RANGE},
      {16, kTwos, 5, 5, 1, AXI_E_INVALID_RANGE},
      {16, kBin, -10, 10, 0, AXI_E_INVALID_GAIN},
      {16, kBin, -10, 10, -2, AXI_E_INVALID_GAIN},
  };
  for (const Case& c : cases) {
    // The voltage is the same harmless 1.0 throughout, so only the tabled arguments can cause the
    // refusal.
    EXPECT_EQ(c.code,
              CodeOf([&] { VoltsToCode(c.min, c.max, c.gain, c.resolution, c.encoding, 1.0); }))
        << "resolution " << c.resolution << " encoding " << c.encoding;
  }
}

}  // namespace
}  // namespace axi
