// Single values from the signal model, outputs, digital loopback and counters, all on
// the manual clock so that every value is exact.
#include <set>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

// Reads inputs and counters and writes outputs one value at a time, then compares the results with
// values worked out by hand. Most tests load a small board description, move model time forward
// with vxSimAdvance and read again, so a result depends on the signal's shape and the time passed
// and not on how fast the test runs. The helpers check the driver's return code themselves and
// hand back just the value, which lets the tests compare readings directly.
int32_t Code(VxSubsystemHandle ss, int channel, double gain = 1.0) {
  int32_t code = 0;
  EXPECT_EQ(vxDaGetSingleValue(ss, &code, channel, gain), 0) << vxSimLastError();
  return code;
}

// Reads the same input as Code but in units of the range, at gain 1.
float Units(VxSubsystemHandle ss, int channel) {
  float value = 0;
  EXPECT_EQ(vxDaGetSingleFloatValue(ss, &value, channel, 1.0), 0) << vxSimLastError();
  return value;
}

uint32_t Count(VxSubsystemHandle ss) {
  uint32_t count = 0;
  EXPECT_EQ(vxDaReadCounter(ss, &count), 0) << vxSimLastError();
  return count;
}

// The starting -1 is also a valid signed output, so it is the check of the return code that tells
// a stored -1 from a failed query.
long long LastOutput(const char* board, int type, int element, int channel) {
  long long value = -1;
  EXPECT_EQ(vxSimLastOutput(board, type, element, channel, &value), 0) << vxSimLastError();
  return value;
}

}  // namespace

using AnalogInput = SimTest;

TEST_F(AnalogInput, DefaultSignalIsASineAtChannelPlusOneHertz) {
  Load(
      R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [{"type": 0, "element": 0}]}]})");
  const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
  // The 16-bit codes span -10 to 10 V, so a voltage v becomes (v + 10) / 20 * 65536. 0 V gives
  // 32768, and 5 V gives 49152.
  EXPECT_EQ(Code(ss, 0), 32768);  // 0 V at time 0
  ASSERT_EQ(vxSimAdvance(0.25), 0);
  EXPECT_EQ(Code(ss, 0), 49152);  // +5 V: a quarter period of 1 Hz, half the range
  EXPECT_EQ(Code(ss, 1), 32768);  // half a period of 2 Hz
  EXPECT_EQ(Code(ss, 3), 32768);  // a whole period of 4 Hz
  EXPECT_FLOAT_EQ(Units(ss, 0), 5.0f);
  // Advances add up: the time is now 0.75 s, three quarters through the 1 Hz sine and so at its
  // lowest point.
  ASSERT_EQ(vxSimAdvance(0.5), 0);
  EXPECT_EQ(Code(ss, 0), 16384);  // -5 V
}

TEST_F(AnalogInput, ShapesAtKnownTimes) {
  Load(R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [{"type": 0, "element": 0,
           "signals": {
             "0": {"shape": "square", "amplitude": 2, "frequency": 1, "offset": 1},
             "1": {"shape": "triangle", "amplitude": 4, "frequency": 1},
             "2": {"shape": "sine", "amplitude": 1, "frequency": 1, "phase": 90},
             "3": {"shape": "dc", "value": -2.5}}}]}]})");
  const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
  // An eighth of a period: the square is in its high half, 1 + 2 = 3; the triangle is halfway to
  // its peak of 4; the sine stands at 45 + 90 = 135 degrees.
  ASSERT_EQ(vxSimAdvance(0.125), 0);
  EXPECT_FLOAT_EQ(Units(ss, 0), 3.0f);
  EXPECT_FLOAT_EQ(Units(ss, 1), 2.0f);
  EXPECT_NEAR(Units(ss, 2), 0.70710678f, 1e-6);
  EXPECT_FLOAT_EQ(Units(ss, 3), -2.5f);
  // At 0.625 s the square is in its low half, 1 - 2 = -1, and the triangle is halfway from zero
  // down to -4.
  ASSERT_EQ(vxSimAdvance(0.5), 0);
  EXPECT_FLOAT_EQ(Units(ss, 0), -1.0f);
  EXPECT_FLOAT_EQ(Units(ss, 1), -2.0f);
}

TEST_F(AnalogInput, CodesFollowRangeGainAndClamp) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  struct Case {
    double volts, gain;
    int32_t code;
  };
  // 2 V at gain 1 is 12 / 20 * 65536 = 39321.6, rounded to 39322. Gain 2 makes it 4 V and code
  // 45875. Gain 3 yields that same code, where a real gain of 3 would give 52429. 10 V would work
  // out at 65536, one past the top code, so it is clamped to 65535 just like 30 V.
  for (const Case& c :
       {Case{2.0, 1, 39322}, Case{2.0, 2, 45875}, Case{2.0, 3, 45875}, Case{30.0, 1, 65535},
        Case{-30.0, 1, 0}, Case{-10.0, 1, 0}, Case{10.0, 1, 65535}, Case{0.0, 8, 32768}}) {
    ASSERT_EQ(vxSimSetInput("SIM0", VX_SS_AI, 0, 5, c.volts), 0);
    EXPECT_EQ(Code(ss, 5, c.gain), c.code) << c.volts << " V at gain " << c.gain;
  }
  int32_t code = 0;
  EXPECT_EQ(vxDaGetSingleValue(ss, &code, 16, 1.0), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaGetSingleValue(ss, &code, -1, 1.0), VXE_BAD_CHANNEL);
  // A gain of zero is refused outright, unlike the gain of 3 above, which is accepted.
  EXPECT_EQ(vxDaGetSingleValue(ss, &code, 0, 0.0), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaGetSingleValue(ss, nullptr, 0, 1.0), VXE_INVALID_ARGUMENT);
}

TEST_F(AnalogInput, TwosComplementCodesAreSigned) {
  const VxSubsystemHandle ss = Subsystem("SIM1", VX_SS_AI, 0);  // 24 bits, -10..10
  // One volt is 2^24 / 20 = 838860.8 codes, and the code for -1 V rounds to -838861.
  ASSERT_EQ(vxSimSetInput("SIM1", VX_SS_AI, 0, 2, -1.0), 0);
  EXPECT_EQ(Code(ss, 2), -838861);
  EXPECT_FLOAT_EQ(Units(ss, 2), -1.0f);
  // The signed range is lopsided: 10 V would need 8388608 and is clamped one lower, while -10 V
  // fits exactly.
  ASSERT_EQ(vxSimSetInput("SIM1", VX_SS_AI, 0, 2, 10.0), 0);
  EXPECT_EQ(Code(ss, 2), 8388607);
  ASSERT_EQ(vxSimSetInput("SIM1", VX_SS_AI, 0, 2, -10.0), 0);
  EXPECT_EQ(Code(ss, 2), -8388608);
}

TEST_F(AnalogInput, RampCountsRawCodesPerSampleAndWraps) {
  Load(R"({"boards": [{"name": "A", "subsystems": [
           {"type": 0, "element": 0, "signals": {"0": {"shape": "ramp", "start": 65530, "step": 3}}},
           {"type": 0, "element": 1, "encoding": 201,
            "signals": {"0": {"shape": "ramp", "start": 32766, "step": 1}}}]}]})");
  const VxBoardHandle board = Open("A");
  const VxSubsystemHandle binary = Get(board, VX_SS_AI, 0);
  // Each read moves the ramp on, so the order of the calls matters. Braces guarantee evaluation
  // from left to right, which function arguments would not. The third value is 65530 + 6 = 65536,
  // which wraps to 0 in 16 bits.
  EXPECT_EQ(
      (std::vector<int32_t>{Code(binary, 0), Code(binary, 0), Code(binary, 0), Code(binary, 0)}),
      (std::vector<int32_t>{65530, 65533, 0, 3}));
  ASSERT_EQ(vxDaConfig(binary), 0);  // a new configuration starts the ramp again
  EXPECT_EQ(Code(binary, 0), 65530);
  const VxSubsystemHandle twos = Get(board, VX_SS_AI, 1);
  // In two's complement the wrap falls between 32767 and -32768 instead of between 65535 and 0.
  EXPECT_EQ((std::vector<int32_t>{Code(twos, 0), Code(twos, 0), Code(twos, 0)}),
            (std::vector<int32_t>{32766, 32767, -32768}));
}

TEST_F(AnalogInput, NoiseIsReproducibleFromItsSeed) {
  const auto samples = [](int seed) {
    // The seed is spliced into the JSON, so the short string after it has to close every bracket
    // still open in the first part.
    Load(R"({"boards": [{"name": "A", "subsystems": [{"type": 0, "element": 0,
             "signals": {"0": {"shape": "noise", "amplitude": 1, "seed": )" +
         std::to_string(seed) + "}}}]}]}");
    const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
    std::vector<float> values;
    for (int i = 0; i < 64; ++i) values.push_back(Units(ss, 0));
    return values;
  };
  // The description is loaded anew for each call, so the same seed starts the same sequence again
  // and the floats can be compared exactly.
  const std::vector<float> first = samples(7);
  EXPECT_EQ(samples(7), first);
  EXPECT_NE(samples(8), first);
  // Allows a few repeats among the 64 samples but rules out a constant or a short cycle.
  EXPECT_GT(std::set<float>(first.begin(), first.end()).size(), 60u);
  for (float v : first) {
    EXPECT_GE(v, -1.0f);
    EXPECT_LE(v, 1.0f);
  }
}

TEST_F(AnalogInput, LoopbackFollowsAnOutput) {
  Load(R"({"boards": [{"name": "A", "subsystems": [
           {"type": 1, "element": 0, "range": [-5, 5]},
           {"type": 0, "element": 0, "signals": {"2": {"shape": "loopback", "board": "A",
                                                        "type": 1, "element": 0, "channel": 1}}}]}]})");
  const VxBoardHandle board = Open("A");
  const VxSubsystemHandle ai = Get(board, VX_SS_AI, 0);
  const VxSubsystemHandle ao = Get(board, VX_SS_AO, 0);
  EXPECT_EQ(Code(ai, 2), 32768);                        // nothing written: 0 V
  ASSERT_EQ(vxDaPutSingleValue(ao, 52428, 1, 1.0), 0);  // 3 V (one step less) over -5..5
  EXPECT_NEAR(Units(ai, 2), 3.0f, 1e-3);
  // Code 52428 sits 52428 / 65536 of the way through the output's 10 V span. Over the input's 20 V
  // span the same voltage is 52428 / 2 + 16384 = 42598. Copying the raw code would skip this
  // change of range.
  EXPECT_EQ(Code(ai, 2), 42598);                    // 3 V over the input's -10..10
  ASSERT_EQ(vxDaPutSingleValue(ao, 0, 0, 1.0), 0);  // the other channel changes nothing
  EXPECT_EQ(Code(ai, 2), 42598);
}

using Outputs = SimTest;

TEST_F(Outputs, AnalogOutputKeepsCodesByEncoding) {
  Load(R"({"boards": [{"name": "A", "subsystems": [
           {"type": 1, "element": 0}, {"type": 1, "element": 1, "encoding": 201}]}]})");
  const VxBoardHandle board = Open("A");
  const VxSubsystemHandle binary = Get(board, VX_SS_AO, 0);
  const VxSubsystemHandle twos = Get(board, VX_SS_AO, 1);
  long long value = 0;
  // An output that was never written reports that it has no value, so it cannot be mistaken for a
  // written 0.
  EXPECT_EQ(vxSimLastOutput("A", VX_SS_AO, 0, 0, &value), VXE_NO_VALUE);

  ASSERT_EQ(vxDaPutSingleValue(binary, 65535, 0, 1.0), 0);
  EXPECT_EQ(LastOutput("A", VX_SS_AO, 0, 0), 65535);
  ASSERT_EQ(vxDaPutSingleValue(binary, -1, 1, 1.0), 0);  // the DAC takes the low 16 bits
  EXPECT_EQ(LastOutput("A", VX_SS_AO, 0, 1), 65535);
  // The 16 bits of 65535 are read back as signed on this element, giving -1; the binary element
  // above keeps 65535.
  ASSERT_EQ(vxDaPutSingleValue(twos, 65535, 0, 1.0), 0);
  EXPECT_EQ(LastOutput("A", VX_SS_AO, 1, 0), -1);
  ASSERT_EQ(vxDaPutSingleValue(twos, -32768, 1, 1.0), 0);
  EXPECT_EQ(LastOutput("A", VX_SS_AO, 1, 1), -32768);

  // The accepted values cover both readings of 16 bits, from -32768 to 65535, whatever the
  // encoding. These two lie just outside.
  EXPECT_EQ(vxDaPutSingleValue(binary, 65536, 0, 1.0), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaPutSingleValue(binary, -32769, 0, 1.0), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaPutSingleValue(binary, 0, 2, 1.0), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaPutSingleValue(binary, 0, -1, 1.0), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxSimLastOutput("A", VX_SS_AO, 0, 2, &value), VXE_BAD_CHANNEL);
  int32_t code = 0;
  EXPECT_EQ(vxDaGetSingleValue(binary, &code, 0, 1.0), VXE_NOT_SUPPORTED);
}

TEST_F(Outputs, ResetClearsOutputs) {
  ASSERT_EQ(vxDaPutSingleValue(Subsystem("SIM0", VX_SS_DOUT, 0), 5, 0, 1.0), 0);
  ASSERT_EQ(vxSimReset(), 0);
  long long value = 0;
  // The query goes by board name and needs no handle, so it still works after the reset has ended
  // the one used for writing.
  EXPECT_EQ(vxSimLastOutput("SIM0", VX_SS_DOUT, 0, 0, &value), VXE_NO_VALUE);
}

using Digital = SimTest;

TEST_F(Digital, InputReadsTheOutputBackMaskedToItsLines) {
  const VxBoardHandle board = Open("SIM0");  // DIN 0 and DOUT 0 have 8 lines; DIN reads DOUT
  const VxSubsystemHandle din = Get(board, VX_SS_DIN, 0);
  const VxSubsystemHandle dout = Get(board, VX_SS_DOUT, 0);
  EXPECT_EQ(Code(din, 0), 0);
  struct Case {
    int32_t written;
    long long kept;
    int32_t read;
  };
  // The output keeps all 32 bits as an unsigned number, which is why kept is a long long; the mask
  // applies when the 8-line input reads them. 0x1234 is kept whole and read as 0x34, and INT32_MIN
  // has no bit set in its low byte, so it reads as 0.
  for (const Case& c : {Case{0x5A, 0x5A, 0x5A}, Case{0x1234, 0x1234, 0x34},
                        Case{-1, 4294967295LL, 0xFF}, Case{INT32_MIN, 2147483648LL, 0}}) {
    ASSERT_EQ(vxDaPutSingleValue(dout, c.written, 0, 1.0), 0);
    EXPECT_EQ(LastOutput("SIM0", VX_SS_DOUT, 0, 0), c.kept);
    EXPECT_EQ(Code(din, 0), c.read) << c.written;
  }
  int32_t value = 0;
  EXPECT_EQ(vxDaGetSingleValue(din, &value, 1, 1.0), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaPutSingleValue(dout, 0, 1, 1.0), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaPutSingleValue(din, 0, 0, 1.0), VXE_NOT_SUPPORTED);
  uint32_t count = 0;
  EXPECT_EQ(vxDaReadCounter(din, &count), VXE_NOT_SUPPORTED);
}

TEST_F(Digital, InputsFromASetValueOrARamp) {
  Load(R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [
           {"type": 2, "element": 0},
           {"type": 2, "element": 1, "lines": 4,
            "signals": {"0": {"shape": "ramp", "start": 5, "rate": 10}}}]}]})");
  const VxBoardHandle board = Open("A");
  const VxSubsystemHandle wide = Get(board, VX_SS_DIN, 0);
  ASSERT_EQ(vxSimSetInput("A", VX_SS_DIN, 0, 0, 2147483648.0), 0);
  EXPECT_EQ(Code(wide, 0), INT32_MIN);  // bit 31 set on a 32-line port
  // A port holds whole bit patterns, so a fractional value is refused and not rounded.
  EXPECT_EQ(vxSimSetInput("A", VX_SS_DIN, 0, 0, 1.5), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxSimSetInput("A", VX_SS_DIN, 0, 1, 1), VXE_BAD_CHANNEL);

  const VxSubsystemHandle ramp = Get(board, VX_SS_DIN, 1);
  EXPECT_EQ(Code(ramp, 0), 5);
  // 0.35 s at 10 counts per second is 3.5 counts, and just the whole ones show.
  ASSERT_EQ(vxSimAdvance(0.35), 0);
  EXPECT_EQ(Code(ramp, 0), 8);  // 5 + 3 counts
  ASSERT_EQ(vxSimAdvance(1.0), 0);
  // After 1.35 s in total 13 counts have passed: 18 does not fit in 4 lines and reads as 2.
  EXPECT_EQ(Code(ramp, 0), (5 + 13) & 0xF);
}

using Counters = SimTest;

TEST_F(Counters, CountWhileRunningAndHoldWhenStopped) {
  Load(
      R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [{"type": 5, "element": 0}]}]})");
  const VxSubsystemHandle ct = Subsystem("A", VX_SS_CT, 0);  // default: 1000 counts per second
  ASSERT_EQ(vxSimAdvance(1.0), 0);
  EXPECT_EQ(Count(ct), 0u);  // not counting before a start
  ASSERT_EQ(vxDaConfig(ct), 0);
  ASSERT_EQ(vxDaStart(ct), 0);
  ASSERT_EQ(vxSimAdvance(0.5), 0);
  EXPECT_EQ(Count(ct), 500u);
  ASSERT_EQ(vxDaStop(ct), 0);
  // Time passes after the stop too, so an unchanged 500 shows that the count is frozen.
  ASSERT_EQ(vxSimAdvance(0.5), 0);
  EXPECT_EQ(Count(ct), 500u);
  ASSERT_EQ(vxDaStart(ct), 0);  // a new run counts from the start value again
  // 12.5 events are due, and the half one is not counted.
  ASSERT_EQ(vxSimAdvance(0.0125), 0);
  EXPECT_EQ(Count(ct), 12u);
}

// Model time is a sum of decimal steps, so the span since the start is seldom exact in
// binary: a counter read a whole number of periods after its start still shows every
// event, and a fraction of a period still counts nothing extra.
TEST_F(Counters, CountsAreExactForWholePeriodsWhateverTheStartTime) {
  struct Case {
    double start;    // model time of the start
    double advance;  // then this much time passes
    uint32_t expected;
  };
  // Starting at 0.7 and adding 0.1 leaves a span just under 0.1 in doubles, so plain truncation
  // would give 99 instead of 100. Rounding to the nearest count is no cure: 0.0999 s is 99.9
  // events and must stay 99.
  const Case cases[] = {
      {0.2, 0.5, 500}, {0.7, 0.1, 100},   {0.7, 0.2, 200},   {1.1, 0.003, 3}, {2.3, 1.3, 1300},
      {0.0, 0.5, 500}, {0.3, 0.0125, 12}, {0.7, 0.0999, 99}, {0.2, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start) + ", advance " + std::to_string(c.advance));
    Load(
        R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [{"type": 5, "element": 0}]}]})");
    const VxSubsystemHandle ct = Subsystem("A", VX_SS_CT, 0);  // 1000 counts per second
    // A row with a zero start or advance skips the call, so the test does not depend on how
    // vxSimAdvance treats zero.
    if (c.start > 0.0) {
      ASSERT_EQ(vxSimAdvance(c.start), 0);
    }
    ASSERT_EQ(vxDaConfig(ct), 0);
    ASSERT_EQ(vxDaStart(ct), 0);
    if (c.advance > 0.0) {
      ASSERT_EQ(vxSimAdvance(c.advance), 0);
    }
    EXPECT_EQ(Count(ct), c.expected);
  }
}

TEST_F(Counters, MeasurementReportsBaseClockTicksPerEvent) {
  Load(
      R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [{"type": 5, "element": 0}]}]})");
  const VxSubsystemHandle ct = Subsystem("A", VX_SS_CT, 0);
  // The mode is set before vxDaConfig and the start, so that the run begins in measuring mode.
  ASSERT_EQ(vxDaSetCounterMode(ct, VX_CTR_MEASURE), 0);
  ASSERT_EQ(vxDaConfig(ct), 0);
  ASSERT_EQ(vxDaStart(ct), 0);
  EXPECT_EQ(Count(ct), 20000u);  // 20 MHz / 1000 events per second
  ASSERT_EQ(vxSimAdvance(0.5), 0);
  EXPECT_EQ(Count(ct), 20000u);  // stable, so a measurement completes
}

TEST_F(Counters, QuadratureDecoderCountsDownAndAFixedCountWins) {
  Load(R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [{"type": 5, "element": 3,
           "capabilities": {"101": 1},
           "signals": {"0": {"shape": "ramp", "start": 0, "step": -1, "rate": 100}}}]}]})");
  const VxSubsystemHandle quad = Subsystem("A", VX_SS_CT, 3);
  ASSERT_EQ(vxDaSetQuadDecoder(quad, 1, 0, 0), 0);
  ASSERT_EQ(vxDaConfig(quad), 0);
  ASSERT_EQ(vxDaStart(quad), 0);
  ASSERT_EQ(vxSimAdvance(0.055), 0);
  // 0.055 s at 100 events per second is five whole events of -1 each. The counter is unsigned and
  // holds 4294967291, hence the cast before comparing.
  EXPECT_EQ(static_cast<int32_t>(Count(quad)), -5);
  // A value set by hand replaces the ramp at once, even while the counter is running.
  ASSERT_EQ(vxSimSetInput("A", VX_SS_CT, 3, 0, 77), 0);
  EXPECT_EQ(Count(quad), 77u);
  EXPECT_EQ(vxDaReadCounter(quad, nullptr), VXE_INVALID_ARGUMENT);
}
