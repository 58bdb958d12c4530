// Pieces the run commands share: the start time stamp and handing every block to every
// sink.
#ifndef AXI_TOOL_RUN_SUPPORT_H
#define AXI_TOOL_RUN_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "sample_block.h"

namespace axitool {

// Now as seconds since 1970-01-01 UTC, with the fraction.
double UnixSecondsNow();

// Such a time as ISO 8601 UTC with microseconds: "2024-05-01T12:34:56.789012Z".
std::string UtcTimestamp(double unixSeconds);

// Sinks fed together; End() reaches every sink even when one fails.
class SinkSet {
 public:
  void Add(SampleSink* sink) { sinks_.push_back(sink); }
  void Begin(const RunInfo& run);
  void Write(const SampleBlock& block);
  void End();         // rethrows the first failure after ending all
  void EndQuietly();  // on an error path: ends all, ignores their failures

 private:
  std::vector<SampleSink*> sinks_;
};

}  // namespace axitool

#endif
