// What an acquisition hands its sinks: the description of the run once, then blocks of
// samples as they arrive.
#ifndef AXI_TOOL_SAMPLE_BLOCK_H
#define AXI_TOOL_SAMPLE_BLOCK_H

#include <cstdint>
#include <string>
#include <vector>

namespace axitool {

// A block of scans, channel-major as the library reads it: sample i of list position c
// is data[c * stride + i].
struct SampleBlock {
  const double* data = nullptr;
  unsigned channels = 0;
  unsigned scans = 0;
  unsigned stride = 0;
  uint64_t firstScan = 0;  // scans since the start of the run

  double Value(unsigned channel, unsigned scan) const { return data[channel * stride + scan]; }
};

struct RunInfo {
  std::string board;
  std::string model;
  std::string subsystem;  // "analog input 0"
  std::vector<int> channels;
  std::vector<std::string> channelNames;   // "ai0", "ai3", ... ("SIM0/ai0" from several boards)
  std::vector<std::string> channelBoards;  // the board of each channel
  std::string units = "V";
  double rate = 0.0;  // Hz, as the board runs it
  double rangeMin = 0.0;
  double rangeMax = 0.0;
  int gain = 1;
  std::string inputConfiguration;  // "single-ended" or "differential"
  int resolution = 0;
  std::string startTime;      // ISO 8601, UTC, of the first sample (of this file, when split)
  double startSeconds = 0.0;  // the same, as seconds since 1970-01-01 UTC
  uint64_t firstScan = 0;     // this file's first scan within the run (split runs)
  unsigned part = 0;          // this file's number in a split run; 0: not split

  // Size of one code step in the units, for choosing how many decimals to write.
  double Step() const {
    const double codes =
        resolution > 0 && resolution < 63 ? static_cast<double>(1ull << resolution) : 65536.0;
    return (rangeMax - rangeMin) / codes / (gain > 0 ? gain : 1);
  }
};

// One consumer of the samples: a file format, a plot, a summary.
class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void Begin(const RunInfo& run) = 0;
  virtual void Write(const SampleBlock& block) = 0;
  // Completes the output; also called when the run ended early, so nothing read is lost.
  virtual void End() = 0;
};

}  // namespace axitool

#endif
