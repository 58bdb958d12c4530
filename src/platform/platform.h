// Platform layer: the only place that knows whether it runs on Win32 or POSIX.
// Domain code includes this header and never tests the platform itself; CMake picks
// the win32/ or posix/ implementation.
#pragma once

#include <cstdint>
#include <string>

namespace axi::platform {

constexpr unsigned kInfinite = 0xFFFFFFFFu;

// Thread priority levels as the Win32 scheduler numbers them (normal is 0). Relative
// priorities are clamped to [kLowestPriority, kHighestPriority]; POSIX keeps the level
// as a logical value only (changing real scheduling would need privileges).
constexpr int kLowestPriority = -2;
constexpr int kNormalPriority = 0;
constexpr int kHighestPriority = 2;

// A thread that is created suspended and runs only after Resume(). The function must
// not throw. Destroying a Thread that was never resumed releases it without running
// the function; a resumed thread must have ended (Join) or been terminated.
class Thread {
 public:
  using Function = unsigned (*)(void* argument);

  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  bool Create(Function function, void* argument);  // suspended; false if it could not
  bool Resume();
  // Priority of the calling thread plus delta, clamped to the levels above.
  bool SetPriorityRelativeToCaller(int delta);
  int Priority() const;           // as set; the calling thread's level is CurrentPriority()
  bool Join(unsigned timeoutMs);  // true when the thread has ended
  // Last resort on Windows (true once the thread is gone); on POSIX threads are never
  // terminated and this returns false.
  bool Terminate(unsigned exitCode);
  unsigned ExitCode() const;  // the function's result (or the termination code) after Join
  uint32_t Id() const;        // 0 before Create

  static int CurrentPriority();

  struct Impl;

 private:
  Impl* m_Impl;
};

// Identifier of the calling thread; equals Thread::Id() inside a Thread's function.
uint32_t CurrentThreadId();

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

// Reads a 32-bit value: a REG_DWORD under HKLM\<subKey> on Windows; on POSIX the key
// file named by AXI_REGISTRY_FILE (else /etc/sorvik3/3.0.0.0.conf), lines "Name=value"
// with a decimal or 0x-hex value, names matched without regard to case (subKey is not
// used there). Returns 0 and stores the value, or non-zero and leaves *value untouched:
// a missing file, key or value, or a value that is not a 32-bit unsigned number.
int ReadRegistryDword(const std::string& subKey, const std::string& valueName, uint32_t* value);

// The registry key of the library's settings (under HKEY_LOCAL_MACHINE; on POSIX the key
// file stands for it), and one 32-bit value of it, read as ReadRegistryDword reads it.
extern const char* const kSettingsKey;
int ReadSettingDword(const std::string& valueName, uint32_t* value);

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
