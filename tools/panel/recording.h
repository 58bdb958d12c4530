// The Record button's file: what is acquired goes through the tool's recorder, in the
// layout `axi acquire -o run.h5` writes and with its crash safety (SWMR, a flush every
// second). The panel uses the recorder only through this class.
#ifndef AXI_TOOL_PANEL_RECORDING_H
#define AXI_TOOL_PANEL_RECORDING_H

#include <cstdint>
#include <memory>
#include <string>

#include "recorder.h"
#include "sample_block.h"

namespace axitool::panel {

class Recording {
 public:
  // The file for a name the page sent: a plain file name ending in .h5, in the folder the
  // panel was started in, that does not exist yet. Usage errors otherwise (also when the
  // build writes no HDF5).
  static std::string CheckedPath(const std::string& name);

  Recording(const std::string& path, const RunInfo& run);
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  void Write(const SampleBlock& block);  // throws the write's failure (the file is kept)
  void End();                            // completes the file; throws when it cannot

  const std::string& Path() const { return path_; }
  uint64_t Scans() const { return scans_; }

 private:
  std::string path_;
  Recorder recorder_;
  uint64_t scans_ = 0;
  bool ended_ = false;
};

}  // namespace axitool::panel

#endif
