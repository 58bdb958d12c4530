/*
 * Decides from a path's text and the current file system what an output is and whether it may be
 * written. ChosenFormat and PartPath derive a format and a numbered name, CheckOutput judges one
 * output by itself, and CheckDistinct compares outputs pairwise. Nothing is opened or remembered,
 * and a refusal is raised as a usage error.
 */
#include "output_paths.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tool_error.h"

namespace axitool {

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the subtraction is unsigned and would wrap for a shorter
  // text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The folder a path's file goes into ("." for a bare name).
fs::path FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// Whether `name` is a part name of `path`: its stem, "-", digits, its extension.
bool IsPartName(const std::string& name, const std::string& path) {
  const fs::path p(path);
  const std::string stem = p.stem().string() + "-";
  const std::string extension = p.extension().string();
  // Demands at least one character between stem and extension: for "run.h5", the name "run-.h5"
  // has 7 characters, equal to 4 + 3, and is refused. It also keeps the two from overlapping.
  if (name.size() <= stem.size() + extension.size()) return false;
  if (name.compare(0, stem.size(), stem) != 0 || !EndsWith(name, extension)) return false;
  // Any number of digits counts, since PartPath pads to four but grows beyond that.
  for (std::size_t i = stem.size(); i < name.size() - extension.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Makes different spellings comparable, so "./run.csv" and "run.csv" give one path. The file need
// not exist yet; if resolving fails, the path is used as given.
fs::path Canonical(const std::string& path) {
  std::error_code ignored;
  fs::path full = fs::weakly_canonical(fs::absolute(path, ignored), ignored);
  return full.empty() ? fs::path(path) : full;
}

}  // namespace

bool IsStandardOutput(const std::string& path) {
  return path.empty() || path == "-";
}

bool IsDeviceOrPipe(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A path that cannot be examined or does not exist counts as an ordinary file.
  return !error &&
         (status.type() == fs::file_type::character || status.type() == fs::file_type::fifo);
}

std::string ChosenFormat(const std::string& path, const std::string& format) {
  if (!format.empty()) return format;
  // The device test precedes the HDF5 one, so a named pipe called "live.h5" gets CSV. Endings are
  // matched case-sensitively.
  if (IsStandardOutput(path) || EndsWith(path, ".csv") || IsDeviceOrPipe(path)) return "csv";
  if (EndsWith(path, ".h5") || EndsWith(path, ".hdf5")) return "hdf5";
  if (EndsWith(path, ".f64")) return "f64";
  ThrowUsage("-o " + path +
             ": cannot tell the format from the name; name it .csv, .h5 or .f64, "
             "or give --format csv|hdf5|f64");
}

std::string PartPath(const std::string& path, unsigned part) {
  const fs::path p(path);
  char number[16];
  // Four digits is a minimum width: 12 gives "-0012", 10000 gives "-10000". The largest 32-bit
  // number still fits the buffer.
  std::snprintf(number, sizeof number, "-%04u", part);
  return (p.parent_path() / (p.stem().string() + number + p.extension().string())).string();
}

void CheckOutput(const NamedOutput& output, bool overwrite, bool split) {
  if (IsStandardOutput(output.path)) return;
  const std::string& path = output.path;
  const std::string named = output.option + " " + path;
  std::error_code error;
  const fs::path folder = FolderOf(path);
  if (!fs::is_directory(folder, error)) {
    ThrowUsage("cannot write " + path + ": " + std::strerror(ENOENT) + " (there is no folder " +
               folder.string() + ")");
  }
  if (fs::is_directory(path, error)) ThrowUsage(named + ": that is a folder, not a file");
  if (overwrite || IsDeviceOrPipe(path)) return;  // a device or pipe holds nothing to lose
  if (!split) {
    // Looks at the link itself, so a symbolic link whose target is missing still counts as
    // existing.
    if (fs::exists(fs::symlink_status(path, error))) {
      ThrowUsage(named + ": the file exists; give --overwrite to replace it");
    }
    return;
  }
  // A split run writes only numbered names, so a file at the plain path is no obstacle; a leftover
  // part with any number is.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (IsPartName(name, path)) {
      ThrowUsage(named + ": part " + (folder / name).string() +
                 " exists; give --overwrite to replace the parts");
    }
  }
}

void CheckDistinct(const std::vector<NamedOutput>& outputs, const std::string& splitPath) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (IsStandardOutput(outputs[i].path)) continue;
    const fs::path a = Canonical(outputs[i].path);
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (IsStandardOutput(outputs[j].path)) continue;
      const fs::path b = Canonical(outputs[j].path);
      // The part test looks only at outputs after the split one, so the split output must come
      // first in the list. With -o run.csv split, a later run-0002.csv in the same folder clashes.
      const bool clash = a == b || (!splitPath.empty() && outputs[i].path == splitPath &&
                                    b.parent_path() == Canonical(splitPath).parent_path() &&
                                    IsPartName(b.filename().string(), splitPath));
      if (clash) {
        ThrowUsage(outputs[i].option + " " + outputs[i].path + " and " + outputs[j].option + " " +
                   outputs[j].path + " are the same file; give each output a file of its own");
      }
    }
  }
}

}  // namespace axitool
