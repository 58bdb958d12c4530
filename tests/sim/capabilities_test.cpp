// Capabilities: per-type defaults, description overrides, vxSimSetCapability and the
// value enumerations.
#include <utility>
#include <vector>

#include "sim_fixture.h"

using Capabilities = SimTest;

TEST_F(Capabilities, EachTypeDefaultsToAGoodBoard) {
  const VxBoardHandle board = Open("SIM0");
  struct Expect {
    int type, element, capability, value;
  };
  // Defaults can differ between elements of one type: analog output 0 is continuous and output 1
  // is not, and counter 2 has quadrature while counter 0 does not. The last row shows that an id
  // the board knows nothing about reads as 0.
  const Expect table[] = {
      {VX_SS_AI, 0, VX_CAP_CHANNEL_LIST_SIZE, 256},
      {VX_SS_AI, 0, VX_CAP_CONTINUOUS, 1},
      {VX_SS_AI, 0, VX_CAP_SINGLE_VALUE, 1},
      {VX_SS_AI, 0, VX_CAP_NOTIFICATIONS, 1},
      {VX_SS_AI, 0, VX_CAP_BUFFERING, 1},
      {VX_SS_AI, 0, VX_CAP_CHANNEL_LIST_GAIN, 1},
      {VX_SS_AI, 0, VX_CAP_SINGLE_ENDED, 1},
      {VX_SS_AI, 0, VX_CAP_DIFFERENTIAL, 1},
      {VX_SS_AI, 0, VX_CAP_SIMULTANEOUS_START, 1},
      {VX_SS_AI, 0, 17, 1},
      {VX_SS_AI, 0, 88, 256},
      {VX_SS_AI, 0, VX_CAP_FLOAT_DATA, 0},
      {VX_SS_AI, 0, 111, 0},
      {VX_SS_AO, 0, VX_CAP_CHANNEL_LIST_SIZE, 2},
      {VX_SS_AO, 0, VX_CAP_CONTINUOUS, 1},
      {VX_SS_AO, 1, VX_CAP_CONTINUOUS, 0},
      {VX_SS_AO, 1, VX_CAP_SINGLE_VALUE, 1},
      {VX_SS_DIN, 0, VX_CAP_SINGLE_VALUE, 1},
      {VX_SS_DIN, 0, VX_CAP_CONTINUOUS, 0},
      {VX_SS_DOUT, 0, VX_CAP_NOTIFICATIONS, 0},
      {VX_SS_CT, 0, VX_CAP_MEASURE_EDGES, 15},
      {VX_SS_CT, 0, VX_CAP_SINGLE_VALUE, 1},
      {VX_SS_CT, 0, VX_CAP_QUADRATURE, 0},
      {VX_SS_CT, 2, VX_CAP_QUADRATURE, 1},
      {VX_SS_AI, 0, 99999, 0},
  };
  for (const Expect& e : table) {
    const VxSubsystemHandle ss = Get(board, e.type, e.element);
    EXPECT_EQ(Cap(ss, e.capability), e.value)
        << "type " << e.type << " element " << e.element << " capability " << e.capability;
    // Released in each round, so no row depends on a handle left over from the row before.
    vxDaReleaseDASS(ss);
  }
}

TEST_F(Capabilities, ClockCapabilitiesFollowTheClock) {
  const VxSubsystemHandle ai = Subsystem("SIM0", VX_SS_AI, 0);
  // Read as doubles, because the integer call would cut the 0.5 below down to 0.
  double v61 = 0, v62 = 0, v67 = 0;
  ASSERT_EQ(vxDaGetCapabilityValue(ai, 61, &v61), 0);
  ASSERT_EQ(vxDaGetCapabilityValue(ai, 62, &v62), 0);
  ASSERT_EQ(vxDaGetCapabilityValue(ai, 67, &v67), 0);
  EXPECT_EQ(v61, 500000.0);
  EXPECT_EQ(v62, 0.5);
  EXPECT_EQ(v67, 20e6);
}

TEST_F(Capabilities, DescriptionOverridesAndIntegersTruncate) {
  // The keys are capability ids written as text; 13 is the differential capability, which is 1 by
  // default.
  Load(R"({"boards": [{"name": "A", "subsystems": [{"type": 0, "element": 0,
           "capabilities": {"13": 0, "500": 2.75, "501": -2.75, "61": 123.5}}]}]})");
  const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
  EXPECT_EQ(Cap(ss, VX_CAP_DIFFERENTIAL), 0);
  EXPECT_EQ(Cap(ss, 500), 2);
  // Truncation goes toward zero: -2.75 becomes -2, where rounding down would give -3.
  EXPECT_EQ(Cap(ss, 501), -2);
  double value = 0;
  ASSERT_EQ(vxDaGetCapabilityValue(ss, 500, &value), 0);
  EXPECT_EQ(value, 2.75);
  // A value in the description wins over the one that would follow from the clock.
  ASSERT_EQ(vxDaGetCapabilityValue(ss, 61, &value), 0);
  EXPECT_EQ(value, 123.5);
  EXPECT_EQ(vxDaGetCapability(ss, 500, nullptr), VXE_INVALID_ARGUMENT);
}

TEST_F(Capabilities, SetCapabilityTakesEffectAtOnce) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  // The handle is already open here, and both the query and the data flow check below must see the
  // new value through it.
  ASSERT_EQ(vxSimSetCapability("SIM0", VX_SS_AI, 0, VX_CAP_CONTINUOUS, 0), 0);
  EXPECT_EQ(Cap(ss, VX_CAP_CONTINUOUS), 0);
  EXPECT_EQ(vxDaSetDataFlow(ss, VX_DATAFLOW_CONTINUOUS), VXE_NOT_SUPPORTED);
  ASSERT_EQ(vxSimSetCapability("SIM0", VX_SS_AI, 0, VX_CAP_CHANNEL_LIST_SIZE, 2), 0);
  // The list size was just lowered from 256 to 2, so 3 entries are one too many.
  EXPECT_EQ(vxDaSetChannelListSize(ss, 3), VXE_LIST_TOO_LONG);
  // Capabilities belong to the board, not to the handle: they survive a new handle.
  ASSERT_EQ(vxDaReleaseDASS(ss), 0);
  EXPECT_EQ(Cap(Subsystem("SIM0", VX_SS_AI, 0), VX_CAP_CONTINUOUS), 0);

  // A wrong board name and a subsystem the call cannot serve give different codes.
  EXPECT_EQ(vxSimSetCapability("NOPE", VX_SS_AI, 0, 35, 1), VXE_BOARD_NOT_FOUND);
  EXPECT_EQ(vxSimSetCapability("SIM1", VX_SS_AO, 0, 35, 1), VXE_NOT_SUPPORTED);
  // The reset brings back the default, so a changed capability does not reach the next test.
  ASSERT_EQ(vxSimReset(), 0);
  EXPECT_EQ(Cap(Subsystem("SIM0", VX_SS_AI, 0), VX_CAP_CONTINUOUS), 1);
}

namespace {

// What one enumeration delivered, in order. The default of 1000 is far above the length of the
// lists used here, so in practice it means no early stop.
struct Collected {
  std::vector<std::pair<double, double>> pairs;
  int stopAfter = 1000;
};

// The driver passes the user value through unchanged, so it carries the address of a Collected,
// which must live until the enumeration returns. A result of 1 asks for the next pair and 0 stops:
// with stopAfter 2 the first pair gives 1 and the second gives 0.
int Collect(double first, double second, int64_t user) {
  auto* c = reinterpret_cast<Collected*>(user);
  c->pairs.emplace_back(first, second);
  return static_cast<int>(c->pairs.size()) < c->stopAfter ? 1 : 0;
}

}  // namespace

TEST_F(Capabilities, EnumerationsAnswerFromTheValues) {
  // Capability 105 has three pairs, 7 has an empty list, and 106, used below, is left out
  // altogether.
  Load(R"({"boards": [{"name": "A", "subsystems": [{"type": 0, "element": 0,
           "values": {"105": [[0, 0], [1, 0], [3, 0.5]], "7": []}}]}]})");
  const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
  Collected all;
  ASSERT_EQ(vxDaEnumCapabilityValues(ss, 105, Collect, reinterpret_cast<int64_t>(&all)), 0);
  EXPECT_EQ(all.pairs, (std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {3, 0.5}}));

  Collected two;
  // Three pairs are available but just two arrive. Stopping early is no failure, so the call still
  // returns 0.
  two.stopAfter = 2;
  ASSERT_EQ(vxDaEnumCapabilityValues(ss, 105, Collect, reinterpret_cast<int64_t>(&two)), 0);
  EXPECT_EQ(two.pairs.size(), 2u);

  Collected none;
  // A list that is present but empty is a success without a callback; a capability without any
  // list reports that it has no value.
  EXPECT_EQ(vxDaEnumCapabilityValues(ss, 7, Collect, reinterpret_cast<int64_t>(&none)), 0);
  EXPECT_EQ(vxDaEnumCapabilityValues(ss, 106, Collect, reinterpret_cast<int64_t>(&none)),
            VXE_NO_VALUE);
  EXPECT_TRUE(none.pairs.empty());
  EXPECT_EQ(vxDaEnumCapabilityValues(ss, 105, nullptr, 0), VXE_INVALID_ARGUMENT);
}

TEST_F(Capabilities, DefaultThresholdChannels) {
  // SIM1 compares levels on every channel; SIM0 has no list and uses its 8-bit DAC.
  Collected sim1;
  // The enumeration ends before the temporary handle or sim1 is of any further use, so passing the
  // address of a local is enough.
  ASSERT_EQ(vxDaEnumCapabilityValues(Subsystem("SIM1", VX_SS_AI, 0), VX_CAP_THRESHOLD_CHANNELS,
                                     Collect, reinterpret_cast<int64_t>(&sim1)),
            0);
  EXPECT_EQ(sim1.pairs.size(), 8u);
  Collected sim0;
  EXPECT_EQ(vxDaEnumCapabilityValues(Subsystem("SIM0", VX_SS_AI, 0), VX_CAP_THRESHOLD_CHANNELS,
                                     Collect, reinterpret_cast<int64_t>(&sim0)),
            VXE_NO_VALUE);
}

TEST_F(Capabilities, ChannelCountRangesAndGainsFollowTheDescription) {
  // Capability 150 is the channel count, which comes from the subsystem itself: 16 inputs, 2
  // outputs, and 1 for the digital port.
  EXPECT_EQ(Cap(Subsystem("SIM0", VX_SS_AI, 0), 150), 16);
  EXPECT_EQ(Cap(Subsystem("SIM0", VX_SS_AO, 0), 150), 2);
  EXPECT_EQ(Cap(Subsystem("SIM0", VX_SS_DIN, 0), 150), 1);

  Load(R"({"boards": [{"name": "A", "subsystems": [
           {"type": 0, "element": 0, "channels": 4, "range": [0, 5], "gains": [1, 10]},
           {"type": 1, "element": 0, "values": {"151": [[-5, 5], [0, 10]]}},
           {"type": 3, "element": 0}]}]})");
  // Enumerates one capability, checks the result code and returns the pairs. It checks with EXPECT
  // because it returns a value, so a wrong code is reported and the pairs are still compared.
  const auto values = [](VxSubsystemHandle ss, int capability, int expectedResult) {
    Collected collected;
    EXPECT_EQ(
        vxDaEnumCapabilityValues(ss, capability, Collect, reinterpret_cast<int64_t>(&collected)),
        expectedResult)
        << "capability " << capability;
    return collected.pairs;
  };
  using Pairs = std::vector<std::pair<double, double>>;
  const VxSubsystemHandle ai = Subsystem("A", VX_SS_AI, 0);
  EXPECT_EQ(Cap(ai, 150), 4);
  // The range [0, 5] becomes one pair of lower and upper end.
  EXPECT_EQ(values(ai, 151, 0), (Pairs{{0, 5}}));
  // Each gain becomes a pair of its own with 0 as the second number, so the list 1, 10 gives two
  // pairs.
  EXPECT_EQ(values(ai, 152, 0), (Pairs{{1, 0}, {10, 0}}));
  // The description's own values win; without gains there is no list; ports have neither.
  const VxSubsystemHandle ao = Subsystem("A", VX_SS_AO, 0);
  EXPECT_EQ(values(ao, 151, 0), (Pairs{{-5, 5}, {0, 10}}));
  EXPECT_TRUE(values(ao, 152, VXE_NO_VALUE).empty());
  EXPECT_TRUE(values(Subsystem("A", VX_SS_DOUT, 0), 151, VXE_NO_VALUE).empty());
}
