// Counters and quadrature decoders of the built-in board SIM0 through the exports: pulse
// settings, measurements read one after another, and decoders counting both ways.
#include "fixture.h"

namespace axi::testing_support {
namespace {

using CounterBehaviour = SimulatedBoardTest;

TEST_F(CounterBehaviour, OneShotReportsThePulseTheBoardMakes) {
  int task = Create(AXI_SS_COUNTER_TIMER, 0);
  double pulse = 0.0;
  ASSERT_EQ(AXI_OK, AxiSubsystemSetCtrOneShotMode(&pulse, &task, 2.0, 0, 0));
  EXPECT_DOUBLE_EQ(2.0, pulse);
  double rate = 0.0;
  ASSERT_EQ(AXI_OK, AxiSubsystemSetCtrRateMode(&rate, &task, 1000.0, 50.0, 2));
  EXPECT_DOUBLE_EQ(1000.0, rate);
}

TEST_F(CounterBehaviour, MeasurementsCanBeReadOneAfterAnother) {
  int task = Create(AXI_SS_COUNTER_TIMER, 1);
  ASSERT_EQ(0, vxSimSetInput("SIM0", AXI_SS_COUNTER_TIMER, 1, 0, 40000));  // 2 ms at 20 MHz
  ASSERT_EQ(AXI_OK, AxiSubsystemSetCtrPeriodMode(&task, 1));
  for (int read = 0; read < 3; ++read) {  // each read re-arms the counter for the next
    double period = 0.0;
    ASSERT_EQ(AXI_OK, AxiReadDblDataPt(&period, &task, 1.0)) << read;
    EXPECT_DOUBLE_EQ(2.0, period) << read;
  }
  // A running counter is stopped before it takes a new mode.
  ASSERT_EQ(AXI_OK, AxiSubsystemStop(&task, 1));
  ASSERT_EQ(AXI_OK, AxiSubsystemSetCtrFreqMode(&task, 0));
  double frequency = 0.0;
  ASSERT_EQ(AXI_OK, AxiReadDblDataPt(&frequency, &task, 1.0));
  EXPECT_DOUBLE_EQ(0.5, frequency);  // in kHz

  // Without edges the reading never settles.
  ASSERT_EQ(0, vxSimSetInput("SIM0", AXI_SS_COUNTER_TIMER, 1, 0, 0));
  EXPECT_EQ(AXI_E_TIMEOUT, AxiReadDblDataPt(&frequency, &task, 0.0));
  EXPECT_EQ(AXI_OK, AxiSubsystemStop(&task, 1));
}

TEST_F(CounterBehaviour, DecodersReportSignedPositions) {
  ASSERT_EQ(0, vxSimSetClock(1));
  int up = Create(AXI_SS_QUADRATURE_DECODER, 0);    // counts up, 100 per second
  int down = Create(AXI_SS_QUADRATURE_DECODER, 1);  // counts down
  ASSERT_EQ(AXI_OK, AxiSubsystemSetQuadEncoder(&up, 1, 0, 0));
  ASSERT_EQ(AXI_OK, AxiSubsystemSetQuadEncoder(&down, 1, 0, 0));
  ASSERT_EQ(0, vxSimAdvance(0.505));  // half a count past 50, whatever the rounding
  double position = 0.0;
  ASSERT_EQ(AXI_OK, AxiReadDblDataPt(&position, &up, 0.0));
  EXPECT_EQ(50.0, position);
  ASSERT_EQ(AXI_OK, AxiReadDblDataPt(&position, &down, 0.0));
  EXPECT_EQ(-50.0, position);
}

TEST_F(CounterBehaviour, PlainCounterIsNoDecoder) {
  int task = 0;
  // Element 0 of the counters is a decoder only two elements further on.
  ASSERT_EQ(0, vxSimSetCapability("SIM0", AXI_SS_COUNTER_TIMER, 2, 101, 0));
  EXPECT_EQ(AXI_E_NOT_QUADRATURE_DECODER,
            AxiCreateTask(&task, "SIM0", AXI_SS_QUADRATURE_DECODER, 0, AXI_INPUT_SINGLE_ENDED));
  // The refused task leaves the subsystem free for a counter task.
  Create(AXI_SS_COUNTER_TIMER, 2);
}

}  // namespace
}  // namespace axi::testing_support
