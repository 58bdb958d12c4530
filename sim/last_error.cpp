#include "last_error.h"

#include <mutex>

#include "error_texts.h"

namespace vxsim {
namespace {

std::mutex gMutex;
std::string gLastError;  // guarded by gMutex

thread_local std::string tReason;
thread_local std::string tCopy;

void Publish(std::string text) {
  std::lock_guard<std::mutex> lock(gMutex);
  gLastError = std::move(text);
}

}  // namespace

int Fail(int code, const std::string& reason) {
  tReason = reason;
  return code;
}

void BeginCallReason() {
  tReason.clear();
}

void PublishCallFailure(const char* name, int code) {
  Publish(std::string(name) + ": " + (tReason.empty() ? ErrorText(code) : tReason));
}

const char* LastErrorText() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    tCopy = gLastError;
  }
  return tCopy.c_str();
}

}  // namespace vxsim
