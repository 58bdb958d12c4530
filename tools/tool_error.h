// The one error type of the axi tool: a one-line message and its exit class. Commands
// throw it; main prints it and exits with the class's code.
#ifndef AXI_TOOL_TOOL_ERROR_H
#define AXI_TOOL_TOOL_ERROR_H

#include <stdexcept>
#include <string>

#include "exit_codes.h"

namespace axitool {

class ToolError : public std::runtime_error {
 public:
  ToolError(ExitClass kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  ExitClass Kind() const { return kind_; }

 private:
  ExitClass kind_;
};

// "error 1004: Timeout": a result code with the library's text for it.
std::string ResultText(int code);

[[noreturn]] void ThrowUsage(const std::string& message);
[[noreturn]] void ThrowDevice(const std::string& message);
[[noreturn]] void ThrowRunTime(const std::string& message);

// Throws `kind` with "<what> (error N: text)" unless the result is 0.
void Check(int result, ExitClass kind, const std::string& what);

}  // namespace axitool

#endif
