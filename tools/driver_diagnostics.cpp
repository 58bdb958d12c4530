/*
 * Asks the driver already in the process for its last error text, and gives an empty string when
 * the function or its text is not there.
 */
#include "driver_diagnostics.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace axitool {

namespace {

using LastErrorFunction = const char* (*)();

LastErrorFunction FindLastErrorFunction() {
#ifdef _WIN32
  // GetModuleHandleA finds a module only if it is already loaded; it does not load the driver.
  HMODULE driver = GetModuleHandleA("vxdaapi64.dll");
  if (driver == nullptr) return nullptr;
  return reinterpret_cast<LastErrorFunction>(
      reinterpret_cast<void*>(GetProcAddress(driver, "vxSimLastError")));
#else
  return reinterpret_cast<LastErrorFunction>(dlsym(RTLD_DEFAULT, "vxSimLastError"));
#endif
}

}  // namespace

std::string DriverLastError() {
  const LastErrorFunction lastError = FindLastErrorFunction();
  if (lastError == nullptr) return "";
  const char* text = lastError();
  return text != nullptr ? text : "";
}

}  // namespace axitool
