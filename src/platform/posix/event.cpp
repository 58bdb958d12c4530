// POSIX auto-reset event: a flag under a mutex; Set releases one wait.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/platform.h"

namespace axi::platform {

// Set raises a flag and Wait consumes it under one mutex, so a signal sent before anyone waits is
// kept, while repeated Sets before a Wait merge into one.
struct AutoResetEvent::Impl {
  std::mutex mutex;
  std::condition_variable signalled;
  bool set = false;  // guarded by mutex
};

AutoResetEvent::AutoResetEvent() : m_Impl(new Impl) {}

AutoResetEvent::~AutoResetEvent() {
  delete m_Impl;
}

bool AutoResetEvent::Valid() const {
  return true;
}

void AutoResetEvent::Set() {
  std::lock_guard<std::mutex> lock(m_Impl->mutex);
  m_Impl->set = true;
  m_Impl->signalled.notify_one();
}

void AutoResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_Impl->mutex);
  m_Impl->set = false;
}

bool AutoResetEvent::Wait(unsigned timeoutMs) {
  std::unique_lock<std::mutex> lock(m_Impl->mutex);
  auto isSet = [this] { return m_Impl->set; };
  if (timeoutMs == kInfinite) {
    m_Impl->signalled.wait(lock, isSet);
  } else if (!m_Impl->signalled.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) {
    return false;
  }
  // Cleared under the same lock that saw it set, so one Set releases a single waiter; a timeout of
  // 0 only polls the flag.
  m_Impl->set = false;
  return true;
}

}  // namespace axi::platform
