// Reads one channel of a recording the axi tool wrote, for the signal shape
// `recording`: CSV (a header "time (s) from <start> at <rate> Hz,ai0 (V),...", then one
// row per scan) or HDF5 (the dataset /acquisition, channels x samples, with its
// attributes rate_hz, channels and resolution_bits), told apart by the file's first bytes.
// HDF5 is read where the driver was built with libhdf5 (not on Windows).
#ifndef VXSIM_RECORDING_FILE_H
#define VXSIM_RECORDING_FILE_H

#include <cstddef>
#include <string>
#include <vector>

namespace vxsim {

// Samples one channel of a recording may hold (128 MiB of doubles).
constexpr std::size_t kMostRecordingSamples = std::size_t{1} << 24;

struct Recording {
  double rate = 0.0;           // samples per second, from the file
  std::vector<double> values;  // volts, in file order
};

// Channel `channel` of the board (column aiN, HDF5 channels entry N). `resolution`: the
// subsystem's, which an HDF5 file's resolution_bits must equal. On failure the reason
// goes to `error`.
bool ReadRecording(const std::string& path, int channel, int resolution, Recording& out,
                   std::string& error);

}  // namespace vxsim

#endif
