// The public constants that the library hands to the driver unchanged must be the driver's
// own codes; checked when the library is built.
#include "axi/axi.h"
#include "vxdaapi.h"

namespace {
// Compares codes of two enumerations as the plain numbers they are at the boundary.
constexpr bool Same(int publicCode, int driverCode) {
  // Both enumerations convert to int as arguments, so the == never mixes two enum types, which
  // compilers may warn about. constexpr lets the static_asserts below call it.
  return publicCode == driverCode;
}
}  // namespace

// A mismatch stops the build with the quoted text, which names the group and not the pair, so the
// pairs then have to be compared one by one. Nothing here is left to run.
static_assert(Same(AXI_SS_ANALOG_INPUT, VX_SS_AI) && Same(AXI_SS_ANALOG_OUTPUT, VX_SS_AO) &&
                  Same(AXI_SS_DIGITAL_INPUT, VX_SS_DIN) &&
                  Same(AXI_SS_DIGITAL_OUTPUT, VX_SS_DOUT) && Same(AXI_SS_COUNTER_TIMER, VX_SS_CT),
              "subsystem types");
static_assert(Same(AXI_INPUT_SINGLE_ENDED, VX_INPUT_SINGLE_ENDED) &&
                  Same(AXI_INPUT_DIFFERENTIAL, VX_INPUT_DIFFERENTIAL),
              "input configurations");
// The positive and negative variants are checked separately, because a code handed on unchanged
// would select the opposite polarity in the driver if the two headers had them the other way
// round.
static_assert(Same(AXI_TRIGGER_SOURCE_SOFTWARE, VX_TRIG_SOFTWARE) &&
                  Same(AXI_TRIGGER_SOURCE_EXTERNAL_POSITIVE, VX_TRIG_EXTERNAL_POSITIVE) &&
                  Same(AXI_TRIGGER_SOURCE_EXTERNAL_NEGATIVE, VX_TRIG_EXTERNAL_NEGATIVE) &&
                  Same(AXI_TRIGGER_SOURCE_THRESHOLD_POSITIVE, VX_TRIG_THRESHOLD_POSITIVE) &&
                  Same(AXI_TRIGGER_SOURCE_THRESHOLD_NEGATIVE, VX_TRIG_THRESHOLD_NEGATIVE),
              "trigger codes");
static_assert(Same(AXI_EDGE_GATE_RISING, VX_EDGE_GATE_RISING) &&
                  Same(AXI_EDGE_GATE_FALLING, VX_EDGE_GATE_FALLING) &&
                  Same(AXI_EDGE_CLOCK_RISING, VX_EDGE_CLOCK_RISING) &&
                  Same(AXI_EDGE_CLOCK_FALLING, VX_EDGE_CLOCK_FALLING),
              "measurement edges");
// Some pairs differ in name, such as AXI_CAP_CHANNEL_LIST_GAINS and VX_CAP_CHANNEL_LIST_GAIN, or
// AXI_CAP_CHANNEL_MEASUREMENT_TYPE and VX_CAP_CHANNEL_TYPE; only the number has to agree. A
// capability added to the public header is not covered until its pair is added to this list.
static_assert(Same(AXI_CAP_CHANNEL_LIST_SIZE, VX_CAP_CHANNEL_LIST_SIZE) &&
                  Same(AXI_CAP_SINGLE_ENDED, VX_CAP_SINGLE_ENDED) &&
                  Same(AXI_CAP_DIFFERENTIAL, VX_CAP_DIFFERENTIAL) &&
                  Same(AXI_CAP_CHANNEL_LIST_GAINS, VX_CAP_CHANNEL_LIST_GAIN) &&
                  Same(AXI_CAP_CONTINUOUS, VX_CAP_CONTINUOUS) &&
                  Same(AXI_CAP_SINGLE_VALUE, VX_CAP_SINGLE_VALUE) &&
                  Same(AXI_CAP_NOTIFICATIONS, VX_CAP_NOTIFICATIONS) &&
                  Same(AXI_CAP_CHANNEL_LIST_FLAGS, VX_CAP_CHANNEL_LIST_FLAG) &&
                  Same(AXI_CAP_SIMULTANEOUS_START, VX_CAP_SIMULTANEOUS_START) &&
                  Same(AXI_CAP_BUFFERING, VX_CAP_BUFFERING) &&
                  Same(AXI_CAP_MEASURE_EDGES, VX_CAP_MEASURE_EDGES) &&
                  Same(AXI_CAP_QUADRATURE_DECODER, VX_CAP_QUADRATURE) &&
                  Same(AXI_CAP_THRESHOLD_CHANNELS, VX_CAP_THRESHOLD_CHANNELS) &&
                  Same(AXI_CAP_FLOAT_DATA, VX_CAP_FLOAT_DATA) &&
                  Same(AXI_CAP_SYNC_MODE, VX_CAP_SYNC_MODE) &&
                  Same(AXI_CAP_CHANNEL_MEASUREMENT_TYPE, VX_CAP_CHANNEL_TYPE),
              "capabilities");
