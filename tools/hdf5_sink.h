// HDF5 output: one chunked dataset "acquisition" of shape (channels, samples) that grows
// block by block, with the run's description as attributes (see docs/tool.md).
#ifndef AXI_TOOL_HDF5_SINK_H
#define AXI_TOOL_HDF5_SINK_H

#include <cstdint>
#include <memory>
#include <string>

#include "sample_block.h"

namespace axitool {

// Whether this build writes HDF5 (the Windows build leaves it out).
bool Hdf5Available();

// The sink; a usage error when HDF5 is not built in.
std::unique_ptr<SampleSink> MakeHdf5Sink(const std::string& path);

}  // namespace axitool

#endif
