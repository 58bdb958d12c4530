/*
 * Writes a run to an HDF5 file as one two-dimensional dataset, a row per channel, that is widened
 * for each block of samples. The file is created when the sink is made; Begin then creates the
 * dataset and its attributes, Write appends blocks, and End flushes and closes. They must be
 * called in that order, since Write and End build on the handles and the channel count set
 * earlier. A sink dropped before End still closes its handles in the destructor.
 */
#include "hdf5_sink.h"

#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "tool_error.h"

namespace axitool {

namespace {

constexpr const char* kDatasetName = "acquisition";
constexpr hsize_t kChunkValues = 1 << 16;  // about 512 KiB of doubles per chunk

class Hdf5Sink : public SampleSink {
 public:
  explicit Hdf5Sink(const std::string& path) : path_(path) {
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // failures are reported as tool errors
    // Cleared so that a value left by an earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    file_ = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    // HDF5 opens the file with the system's open: its errno is the reason.
    if (file_ < 0) {
      ThrowUsage("cannot create HDF5 file " + path +
                 (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
    }
  }

  // A destructor must not throw, so the result of the close is dropped here; End is where a failed
  // close is reported. After End both handles are -1 and this does nothing.
  ~Hdf5Sink() override { Close(); }

  void Begin(const RunInfo& run) override {
    channels_ = static_cast<hsize_t>(run.channels.size());
    const hsize_t dims[2] = {channels_, 0};
    const hsize_t maxDims[2] = {channels_, H5S_UNLIMITED};
    // A chunk spans all channels: 4 channels give 65536 / 4 = 16384 samples each. The minimum of 1
    // covers more channels than values in a chunk, since HDF5 refuses a chunk dimension of zero.
    const hsize_t chunk[2] = {channels_, std::max<hsize_t>(1, kChunkValues / channels_)};
    const hid_t space = H5Screate_simple(2, dims, maxDims);
    const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
    // HDF5 allows a dataset with an unlimited dimension only in chunked layout.
    H5Pset_chunk(properties, 2, chunk);
    dataset_ = H5Dcreate2(file_, kDatasetName, H5T_IEEE_F64LE, space, H5P_DEFAULT, properties,
                          H5P_DEFAULT);
    H5Pclose(properties);
    H5Sclose(space);
    if (dataset_ < 0) Fail("cannot create the dataset");

    WriteText("board", run.board);
    WriteText("model", run.model);
    WriteText("subsystem", run.subsystem);
    WriteText("units", run.units);
    WriteText("time_units", "s");
    WriteText("input_configuration", run.inputConfiguration);
    WriteText("start_time", run.startTime);
    // Numbers are stored as one-dimensional arrays even when there is one value, whereas single
    // texts are scalar attributes. Readers of the file see that difference.
    WriteDoubles("rate_hz", {run.rate});
    WriteDoubles("range_v", {run.rangeMin, run.rangeMax});
    WriteInts("gain", {run.gain});
    WriteInts("resolution_bits", {run.resolution});
    WriteInts("channels", run.channels);
    WriteTexts("channel_names", run.channelNames);
  }

  void Write(const SampleBlock& block) override {
    // With 2 channels, 1000 samples written and a block of 500 scans, the dataset grows to 2 x
    // 1500 and the block lands at column 1000. The file selection is taken after growing, because
    // the new columns must exist in it.
    const hsize_t newSize[2] = {channels_, written_ + block.scans};
    if (H5Dset_extent(dataset_, newSize) < 0) Fail("cannot grow the dataset");
    const hid_t fileSpace = H5Dget_space(dataset_);
    const hsize_t fileStart[2] = {0, written_};
    const hsize_t count[2] = {channels_, block.scans};
    H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, fileStart, nullptr, count, nullptr);
    // The block is channel-major with rows of `stride` samples: select its first `scans`.
    const hsize_t memoryDims[2] = {channels_, block.stride};
    // A stride of 1000 with 500 scans puts the second channel at element 1000 of the data, and the
    // unused 500 elements of each row are skipped.
    const hid_t memorySpace = H5Screate_simple(2, memoryDims, nullptr);
    const hsize_t memoryStart[2] = {0, 0};
    H5Sselect_hyperslab(memorySpace, H5S_SELECT_SET, memoryStart, nullptr, count, nullptr);
    const herr_t status =
        H5Dwrite(dataset_, H5T_NATIVE_DOUBLE, memorySpace, fileSpace, H5P_DEFAULT, block.data);
    H5Sclose(memorySpace);
    H5Sclose(fileSpace);
    if (status < 0) Fail("cannot write samples");
    written_ += block.scans;
  }

  void End() override {
    // Data may still be buffered, so a full disk can show up as late as this flush or the close;
    // both are therefore checked.
    if (file_ >= 0 && H5Fflush(file_, H5F_SCOPE_GLOBAL) < 0) Fail("cannot flush the file");
    if (!Close()) ThrowRunTime("writing " + path_ + " failed: cannot close the file");
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    ThrowRunTime("writing " + path_ + " failed: " + what);
  }

  bool Close() {
    bool ok = true;
    // The close call stands left of the && so that it runs even after an earlier failure. The
    // dataset goes before the file, because HDF5 keeps a file open while objects in it are.
    // Resetting the handles makes a second call harmless.
    if (dataset_ >= 0) ok = H5Dclose(dataset_) >= 0 && ok;
    if (file_ >= 0) ok = H5Fclose(file_) >= 0 && ok;
    dataset_ = -1;
    file_ = -1;
    return ok;
  }

  // Takes over the dataspace and closes it whether or not the write worked; the type stays the
  // caller's to close. The same type describes the stored value and the memory it is read from.
  void WriteAttribute(const char* name, hid_t type, hid_t space, const void* data) {
    const hid_t attribute = H5Acreate2(dataset_, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
    const bool ok = attribute >= 0 && H5Awrite(attribute, type, data) >= 0;
    if (attribute >= 0) H5Aclose(attribute);
    H5Sclose(space);
    if (!ok) Fail(std::string("cannot write attribute ") + name);
  }

  void WriteDoubles(const char* name, const std::vector<double>& values) {
    const hsize_t size = values.size();
    WriteAttribute(name, H5T_NATIVE_DOUBLE, H5Screate_simple(1, &size, nullptr), values.data());
  }

  void WriteInts(const char* name, const std::vector<int>& values) {
    const hsize_t size = values.size();
    WriteAttribute(name, H5T_NATIVE_INT, H5Screate_simple(1, &size, nullptr), values.data());
  }

  void WriteText(const char* name, const std::string& text) { WriteTexts(name, {text}, true); }

  // Variable-length UTF-8 strings: one (a scalar attribute) or a list.
  void WriteTexts(const char* name, const std::vector<std::string>& texts, bool scalar = false) {
    // HDF5 takes variable-length strings as an array of char pointers. These point into texts,
    // which outlives the write.
    std::vector<const char*> pointers;
    for (const std::string& text : texts) pointers.push_back(text.c_str());
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    H5Tset_cset(type, H5T_CSET_UTF8);
    const hsize_t size = texts.size();
    const hid_t space = scalar ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &size, nullptr);
    WriteAttribute(name, type, space, pointers.data());
    H5Tclose(type);
  }

  std::string path_;
  hid_t file_ = -1;
  hid_t dataset_ = -1;
  hsize_t channels_ = 0;
  // Samples per channel stored so far, which is also the column where the next block starts.
  hsize_t written_ = 0;
};

}  // namespace

bool Hdf5Available() {
  return true;
}

std::unique_ptr<SampleSink> MakeHdf5Sink(const std::string& path) {
  return std::make_unique<Hdf5Sink>(path);
}

}  // namespace axitool
