// Subsystem settings: the clock rule, the gain rule, channel-list limits, range and
// the split between settings as set and settings made active by vxDaConfig.
#include <cmath>

#include "sim_fixture.h"

using Settings = SimTest;

// The internal clock can only run at the base divided by a whole number k, so a request is
// accepted and rounded, and the getter tells what was really obtained.
TEST_F(Settings, ClockDividesTheBaseWithinItsLimits) {
  // SIM0 AI: base 20 MHz, 0.5 Hz .. 500 kHz.
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  struct Case {
    double requested, actual;
  };
  // For 30000 Hz, 20e6 / 30000 = 666.67 rounds to k = 667, about 29985 Hz. For 600 kHz, k = 33
  // would give 606 kHz, above the maximum, so k rises to 40 and yields exactly 500 kHz. 0.1 Hz is
  // raised to the 0.5 Hz minimum. Requests out of range are therefore limited, not refused.
  const Case cases[] = {
      {1000.0, 1000.0},        {3.0, 20e6 / 6666667.0},  // k = round(base / requested)
      {30000.0, 20e6 / 667.0}, {600000.0, 500000.0},     // above max: the nearest k that fits
      {7e6, 500000.0},         {0.1, 0.5},               // below min
      {20e6, 500000.0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(vxDaSetClockFrequency(ss, c.requested), 0) << c.requested;
    double actual = 0;
    ASSERT_EQ(vxDaGetClockFrequency(ss, &actual), 0);
    EXPECT_DOUBLE_EQ(actual, c.actual) << "requested " << c.requested;
  }
  // Only values that cannot be a frequency are errors: zero, negative, not-a-number and infinity.
  for (double bad : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
    EXPECT_EQ(vxDaSetClockFrequency(ss, bad), VXE_INVALID_ARGUMENT) << bad;
  }
}

TEST_F(Settings, ExternalClockReportsTheFrequencyLastSet) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetClockSource(ss, VX_CLOCK_EXTERNAL), 0);
  ASSERT_EQ(vxDaSetClockFrequency(ss, 1234.5), 0);
  double hertz = 0;
  int source = 0;
  ASSERT_EQ(vxDaGetClockFrequency(ss, &hertz), 0);
  // With an external clock there is no base to divide, so the number comes back unrounded.
  EXPECT_EQ(hertz, 1234.5);
  ASSERT_EQ(vxDaGetClockSource(ss, &source), 0);
  EXPECT_EQ(source, VX_CLOCK_EXTERNAL);
  ASSERT_EQ(vxDaSetClockSource(ss, VX_CLOCK_INTERNAL), 0);
  ASSERT_EQ(vxDaGetClockFrequency(ss, &hertz), 0);
  // Back on the internal clock the same request is subject to the divider rule: 20e6 / 1234.5 =
  // 16200.9, so k = 16201.
  EXPECT_DOUBLE_EQ(hertz, 20e6 / 16201.0);
  EXPECT_EQ(vxDaSetClockSource(ss, 402), VXE_INVALID_ARGUMENT);
  unsigned divider = 0;
  ASSERT_EQ(vxDaGetExternalClockDivider(ss, &divider), 0);
  // The external divider starts at 1. Zero is refused below, since it cannot divide anything.
  EXPECT_EQ(divider, 1u);
  ASSERT_EQ(vxDaSetExternalClockDivider(ss, 7), 0);
  ASSERT_EQ(vxDaGetExternalClockDivider(ss, &divider), 0);
  EXPECT_EQ(divider, 7u);
  EXPECT_EQ(vxDaSetExternalClockDivider(ss, 0), VXE_INVALID_ARGUMENT);
}

TEST_F(Settings, SubsystemsWithoutAClockHaveNoClockValues) {
  const VxBoardHandle board = Open("SIM0");
  // Analog output element 1 is in the list on purpose: having no clock is a matter of the single
  // element, not only of digital ports.
  for (auto [type, element] : {std::pair<int, int>{VX_SS_DIN, 0}, {VX_SS_DOUT, 0}, {VX_SS_AO, 1}}) {
    SCOPED_TRACE(testing::Message() << "type " << type << " element " << element);
    const VxSubsystemHandle ss = Get(board, type, element);
    // Values no getter would return, so that the check below can tell an untouched output from a
    // written one.
    double hertz = -1;
    int source = -1;
    unsigned divider = 99;
    // Reading a setting the subsystem does not have gives VXE_NO_VALUE, while writing one gives
    // VXE_NOT_SUPPORTED.
    EXPECT_EQ(vxDaGetClockFrequency(ss, &hertz), VXE_NO_VALUE);
    EXPECT_EQ(vxDaGetClockSource(ss, &source), VXE_NO_VALUE);
    EXPECT_EQ(vxDaGetExternalClockDivider(ss, &divider), VXE_NO_VALUE);
    EXPECT_EQ(hertz, -1);  // untouched
    EXPECT_EQ(vxDaSetClockFrequency(ss, 100.0), VXE_NOT_SUPPORTED);
  }
}

TEST_F(Settings, GainsSnapToTheNearestDescribedGainTiesLow) {
  // SIM0 AI gains 1, 2, 4, 8.
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  struct Case {
    double requested, kept;
  };
  // 1.5, 3 and 6 lie exactly between two gains and go to the lower one. 3.1 is 0.9 from 4 but 1.1
  // from 2, so it goes up. Requests beyond either end, 100 and 0.01, take the end gain.
  for (const Case& c : {Case{1, 1}, Case{1.4, 1}, Case{1.5, 1}, Case{1.6, 2}, Case{3, 2},
                        Case{3.1, 4}, Case{6, 4}, Case{100, 8}, Case{0.01, 1}}) {
    ASSERT_EQ(vxDaSetChannelListGain(ss, 0, c.requested), 0);
    double gain = 0;
    ASSERT_EQ(vxDaGetChannelListGain(ss, 0, &gain), 0);
    EXPECT_EQ(gain, c.kept) << "requested " << c.requested;
  }
  // A gain must be above zero. Values that are merely too small snap to 1, but zero and negative
  // ones are errors.
  EXPECT_EQ(vxDaSetChannelListGain(ss, 0, 0.0), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetChannelListGain(ss, 0, -2.0), VXE_INVALID_ARGUMENT);
}

TEST_F(Settings, WithoutDescribedGainsAnyPositiveGainIsKept) {
  Load(R"({"boards": [{"name": "A", "subsystems": [{"type": 0, "element": 0}]}]})");
  const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetChannelListGain(ss, 0, 3.7), 0);
  double gain = 0;
  ASSERT_EQ(vxDaGetChannelListGain(ss, 0, &gain), 0);
  // On SIM0 the same request would have become 4.
  EXPECT_EQ(gain, 3.7);
}

TEST_F(Settings, ChannelListLimits) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);  // 16 channels, list of 256
  // List sizes from 1 to 256 are valid. Too long has a code of its own, while zero is an ordinary
  // invalid argument.
  EXPECT_EQ(vxDaSetChannelListSize(ss, 257), VXE_LIST_TOO_LONG);
  EXPECT_EQ(vxDaSetChannelListSize(ss, 0), VXE_INVALID_ARGUMENT);
  ASSERT_EQ(vxDaSetChannelListSize(ss, 256), 0);
  // Shrinking the list also shrinks the valid indexes, so from here on 3 is the last one, and 4 is
  // refused by the entry, flag and gain calls alike.
  ASSERT_EQ(vxDaSetChannelListSize(ss, 4), 0);
  EXPECT_EQ(vxDaSetChannelListEntry(ss, 3, 15), 0);
  EXPECT_EQ(vxDaSetChannelListEntry(ss, 4, 0), VXE_INVALID_ARGUMENT);
  // A bad position in the list is VXE_INVALID_ARGUMENT, but a bad channel number is
  // VXE_BAD_CHANNEL. Channels are 0 to 15, so both 16 and -1 fail.
  EXPECT_EQ(vxDaSetChannelListEntry(ss, 0, 16), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaSetChannelListEntry(ss, 0, -1), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaSetChannelListFlag(ss, 3, 1), 0);
  EXPECT_EQ(vxDaSetChannelListFlag(ss, 4, 1), VXE_INVALID_ARGUMENT);
  double gain = 0;
  EXPECT_EQ(vxDaGetChannelListGain(ss, 4, &gain), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaGetChannelListGain(ss, 0, nullptr), VXE_INVALID_ARGUMENT);
  // Ports have no channel list.
  EXPECT_EQ(vxDaSetChannelListSize(Subsystem("SIM0", VX_SS_DIN, 0), 1), VXE_NOT_SUPPORTED);
}

TEST_F(Settings, RangeTakesMaxFirst) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetRange(ss, 5.0, -2.5), 0);
  double max = 0, min = 0;
  ASSERT_EQ(vxDaGetRange(ss, &max, &min), 0);
  EXPECT_EQ(max, 5.0);
  EXPECT_EQ(min, -2.5);
  EXPECT_EQ(vxDaSetRange(ss, -5.0, 5.0), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetRange(ss, 1.0, 1.0), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetRange(ss, 1.7e308, -1.7e308), VXE_INVALID_ARGUMENT) << "the span overflows";
  EXPECT_EQ(vxDaSetRange(ss, 1.7e308, 1e308), VXE_INVALID_ARGUMENT) << "the middle overflows";
  EXPECT_EQ(vxDaGetRange(ss, nullptr, &min), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaGetRange(Subsystem("SIM0", VX_SS_DIN, 0), &max, &min), VXE_NOT_SUPPORTED);
}

TEST_F(Settings, SettingsTakeEffectAtConfig) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxSimSetInput("SIM0", VX_SS_AI, 0, 0, 2.5), 0);
  int32_t code = 0;
  // Stored only; the reading that follows must still use the range active before it.
  ASSERT_EQ(vxDaSetRange(ss, 5.0, -5.0), 0);
  ASSERT_EQ(vxDaGetSingleValue(ss, &code, 0, 1.0), 0);
  // The codes are 16 bits counted up from the bottom of the range: (2.5 + 10) / 20 * 65536 =
  // 40960.
  EXPECT_EQ(code, 40960);  // still converted over -10..10
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaGetSingleValue(ss, &code, 0, 1.0), 0);
  // The same 2.5 V over the new range: (2.5 + 5) / 10 * 65536 = 49152.
  EXPECT_EQ(code, 49152);  // now over -5..5
}

TEST_F(Settings, InputConfigurationAndDataFlowNeedTheirCapabilities) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  EXPECT_EQ(vxDaSetChannelType(ss, VX_INPUT_DIFFERENTIAL), 0);
  EXPECT_EQ(vxDaSetChannelType(ss, 102), VXE_INVALID_ARGUMENT);
  // Taking the capability away makes the call that just succeeded fail, so the check follows the
  // current capability and not the one at opening.
  ASSERT_EQ(vxSimSetCapability("SIM0", VX_SS_AI, 0, VX_CAP_DIFFERENTIAL, 0), 0);
  EXPECT_EQ(vxDaSetChannelType(ss, VX_INPUT_DIFFERENTIAL), VXE_NOT_SUPPORTED);

  int flow = 0;
  ASSERT_EQ(vxDaGetDataFlow(ss, &flow), 0);
  // Continuous is the data flow before anything is set.
  EXPECT_EQ(flow, VX_DATAFLOW_CONTINUOUS);
  ASSERT_EQ(vxDaSetDataFlow(ss, VX_DATAFLOW_SINGLE_VALUE), 0);
  ASSERT_EQ(vxDaGetDataFlow(ss, &flow), 0);
  EXPECT_EQ(flow, VX_DATAFLOW_SINGLE_VALUE);
  EXPECT_EQ(vxDaSetDataFlow(ss, 802), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetDataFlow(Subsystem("SIM0", VX_SS_DIN, 0), VX_DATAFLOW_CONTINUOUS),
            VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaSetSyncMode(ss, 1), 0);
  EXPECT_EQ(vxDaSetWrapMode(ss, VX_WRAP_MULTIPLE), 0);
  EXPECT_EQ(vxDaSetWrapMode(ss, 1001), VXE_INVALID_ARGUMENT);
}

TEST_F(Settings, TriggersFollowTheirCapabilities) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  unsigned trigger = 0, secondary = 9;
  ASSERT_EQ(vxDaGetTrigger(ss, &trigger), 0);
  EXPECT_EQ(trigger, unsigned{VX_TRIG_SOFTWARE});
  // Each accepted trigger replaces the one before, so the last in this list is what the getter
  // must return afterwards.
  for (unsigned code : {VX_TRIG_EXTERNAL_POSITIVE, VX_TRIG_EXTERNAL_NEGATIVE,
                        VX_TRIG_THRESHOLD_POSITIVE, VX_TRIG_THRESHOLD_NEGATIVE}) {
    EXPECT_EQ(vxDaSetTrigger(ss, code), 0) << code;
  }
  ASSERT_EQ(vxDaGetTrigger(ss, &trigger), 0);
  EXPECT_EQ(trigger, unsigned{VX_TRIG_THRESHOLD_NEGATIVE});
  EXPECT_EQ(vxDaSetTrigger(ss, 999), VXE_INVALID_ARGUMENT);
  // Only the threshold trigger is tried after this change; it had been accepted in the loop above.
  ASSERT_EQ(vxSimSetCapability("SIM0", VX_SS_AI, 0, 18, 0), 0);
  EXPECT_EQ(vxDaSetTrigger(ss, VX_TRIG_THRESHOLD_POSITIVE), VXE_NOT_SUPPORTED);
  ASSERT_EQ(vxDaSetSecondaryTrigger(ss, 42), 0);
  ASSERT_EQ(vxDaGetSecondaryTrigger(ss, &secondary), 0);
  EXPECT_EQ(secondary, 42u);

  // Reference trigger 300 and a post-trigger count of 0 need nothing.
  for (int cap : {129, 130, 131, 132, 133}) vxSimSetCapability("SIM0", VX_SS_AI, 0, cap, 0);
  // The software trigger is still accepted as the reference with the five capabilities turned off,
  // while an external one is not. The post-trigger count behaves alike: 0 passes and 5 does not.
  EXPECT_EQ(vxDaSetReferenceTrigger(ss, VX_TRIG_SOFTWARE), 0);
  EXPECT_EQ(vxDaSetReferenceTrigger(ss, VX_TRIG_EXTERNAL_POSITIVE), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaSetPostTriggerScanCount(ss, 0), 0);
  EXPECT_EQ(vxDaSetPostTriggerScanCount(ss, 5), VXE_NOT_SUPPORTED);

  // 256 is the largest count accepted, the same number as the longest channel list on this
  // subsystem.
  EXPECT_EQ(vxDaSetTriggeredScanCount(ss, 256), 0);
  EXPECT_EQ(vxDaSetTriggeredScanCount(ss, 257), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetRetriggerMode(ss, VX_RETRIG_SOURCE), 0);
  EXPECT_EQ(vxDaSetRetriggerMode(ss, 1303), VXE_INVALID_ARGUMENT);

  // A digital port has no triggers at all.
  const VxSubsystemHandle din = Subsystem("SIM0", VX_SS_DIN, 0);
  // The same split as for the clock: the getters say there is no value, the setter says it is not
  // supported.
  EXPECT_EQ(vxDaGetTrigger(din, &trigger), VXE_NO_VALUE);
  EXPECT_EQ(vxDaGetSecondaryTrigger(din, &secondary), VXE_NO_VALUE);
  EXPECT_EQ(vxDaSetTrigger(din, VX_TRIG_SOFTWARE), VXE_NOT_SUPPORTED);
}

TEST_F(Settings, ThresholdChannelMustBeListed) {
  Load(R"({"boards": [{"name": "A", "subsystems": [{"type": 0, "element": 0,
           "values": {"105": [[0, 0], [1, 0], [2, 0], [3, 0]]}}]}]})");
  const VxSubsystemHandle ss = Subsystem("A", VX_SS_AI, 0);
  // The description lists the pairs for channels 0 to 3. Channel 3 is in the last of them, while 5
  // and 16 are in none.
  EXPECT_EQ(vxDaSetThresholdChannel(ss, 3), 0);
  EXPECT_EQ(vxDaSetThresholdChannel(ss, 5), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaSetThresholdChannel(ss, 16), VXE_BAD_CHANNEL);
  EXPECT_EQ(vxDaSetThresholdLevel(ss, 1.5), 0);
}

TEST_F(Settings, CounterSettingsCheckModesAndEdges) {
  const VxSubsystemHandle ct = Subsystem("SIM0", VX_SS_CT, 0);
  // Relies on the mode codes being consecutive from VX_CTR_COUNT to VX_CTR_CONT_MEASURE.
  for (int mode = VX_CTR_COUNT; mode <= VX_CTR_CONT_MEASURE; ++mode) {
    EXPECT_EQ(vxDaSetCounterMode(ct, mode), 0) << mode;
  }
  EXPECT_EQ(vxDaSetCounterMode(ct, 707), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetGateType(ct, VX_GATE_LOW_EDGE), 0);
  EXPECT_EQ(vxDaSetGateType(ct, 505), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaSetPulseWidth(ct, 100.0), 0);
  EXPECT_EQ(vxDaSetPulseWidth(ct, 0.0), VXE_INVALID_ARGUMENT);
  // The capability value is a set of bits, here 1 | 4 = 5, that says which edges can be measured.
  // The gate's rising edge and the clock's rising edge are covered by it, the gate's falling edge
  // is not.
  ASSERT_EQ(vxSimSetCapability("SIM0", VX_SS_CT, 0, VX_CAP_MEASURE_EDGES, 1 | 4), 0);
  EXPECT_EQ(vxDaSetMeasureStartEdge(ct, VX_EDGE_GATE_RISING), 0);
  EXPECT_EQ(vxDaSetMeasureStopEdge(ct, VX_EDGE_CLOCK_RISING), 0);
  EXPECT_EQ(vxDaSetMeasureStopEdge(ct, VX_EDGE_GATE_FALLING), VXE_NOT_SUPPORTED);
  // Quadrature decoding depends on the element: counter 0 refuses it and counter 2 of the same
  // board accepts it.
  EXPECT_EQ(vxDaSetQuadDecoder(ct, 1, 0, 0), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaSetQuadDecoder(Subsystem("SIM0", VX_SS_CT, 2), 4, 1, 0), 0);
  EXPECT_EQ(vxDaSetCounterMode(Subsystem("SIM0", VX_SS_AI, 0), VX_CTR_COUNT), VXE_NOT_SUPPORTED);
}
