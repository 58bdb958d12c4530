// Builds without libhdf5 (the Windows build): HDF5 output is refused with a message.
#ifndef AXI_TOOL_HDF5
#include "record_writer.h"
#include "tool_error.h"

namespace axitool {

bool Hdf5Available() {
  return false;
}

std::unique_ptr<RecordWriter> OpenHdf5Writer(const std::string& path, const RunInfo&, bool) {
  ThrowUsage("cannot write " + path +
             ": this build of axi has no HDF5 output (the Windows "
             "build leaves it out); write CSV instead");
}

}  // namespace axitool
#endif
