// AxCtrSubsystem: counter/timer, built for subsystem type 5. The counter modes and the
// reads are selected through the mode operations; timing is refused (no timed I/O).
#pragma once

#include <cstdint>
#include <string>

#include "subsystem/subsystem.h"

namespace axi {

class AxCtrSubsystem : public AxSubsystem {
 public:
  AxCtrSubsystem(AxTask* task, int element);

  int ParseChannelNumber(std::string token) override;
  double SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate, int clockMode,
                   int bufferCount, unsigned syncMode) override;

  int Mode() const { return m_Mode; }

 protected:
  int32_t m_Mode = VX_CTR_COUNT;  // the counter mode last selected
  int32_t m_MeasureKind = 0;      // 0 frequency, 1 period, 2 plain measurement
};

}  // namespace axi
