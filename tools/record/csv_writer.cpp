/*
 * Formats scans as CSV rows and keeps track of how much of the file is whole rows. Write() builds
 * a block's text in memory and hands it to the file in one call. scans_ and complete_ move
 * together, after a failed write too, so the count from Scans() matches the place where Abandon()
 * cuts.
 */
#include "csv_writer.h"

#include <algorithm>
#include <vector>

#include "number_format.h"
#include "output_file.h"
#include "record_writer.h"
#include "tool_error.h"

namespace axitool {

std::string CsvTimeHeader(const RunInfo& run) {
  return "time (s) from " + run.startTime + " at " + Number(run.rate) + " Hz";
}

int CsvTimeDecimals(double rate) {
  return std::max(9, DecimalsFor(1.0 / rate) + 3);
}

namespace {

class CsvWriter : public RecordWriter {
 public:
  CsvWriter(const std::string& path, const RunInfo& run, bool replace)
      : file_(path, replace, false),
        rate_(run.rate),
        timeDecimals_(CsvTimeDecimals(run.rate)),
        valueDecimals_(DecimalsFor(run.Step())) {
    std::string header = CsvTimeHeader(run);
    for (const std::string& name : run.channelNames) header += "," + name + " (" + run.units + ")";
    header += '\n';
    file_.Write(header.data(), header.size());
    // The header counts as complete, so a file abandoned before its first row keeps it.
    complete_ = file_.Size();
  }

  void Write(const SampleBlock& block) override {
    text_.clear();
    // Offsets into text_, not into the file; they start afresh with each block.
    rowEnds_.clear();
    for (unsigned s = 0; s < block.scans; ++s) {
      // The exact time of the sample: its index over the rate, never a running sum.
      AppendFixed(text_, static_cast<double>(scans_ + s) / rate_, timeDecimals_);
      for (unsigned c = 0; c < block.channels; ++c) {
        text_ += ',';
        AppendFixed(text_, block.Value(c, s), valueDecimals_);
      }
      text_ += '\n';
      rowEnds_.push_back(text_.size());
    }
    const uint64_t before = file_.Size();
    try {
      file_.Write(text_.data(), text_.size());
    } catch (const ToolError&) {
      // Count the rows that reached the file whole; Abandon cuts off the rest.
      const uint64_t reached = file_.Size() - before;
      // Counts the row ends at or before the bytes reached. With rows ending at 20, 40 and 60 and
      // 45 bytes written, two rows are whole and complete_ becomes `before` + 40; exactly 40 bytes
      // also gives two.
      const auto whole =
          std::upper_bound(rowEnds_.begin(), rowEnds_.end(), static_cast<std::size_t>(reached)) -
          rowEnds_.begin();
      scans_ += static_cast<uint64_t>(whole);
      complete_ = before + (whole > 0 ? rowEnds_[static_cast<std::size_t>(whole) - 1] : 0);
      throw;
    }
    scans_ += block.scans;
    complete_ = file_.Size();
  }

  void Flush() override { file_.Sync(); }

  void Close() override {
    file_.Sync();
    file_.Close();
  }

  void Abandon() override { file_.Abandon(complete_); }

  uint64_t Scans() const override { return scans_; }

 private:
  OutputFile file_;
  double rate_;
  int timeDecimals_;
  int valueDecimals_;
  std::string text_;
  std::vector<std::size_t> rowEnds_;
  uint64_t scans_ = 0;     // whole rows in the file
  uint64_t complete_ = 0;  // bytes up to the end of the last whole row
};

}  // namespace

std::unique_ptr<RecordWriter> OpenCsvWriter(const std::string& path, const RunInfo& run,
                                            bool replace) {
  return std::make_unique<CsvWriter>(path, run, replace);
}

}  // namespace axitool
