#include "tool_runner.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tooltest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "axi-tool-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place with the name it chose, so `pattern` holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
  const std::string path = Path(name);
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the path is returned.
  std::ofstream(path) << text;
  return path;
}

namespace {

constexpr std::chrono::seconds kWatchLimit{60};

ToolResult Run(const std::vector<std::string>& args, const std::string& descriptionPath,
               const std::function<void(const std::string&, pid_t)>& onOutput,
               const std::function<void(pid_t)>& whileRunning,
               const std::vector<std::string>& extra, const std::string& workingDirectory,
               const std::function<void(const std::string&, pid_t)>& onErrorOutput) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");

  std::vector<std::string> replaced = extra;
  replaced.push_back("VXSIM_CONFIG=" + descriptionPath);
  const auto isReplaced = [&](const char* entry) {
    for (const std::string& r : replaced) {
      const std::size_t name = r.find('=') + 1;
      if (std::strncmp(entry, r.c_str(), name) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!isReplaced(*e)) environment.emplace_back(*e);
  }
  environment.insert(environment.end(), extra.begin(), extra.end());
  if (!descriptionPath.empty()) environment.push_back("VXSIM_CONFIG=" + descriptionPath);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = {AXI_TOOL_PATH};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);

  ToolResult result;
  const auto started = std::chrono::steady_clock::now();
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    const int ready = poll(fds, 2, whileRunning ? 10 : -1);
    if (ready < 0) break;
    if (whileRunning) {
      if (!result.killedAtLimit && std::chrono::steady_clock::now() - started > kWatchLimit) {
        result.killedAtLimit = true;
        kill(pid, SIGKILL);
      }
      whileRunning(pid);
    }
    if (ready == 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      if (i == 0 && onOutput) onOutput(result.out, pid);
      if (i == 1 && onErrorOutput) onErrorOutput(result.err, pid);
    }
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.peakMemoryKb = usage.ru_maxrss;
  return result;
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& args, const std::string& descriptionPath,
                   const std::function<void(const std::string&, pid_t)>& onOutput,
                   const std::vector<std::string>& extra, const std::string& workingDirectory,
                   const std::function<void(const std::string&, pid_t)>& onErrorOutput) {
  return Run(args, descriptionPath, onOutput, {}, extra, workingDirectory, onErrorOutput);
}

ToolResult RunToolWatching(const std::vector<std::string>& args, const std::string& descriptionPath,
                           const std::function<void(pid_t)>& whileRunning,
                           const std::vector<std::string>& extra) {
  return Run(args, descriptionPath, {}, whileRunning, extra, {}, {});
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A final newline adds no empty line: "a\nb\n" gives two.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// Empty fields in the middle are kept, but one after a last separator is not: "1,,2," gives three
// items.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> items;
  std::stringstream stream(line);
  std::string item;
  while (std::getline(stream, item, separator)) items.push_back(item);
  return items;
}

}  // namespace tooltest
