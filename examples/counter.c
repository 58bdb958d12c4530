/* Counter measurement: the frequency and the period of the signal on the gate input of the
 * default simulated board's first counter/timer, each measured between two rising edges.
 * Every result is checked; a failure prints the library's text. */
#include <stdio.h>

#include "axi/axi.h"

static int Check(int result, const char* what) {
  if (result != AXI_OK) {
    int length = 0;
    fprintf(stderr, "%s: error %d: %s\n", what, result, AxiGetErrorString(&length, result));
  }
  return result;
}

int main(void) {
  int task = 0;
  double kilohertz = 0.0, milliseconds = 0.0;
  int status = 1;

  if (Check(AxiCreateTask(&task, "SIM0", AXI_SS_COUNTER_TIMER, 0, AXI_INPUT_SINGLE_ENDED),
            "AxiCreateTask") != AXI_OK)
    return 1;
  /* A read waits up to its time-out (whole seconds) for the measurement to settle. The
   * counter keeps measuring after a read: stop it before it takes another mode. */
  if (Check(AxiSubsystemSetCtrFreqMode(&task, AXI_MEASURE_GATE_EDGES),
            "AxiSubsystemSetCtrFreqMode") == AXI_OK &&
      Check(AxiReadDblDataPt(&kilohertz, &task, 2.0), "AxiReadDblDataPt (frequency)") == AXI_OK &&
      Check(AxiSubsystemStop(&task, AXI_STOP_ORDERLY), "AxiSubsystemStop") == AXI_OK &&
      Check(AxiSubsystemSetCtrPeriodMode(&task, AXI_MEASURE_GATE_EDGES),
            "AxiSubsystemSetCtrPeriodMode") == AXI_OK &&
      Check(AxiReadDblDataPt(&milliseconds, &task, 2.0), "AxiReadDblDataPt (period)") == AXI_OK &&
      Check(AxiSubsystemStop(&task, AXI_STOP_ORDERLY), "AxiSubsystemStop") == AXI_OK) {
    printf("frequency %.3f kHz, period %.3f ms\n", kilohertz, milliseconds);
    status = 0;
  }
  if (Check(AxiCloseTask(&task), "AxiCloseTask") != AXI_OK) status = 1;
  return status;
}
