// Watches the library's trace lines so a test can wait for what another thread (a
// notification window's, or a thread inside a call) has done, and can hold the
// notification thread at a line until the test lets it go on. Replaces the fixture's own
// trace observer while it exists.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "base/trace.h"

namespace axi::test {

class TraceWatch {
 public:
  TraceWatch() { SetTraceObserver(&TraceWatch::Observe, this); }
  ~TraceWatch() {
    Open();
    SetTraceObserver(nullptr, nullptr);
  }
  TraceWatch(const TraceWatch&) = delete;
  TraceWatch& operator=(const TraceWatch&) = delete;

  // True once the line (without its "\n") has been traced `count` times in all.
  bool WaitFor(const std::string& text, int count = 1) {
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, kPatience, [&] { return m_Seen[text + "\n"] >= count; });
  }

  // How often the line (without its "\n") has been traced so far.
  int Count(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Seen[text + "\n"];
  }

  // A thread that traces this line waits there until Open (or for at most kPatience).
  // Every trace waits for that thread meanwhile, so the test may only drive the simulated
  // driver (which does not trace) while a thread is held.
  void HoldAt(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_HoldAt = text + "\n";
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_HoldAt.clear();
    m_Changed.notify_all();
  }

 private:
  static constexpr std::chrono::seconds kPatience{10};

  static void Observe(const std::string& line, void* context) {
    auto* self = static_cast<TraceWatch*>(context);
    std::unique_lock<std::mutex> lock(self->m_Lock);
    ++self->m_Seen[line];
    self->m_Changed.notify_all();
    if (line == self->m_HoldAt) {
      self->m_Changed.wait_for(lock, kPatience, [&] { return self->m_HoldAt != line; });
    }
  }

  std::mutex m_Lock;
  std::condition_variable m_Changed;
  std::map<std::string, int> m_Seen;
  std::string m_HoldAt;
};

}  // namespace axi::test
