// Pieces the run commands share: the start time stamp, the output sinks chosen from the
// command line, and handing every block to every sink.
#ifndef AXI_TOOL_RUN_SUPPORT_H
#define AXI_TOOL_RUN_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "sample_block.h"

namespace axitool {

// Now as ISO 8601 UTC with milliseconds: "2024-05-01T12:34:56.789Z".
std::string UtcTimestamp();

// The data sink for -o FILE / --format: CSV to stdout when no file is named; the format
// from the extension (.csv, .h5, .hdf5) unless given. Usage errors for the rest.
std::unique_ptr<SampleSink> MakeDataSink(const std::string& path, const std::string& format);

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
