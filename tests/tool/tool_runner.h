// Runs the axi tool binary as a user would, with a board description of the test's own,
// and collects what it prints, its exit code and its peak memory.
#ifndef AXI_TESTS_TOOL_RUNNER_H
#define AXI_TESTS_TOOL_RUNNER_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace tooltest {

struct ToolResult {
  int exitCode = -1;           // the process's exit status; 128 + n when a signal ended it
  std::string out;             // standard output
  std::string err;             // standard error
  long peakMemoryKb = 0;       // largest resident set size
  bool killedAtLimit = false;  // RunToolWatching: still running at its time limit
};

// A folder of the test's own, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& text) const;

 private:
  std::string path_;
};

// Environment: VXSIM_CONFIG = `descriptionPath` (empty: the built-in boards).
// `onOutput` sees standard output as it arrives and may send the process a signal
// through `pid` (the run's own; tests use it for Ctrl-C).
// `environment` entries ("NAME=value") replace or add to the test's own environment.
// `workingDirectory`: where the tool runs (empty: the test's own). `onErrorOutput` sees
// standard error as `onOutput` sees standard output.
ToolResult RunTool(
    const std::vector<std::string>& args, const std::string& descriptionPath,
    const std::function<void(const std::string& outSoFar, pid_t pid)>& onOutput = {},
    const std::vector<std::string>& environment = {}, const std::string& workingDirectory = {},
    const std::function<void(const std::string& errSoFar, pid_t pid)>& onErrorOutput = {});

// As RunTool; `whileRunning` is called about every 10 ms until the tool's outputs close,
// with its pid (tests use it to watch a file grow and to signal the tool). A tool still
// running after 60 s is killed, so a test whose evidence never comes fails, not hangs.
ToolResult RunToolWatching(const std::vector<std::string>& args, const std::string& descriptionPath,
                           const std::function<void(pid_t pid)>& whileRunning,
                           const std::vector<std::string>& environment = {});

std::string ReadFile(const std::string& path);
std::vector<std::string> Lines(const std::string& text);
std::vector<std::string> Split(const std::string& line, char separator);

}  // namespace tooltest

#endif
