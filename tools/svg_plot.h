// SVG plot of the waveforms: one trace per channel over a time axis in seconds and a volts
// axis, with a legend of the channel names. Long runs are decimated as they arrive: each
// plot column keeps the minimum and maximum of its samples, so peaks stay visible and
// memory stays bounded.
#ifndef AXI_TOOL_SVG_PLOT_H
#define AXI_TOOL_SVG_PLOT_H

#include <cstdint>
#include <string>
#include <vector>

#include "sample_block.h"

namespace axitool {

// Refuses (usage) a plot path whose name does not end in .svg.
void CheckPlotPath(const std::string& path);

class SvgPlot : public SampleSink {
 public:
  explicit SvgPlot(const std::string& path);

  void Begin(const RunInfo& run) override;
  void Write(const SampleBlock& block) override;
  void End() override;  // writes the file

 private:
  struct Bin {
    double min = 0.0, max = 0.0;
    bool used = false;
  };
  void Merge();  // halves the number of bins, doubling the scans each holds
  // The span of the samples with a margin, for a quantity that the range does not bound.
  void FitToData(double& low, double& high) const;

  std::string path_;
  RunInfo run_;
  uint64_t scansPerBin_ = 1;
  uint64_t scans_ = 0;
  std::vector<std::vector<Bin>> bins_;  // per channel
};

}  // namespace axitool

#endif
