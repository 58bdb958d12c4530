// A clocked analog-output run fed buffer by buffer: the tool keeps a few buffers queued
// ahead of the board, so memory is bounded however long the output plays.
#ifndef AXI_TOOL_ANALOG_OUTPUT_RUN_H
#define AXI_TOOL_ANALOG_OUTPUT_RUN_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "task.h"
#include "waveform.h"

namespace axitool {

struct AnalogOutputSettings {
  std::string board;
  int element = 0;
  std::vector<int> channels;
  double rangeMin = -10.0;
  double rangeMax = 10.0;
  double rate = 1000.0;      // requested
  uint64_t scans = 0;        // 0: until stopped
  unsigned bufferCount = 8;  // queued ahead of the board
};

struct AnalogOutputResult {
  uint64_t scans = 0;  // scans handed to the board
  bool interrupted = false;
};

class AnalogOutputRun {
 public:
  explicit AnalogOutputRun(const AnalogOutputSettings& settings);  // opens and sets up
  double Rate() const { return rate_; }
  // Plays the waveform until its scans are out (waiting for the board to finish) or the
  // stop is requested (the output is then aborted).
  AnalogOutputResult Run(const Waveform& waveform, const std::function<bool()>& stopRequested);

 private:
  bool StillRunning();

  AnalogOutputSettings settings_;
  std::unique_ptr<Task> task_;
  double rate_ = 0.0;
  unsigned bufferScans_ = 0;
};

}  // namespace axitool

#endif
