/*
 * Builds the tool's errors: three throwers fix the exit class, while Check turns a library result
 * code into a ToolError of the caller's class.
 */
#include "tool_error.h"

#include "axi/axi.h"

namespace axitool {

std::string ResultText(int code) {
  int length = 0;
  const char* text = AxiGetErrorString(&length, code);
  std::string result = "error " + std::to_string(code);
  // With a null or empty library text, the result is just "error 1004", without a colon.
  if (text != nullptr && *text != '\0') result += std::string(": ") + text;
  return result;
}

void ThrowUsage(const std::string& message) {
  throw ToolError(ExitClass::kUsage, message);
}

void ThrowDevice(const std::string& message) {
  throw ToolError(ExitClass::kDevice, message);
}

void ThrowRunTime(const std::string& message) {
  throw ToolError(ExitClass::kRunTime, message);
}

void Check(int result, ExitClass kind, const std::string& what) {
  if (result == AXI_OK) return;
  throw ToolError(kind, what + " (" + ResultText(result) + ")");
}

}  // namespace axitool
