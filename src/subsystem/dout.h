// AxDoutSubsystem: digital output, built for AXI_SS_DIGITAL_OUTPUT. Writes the whole port value
// of channel 0, untimed, configuring itself for single values on first use.
#pragma once

#include "subsystem/subsystem.h"

namespace axi {

class AxDoutSubsystem : public AxSubsystem {
 public:
  AxDoutSubsystem(AxTask* task, int element);

  // Truncated toward zero to a 64-bit integer whose low 32 bits are written (5.9 writes 5,
  // -1.0 writes 0xFFFFFFFF).
  void WriteDblDataPt(double timeout, double value) override;
  void WriteU32DataPt(double timeout, unsigned value) override;
  double SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate, int clockMode,
                   int bufferCount, unsigned syncMode) override;
};

}  // namespace axi
