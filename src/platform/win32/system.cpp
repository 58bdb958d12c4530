// Win32 time, sleep, environment and COM.
#include <objbase.h>
#include <windows.h>

#include <vector>

#include "platform/platform.h"

namespace axi::platform {

int64_t SystemTime100ns() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks;
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  return static_cast<int64_t>(ticks.QuadPart);
}

void SleepMs(unsigned milliseconds) {
  Sleep(milliseconds);
}

std::string GetEnvironment(const char* name) {
  if (name == nullptr) {
    return std::string();
  }
  // The size may change between the calls if another thread sets the variable.
  std::vector<char> buffer(256);
  for (;;) {
    DWORD length = GetEnvironmentVariableA(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return std::string();
    }
    if (length < buffer.size()) {
      return std::string(buffer.data(), length);
    }
    buffer.resize(length);
  }
}

ComScope::ComScope()
    : m_Initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComScope::~ComScope() {
  if (m_Initialised) {
    CoUninitialize();
  }
}

}  // namespace axi::platform
