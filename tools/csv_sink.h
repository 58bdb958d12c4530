// CSV output: a header row with the time column and each channel's physical name and
// unit ("time (s),ai0 (V),ai3 (V)"), then one row per scan, written block by block.
#ifndef AXI_TOOL_CSV_SINK_H
#define AXI_TOOL_CSV_SINK_H

#include <cstdio>
#include <string>

#include "sample_block.h"

namespace axitool {

class CsvSink : public SampleSink {
 public:
  // `path` empty or "-": standard output.
  explicit CsvSink(const std::string& path);
  ~CsvSink() override;

  void Begin(const RunInfo& run) override;
  void Write(const SampleBlock& block) override;
  void End() override;

 private:
  void Flush();

  std::string path_;
  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  std::string text_;
  double rate_ = 1.0;
  int timeDecimals_ = 6;
  int valueDecimals_ = 6;
};

}  // namespace axitool

#endif
