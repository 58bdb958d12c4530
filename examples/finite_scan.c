/* Finite clocked scan: four analog-input channels of the default simulated board for one
 * second at 10 kHz, read in one call once the run has ended. Every result is checked; a
 * failure prints the library's text. */
#include <stdio.h>
#include <stdlib.h>

#include "axi/axi.h"

#define CHANNELS 4
#define RATE_HZ 10000.0
#define SAMPLES_PER_CHANNEL 10000 /* one second */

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
  double actualRate = 0.0;
  unsigned arraySize = CHANNELS * SAMPLES_PER_CHANNEL;
  unsigned samplesPerChannel = SAMPLES_PER_CHANNEL, channels = CHANNELS;
  double* volts = (double*)malloc(arraySize * sizeof(double));
  int status = 1;

  if (volts == NULL) {
    fprintf(stderr, "out of memory\n");
    return 1;
  }
  if (Check(AxiCreateTask(&task, "SIM0", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED),
            "AxiCreateTask") != AXI_OK) {
    free(volts);
    return 1;
  }
  /* Channels first: the timing sizes the buffer for the channels selected. One buffer of
   * the whole run on the internal clock; the read starts the run and returns once it has
   * ended (a time-out of 5 s leaves room for the 1 s run). */
  if (Check(AxiSelectChannels(&channelCount, &task, "0:3", 1, -10.0, 10.0), "AxiSelectChannels") ==
          AXI_OK &&
      Check(AxiSetTiming(&actualRate, &task, AXI_BUFFER_MODE_FINITE, SAMPLES_PER_CHANNEL, RATE_HZ,
                         AXI_CLOCK_MODE_INTERNAL, 1, AXI_SYNC_MODE_NONE),
            "AxiSetTiming") == AXI_OK &&
      Check(AxiReadDblData2D(&arraySize, volts, &task, &samplesPerChannel, &channels, 5.0,
                             AXI_READ_WAIT),
            "AxiReadDblData2D") == AXI_OK) {
    if (samplesPerChannel != SAMPLES_PER_CHANNEL || channels != CHANNELS) {
      fprintf(stderr, "read %u samples of %u channels, expected %d of %d\n", samplesPerChannel,
              channels, SAMPLES_PER_CHANNEL, CHANNELS);
    } else {
      unsigned c, s;
      printf("%u samples per channel at %.1f Hz\n", samplesPerChannel, actualRate);
      for (c = 0; c < channels; ++c) {
        /* Channel-major: the samples of channel c follow those of channel c - 1. */
        const double* samples = volts + c * samplesPerChannel;
        double low = samples[0], high = samples[0];
        for (s = 1; s < samplesPerChannel; ++s) {
          if (samples[s] < low) low = samples[s];
          if (samples[s] > high) high = samples[s];
        }
        printf("channel %u: %.4f V .. %.4f V\n", c, low, high);
      }
      status = 0;
    }
  }
  if (Check(AxiCloseTask(&task), "AxiCloseTask") != AXI_OK) status = 1;
  free(volts);
  return status;
}
