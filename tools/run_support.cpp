#include "run_support.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace axitool {

double UnixSecondsNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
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
