/* The public header as a plain C89 program sees it: it must compile with -std=c89
 * -pedantic -Werror, and its records must have the layouts the library was built with. */
#include <stdio.h>

#include "axi/axi.h"

static int CheckSize(const char* name, unsigned long size, unsigned long expected) {
  if (size != expected) {
    fprintf(stderr, "%s: %lu bytes, expected %lu\n", name, size, expected);
    return 1;
  }
  return 0;
}

int main(void) {
  int failures = 0;
  /* A value of every group, so each enumeration is used as C sees it. */
  const int used[] = {AXI_OK,
                      AXI_SS_COUNTER_TIMER,
                      AXI_INPUT_DIFFERENTIAL,
                      AXI_BUFFER_MODE_RESEND,
                      AXI_CLOCK_MODE_SINGLE_VALUE,
                      AXI_SYNC_MODE_SLAVE,
                      AXI_TRIGGER_SOFTWARE,
                      AXI_POLARITY_NEGATIVE,
                      AXI_TRIGGER_SOURCE_THRESHOLD_NEGATIVE,
                      AXI_GATE_NONE,
                      AXI_MEASURE_GATE_EDGES,
                      AXI_EDGE_CLOCK_FALLING,
                      AXI_EDGE_MASK_CLOCK_FALLING,
                      AXI_PULSE_TYPE_DEFAULT,
                      AXI_QUAD_INDEX_ON,
                      AXI_BRIDGE_FULL_III,
                      AXI_EXCITATION_EXTERNAL,
                      AXI_THERMOCOUPLE_TYPE_DEFAULT,
                      AXI_RTD_TYPE_CUSTOM_COEFFICIENTS,
                      AXI_FILTER_NONE,
                      AXI_CURRENT_SOURCE_INTERNAL,
                      AXI_STOP_ORDERLY,
                      AXI_READ_NO_WAIT,
                      AXI_WRITE_START,
                      AXI_INDEX_COUNT_ONLY,
                      AXI_CAP_RESISTANCE,
                      AXI_TEXT_SIZE};
  failures += CheckSize("TedsBasicInfo", (unsigned long)sizeof(TedsBasicInfo), 20);
  failures += CheckSize("TedsStrainInfo", (unsigned long)sizeof(TedsStrainInfo), 88);
  failures += CheckSize("TedsBridgeSensorInfo", (unsigned long)sizeof(TedsBridgeSensorInfo), 72);
  (void)used;
  return failures == 0 ? 0 : 1;
}
