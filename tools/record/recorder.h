// The recorder: blocks in, files out. One recorder serves every command that records
// (acquire, generate --record). It checks its outputs before anything is opened, opens
// the file when the run begins, writes each block as it comes, flushes on a period so a
// crash keeps all but the last moments, starts a new numbered file every --split seconds
// of data, and after a failed write keeps what reached the file and reports the failure
// once, at the end.
#ifndef AXI_TOOL_RECORD_RECORDER_H
#define AXI_TOOL_RECORD_RECORDER_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output_paths.h"
#include "record_writer.h"
#include "sample_block.h"

namespace axitool {

struct RecordSettings {
  std::string output;         // -o; empty or "-": standard output
  std::string format;         // "csv", "hdf5", "f64"; empty: from the name
  bool overwrite = false;     // existing files may be replaced
  double flushSeconds = 1.0;  // longest time written samples wait for a flush
  double splitSeconds = 0.0;  // a new numbered file every this many seconds of data; 0: one
};

class Recorder : public SampleSink {
 public:
  // Checks the settings and every output (`others`: the command's further outputs, such
  // as a plot, which follow the same rules) and opens nothing; usage errors.
  Recorder(const RecordSettings& settings, const std::vector<NamedOutput>& others);
  ~Recorder() override;

  void Begin(const RunInfo& run) override;  // opens the first file; run-time errors
  // Never throws: a failed write ends the recording (Failed()) and later blocks are only
  // counted as not written.
  void Write(const SampleBlock& block) override;
  // Flushes when the flush period has passed; call it while waiting for data.
  void Poll();
  // Ends in order: flushes and closes. Throws the failure that ended the recording.
  void End() override;

  bool Failed() const { return !failure_.empty(); }
  bool ToStandardOutput() const { return IsStandardOutput(settings_.output); }
  uint64_t Scans() const;     // scans the files hold
  std::string Where() const;  // "run.h5", "run-0001.h5 .. run-0003.h5", "standard output"

 private:
  using Clock = std::chrono::steady_clock;
  void OpenPart();
  void ClosePart();
  void Flush();
  void Fail(const std::string& message);

  RecordSettings settings_;
  std::string format_;
  RunInfo run_;
  uint64_t partScans_ = 0;  // scans per part; 0: not split
  std::unique_ptr<RecordWriter> writer_;
  unsigned part_ = 0;         // number of the part open or last closed (split runs)
  uint64_t closedScans_ = 0;  // scans in parts already closed
  uint64_t nextScan_ = 0;     // scans of the run handed in so far
  bool unflushed_ = false;
  Clock::time_point lastFlush_{};
  std::string failure_;
};

// Channel names made unique in place: a name met again gets "_2", "_3" ("ai0", "ai0_2"),
// so a channel listed twice gives two columns a reader can tell apart ("#" would start a
// comment for some CSV readers).
void UniqueChannelNames(std::vector<std::string>& names);

}  // namespace axitool

#endif
