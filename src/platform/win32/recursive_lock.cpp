// Win32 re-entrant lock: a critical section.
#include <windows.h>

#include "platform/platform.h"

namespace axi::platform {

// Holds a critical section on the heap; its owning thread may enter again, and each successful
// Lock or TryLock needs one Unlock from that thread.
struct RecursiveLock::Impl {
  CRITICAL_SECTION section;
};

RecursiveLock::RecursiveLock() : m_Impl(new Impl) {
  InitializeCriticalSection(&m_Impl->section);
}

RecursiveLock::~RecursiveLock() {
  // No thread may still own the section here.
  DeleteCriticalSection(&m_Impl->section);
  delete m_Impl;
}

void RecursiveLock::Lock() {
  EnterCriticalSection(&m_Impl->section);
}

// Never waits: false means another thread owns the section.
bool RecursiveLock::TryLock() {
  return TryEnterCriticalSection(&m_Impl->section) != 0;
}

void RecursiveLock::Unlock() {
  LeaveCriticalSection(&m_Impl->section);
}

}  // namespace axi::platform
