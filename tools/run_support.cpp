#include "run_support.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>

#include "csv_sink.h"
#include "hdf5_sink.h"
#include "tool_error.h"

namespace axitool {

std::string UtcTimestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// /dev/null, a terminal or a named pipe: such a file has no name to tell a format by, and
// takes the CSV text.
bool IsDeviceOrPipe(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  return !error && (status.type() == std::filesystem::file_type::character ||
                    status.type() == std::filesystem::file_type::fifo);
}

}  // namespace

std::unique_ptr<SampleSink> MakeDataSink(const std::string& path, const std::string& format) {
  std::string chosen = format;
  if (chosen.empty()) {
    if (path.empty() || path == "-" || EndsWith(path, ".csv") || IsDeviceOrPipe(path)) {
      chosen = "csv";
    } else if (EndsWith(path, ".h5") || EndsWith(path, ".hdf5")) {
      chosen = "hdf5";
    } else {
      ThrowUsage("-o " + path +
                 ": cannot tell the format from the name; name it .csv or .h5, "
                 "or give --format csv|hdf5");
    }
  }
  if (chosen == "csv") return std::make_unique<CsvSink>(path);
  if (path.empty() || path == "-") {
    ThrowUsage("HDF5 cannot go to standard output: give -o FILE.h5");
  }
  return MakeHdf5Sink(path);
}

void SinkSet::Begin(const RunInfo& run) {
  for (SampleSink* sink : sinks_) sink->Begin(run);
}

void SinkSet::Write(const SampleBlock& block) {
  for (SampleSink* sink : sinks_) sink->Write(block);
}

void SinkSet::End() {
  std::exception_ptr first;
  for (SampleSink* sink : sinks_) {
    try {
      sink->End();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

void SinkSet::EndQuietly() {
  try {
    End();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "axi: %s\n", e.what());
  }
}

}  // namespace axitool
