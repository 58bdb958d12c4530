/*
 * Checks the name of a recording file and sees that its recorder is ended only once. Write()
 * passes blocks on and counts their scans; End() can come from the owner, from a failed write or
 * from the destructor, and ended_ makes the later calls do nothing.
 */
#include "recording.h"

#include <cstdio>

#include "record_writer.h"
#include "tool_error.h"

namespace axitool::panel {

std::string Recording::CheckedPath(const std::string& name) {
  if (!Hdf5Available()) ThrowUsage("this build of axi writes no HDF5 files, so it cannot record");
  const bool plain = !name.empty() && name.size() <= 200 &&
                     name.find_first_of("/\\:") == std::string::npos && name[0] != '.';
  // More than three characters, so ".h5" alone is no name; "run.h5" passes.
  const bool h5 = name.size() > 3 && name.compare(name.size() - 3, 3, ".h5") == 0;
  if (!plain || !h5) {
    ThrowUsage("record to \"" + name +
               "\": give a plain file name ending in .h5; it is written in the folder axi panel "
               "was started in");
  }
  // Opened for reading only, so the test leaves an existing file's content untouched.
  if (std::FILE* existing = std::fopen(name.c_str(), "rb")) {
    std::fclose(existing);
    ThrowUsage("record to \"" + name + "\": the file exists; choose another name");
  }
  return name;
}

namespace {

RecordSettings Hdf5File(const std::string& path) {
  RecordSettings settings;
  settings.output = path;
  settings.format = "hdf5";
  return settings;
}

}  // namespace

Recording::Recording(const std::string& path, const RunInfo& run)
    : path_(path), recorder_(Hdf5File(path), {}) {
  recorder_.Begin(run);
}

Recording::~Recording() {
  if (!ended_) {
    try {
      End();
    } catch (const ToolError&) {
      // Reported by End() when the owner ends it; here only the file is closed.
    }
  }
}

void Recording::Write(const SampleBlock& block) {
  recorder_.Write(block);
  if (recorder_.Failed()) End();  // throws the failure, once
  scans_ += block.scans;
}

void Recording::End() {
  if (ended_) return;
  // Set before the call: if recorder_.End() throws, the destructor does not try again.
  ended_ = true;
  recorder_.End();
}

}  // namespace axitool::panel
