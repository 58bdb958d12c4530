// Per-channel minimum, maximum, mean and RMS of a run, gathered block by block.
#ifndef AXI_TOOL_CHANNEL_SUMMARY_H
#define AXI_TOOL_CHANNEL_SUMMARY_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "sample_block.h"

namespace axitool {

class ChannelSummary : public SampleSink {
 public:
  void Begin(const RunInfo& run) override;
  void Write(const SampleBlock& block) override;
  void End() override {}

  uint64_t Scans() const { return scans_; }
  // "acquired N samples per channel ..." and a table, one line per channel. `stoppedBy`:
  // the signal that ended the run early ("Ctrl-C", "SIGTERM"), or null.
  void Print(std::FILE* out, double elapsed, unsigned overruns, const char* stoppedBy) const;

 private:
  struct Channel {
    double min = 0.0, max = 0.0, sum = 0.0, sumOfSquares = 0.0;
  };
  RunInfo run_;
  std::vector<Channel> channels_;
  uint64_t scans_ = 0;
};

}  // namespace axitool

#endif
