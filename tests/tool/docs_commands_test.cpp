// Every axi command line of the README and of docs/tool.md runs as written on the built-in
// boards and exits 0. The lines are read from the sh blocks of those files (continuations
// joined, comments dropped); each runs in a folder of its own, where files it reads are
// laid first. A command that runs until Ctrl-C gets one once it says so.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

using namespace tooltest;

namespace {

// The words of each axi command line in the sh blocks of `text`, the program dropped.
std::vector<std::vector<std::string>> ToolCommandLines(const std::string& text) {
  std::vector<std::vector<std::string>> commands;
  bool inBlock = false;
  std::string pending;
  for (const std::string& line : Lines(text)) {
    if (line.rfind("```", 0) == 0) {
      // "```sh" or "```sh fragment": a fragment is not run by the documentation check,
      // but its axi lines are commands a reader types, so they run here.
      inBlock = !inBlock && (line == "```sh" || line.rfind("```sh ", 0) == 0);
      pending.clear();
      continue;
    }
    if (!inBlock) continue;
    std::string part = line;
    const std::size_t comment = part.find(" #");
    if (comment != std::string::npos) part = part.substr(0, comment);
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (!part.empty() && part.back() == '\\') {
      part.pop_back();
      pending += part + " ";
      continue;
    }
    const std::string whole = pending + part;
    pending.clear();
    std::istringstream words(whole);
    std::vector<std::string> command;
    std::string word;
    while (words >> word) command.push_back(word);
    if (command.empty()) continue;
    if (command[0] != "axi" && command[0] != "build/linux/bin/axi") continue;
    command.erase(command.begin());
    commands.push_back(command);
  }
  return commands;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text = "axi";
  for (const std::string& w : words) text += " " + w;
  return text;
}

}  // namespace

TEST(DocsCommands, EveryToolCommandLineRunsAsWritten) {
  std::vector<std::vector<std::string>> commands;
  for (const char* file : {"/README.md", "/docs/tool.md"}) {
    const std::string text = ReadFile(std::string(AXI_SOURCE_DIR) + file);
    ASSERT_FALSE(text.empty()) << file;
    const auto found = ToolCommandLines(text);
    EXPECT_FALSE(found.empty()) << file << " shows no axi command line";
    commands.insert(commands.end(), found.begin(), found.end());
  }
  for (const std::vector<std::string>& command : commands) {
    TempDir dir;
    dir.Write("stimulus.csv", "ao0 (V),ao1 (V)\n0,1\n0.5,-1\n1,0\n");
    bool interrupted = false;
    const ToolResult r =
        RunTool(command, "", {}, {}, dir.Path(""), [&](const std::string& err, pid_t pid) {
          if (!interrupted && err.find("until Ctrl-C") != std::string::npos) {
            interrupted = true;
            kill(pid, SIGINT);
          }
        });
    EXPECT_EQ(r.exitCode, 0) << Joined(command) << "\n" << r.err;
  }
}
