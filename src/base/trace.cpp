#include "base/trace.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace axi {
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

  void CloseFile() {
    if (file != nullptr && ownsFile) std::fclose(file);
    file = nullptr;
    ownsFile = false;
  }
  void Update() { listening = file != nullptr || observer != nullptr; }
};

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

}  // namespace

void Trace(const char* text) noexcept {
  if (!Listening()) return;
  try {
    std::string line(text != nullptr ? text : "");
    line += '\n';
    Deliver(line);
  } catch (...) {
    // A line that cannot be formed is dropped: tracing never fails an operation.
  }
}

void Trace(const char* text, int number) noexcept {
  if (!Listening()) return;
  try {
    std::string line(text != nullptr ? text : "");
    line += std::to_string(number);
    line += '\n';
    Deliver(line);
  } catch (...) {
  }
}

void Trace(const std::string& text) noexcept {
  Trace(text.c_str());
}

void OpenTraceSink(const std::string& target) noexcept {
  try {
    TraceSink& sink = Sink();
    std::lock_guard<std::mutex> hold(sink.mutex);
    sink.CloseFile();
    if (target.empty()) {
      sink.Update();
      return;
    }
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
