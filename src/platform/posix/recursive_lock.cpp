// POSIX re-entrant lock.
#include <mutex>

#include "platform/platform.h"

namespace axi::platform {

// Wraps std::recursive_mutex, which counts the owner's locks: after two Lock calls, another thread
// can enter only once Unlock has run twice.
struct RecursiveLock::Impl {
  std::recursive_mutex mutex;
};

RecursiveLock::RecursiveLock() : m_Impl(new Impl) {}

RecursiveLock::~RecursiveLock() {
  delete m_Impl;
}

void RecursiveLock::Lock() {
  m_Impl->mutex.lock();
}

bool RecursiveLock::TryLock() {
  return m_Impl->mutex.try_lock();
}

void RecursiveLock::Unlock() {
  m_Impl->mutex.unlock();
}

}  // namespace axi::platform
