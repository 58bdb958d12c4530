/* Digital I/O: patterns written to the default simulated board's digital output port and
 * read back on its digital input port, which the simulated board wires to the output. Ports
 * are read and written whole, one bit per line. Every result is checked; a failure prints
 * the library's text. */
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
  const unsigned patterns[3] = {0x55, 0xAA, 0x0F};
  int output = 0, input = 0;
  int i, status = 1;

  if (Check(AxiCreateTask(&output, "SIM0", AXI_SS_DIGITAL_OUTPUT, 0, AXI_INPUT_SINGLE_ENDED),
            "AxiCreateTask (output)") != AXI_OK)
    return 1;
  if (Check(AxiCreateTask(&input, "SIM0", AXI_SS_DIGITAL_INPUT, 0, AXI_INPUT_SINGLE_ENDED),
            "AxiCreateTask (input)") == AXI_OK) {
    status = 0;
    for (i = 0; i < 3 && status == 0; ++i) {
      double port = 0.0;
      status = 1;
      /* Ports need no channel selection or timing. */
      if (Check(AxiWriteU32DataPt(&output, 0.0, &patterns[i]), "AxiWriteU32DataPt") == AXI_OK &&
          Check(AxiReadDblDataPt(&port, &input, 0.0), "AxiReadDblDataPt") == AXI_OK) {
        printf("wrote 0x%02X, read 0x%02X\n", patterns[i], (unsigned)port);
        if ((unsigned)port == patterns[i])
          status = 0;
        else
          fprintf(stderr, "the input does not follow the output\n");
      }
    }
    if (Check(AxiCloseTask(&input), "AxiCloseTask (input)") != AXI_OK) status = 1;
  }
  if (Check(AxiCloseTask(&output), "AxiCloseTask (output)") != AXI_OK) status = 1;
  return status;
}
