#include "csv_sink.h"

#include <cerrno>
#include <cstring>

#include "number_format.h"
#include "tool_error.h"

namespace axitool {

CsvSink::CsvSink(const std::string& path) : path_(path) {
  if (path.empty() || path == "-") {
    file_ = stdout;
    path_ = "standard output";
    return;
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) ThrowUsage("cannot write " + path + ": " + std::strerror(errno));
  ownsFile_ = true;
}

CsvSink::~CsvSink() {
  if (ownsFile_ && file_ != nullptr) std::fclose(file_);
}

void CsvSink::Begin(const RunInfo& run) {
  rate_ = run.rate;
  // Enough decimals to tell neighbouring samples and neighbouring codes apart.
  timeDecimals_ = DecimalsFor(1.0 / run.rate);
  valueDecimals_ = DecimalsFor(run.Step());
  text_ = "time (s)";
  for (const std::string& name : run.channelNames) text_ += "," + name + " (" + run.units + ")";
  text_ += '\n';
  Flush();
}

void CsvSink::Write(const SampleBlock& block) {
  for (unsigned s = 0; s < block.scans; ++s) {
    AppendFixed(text_, static_cast<double>(block.firstScan + s) / rate_, timeDecimals_);
    for (unsigned c = 0; c < block.channels; ++c) {
      text_ += ',';
      AppendFixed(text_, block.Value(c, s), valueDecimals_);
    }
    text_ += '\n';
  }
  Flush();
}

void CsvSink::End() {
  Flush();
  if (ownsFile_) {
    const bool failed = std::fclose(file_) != 0;
    file_ = nullptr;
    if (failed) ThrowRunTime("writing " + path_ + " failed: " + std::strerror(errno));
  }
}

void CsvSink::Flush() {
  // Each block goes out at once, so a reader of a pipe sees the run as it happens and an
  // interrupted run keeps what it read.
  if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size()) {
    ThrowRunTime("writing " + path_ + " failed: " + std::strerror(errno));
  }
  text_.clear();
  if (std::fflush(file_) != 0)
    ThrowRunTime("writing " + path_ + " failed: " + std::strerror(errno));
}

}  // namespace axitool
