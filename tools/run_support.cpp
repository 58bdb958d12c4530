#include "run_support.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>

namespace axitool {

double UnixSecondsNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string UtcTimestamp(double unixSeconds) {
  double whole = std::floor(unixSeconds);
  long long micros = std::llround((unixSeconds - whole) * 1e6);
  if (micros >= 1000000) {
    whole += 1.0;
    micros -= 1000000;
  }
  const std::time_t seconds = static_cast<std::time_t>(whole);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, micros);
  return text;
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
