// AxQuadSubsystem: quadrature decoder, built for subsystem type 4 on the driver's
// counter/timer element + 2, which the driver must report as a decoder (capability 101).
#pragma once

#include "subsystem/subsystem.h"

namespace axi {

class AxQuadSubsystem : public AxSubsystem {
 public:
  AxQuadSubsystem(AxTask* task, int element);

  double SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate, int clockMode,
                   int bufferCount, unsigned syncMode) override;
};

}  // namespace axi
