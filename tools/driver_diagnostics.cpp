/*
 * Detects a simulating driver by looking up one function it exports, and adapts the tool when that
 * function is found. DriverLastError calls it for its text, SimulatorStartMuted sends stderr to
 * the null device for its own lifetime, and RefuseUnpacedSimulatedInput rejects a configuration
 * that delivers data without pacing. Where the lookup gives null, all three do nothing or return
 * an empty string.
 */
#include "driver_diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tool_error.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace axitool {

namespace {

using LastErrorFunction = const char* (*)();

LastErrorFunction FindLastErrorFunction() {
#ifdef _WIN32
  // Finds the library only if it is already loaded, so the result can change once the driver has
  // been loaded.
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

SimulatorStartMuted::SimulatorStartMuted() {
  if (FindLastErrorFunction() == nullptr) return;
  // Text buffered so far must reach the real stderr before descriptor 2 is redirected.
  std::fflush(stderr);
#ifdef _WIN32
  const int quiet = _open("NUL", _O_WRONLY);
  if (quiet < 0) return;
  savedStderr_ = _dup(2);
  if (savedStderr_ >= 0) _dup2(quiet, 2);
  _close(quiet);
#else
  const int quiet = open("/dev/null", O_WRONLY);
  if (quiet < 0) return;
  savedStderr_ = dup(2);
  // Redirected only if the original could be saved, as the destructor could not restore it
  // otherwise.
  if (savedStderr_ >= 0) dup2(quiet, 2);
  close(quiet);
#endif
}

SimulatorStartMuted::~SimulatorStartMuted() {
  if (savedStderr_ < 0) return;
  // Anything still buffered goes to the null device; flushed after the restore, it would show up.
  std::fflush(stderr);
#ifdef _WIN32
  _dup2(savedStderr_, 2);
  _close(savedStderr_);
#else
  dup2(savedStderr_, 2);
  close(savedStderr_);
#endif
}

void RefuseUnpacedSimulatedInput(const std::string& command) {
  if (FindLastErrorFunction() == nullptr) return;
  const char* path = std::getenv("VXSIM_CONFIG");
  if (path == nullptr || *path == '\0') return;  // the built-in boards run in real time
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  // A description the driver took is valid JSON; anything else the driver reported already.
  const nlohmann::json description = nlohmann::json::parse(text.str(), nullptr, false);
  if (!description.is_object()) return;
  const auto speed = description.find("speed");
  // Only an explicit 0 goes on to the refusal; a missing or non-numeric speed passes.
  if (speed == description.end() || !speed->is_number() || speed->get<double>() != 0.0) return;
  const auto clock = description.find("clock");
  if (clock != description.end() && clock->is_string() && *clock == "manual") return;
  ThrowDevice(command + " cannot run on the boards of VXSIM_CONFIG " + path +
              ": at \"speed\": 0 an analog input fills its buffers as fast as they are handed "
              "back, faster than the tool can write them; give the description a speed above 0 "
              "(1 is real time)");
}

}  // namespace axitool
