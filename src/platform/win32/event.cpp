// Win32 auto-reset event.
#include <windows.h>

#include "platform/platform.h"

namespace axi::platform {

// Wraps a kernel event whose handle is null when creation failed; Set and Reset then do nothing
// and Wait returns false at once.
struct AutoResetEvent::Impl {
  HANDLE handle;
};

AutoResetEvent::AutoResetEvent() : m_Impl(new Impl{CreateEventA(nullptr, FALSE, FALSE, nullptr)}) {}

AutoResetEvent::~AutoResetEvent() {
  if (m_Impl->handle != nullptr) {
    CloseHandle(m_Impl->handle);
  }
  delete m_Impl;
}

bool AutoResetEvent::Valid() const {
  return m_Impl->handle != nullptr;
}

void AutoResetEvent::Set() {
  if (m_Impl->handle != nullptr) {
    SetEvent(m_Impl->handle);
  }
}

void AutoResetEvent::Reset() {
  if (m_Impl->handle != nullptr) {
    ResetEvent(m_Impl->handle);
  }
}

bool AutoResetEvent::Wait(unsigned timeoutMs) {
  // kInfinite has the value of INFINITE, so the timeout passes through unchanged; a satisfied wait
  // also resets the event.
  return m_Impl->handle != nullptr &&
         WaitForSingleObject(m_Impl->handle, timeoutMs) == WAIT_OBJECT_0;
}

}  // namespace axi::platform
