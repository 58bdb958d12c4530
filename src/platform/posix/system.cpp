// POSIX time, sleep, environment and the COM stand-in.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"

namespace axi::platform {
namespace {

// 100-ns intervals from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000;

}  // namespace

int64_t SystemTime100ns() {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
  auto sinceUnixEpoch = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochAsFileTime + std::chrono::duration_cast<Ticks>(sinceUnixEpoch).count();
}

void SleepMs(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string GetEnvironment(const char* name) {
  const char* value = name != nullptr ? std::getenv(name) : nullptr;
  return value != nullptr ? std::string(value) : std::string();
}

ComScope::ComScope() : m_Initialised(false) {}

ComScope::~ComScope() {
  static_cast<void>(m_Initialised);  // nothing to undo without COM
}

}  // namespace axi::platform
