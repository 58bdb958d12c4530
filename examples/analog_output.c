/* Analog-output waveform: one period of a 10 Hz sine, 5 V peak, on channel 0 of the default
 * simulated board's first analog output, played once at 1 kHz (0.1 s). The write starts the
 * output and returns when it has been played. Every result is checked; a failure prints the
 * library's text. */
#include <math.h>
#include <stdio.h>

#include "axi/axi.h"

#define SAMPLES 100
#define RATE_HZ 1000.0

static int Check(int result, const char* what) {
  if (result != AXI_OK) {
    int length = 0;
    fprintf(stderr, "%s: error %d: %s\n", what, result, AxiGetErrorString(&length, result));
  }
  return result;
}

int main(void) {
  const double pi = 3.14159265358979323846;
  int task = 0;
  int channelCount = 0;
  int queued = -1;
  double actualRate = 0.0;
  double wave[SAMPLES];
  int i, status = 1;

  for (i = 0; i < SAMPLES; ++i) wave[i] = 5.0 * sin(2.0 * pi * i / SAMPLES);

  if (Check(AxiCreateTask(&task, "SIM0", AXI_SS_ANALOG_OUTPUT, 0, AXI_INPUT_SINGLE_ENDED),
            "AxiCreateTask") != AXI_OK)
    return 1;
  if (Check(AxiSelectChannels(&channelCount, &task, "0", 1, -10.0, 10.0), "AxiSelectChannels") ==
          AXI_OK &&
      Check(AxiSetTiming(&actualRate, &task, AXI_BUFFER_MODE_FINITE, SAMPLES, RATE_HZ,
                         AXI_CLOCK_MODE_INTERNAL, 1, AXI_SYNC_MODE_NONE),
            "AxiSetTiming") == AXI_OK &&
      Check(AxiWriteDblData2D(SAMPLES, &task, 1.0, wave, 1, AXI_WRITE_START, &queued),
            "AxiWriteDblData2D") == AXI_OK &&
      Check(AxiCheckStatus(&task), "AxiCheckStatus") == AXI_OK) {
    /* A finite output that has been played holds no buffer any more. */
    if (queued != 0) {
      fprintf(stderr, "%d buffers still queued after the output\n", queued);
    } else {
      printf("played %d samples at %.1f Hz\n", SAMPLES, actualRate);
      status = 0;
    }
  }
  if (Check(AxiCloseTask(&task), "AxiCloseTask") != AXI_OK) status = 1;
  return status;
}
