// AxDinSubsystem: digital input, built for AXI_SS_DIGITAL_INPUT. Reads the whole port value
// of channel 0, untimed, configuring itself for single values on first use.
#pragma once

#include "subsystem/subsystem.h"

namespace axi {

class AxDinSubsystem : public AxSubsystem {
 public:
  AxDinSubsystem(AxTask* task, int element);

  // The port pattern taken as a signed 32-bit value (bit 31 reads negative).
  void ReadDblDataPt(double* value, double timeout) override;
  double SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate, int clockMode,
                   int bufferCount, unsigned syncMode) override;
};

}  // namespace axi
