#include "log/last_error.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "log/error_texts.h"

namespace vxsim {
namespace {

std::mutex gMutex;
std::string gLastError;  // guarded by gMutex

// Per-thread texts are plain character arrays: a thread_local with a destructor in a
// MinGW-built DLL is destroyed from storage already freed at thread exit (an invalid
// free that corrupts the heap under load), so none of them may have one.
constexpr std::size_t kTextCapacity = 2048;
thread_local char tReason[kTextCapacity];  // "" when the call gave no reason
thread_local char tCopy[kTextCapacity];

void Store(char* to, const std::string& text) {
  const std::size_t length = std::min(text.size(), kTextCapacity - 1);
  std::memcpy(to, text.data(), length);
  to[length] = '\0';
}

void Publish(std::string text) {
  std::lock_guard<std::mutex> lock(gMutex);
  gLastError = std::move(text);
}

}  // namespace

int Fail(int code, const std::string& reason) {
  Store(tReason, reason);
  return code;
}

void BeginCallReason() {
  tReason[0] = '\0';
}

void PublishCallFailure(const char* name, int code) {
  Publish(std::string(name) + ": " + (tReason[0] == '\0' ? ErrorText(code) : tReason));
}

const char* LastErrorText() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    Store(tCopy, gLastError);
  }
  return tCopy;
}

}  // namespace vxsim
