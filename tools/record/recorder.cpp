/*
 * Passes sample blocks to a format writer, cutting them at part boundaries and flushing on a
 * timer. Begin must come before Write, and End finishes the run. The scan counter decides both
 * where a part ends and what start time the next one carries. A failed write is stored as a
 * message, which makes later writes do nothing until End throws it.
 */
#include "recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "number_format.h"
#include "run_support.h"
#include "tool_error.h"

namespace axitool {

Recorder::Recorder(const RecordSettings& settings, const std::vector<NamedOutput>& others)
    : settings_(settings) {
  format_ = ChosenFormat(settings.output, settings.format);
  if (format_ == "hdf5" && IsStandardOutput(settings.output)) {
    ThrowUsage("HDF5 cannot go to standard output: give -o FILE.h5");
  }
  // Called for the usage error it raises in a build without HDF5.
  if (format_ == "hdf5" && !Hdf5Available()) OpenHdf5Writer(settings.output, RunInfo{}, false);
  // The negated comparison also rejects NaN.
  if (!(settings.flushSeconds > 0.0) || !std::isfinite(settings.flushSeconds) ||
      settings.flushSeconds > 3600.0) {
    ThrowUsage("--flush " + Number(settings.flushSeconds) +
               ": give the seconds between flushes, above 0 and at most 3600");
  }
  if (!(settings.splitSeconds >= 0.0) || !std::isfinite(settings.splitSeconds)) {
    ThrowUsage("--split " + Number(settings.splitSeconds) +
               ": give the seconds of data per file, above 0");
  }
  const bool split = settings.splitSeconds > 0.0;
  if (split && IsStandardOutput(settings.output)) {
    ThrowUsage("--split writes numbered files: give -o FILE");
  }
  // The main output goes first: CheckDistinct relies on that order, and the loop below applies
  // `split` to index 0 alone.
  std::vector<NamedOutput> all = {{"-o", settings.output}};
  all.insert(all.end(), others.begin(), others.end());
  CheckDistinct(all, split ? settings.output : std::string());
  for (std::size_t i = 0; i < all.size(); ++i) {
    CheckOutput(all[i], settings.overwrite, i == 0 && split);
  }
}

Recorder::~Recorder() {
  // A writer is still here only if the run did not reach its end.
  if (writer_) writer_->Abandon();
}

void Recorder::Begin(const RunInfo& run) {
  run_ = run;
  if (settings_.splitSeconds > 0.0) {
    // At least one scan, because 0 means not split: 0.0001 s at 1000 scans per second rounds to 0
    // and becomes 1.
    partScans_ =
        static_cast<uint64_t>(std::max(1.0, std::round(settings_.splitSeconds * run.rate)));
  }
  lastFlush_ = Clock::now();
  OpenPart();
}

void Recorder::OpenPart() {
  RunInfo info = run_;
  const uint64_t first = nextScan_;
  info.firstScan = first;
  // Time follows the scan count, not the clock: at 500 scans per second, a part starting at scan
  // 1000 begins 2 s into the run.
  info.startSeconds = run_.startSeconds + static_cast<double>(first) / run_.rate;
  info.startTime = UtcTimestamp(info.startSeconds);
  std::string path = settings_.output;
  if (partScans_ > 0) {
    info.part = ++part_;
    path = PartPath(settings_.output, part_);
  }
  if (format_ == "csv") {
    writer_ = OpenCsvWriter(path, info, settings_.overwrite);
  } else if (format_ == "f64") {
    writer_ = OpenF64Writer(path, info, settings_.overwrite);
  } else {
    writer_ = OpenHdf5Writer(path, info, settings_.overwrite);
  }
}

void Recorder::ClosePart() {
  // Moved out first, so writer_ is empty even when closing throws, and Fail cannot count these
  // scans again.
  std::unique_ptr<RecordWriter> writer = std::move(writer_);
  try {
    writer->Close();
  } catch (const ToolError&) {
    writer->Abandon();
    closedScans_ += writer->Scans();
    throw;
  }
  closedScans_ += writer->Scans();
}

void Recorder::Write(const SampleBlock& block) {
  if (Failed()) return;
  try {
    SampleBlock rest = block;
    while (rest.scans > 0) {
      // Opening waits for data, so a run ending exactly on a boundary leaves no empty part behind.
      if (!writer_) OpenPart();
      SampleBlock piece = rest;
      if (partScans_ > 0) {
        // With 1000 scans per part, part 2 and 1700 scans written, room is 1000 - (1700 - 1000) =
        // 300, so a block of 500 goes out as 300 and 200.
        const uint64_t room = partScans_ - (nextScan_ - (part_ - 1) * partScans_);
        if (piece.scans > room) piece.scans = static_cast<unsigned>(room);
      }
      writer_->Write(piece);
      nextScan_ += piece.scans;
      unflushed_ = true;
      rest.data += piece.scans;  // channel-major: the rest of each row, same stride
      rest.scans -= piece.scans;
      rest.firstScan += piece.scans;
      if (partScans_ > 0 && nextScan_ == part_ * partScans_) {
        ClosePart();  // the next sample opens the next part
        unflushed_ = false;
      }
    }
    Poll();
  } catch (const ToolError& e) {
    Fail(e.what());
  }
}

void Recorder::Poll() {
  if (Failed() || !writer_ || !unflushed_) return;
  // Measured from the last completed flush, or from Begin before the first.
  if (Clock::now() - lastFlush_ < std::chrono::duration<double>(settings_.flushSeconds)) return;
  try {
    Flush();
  } catch (const ToolError& e) {
    Fail(e.what());
  }
}

void Recorder::Flush() {
  writer_->Flush();
  unflushed_ = false;
  lastFlush_ = Clock::now();
}

void Recorder::Fail(const std::string& message) {
  failure_ = message;
  if (writer_) {
    // Scans are read after Abandon, when they match what the file kept, and the writer is then
    // dropped so Scans() does not add them twice.
    writer_->Abandon();
    closedScans_ += writer_->Scans();
    writer_.reset();
  }
}

void Recorder::End() {
  if (!Failed() && writer_) {
    try {
      ClosePart();
    } catch (const ToolError& e) {
      failure_ = e.what();
    }
  }
  // Raises a failure stored during an earlier Write or Poll as well as one from the closing above.
  if (Failed()) ThrowRunTime(failure_);
}

uint64_t Recorder::Scans() const {
  return closedScans_ + (writer_ ? writer_->Scans() : 0);
}

std::string Recorder::Where() const {
  if (IsStandardOutput(settings_.output)) return "standard output";
  if (partScans_ == 0) return settings_.output;
  if (part_ <= 1) return PartPath(settings_.output, 1);
  return PartPath(settings_.output, 1) + " .. " + PartPath(settings_.output, part_);
}

void UniqueChannelNames(std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string base = names[i];
    int seen = 1;
    for (std::size_t j = 0; j < i; ++j) {
      // Earlier repeats are already renamed, so the prefix must count too: for three "ai0", the
      // last meets "ai0" and "ai0_2" and becomes "ai0_3".
      if (names[j] == base || names[j].rfind(base + "_", 0) == 0) ++seen;
    }
    if (seen > 1) names[i] = base + "_" + std::to_string(seen);
  }
}

}  // namespace axitool
