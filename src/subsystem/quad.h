// AxQuadSubsystem: quadrature decoder, built for AXI_SS_QUADRATURE_DECODER on the driver's
// counter/timer element + 2, which the driver must report as a decoder (VX_CAP_QUADRATURE).
// The host sets it up and starts it with SetQuadEncoder and reads its signed position.
#pragma once

#include "subsystem/subsystem.h"

namespace axi {

class AxQuadSubsystem : public AxSubsystem {
 public:
  AxQuadSubsystem(AxTask* task, int element);

  // The position count as a signed 32-bit value. A decoder still Idle is configured for
  // single values first, but not started.
  void ReadDblDataPt(double* value, double timeout) override;
  double SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate, int clockMode,
                   int bufferCount, unsigned syncMode) override;
  // Sends the settings (the driver takes the flag before the second setting),
  // configures and starts the decoder.
  void SetQuadEncoder(unsigned firstSetting, unsigned secondSetting,
                      unsigned char decoderFlag) override;
};

}  // namespace axi
