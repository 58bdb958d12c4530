// Pieces the run commands share: the start time stamp, what the sinks are told about an
// input run, the output sinks chosen from the command line, and handing every block to
// every sink.
#ifndef AXI_TOOL_RUN_SUPPORT_H
#define AXI_TOOL_RUN_SUPPORT_H

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "analog_input_run.h"
#include "sample_block.h"

namespace axitool {

// Now as ISO 8601 UTC with milliseconds: "2024-05-01T12:34:56.789Z".
std::string UtcTimestamp();

// What the sinks of an analog-input run are told about it, at the rate its clock makes;
// the start time is now.
RunInfo InputRunInfo(const AnalogInputSettings& settings, double rate, int resolution);

// Where a run's summary goes: where its data (-o `output`) do not.
std::FILE* SummaryStream(const std::string& output);

// The data sink for -o FILE / --format: CSV to stdout when no file is named; the format
// from the extension (.csv, .h5, .hdf5) unless given. Usage errors for the rest.
std::unique_ptr<SampleSink> MakeDataSink(const std::string& path, const std::string& format);

// Sinks fed together; End() reaches every sink even when one fails.
class SinkSet {
 public:
  // The sinks given, in order; null ones (an output not asked for) are left out.
  explicit SinkSet(std::initializer_list<SampleSink*> sinks) {
    for (SampleSink* sink : sinks) {
      if (sink != nullptr) sinks_.push_back(sink);
    }
  }
  void Begin(const RunInfo& run);
  void Write(const SampleBlock& block);
  void End();         // rethrows the first failure after ending all
  void EndQuietly();  // on an error path: ends all, ignores their failures

 private:
  std::vector<SampleSink*> sinks_;
};

}  // namespace axitool

#endif
