// Win32 threads: CreateThread suspended, priorities relative to the creator.
#include <windows.h>

#include "platform/platform.h"

namespace axi::platform {
namespace {

// Handed to the new thread, which frees it; the Thread object touches it only while
// the thread is still suspended.
struct StartRecord {
  Thread::Function function;
  void* argument;
  bool cancelled;
};

DWORD WINAPI ThreadStart(LPVOID parameter) {
  StartRecord start = *static_cast<StartRecord*>(parameter);
  delete static_cast<StartRecord*>(parameter);
  return start.cancelled ? 0 : start.function(start.argument);
}

// Levels outside the ordinary band (idle, time-critical) are kept when moving further
// out; everything else stays within lowest..highest.
int RelativeLevel(int base, int delta) {
  int level = base + delta;
  if (level > kHighestPriority) {
    return base >= THREAD_PRIORITY_TIME_CRITICAL ? THREAD_PRIORITY_TIME_CRITICAL : kHighestPriority;
  }
  if (level < kLowestPriority) {
    return base <= THREAD_PRIORITY_IDLE ? THREAD_PRIORITY_IDLE : kLowestPriority;
  }
  return level;
}

}  // namespace

struct Thread::Impl {
  HANDLE handle = nullptr;
  DWORD id = 0;
  StartRecord* start = nullptr;  // until Resume
  unsigned exitCode = 0;
};

Thread::Thread() : m_Impl(new Impl) {}

Thread::~Thread() {
  if (m_Impl->handle != nullptr) {
    if (m_Impl->start != nullptr) {
      // Never resumed: let it run to its end without calling the function.
      m_Impl->start->cancelled = true;
      if (ResumeThread(m_Impl->handle) != static_cast<DWORD>(-1)) {
        WaitForSingleObject(m_Impl->handle, INFINITE);
      }
    }
    CloseHandle(m_Impl->handle);
  }
  delete m_Impl;
}

bool Thread::Create(Function function, void* argument) {
  if (m_Impl->handle != nullptr || function == nullptr) {
    return false;
  }
  auto* start = new StartRecord{function, argument, false};
  DWORD id = 0;
  HANDLE handle = CreateThread(nullptr, 0, ThreadStart, start, CREATE_SUSPENDED, &id);
  if (handle == nullptr) {
    delete start;
    return false;
  }
  m_Impl->handle = handle;
  m_Impl->id = id;
  m_Impl->start = start;
  return true;
}

bool Thread::Resume() {
  if (m_Impl->handle == nullptr || ResumeThread(m_Impl->handle) == static_cast<DWORD>(-1)) {
    return false;
  }
  m_Impl->start = nullptr;  // the thread owns it now
  return true;
}

bool Thread::SetPriorityRelativeToCaller(int delta) {
  if (m_Impl->handle == nullptr) {
    return false;
  }
  return SetThreadPriority(m_Impl->handle, RelativeLevel(CurrentPriority(), delta)) != 0;
}

int Thread::Priority() const {
  return m_Impl->handle != nullptr ? GetThreadPriority(m_Impl->handle) : kNormalPriority;
}

bool Thread::Join(unsigned timeoutMs) {
  if (m_Impl->handle == nullptr ||
      WaitForSingleObject(m_Impl->handle, timeoutMs) != WAIT_OBJECT_0) {
    return false;
  }
  DWORD exitCode = 0;
  if (GetExitCodeThread(m_Impl->handle, &exitCode)) {
    m_Impl->exitCode = exitCode;
  }
  return true;
}

bool Thread::Terminate(unsigned exitCode) {
  if (m_Impl->handle == nullptr || !TerminateThread(m_Impl->handle, exitCode)) {
    return false;
  }
  // Termination completes asynchronously; report it once the thread is gone.
  return WaitForSingleObject(m_Impl->handle, INFINITE) == WAIT_OBJECT_0;
}

unsigned Thread::ExitCode() const {
  return m_Impl->exitCode;
}

uint32_t Thread::Id() const {
  return m_Impl->id;
}

int Thread::CurrentPriority() {
  return GetThreadPriority(GetCurrentThread());
}

uint32_t CurrentThreadId() {
  return GetCurrentThreadId();
}

}  // namespace axi::platform
