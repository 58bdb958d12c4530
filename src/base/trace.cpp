#include "base/trace.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace axi {

// Constant-initialised, so it is false before any static constructor runs.
std::atomic<bool> gTraceDetailed{false};

namespace {

// Where formed lines go. Created on first use and never destroyed, so that tracing from
// the library's unload (static destruction) still finds it.
struct TraceSink {
  std::mutex mutex;
  TraceObserver observer = nullptr;
  void* context = nullptr;
  std::FILE* file = nullptr;
  bool ownsFile = false;
  // Set while a file or an observer takes the lines (written under `mutex`). Without
  // either a line would only be discarded, so it is not formed at all: the hot paths
  // (a single-value read traces half a dozen lines) pay one load.
  std::atomic<bool> listening{false};
  bool detail = false;  // asked for (written under `mutex`); gTraceDetailed: and listening

  void CloseFile() {
    if (file != nullptr && ownsFile) std::fclose(file);
    file = nullptr;
    ownsFile = false;
  }
  void Update() {
    listening = file != nullptr || observer != nullptr;
    gTraceDetailed = detail && listening;
  }
};

// The calling thread's id in detailed lines (SetTraceThreadId).
std::atomic<TraceThreadId> gThreadId{nullptr};

// The library's load: detailed lines count their time from here.
const std::chrono::steady_clock::time_point kLoaded = std::chrono::steady_clock::now();

TraceSink& Sink() {
  static TraceSink* const sink = new TraceSink;
  return *sink;
}

void Deliver(const std::string& line) {
  TraceSink& sink = Sink();
  std::lock_guard<std::mutex> hold(sink.mutex);
  if (sink.observer != nullptr) sink.observer(line, sink.context);
  if (sink.file != nullptr) {
    std::fwrite(line.data(), 1, line.size(), sink.file);
    std::fflush(sink.file);
  }
}

bool Listening() {
  return Sink().listening.load(std::memory_order_relaxed);
}

// A new line: with detail, the time and thread prefix first.
std::string StartLine() {
  std::string line;
  if (!TraceDetailed()) return line;
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - kLoaded);
  const TraceThreadId threadId = gThreadId.load(std::memory_order_relaxed);
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "t=%lldus tid=%lu | ",
                static_cast<long long>(elapsed.count()),
                static_cast<unsigned long>(threadId != nullptr ? threadId() : 0));
  line = prefix;
  return line;
}

}  // namespace

void Trace(const char* text) noexcept {
  if (!Listening()) return;
  try {
    std::string line = StartLine();
    line += text != nullptr ? text : "";
    line += '\n';
    Deliver(line);
  } catch (...) {
    // A line that cannot be formed is dropped: tracing never fails an operation.
  }
}

void Trace(const char* text, int number) noexcept {
  if (!Listening()) return;
  try {
    std::string line = StartLine();
    line += text != nullptr ? text : "";
    line += std::to_string(number);
    line += '\n';
    Deliver(line);
  } catch (...) {
  }
}

void Trace(const std::string& text) noexcept {
  Trace(text.c_str());
}

void OpenTraceSink(const std::string& target, bool detailed) noexcept {
  try {
    TraceSink& sink = Sink();
    std::lock_guard<std::mutex> hold(sink.mutex);
    sink.CloseFile();
    sink.detail = detailed;
    sink.Update();
    if (target.empty()) return;
    if (target == "stderr") {
      sink.file = stderr;
    } else {
      sink.file = std::fopen(target.c_str(), "ab");
      sink.ownsFile = sink.file != nullptr;
    }
    sink.Update();
  } catch (...) {
  }
}

void CloseTraceSink() noexcept {
  try {
    TraceSink& sink = Sink();
    std::lock_guard<std::mutex> hold(sink.mutex);
    sink.CloseFile();
    sink.Update();
  } catch (...) {
  }
}

void SetTraceDetail(bool detailed) noexcept {
  try {
    TraceSink& sink = Sink();
    std::lock_guard<std::mutex> hold(sink.mutex);
    sink.detail = detailed;
    sink.Update();
  } catch (...) {
  }
}

void SetTraceThreadId(TraceThreadId threadId) noexcept {
  gThreadId.store(threadId);
}

void SetTraceObserver(TraceObserver observer, void* context) noexcept {
  try {
    TraceSink& sink = Sink();
    std::lock_guard<std::mutex> hold(sink.mutex);
    sink.observer = observer;
    sink.context = context;
    sink.Update();
  } catch (...) {
  }
}

}  // namespace axi
