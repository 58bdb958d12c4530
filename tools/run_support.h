// Pieces the run commands share: the start time stamp, what the sinks are told about an
// input run, where the summary goes, handing every block to every sink, and ending a
// recording.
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

// Now as seconds since 1970-01-01 UTC, with the fraction.
double UnixSecondsNow();

// Such a time as ISO 8601 UTC with microseconds: "2024-05-01T12:34:56.789012Z".
std::string UtcTimestamp(double unixSeconds);

// What the sinks of an analog-input run are told about it, at the rate its clock makes;
// the start time is now. Channels of several boards are named "SIM0/ai0", a channel
// listed again "ai0_2".
RunInfo InputRunInfo(const AnalogInputSettings& settings, double rate, int resolution);

// Where a run's summary goes: where its data (-o `output`) do not.
std::FILE* SummaryStream(const std::string& output);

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

class ChannelSummary;
class Recorder;

// Ends a recording run in order: the recorder first (so nothing read waits on the plot or
// the summary), then `sinks`; prints the summary and, for a file, "wrote N samples per
// channel to FILE", N being what the file holds. Returns the recorder's failure (empty
// when there was none) for the caller to report once.
std::string EndRecording(Recorder& recorder, SinkSet& sinks, const ChannelSummary& summary,
                         std::FILE* report, const AnalogInputResult& result);

}  // namespace axitool

#endif
