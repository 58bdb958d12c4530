#include "recording.h"

#include <cstdio>

#include "record_writer.h"
#include "tool_error.h"

namespace axitool::panel {

std::string Recording::CheckedPath(const std::string& name) {
  if (!Hdf5Available()) ThrowUsage("this build of axi writes no HDF5 files, so it cannot record");
  const bool plain = !name.empty() && name.size() <= 200 &&
                     name.find_first_of("/\\:") == std::string::npos && name[0] != '.';
  const bool h5 = name.size() > 3 && name.compare(name.size() - 3, 3, ".h5") == 0;
  if (!plain || !h5) {
    ThrowUsage("record to \"" + name +
               "\": give a plain file name ending in .h5; it is written in the folder axi panel "
               "was started in");
  }
  if (std::FILE* existing = std::fopen(name.c_str(), "rb")) {
    std::fclose(existing);
    ThrowUsage("record to \"" + name + "\": the file exists; choose another name");
  }
  return name;
}

Recording::Recording(const std::string& path, const RunInfo& run)
    : path_(path), writer_(OpenHdf5Writer(path, run, false)) {}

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
  writer_->Write(block);
  scans_ += block.scans;
}

void Recording::End() {
  ended_ = true;
  writer_->Close();
}

}  // namespace axitool::panel
