// The subcommands of the axi tool; each file adds one to the application. A command
// throws ToolError on failure and may set `exit` for a run that ended early.
#ifndef AXI_TOOL_COMMANDS_H
#define AXI_TOOL_COMMANDS_H

#include <CLI/CLI.hpp>

#include "exit_codes.h"

namespace axitool {

void AddBoardsCommand(CLI::App& app);
void AddInfoCommand(CLI::App& app);
void AddAcquireCommand(CLI::App& app, ExitClass& exit);
void AddGenerateCommand(CLI::App& app, ExitClass& exit);
void AddDioCommand(CLI::App& app);
void AddCounterCommand(CLI::App& app, ExitClass& exit);
void AddErrorCommand(CLI::App& app);
void AddPanelCommand(CLI::App& app);  // tools/panel/

}  // namespace axitool

#endif
