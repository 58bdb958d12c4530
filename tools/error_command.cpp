// `axi error CODE`: the text of a result code (library codes and driver codes alike).
#include <cstdio>
#include <string>

#include "commands.h"
#include "tool_error.h"

namespace axitool {

void AddErrorCommand(CLI::App& app) {
  static int code = 0;
  auto* command = app.add_subcommand("error", "Explain a result code");
  command->add_option("code", code, "Result code (0 success, 1..999 driver, 1000..1093 library)")
      ->required();
  command->callback([] { std::printf("%s\n", ResultText(code).c_str()); });
}

}  // namespace axitool
