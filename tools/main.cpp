// The axi command-line tool: the boards, what they offer, and the main jobs (acquire,
// generate, digital ports, counters) on top of the library's C interface.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "commands.h"
#include "exit_codes.h"
#include "tool_error.h"

#ifndef AXI_VERSION
#define AXI_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  using namespace axitool;
  CLI::App app{"axi " AXI_VERSION ": data acquisition on the boards of the board driver"};
  app.set_version_flag("--version", std::string("axi ") + AXI_VERSION);
  app.require_subcommand(1);
  app.footer(ExitCodeHelp());
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("axi: ") + e.what() + " (see --help)\n";
  });
  ExitClass exit = ExitClass::kOk;
  AddBoardsCommand(app);
  AddInfoCommand(app);
  AddAcquireCommand(app, exit);
  AddGenerateCommand(app, exit);
  AddDioCommand(app);
  AddCounterCommand(app, exit);
  AddErrorCommand(app);
  AddPanelCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : ExitCode(ExitClass::kUsage);
  } catch (const ToolError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "axi: %s\n", e.what());
    return ExitCode(e.Kind());
  }
  std::fflush(stdout);
  return ExitCode(exit);
}
