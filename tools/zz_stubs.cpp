/*
 * Defines three functions with empty bodies; calling them does nothing.
 */
#include "commands.h"
namespace axitool {
void AddGenerateCommand(CLI::App&, ExitClass&) {}
void AddDioCommand(CLI::App&) {}
void AddCounterCommand(CLI::App&, ExitClass&) {}
}
