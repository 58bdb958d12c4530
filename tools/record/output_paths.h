// The checks a recording's outputs pass before any file is opened: a format the name or
// --format decides, a folder that exists, no existing file replaced without --overwrite,
// no two outputs on the same file. And the names of a split run's numbered parts.
#ifndef AXI_TOOL_RECORD_OUTPUT_PATHS_H
#define AXI_TOOL_RECORD_OUTPUT_PATHS_H

#include <string>
#include <vector>

namespace axitool {

// An output as the command line names it: the option ("-o", "--plot") and the path.
struct NamedOutput {
  std::string option;
  std::string path;
};

bool IsStandardOutput(const std::string& path);  // empty or "-"

// /dev/null, a terminal or a named pipe: no name to tell a format by (CSV goes there),
// and nothing in it an output could destroy.
bool IsDeviceOrPipe(const std::string& path);

// "csv", "hdf5" or "f64": `format` when given, else from the name (standard output, a
// device or a pipe: CSV).
std::string ChosenFormat(const std::string& path, const std::string& format);

// "run.h5", 3 -> "run-0003.h5" (the number before the last extension).
std::string PartPath(const std::string& path, unsigned part);

// Usage errors for an output that cannot be written or would replace a file without
// `overwrite`; `split`: the path names numbered parts, none of which may exist.
void CheckOutput(const NamedOutput& output, bool overwrite, bool split);

// Usage error when two outputs name the same file (parts of a split output included).
void CheckDistinct(const std::vector<NamedOutput>& outputs, const std::string& splitPath);

}  // namespace axitool

#endif
