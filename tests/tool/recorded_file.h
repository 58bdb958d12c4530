// Reading back what the recorder wrote: an HDF5 recording (opened as a SWMR reader, the
// way a file still being written or left by a killed writer is read) and CSV tables.
#ifndef AXI_TESTS_TOOL_RECORDED_FILE_H
#define AXI_TESTS_TOOL_RECORDED_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace tooltest {

struct Hdf5Recording {
  bool opened = false;
  std::size_t channels = 0, scans = 0;
  std::vector<double> values;  // channel-major: values[c * scans + k]
  std::vector<std::string> channelNames;
  std::string startTime;
  double rate = 0.0;  // NaN unless the attribute holds one value
  uint64_t firstScan = 0;
  std::vector<double> range;  // minimum and maximum, in units
  std::string units, board, model;

  double At(std::size_t channel, std::size_t scan) const { return values[channel * scans + scan]; }
};

// `swmr`: open as a reader of a file another process may still be writing. Builds
// without HDF5 return a recording that did not open.
Hdf5Recording ReadHdf5(const std::string& path, bool swmr = true);

// Scans in the file's dataset (0 when it cannot be opened yet).
std::size_t Hdf5Scans(const std::string& path);

struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<double>> rows;
};
CsvTable ReadCsv(const std::string& text);

// "2024-05-01T12:34:56.789012Z" as seconds since 1970 (NaN when it is not that form).
double IsoSeconds(const std::string& text);

}  // namespace tooltest

#endif
