// The axi command-line tool: the boards, what they offer, and the main jobs (acquire,
// generate, digital ports, counters) on top of the library's C interface.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "exit_codes.h"
#include "strict_numbers.h"
#include "tool_error.h"

#ifndef AXI_VERSION
#define AXI_VERSION "unknown"
#endif

namespace {

using axitool::Shown;
using axitool::ThrowUsage;

// Names the word that is not a command, with the commands there are; CLI11 alone would only
// say that a command is required. Words are followed down the nested commands up to the
// first option or the first command that takes no further command.
void CheckCommandNames(const CLI::App& app, int argc, char** argv) {
  const CLI::App* current = &app;
  std::string path = "axi";
  for (int i = 1;; ++i) {
    const std::vector<const CLI::App*> commands =
        current->get_subcommands([](const CLI::App* c) { return !c->get_name().empty(); });
    if (commands.empty()) return;
    std::string names;
    for (const CLI::App* c : commands) names += (names.empty() ? "" : ", ") + c->get_name();
    if (i >= argc) {
      ThrowUsage(path + " needs a command: " + names + " (see " + path + " --help)");
    }
    const std::string word = argv[i];
    if (word.empty() || word[0] == '-') return;
    const CLI::App* next = nullptr;
    for (const CLI::App* c : commands) {
      if (c->check_name(word)) next = c;
    }
    if (next == nullptr) {
      ThrowUsage("unknown command \"" + Shown(word) + "\" for " + path + "; the commands are " +
                 names + " (see " + path + " --help)");
    }
    current = next;
    path += " " + word;
  }
}

// One line of at most `longest` characters: CLI11's messages may echo whole arguments and
// span lines; the tool's own cut what they echo, and this is the backstop.
constexpr std::size_t kLongestParserMessage = 300;
constexpr std::size_t kLongestToolMessage = 1000;

std::string OneLine(std::string text, std::size_t longest) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() > longest) text = text.substr(0, longest) + "...";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace axitool;
  CLI::App app{"axi " AXI_VERSION ": data acquisition on the boards of the board driver"};
  app.set_version_flag("--version", std::string("axi ") + AXI_VERSION);
  app.require_subcommand(1);
  app.footer(ExitCodeHelp());
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "axi: " + OneLine(e.what(), kLongestParserMessage) + " (see --help)\n";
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
    CheckCommandNames(app, argc, argv);
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : ExitCode(ExitClass::kUsage);
  } catch (const ToolError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "axi: %s\n", OneLine(e.what(), kLongestToolMessage).c_str());
    return ExitCode(e.Kind());
  }
  std::fflush(stdout);
  return ExitCode(exit);
}
