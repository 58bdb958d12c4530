// AxCtrSubsystem: counter/timer, built for AXI_SS_COUNTER_TIMER. The host selects one of the
// driver's counter modes through the mode operations and reads the count, or the result
// of a measurement, with ReadDblDataPt; timing is refused (no timed I/O).
#pragma once

#include <cstdint>
#include <string>

#include "subsystem/subsystem.h"

namespace axi {

class AxCtrSubsystem : public AxSubsystem {
 public:
  AxCtrSubsystem(AxTask* task, int element);

  int ParseChannelNumber(std::string token) override;
  // Configures single values on first use and starts an idle counter. In measurement
  // mode it waits (1 ms polls) for two equal non-zero readings, converts them with the
  // counter's clock and re-arms the counter; otherwise it returns the count (signed in
  // up/down mode).
  void ReadDblDataPt(double* value, double timeout) override;
  double SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate, int clockMode,
                   int bufferCount, unsigned syncMode) override;
  // Starts an idle driver (directly or through the task's simultaneous-start list);
  // unlike the base start it leaves the stop request alone.
  void Start() override;

  void SetCtrContMeasureMode(unsigned startEdge, unsigned endEdge) override;
  void SetCtrCountMode(int gateSelector) override;
  void SetCtrFreqMode(int gateFlag) override;
  double SetCtrOneShotMode(double pulseWidth, int gateSelector, unsigned pulseType) override;
  double SetCtrOneShotRepeatMode(double pulseWidth, int gateSelector, unsigned pulseType) override;
  void SetCtrPeriodMode(int gateFlag) override;
  double SetCtrRateMode(double frequency, double pulseWidth, int gateSelector) override;
  void SetCtrMeasureMode(unsigned startEdge, unsigned endEdge) override;
  void SetCtrUpDownMode() override;

  int Mode() const { return m_Mode; }
  int MeasureKind() const { return m_MeasureKind; }

  // How a measured edge-to-edge count is turned into the read's result.
  enum MeasureKindValue : int32_t { kFrequency = 0, kPeriod = 1, kPlainMeasure = 2 };

 private:
  // Waits for a settled measurement and returns its count; AXI_E_TIMEOUT (counter aborted first)
  // when the deadline passes, AXI_E_ABORTED when the task is being closed.
  uint32_t SettledMeasurement(double timeout, int64_t deadline);
  // Shared steps of the one-shot modes; the gate table differs between them.
  double SetOneShot(int32_t mode, double pulseWidth, int gateSelector, unsigned pulseType);

  int32_t m_Mode = VX_CTR_COUNT;       // the counter mode last selected
  int32_t m_MeasureKind = kFrequency;  // read only in measurement mode, which always sets it
};

}  // namespace axi
