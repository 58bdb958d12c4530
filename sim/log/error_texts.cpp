#include "log/error_texts.h"

#include "vxdaapi.h"

namespace vxsim {
namespace {

struct CodeText {
  int code;
  const char* text;
};

constexpr CodeText kTexts[] = {
    {VX_OK, "No error"},
    {VXE_GENERAL, "General driver error"},
    {VXE_BOARD_NOT_FOUND, "Board not found"},
    {VXE_INVALID_HANDLE, "Invalid handle"},
    {VXE_INVALID_ARGUMENT, "Invalid argument"},
    {VXE_NOT_SUPPORTED, "Not supported by this subsystem"},
    {VXE_BUSY, "Subsystem busy"},
    {VXE_NO_MEMORY, "Out of memory"},
    {VXE_BUFFER_NOT_OWNED, "Buffer is held by the driver"},
    {VXE_NO_BUFFER, "No buffer available"},
    {VXE_NO_NOTIFY_TARGET, "No notification target registered"},
    {VXE_BAD_CHANNEL, "Invalid channel number"},
    {VXE_LIST_TOO_LONG, "Channel list too long"},
    {VXE_NOT_CONFIGURED, "Subsystem not configured"},
    {VXE_ALREADY_STOPPED, "Subsystem already stopped"},
    {VXE_NO_VALUE, "No value available"},
};

}  // namespace

std::string ErrorText(int code) {
  for (const CodeText& entry : kTexts) {
    if (entry.code == code) return entry.text;
  }
  return "Driver error " + std::to_string(code);
}

}  // namespace vxsim
