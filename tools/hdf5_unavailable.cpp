// Builds without libhdf5 (the Windows build): HDF5 output is refused with a message.
#ifndef AXI_TOOL_HDF5
#include "hdf5_sink.h"
#include "tool_error.h"

namespace axitool {

bool Hdf5Available() {
  return false;
}

std::unique_ptr<SampleSink> MakeHdf5Sink(const std::string& path) {
  ThrowUsage("cannot write " + path +
             ": this build of axi has no HDF5 output (the Windows "
             "build leaves it out); write CSV instead");
}

}  // namespace axitool
#endif
