// `axi error CODE`: the text of a result code (library codes and driver codes alike).
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "axi/axi.h"
#include "commands.h"
#include "strict_numbers.h"
#include "tool_error.h"

namespace axitool {

namespace {

constexpr long long kLowestCode = INT_MIN;
constexpr long long kHighestCode = INT_MAX;
// What the library answers for a code it has no text for.
constexpr const char* kUnusedCodeText = "Unknown error!";

}  // namespace

void AddErrorCommand(CLI::App& app) {
  static int code = 0;
  auto* command = app.add_subcommand("error", "Explain a result code");
  AddWholeOption(command, "code", code,
                 "Result code (0 success, 1..999 driver, 1000..1093 library)", kLowestCode,
                 kHighestCode, ShowDefault::kNo)
      ->required();
  command->callback([] {
    // A code past the library's own, or one it leaves unused, has no meaning: say so and
    // fail, so a script does not take the fallback text for an answer.
    int length = 0;
    const char* text = AxiGetErrorString(&length, code);
    const bool unused = code >= AXI_E_TIMEOUT_NOT_SUPPORTED &&
                        (text == nullptr || std::strcmp(text, kUnusedCodeText) == 0);
    if (code < 0 || code > AXI_E_LAST_ERROR || unused) {
      ThrowUsage("error " + std::to_string(code) +
                 " is not a result code (0 success, 1..999 driver codes, 1000.." +
                 std::to_string(AXI_E_LAST_ERROR) + " the library's)");
    }
    std::printf("%s\n", ResultText(code).c_str());
  });
}

}  // namespace axitool
