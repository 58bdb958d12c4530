/* Continuous acquisition: two analog-input channels at 1 kHz into four circulating driver
 * buffers, read block by block (100 samples per channel, a tenth of a second each) until
 * five blocks have arrived, then stopped. Every result is checked; a failure prints the
 * library's text. */
#include <stdio.h>

#include "axi/axi.h"

#define CHANNELS 2
#define BLOCK 100 /* samples per channel and block */
#define BLOCKS 5
#define BUFFERS 4

static int Check(int result, const char* what) {
  if (result != AXI_OK) {
    int length = 0;
    fprintf(stderr, "%s: error %d: %s\n", what, result, AxiGetErrorString(&length, result));
  }
  return result;
}

/* Reads one block and prints each channel's mean; 0 on success. */
static int ReadBlock(int* task, int block) {
  double volts[CHANNELS * BLOCK];
  unsigned arraySize = CHANNELS * BLOCK, samplesPerChannel = BLOCK, channels = CHANNELS;
  unsigned c, s;
  /* Waits up to 2 s for the block; the first read also starts the run. */
  if (Check(AxiReadDblData2D(&arraySize, volts, task, &samplesPerChannel, &channels, 2.0,
                             AXI_READ_WAIT),
            "AxiReadDblData2D") != AXI_OK)
    return 1;
  if (samplesPerChannel != BLOCK || channels != CHANNELS) {
    fprintf(stderr, "block %d: %u samples of %u channels\n", block, samplesPerChannel, channels);
    return 1;
  }
  printf("block %d:", block);
  for (c = 0; c < channels; ++c) {
    double sum = 0.0;
    for (s = 0; s < samplesPerChannel; ++s) sum += volts[c * samplesPerChannel + s];
    printf(" channel %u mean %.4f V", c, sum / samplesPerChannel);
  }
  printf("\n");
  return 0;
}

int main(void) {
  int task = 0;
  int channelCount = 0;
  double actualRate = 0.0;
  int block, status = 1;

  if (Check(AxiCreateTask(&task, "SIM0", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED),
            "AxiCreateTask") != AXI_OK)
    return 1;
  if (Check(AxiSelectChannels(&channelCount, &task, "0,1", 1, -10.0, 10.0), "AxiSelectChannels") ==
          AXI_OK &&
      Check(AxiSetTiming(&actualRate, &task, AXI_BUFFER_MODE_CONTINUOUS, BLOCK, 1000.0,
                         AXI_CLOCK_MODE_INTERNAL, BUFFERS, AXI_SYNC_MODE_NONE),
            "AxiSetTiming") == AXI_OK) {
    status = 0;
    for (block = 1; block <= BLOCKS && status == 0; ++block) status = ReadBlock(&task, block);
    /* A run that is not read keeps filling the data queue: stop it before closing. */
    if (Check(AxiSubsystemStop(&task, AXI_STOP_ORDERLY), "AxiSubsystemStop") != AXI_OK) status = 1;
    if (Check(AxiCheckStatus(&task), "AxiCheckStatus") != AXI_OK) status = 1;
  }
  if (Check(AxiCloseTask(&task), "AxiCloseTask") != AXI_OK) status = 1;
  return status;
}
