/*
 * Loads one channel of samples and its rate into a Recording. ReadRecording compares the first
 * eight bytes with the HDF5 signature and hands over to ReadHdf5 or, from the start of the file
 * again, to ReadCsv. Both check the header or attributes before taking samples, and on failure
 * leave a phrase without the file's name in `error`. ReadCsv appends to the values it is given, so
 * `out` should arrive empty; after a failure it may be partly filled.
 */
#include "description/recording_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>

#ifdef VXSIM_WITH_HDF5
#include <hdf5.h>
#endif

namespace vxsim {
namespace {

// The cells of one CSV row (the tool quotes nothing: its names hold no commas).
std::vector<std::string> Cells(const std::string& line) {
  // An empty line gives one empty cell, so ReadCsv may read names[0] unchecked. "1,,3" gives three
  // cells, the middle one empty.
  std::vector<std::string> cells;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = line.find(',', from);
    cells.push_back(
        line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // The file is open in binary mode, so a CRLF line keeps its \r, and a last header cell "ai1
  // (V)\r" would not match the wanted name.
  if (!cells.empty() && !cells.back().empty() && cells.back().back() == '\r')
    cells.back().pop_back();
  return cells;
}

bool ReadCsv(std::ifstream& file, int channel, Recording& out, std::string& error) {
  std::string line;
  if (!std::getline(file, line)) {
    error = "is empty, not a recording of the axi tool";
    return false;
  }
  const std::vector<std::string> names = Cells(line);
  static const std::regex kTime(R"(time \(s\) from (\S+) at (\S+) Hz)");
  std::smatch match;
  if (!std::regex_match(names[0], match, kTime)) {
    error =
        "has no header \"time (s) from <start> at <rate> Hz,...\": not a CSV recording of "
        "the axi tool";
    return false;
  }
  char* end = nullptr;
  // `end` points into this string, so it must live until *end is tested.
  const std::string rateText = match[2].str();
  out.rate = std::strtod(rateText.c_str(), &end);
  if (*end != '\0' || !std::isfinite(out.rate) || out.rate <= 0.0) {
    error = "gives no rate above 0 in its header";
    return false;
  }
  const std::string wanted = "ai" + std::to_string(channel) + " (V)";
  // Column 0 is the time, so 0 can stand for not found.
  std::size_t column = 0;
  for (std::size_t i = 1; i < names.size() && column == 0; ++i) {
    if (names[i] == wanted) column = i;
  }
  if (column == 0) {
    error = "has no column \"" + wanted + "\" (channel " + std::to_string(channel) + ")";
    return false;
  }
  // The header is row 1 and blank lines count too, so the row in an error is the line number in
  // the file.
  std::size_t row = 1;
  while (std::getline(file, line)) {
    ++row;
    if (line.empty() || line == "\r") continue;
    if (out.values.size() >= kMostRecordingSamples) {
      error = "holds more than the " + std::to_string(kMostRecordingSamples) +
              " samples a recording may have";
      return false;
    }
    const std::vector<std::string> cells = Cells(line);
    // strtod sets errno when out of range but does not clear it. An empty cell also leaves *end at
    // the terminator, hence its own test; a short row is caught first, before a stale `end` is
    // read.
    errno = 0;
    const double value = column < cells.size() ? std::strtod(cells[column].c_str(), &end) : NAN;
    if (column >= cells.size() || cells[column].empty() || *end != '\0' || errno != 0 ||
        !std::isfinite(value)) {
      error = "row " + std::to_string(row) + " has no number in column \"" + wanted + "\"";
      return false;
    }
    out.values.push_back(value);
  }
  // getline ends the loop at the end of the file and on a read error alike; bad() tells them
  // apart.
  if (file.bad()) {
    error = "cannot be read to its end";
    return false;
  }
  return true;
}

#ifdef VXSIM_WITH_HDF5
// Closes an HDF5 identifier when it goes out of scope.
struct Id {
  hid_t id;
  // Must match the kind of `id`, such as H5Sclose for a dataspace. An Id must not be copied, as
  // both copies would close the same identifier.
  herr_t (*close)(hid_t);
  ~Id() {
    if (id >= 0) close(id);
  }
};

// The element count must equal `count` before the read, since H5Aread writes the attribute's whole
// extent into `value`.
bool ReadAttribute(hid_t dataset, const char* name, hid_t type, void* value, std::size_t count) {
  if (H5Aexists(dataset, name) <= 0) return false;
  Id attribute{H5Aopen(dataset, name, H5P_DEFAULT), H5Aclose};
  if (attribute.id < 0) return false;
  Id space{H5Aget_space(attribute.id), H5Sclose};
  if (space.id < 0 || H5Sget_simple_extent_npoints(space.id) != static_cast<hssize_t>(count)) {
    return false;
  }
  return H5Aread(attribute.id, type, value) >= 0;
}

bool ReadHdf5(const std::string& path, int channel, int resolution, Recording& out,
              std::string& error) {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // the reason goes into `error` instead
  Id file{H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose};
  if (file.id < 0) {
    error = "cannot be opened as an HDF5 file";
    return false;
  }
  if (H5Lexists(file.id, "/acquisition", H5P_DEFAULT) <= 0) {
    error = "has no dataset /acquisition: not an HDF5 recording of the axi tool";
    return false;
  }
  Id dataset{H5Dopen2(file.id, "/acquisition", H5P_DEFAULT), H5Dclose};
  // A dataset that failed to open gives -1 here, so one test covers both. The rank is checked
  // before the sizes are fetched because `dims` has room for two.
  Id space{dataset.id < 0 ? -1 : H5Dget_space(dataset.id), H5Sclose};
  hsize_t dims[2] = {0, 0};
  if (space.id < 0 || H5Sget_simple_extent_ndims(space.id) != 2 ||
      H5Sget_simple_extent_dims(space.id, dims, nullptr) < 0) {
    error = "has no two-dimensional /acquisition (channels x samples)";
    return false;
  }
  double rate = 0.0;
  int bits = 0;
  std::vector<int> channels(static_cast<std::size_t>(dims[0]));
  if (!ReadAttribute(dataset.id, "rate_hz", H5T_NATIVE_DOUBLE, &rate, 1) || !std::isfinite(rate) ||
      rate <= 0.0) {
    error = "has no rate_hz above 0 on /acquisition";
    return false;
  }
  if (!ReadAttribute(dataset.id, "resolution_bits", H5T_NATIVE_INT, &bits, 1)) {
    error = "has no resolution_bits on /acquisition";
    return false;
  }
  if (bits != resolution) {
    error = "was recorded at " + std::to_string(bits) + " bits, the subsystem has " +
            std::to_string(resolution);
    return false;
  }
  if (channels.empty() ||
      !ReadAttribute(dataset.id, "channels", H5T_NATIVE_INT, channels.data(), channels.size())) {
    error = "has no channels list on /acquisition";
    return false;
  }
  std::size_t row = channels.size();
  // Runs backwards so that the first of duplicate entries wins: for channel 4 in {4, 7, 4}, row
  // becomes 2, then 0.
  for (std::size_t i = channels.size(); i-- > 0;) {
    if (channels[i] == channel) row = i;
  }
  if (row == channels.size()) {
    error = "has no channel " + std::to_string(channel);
    return false;
  }
  if (dims[1] > kMostRecordingSamples) {
    error = "holds more than the " + std::to_string(kMostRecordingSamples) +
            " samples a recording may have";
    return false;
  }
  out.rate = rate;
  out.values.resize(static_cast<std::size_t>(dims[1]));
  if (dims[1] == 0) return true;
  // One row, all its samples: row 2 of 4 x 1000 gives start {2, 0} and count {1, 1000}.
  const hsize_t start[2] = {row, 0};
  const hsize_t count[2] = {1, dims[1]};
  Id memory{H5Screate_simple(1, &dims[1], nullptr), H5Sclose};
  if (H5Sselect_hyperslab(space.id, H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
      H5Dread(dataset.id, H5T_NATIVE_DOUBLE, memory.id, space.id, H5P_DEFAULT, out.values.data()) <
          0) {
    error = "cannot be read";
    return false;
  }
  return true;
}
#endif

}  // namespace

bool ReadRecording(const std::string& path, int channel, int resolution, Recording& out,
                   std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot be opened: " + std::string(std::strerror(errno));
    return false;
  }
  char magic[8] = {};
  file.read(magic, sizeof magic);
  const bool hdf5 = file.gcount() == 8 && std::memcmp(magic, "\x89HDF\r\n\x1a\n", 8) == 0;
  if (hdf5) {
#ifdef VXSIM_WITH_HDF5
    file.close();
    return ReadHdf5(path, channel, resolution, out, error);
#else
    (void)resolution;
    error = "is HDF5, which this build of the simulated driver does not read (use CSV)";
    return false;
#endif
  }
  // Reading a file shorter than eight bytes sets the fail flag, which would make the seek fail.
  file.clear();
  file.seekg(0);
  return ReadCsv(file, channel, out, error);
}

}  // namespace vxsim
