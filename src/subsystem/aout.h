// AxAoutSubsystem: analog output, built for subsystem type 1. Writes single values at
// once, or buffers of output codes that the driver plays under its clock.
//
// Threads: m_Lock guards m_QueuedBuffers and every take-and-free of finished buffers
// (notification handler and the flush of Stop).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "subsystem/subsystem.h"

namespace axi {

class AxAoutSubsystem : public AxSubsystem {
 public:
  AxAoutSubsystem(AxTask* task, int element);
  ~AxAoutSubsystem() override;

  int ParseChannelNumber(std::string token) override;
  void SetRange(double minVolts, double maxVolts) override;
  double SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate, int clockMode,
                   int bufferCount, unsigned syncMode) override;

  int Encoding() const { return m_Encoding; }
  int QueuedBuffers();

 protected:
  int32_t m_Encoding = 0;
  std::mutex m_Lock;
  int32_t m_QueuedBuffers = 0;  // buffers lent to the driver and not yet taken back
};

}  // namespace axi
