/*
 * Reads recordings back into memory for the tests to check: the "acquisition" dataset of an HDF5
 * file with its attributes, CSV text as a table of numbers, and ISO start times as seconds. The
 * two HDF5 readers open the file by path on each call and close their handles before returning, so
 * a test can poll a file that another process is still writing. Small helpers fetch one attribute
 * each and give an empty or zero value when it is missing. Without AXI_TOOL_HDF5 both readers
 * still link, but report an unopened recording and 0 scans.
 */
#include "recorded_file.h"

#include <cmath>
#include <ctime>
#include <regex>

#include "tool_runner.h"

#ifdef AXI_TOOL_HDF5
#include <hdf5.h>
#endif

namespace tooltest {

#ifdef AXI_TOOL_HDF5
namespace {

// A variable-length text attribute ("" when it is missing or of another type).
std::string Text(hid_t dataset, const char* name) {
  const hid_t attribute = H5Aopen(dataset, name, H5P_DEFAULT);
  if (attribute < 0) return "";
  const hid_t type = H5Aget_type(attribute);
  std::string text;
  // Only a variable-length string is read through a char pointer; the library allocates the text
  // and H5free_memory gives it back once it has been copied.
  if (H5Tis_variable_str(type) > 0) {
    char* value = nullptr;
    if (H5Aread(attribute, type, &value) >= 0 && value != nullptr) text = value;
    H5free_memory(value);
  }
  H5Tclose(type);
  H5Aclose(attribute);
  return text;
}

std::vector<double> Doubles(hid_t dataset, const char* name) {
  const hid_t attribute = H5Aopen(dataset, name, H5P_DEFAULT);
  if (attribute < 0) return {};
  const hid_t space = H5Aget_space(attribute);
  // The dataspace gives the number of values, so an attribute holding one number yields a vector
  // of size 1, which is what the rate check in ReadHdf5 relies on.
  std::vector<double> values(static_cast<std::size_t>(H5Sget_simple_extent_npoints(space)));
  H5Aread(attribute, H5T_NATIVE_DOUBLE, values.data());
  H5Sclose(space);
  H5Aclose(attribute);
  return values;
}

std::vector<std::string> Texts(hid_t dataset, const char* name) {
  const hid_t attribute = H5Aopen(dataset, name, H5P_DEFAULT);
  if (attribute < 0) return {};
  const hid_t space = H5Aget_space(attribute);
  std::vector<char*> values(static_cast<std::size_t>(H5Sget_simple_extent_npoints(space)));
  const hid_t type = H5Aget_type(attribute);
  H5Aread(attribute, type, values.data());
  std::vector<std::string> texts(values.begin(), values.end());
  // The strings were allocated by HDF5, so they are released with the type and space they were
  // read with, after the copies and before those handles close.
  H5Dvlen_reclaim(type, space, H5P_DEFAULT, values.data());
  H5Tclose(type);
  H5Sclose(space);
  H5Aclose(attribute);
  return texts;
}

// `type` must describe T in memory, since H5Aread writes straight into the value. A missing
// attribute gives T{}, so 0 for a number.
template <typename T>
T Number(hid_t dataset, const char* name, hid_t type) {
  T value{};
  const hid_t attribute = H5Aopen(dataset, name, H5P_DEFAULT);
  if (attribute < 0) return value;
  H5Aread(attribute, type, &value);
  H5Aclose(attribute);
  return value;
}

}  // namespace

Hdf5Recording ReadHdf5(const std::string& path, bool swmr) {
  Hdf5Recording r;
  // A failed open is a normal result here, so HDF5's automatic error printing is turned off.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  const hid_t file =
      H5Fopen(path.c_str(), H5F_ACC_RDONLY | (swmr ? H5F_ACC_SWMR_READ : 0), H5P_DEFAULT);
  if (file < 0) return r;
  const hid_t dataset = H5Dopen2(file, "acquisition", H5P_DEFAULT);
  if (dataset >= 0) {
    const hid_t space = H5Dget_space(dataset);
    hsize_t dims[2] = {0, 0};
    if (H5Sget_simple_extent_ndims(space) == 2) {
      H5Sget_simple_extent_dims(space, dims, nullptr);
      r.channels = dims[0];
      r.scans = dims[1];
      r.values.resize(r.channels * r.scans);
      // An empty dataset counts as opened without a read. With 2 channels of 1000 scans, channel 1
      // starts at values[1000].
      r.opened = r.values.empty() || H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL,
                                             H5P_DEFAULT, r.values.data()) >= 0;
    }
    H5Sclose(space);
    r.channelNames = Texts(dataset, "channel_names");
    r.startTime = Text(dataset, "start_time");
    const std::vector<double> rate = Doubles(dataset, "rate_hz");
    r.rate = rate.size() == 1 ? rate[0] : std::nan("");
    r.firstScan = Number<uint64_t>(dataset, "first_scan", H5T_NATIVE_UINT64);
    r.range = Doubles(dataset, "range_v");
    r.units = Text(dataset, "units");
    r.board = Text(dataset, "board");
    r.model = Text(dataset, "model");
    H5Dclose(dataset);
  }
  H5Fclose(file);
  return r;
}

std::size_t Hdf5Scans(const std::string& path) {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY | H5F_ACC_SWMR_READ, H5P_DEFAULT);
  if (file < 0) return 0;
  std::size_t scans = 0;
  const hid_t dataset = H5Dopen2(file, "acquisition", H5P_DEFAULT);
  if (dataset >= 0) {
    const hid_t space = H5Dget_space(dataset);
    hsize_t dims[2] = {0, 0};
    if (H5Sget_simple_extent_dims(space, dims, nullptr) == 2) scans = dims[1];
    H5Sclose(space);
    H5Dclose(dataset);
  }
  H5Fclose(file);
  return scans;
}
#else
Hdf5Recording ReadHdf5(const std::string&, bool) {
  return {};
}
std::size_t Hdf5Scans(const std::string&) {
  return 0;
}
#endif

CsvTable ReadCsv(const std::string& text) {
  CsvTable table;
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty()) return table;
  table.header = Split(lines.front(), ',');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<double> row;
    // std::stod throws on an item that does not start with a number; rows of different lengths are
    // kept as they are.
    for (const std::string& item : Split(lines[i], ',')) row.push_back(std::stod(item));
    table.rows.push_back(row);
  }
  return table;
}

double IsoSeconds(const std::string& text) {
  std::smatch m;
  if (!std::regex_match(text, m,
                        std::regex(R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(\.\d+)?Z)"))) {
    return std::nan("");
  }
  std::tm t{};
  // std::tm counts years from 1900 and months from 0: 2024-05 becomes 124 and 4.
  t.tm_year = std::stoi(m[1]) - 1900;
  t.tm_mon = std::stoi(m[2]) - 1;
  t.tm_mday = std::stoi(m[3]);
  t.tm_hour = std::stoi(m[4]);
  t.tm_min = std::stoi(m[5]);
  t.tm_sec = std::stoi(m[6]);
  // timegm takes the fields as UTC, as the Z says. The fraction ".789012" is parsed as "0.789012".
  return static_cast<double>(timegm(&t)) + (m[7].matched ? std::stod("0" + m[7].str()) : 0.0);
}

}  // namespace tooltest
