/* Single value: one reading of one analog-input channel, in volts and as the raw sample
 * code, without any timing (each read asks the board at once). Every result is checked; a
 * failure prints the library's text. */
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
  int channelCount = 0;
  double volts = 0.0;
  unsigned code = 0;
  int status = 1;

  if (Check(AxiCreateTask(&task, "SIM0", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED),
            "AxiCreateTask") != AXI_OK)
    return 1;
  /* The point reads need exactly one selected channel: channel 2, gain 1, -10 V .. +10 V. */
  if (Check(AxiSelectChannels(&channelCount, &task, "2", 1, -10.0, 10.0), "AxiSelectChannels") ==
          AXI_OK &&
      Check(AxiReadDblDataPt(&volts, &task, 1.0), "AxiReadDblDataPt") == AXI_OK &&
      Check(AxiSelectRawFormat(&task, 1), "AxiSelectRawFormat") == AXI_OK &&
      Check(AxiReadU32DataPt(&code, &task, 1.0), "AxiReadU32DataPt") == AXI_OK) {
    printf("channel 2: %.6f V, then code %u\n", volts, code);
    status = 0;
  }
  if (Check(AxiCloseTask(&task), "AxiCloseTask") != AXI_OK) status = 1;
  return status;
}
