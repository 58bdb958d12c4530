// Platform layer: the only place that knows whether it runs on Win32 or POSIX.
// Domain code includes this header and never tests the platform itself; CMake picks
// the win32/ or posix/ implementation.
#pragma once

#include <cstdint>
#include <string>

namespace axi::platform {

constexpr unsigned kInfinite = 0xFFFFFFFFu;

// A thread that is created suspended and runs only after Resume().
class Thread {
 public:
  using Function = unsigned (*)(void* argument);

  Thread();
  ~Thread();  // closes the handle; the thread must have ended (Join) or been terminated
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  bool Create(Function function, void* argument);  // suspended
  bool Resume();
  // Priority of the calling thread plus delta (clamped to the platform's range).
  bool SetPriorityRelativeToCaller(int delta);
  int Priority() const;  // as set; the calling thread's level is CurrentPriority()
  bool Join(unsigned timeoutMs);  // true when the thread has ended
  // Last resort on Windows; on POSIX threads are never terminated (returns false).
  bool Terminate(unsigned exitCode);
  unsigned ExitCode() const;  // valid after a successful Join
  uint32_t Id() const;

  static int CurrentPriority();

  struct Impl;

 private:
  Impl* m_Impl;
};

// Auto-reset event: Set wakes one waiter (or the next wait), then resets itself.
class AutoResetEvent {
 public:
  AutoResetEvent();
  ~AutoResetEvent();
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  bool Valid() const;
  void Set();
  void Reset();
  bool Wait(unsigned timeoutMs);  // true when signalled, false on time-out

  struct Impl;

 private:
  Impl* m_Impl;
};

// Re-entrant lock: the owning thread may lock again; each Lock needs its Unlock.
class RecursiveLock {
 public:
  RecursiveLock();
  ~RecursiveLock();
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  void Lock();
  bool TryLock();
  void Unlock();

  struct Impl;

 private:
  Impl* m_Impl;
};

class LockGuard {
 public:
  explicit LockGuard(RecursiveLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
  ~LockGuard() { m_Lock.Unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  RecursiveLock& m_Lock;
};

// UTC system time as a count of 100-ns intervals since 1601-01-01 (file time).
int64_t SystemTime100ns();

void SleepMs(unsigned milliseconds);

// Reads a 32-bit value: HKLM\<subKey> on Windows; on POSIX the key file named by
// AXI_REGISTRY_FILE (else /etc/sorvik3/3.0.0.0.conf), lines "Name=value".
// Returns 0 and stores the value, or non-zero and leaves *value untouched.
int ReadRegistryDword(const std::string& subKey, const std::string& valueName, uint32_t* value);

// COM for the calling thread for the scope's life (a no-op on POSIX).
class ComScope {
 public:
  ComScope();
  ~ComScope();
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool m_Initialised;
};

// Value of an environment variable, empty when unset.
std::string GetEnvironment(const char* name);

}  // namespace axi::platform
