/* Quick start: one scan of four analog-input channels of the default simulated board,
 * read as single values. Every result is checked; a failure prints the library's text. */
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
  int channels = 0;
  double volts[4];
  unsigned size = 4, samplesPerChannel = 1, channelCount = 4;
  int status = 1;

  if (Check(AxiCreateTask(&task, "SIM0", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED),
            "AxiCreateTask") != AXI_OK)
    return 1;
  /* Channels 0 to 3 at gain 1, range -10 V .. +10 V. Without timing the task reads single
   * values: one sample per channel, channel-major. */
  if (Check(AxiSelectChannels(&channels, &task, "0:3", 1, -10.0, 10.0), "AxiSelectChannels") ==
          AXI_OK &&
      Check(AxiReadDblData2D(&size, volts, &task, &samplesPerChannel, &channelCount, 1.0,
                             AXI_READ_WAIT),
            "AxiReadDblData2D") == AXI_OK) {
    unsigned c;
    for (c = 0; c < channelCount; ++c) printf("channel %u: %.6f V\n", c, volts[c]);
    status = 0;
  }
  if (Check(AxiCloseTask(&task), "AxiCloseTask") != AXI_OK) status = 1;
  return status;
}
