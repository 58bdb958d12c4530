/* Triggered acquisition: a finite scan of two analog-input channels (0.1 s at 1 kHz) that
 * begins when channel 0 rises through 2.5 V, so its first scan is at or just above 2.5 V.
 * A board without threshold triggers begins at once with a software trigger instead.
 * Every result is checked; a failure prints the library's text. */
#include <stdio.h>

#include "axi/axi.h"

#define CHANNELS 2
#define SAMPLES_PER_CHANNEL 100

static int Check(int result, const char* what) {
  if (result != AXI_OK) {
    int length = 0;
    fprintf(stderr, "%s: error %d: %s\n", what, result, AxiGetErrorString(&length, result));
  }
  return result;
}

/* The level. A board that does not compare levels itself takes it from an 8-bit
 * threshold DAC, which gives the nearest of its steps at or below the level asked for:
 * on SIM0 (-10..10 V) steps of 0.078125 V, of which 2.5 V is one. */
#define LEVEL 2.5

/* The trigger: a rising threshold on channel 0 where the board has one. */
static int SetStartTrigger(int* task) {
  unsigned char flag21, externalNegative, thresholdNegative, externalPositive, thresholdPositive,
      software, flag120, flag119;
  int result =
      AxiTriggerProperties(task, &flag21, &externalNegative, &thresholdNegative, &externalPositive,
                           &thresholdPositive, &software, &flag120, &flag119);
  if (Check(result, "AxiTriggerProperties") != AXI_OK) return result;
  if (!thresholdPositive) {
    printf("no threshold trigger: starting at once\n");
    return Check(AxiSetTrigger(task, AXI_TRIGGER_SOFTWARE, AXI_POLARITY_POSITIVE, 0.0),
                 "AxiSetTrigger");
  }
  result = Check(AxiSetTriggerThresholdChannel(task, 0), "AxiSetTriggerThresholdChannel");
  if (result != AXI_OK) return result;
  printf("waiting for channel 0 to rise through %.1f V\n", LEVEL);
  return Check(AxiSetTrigger(task, AXI_TRIGGER_THRESHOLD, AXI_POLARITY_POSITIVE, LEVEL),
               "AxiSetTrigger");
}

int main(void) {
  int task = 0;
  int channelCount = 0;
  double actualRate = 0.0;
  double volts[CHANNELS * SAMPLES_PER_CHANNEL];
  unsigned arraySize = CHANNELS * SAMPLES_PER_CHANNEL;
  unsigned samplesPerChannel = SAMPLES_PER_CHANNEL, channels = CHANNELS;
  int status = 1;

  if (Check(AxiCreateTask(&task, "SIM0", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED),
            "AxiCreateTask") != AXI_OK)
    return 1;
  /* The trigger comes after the timing; the read arms the run and waits for the trigger and
   * the scan (up to 10 s). */
  if (Check(AxiSelectChannels(&channelCount, &task, "0:1", 1, -10.0, 10.0), "AxiSelectChannels") ==
          AXI_OK &&
      Check(AxiSetTiming(&actualRate, &task, AXI_BUFFER_MODE_FINITE, SAMPLES_PER_CHANNEL, 1000.0,
                         AXI_CLOCK_MODE_INTERNAL, 1, AXI_SYNC_MODE_NONE),
            "AxiSetTiming") == AXI_OK &&
      SetStartTrigger(&task) == AXI_OK &&
      Check(AxiReadDblData2D(&arraySize, volts, &task, &samplesPerChannel, &channels, 10.0,
                             AXI_READ_WAIT),
            "AxiReadDblData2D") == AXI_OK) {
    if (samplesPerChannel != SAMPLES_PER_CHANNEL || channels != CHANNELS) {
      fprintf(stderr, "read %u samples of %u channels\n", samplesPerChannel, channels);
    } else {
      printf("first scan: %.4f V, %.4f V; next: %.4f V, %.4f V\n", volts[0],
             volts[SAMPLES_PER_CHANNEL], volts[1], volts[SAMPLES_PER_CHANNEL + 1]);
      status = 0;
    }
  }
  if (Check(AxiCloseTask(&task), "AxiCloseTask") != AXI_OK) status = 1;
  return status;
}
