// HDF5 recording: one chunked dataset "acquisition" of shape (channels, scans) that grows
// block by block, the run's description in its attributes (see docs/tool.md).
//
// The file is written in HDF5's single-writer/multiple-reader (SWMR) mode: once the
// dataset and its attributes exist the writer switches to SWMR writing, after which the
// library orders every write of the file's structure so that the file on disk is always
// one a reader can open. Each flush makes the samples so far part of it. So readers
// (h5py's swmr=True) follow the file while it grows, and a writer killed at any moment
// leaves a file holding everything up to its last flush.
#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "output_file.h"
#include "record_writer.h"
#include "tool_error.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace axitool {

namespace {

constexpr const char* kDatasetName = "acquisition";
constexpr hsize_t kChunkValues = 1 << 16;  // 512 KiB of doubles per chunk
// The metadata cache's size: small and fixed, so a long run's memory stays flat.
constexpr size_t kMetadataCacheBytes = 2 * 1024 * 1024;
// Room kept free for the metadata a flush and the close write.
constexpr uint64_t kMetadataRoom = 128 * 1024;

// The system's reason for the failure on HDF5's error stack ("No space left on device"),
// else the library's own description.
herr_t FindReason(unsigned, const H5E_error2_t* error, void* data) {
  auto* reason = static_cast<std::string*>(data);
  if (error->desc == nullptr) return 0;
  const std::string desc = error->desc;
  const std::string marker = "error message = '";
  const std::size_t at = desc.find(marker);
  if (at != std::string::npos) {
    const std::size_t end = desc.find('\'', at + marker.size());
    *reason =
        desc.substr(at + marker.size(), end == std::string::npos ? end : end - at - marker.size());
    return 1;  // the lowest cause is the one to report
  }
  if (reason->empty()) *reason = desc;
  return 0;
}

std::string LastReason(const char* what) {
  const int error = errno;
  std::string reason;
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, FindReason, &reason);
  H5Eclear2(H5E_DEFAULT);
  if (reason.empty() && error != 0) reason = std::strerror(error);
  return std::string(what) + (reason.empty() ? "" : " (" + reason + ")");
}

class Hdf5Writer : public RecordWriter {
 public:
  Hdf5Writer(const std::string& path, const RunInfo& run, bool replace) : path_(path) {
    try {
      Create(run, replace);
    } catch (const ToolError&) {
      CloseAll();
      throw;
    }
  }

  ~Hdf5Writer() override { CloseAll(); }

  void Write(const SampleBlock& block) override {
    if (block.scans == 0) return;
    ReserveRoom(block.scans);
    const hsize_t newSize[2] = {channels_, written_ + block.scans};
    if (H5Dset_extent(dataset_, newSize) < 0) Fail("cannot grow the dataset");
    extent_ = written_ + block.scans;
    const hid_t fileSpace = H5Dget_space(dataset_);
    const hsize_t fileStart[2] = {0, written_};
    const hsize_t count[2] = {channels_, block.scans};
    H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, fileStart, nullptr, count, nullptr);
    // The block is channel-major with rows of `stride` samples: select its first `scans`.
    const hsize_t memoryDims[2] = {channels_, block.stride};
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

  void Flush() override {
    errno = 0;
    if (H5Dflush(dataset_) < 0) Fail("cannot flush the file");
    flushed_ = written_;
    SyncToDisk();
  }

  void Close() override {
    Flush();
    errno = 0;
    const bool ok = CloseAll();
    if (!ok) Fail("cannot close the file");
  }

  void Abandon() override {
    if (!broken_ && file_ >= 0) {
      // Nothing the library wrote failed (the recording ended before the disk filled up,
      // or for another file's failure): close as usual.
      try {
        Close();
        return;
      } catch (const ToolError&) {
        // Broken now: fall through and keep what the last flush made durable.
      }
    }
    // Cut the dataset back to what the last flush made durable (a change in place, which
    // a full disk still takes), then close; the file's own word on its length is what
    // counts, so read it back.
    if (dataset_ >= 0 && extent_ != flushed_) {
      const hsize_t size[2] = {channels_, flushed_};
      if (H5Dset_extent(dataset_, size) >= 0) extent_ = flushed_;
      H5Dflush(dataset_);
    }
    CloseAll();
    H5Eclear2(H5E_DEFAULT);
    const hid_t file = H5Fopen(path_.c_str(), H5F_ACC_RDONLY | H5F_ACC_SWMR_READ, H5P_DEFAULT);
    if (file >= 0) {
      const hid_t dataset = H5Dopen2(file, kDatasetName, H5P_DEFAULT);
      const hid_t space = dataset >= 0 ? H5Dget_space(dataset) : -1;
      hsize_t dims[2] = {0, 0};
      if (space >= 0 && H5Sget_simple_extent_dims(space, dims, nullptr) == 2) {
        flushed_ = std::min<hsize_t>(dims[1], written_);
      }
      if (space >= 0) H5Sclose(space);
      if (dataset >= 0) H5Dclose(dataset);
      H5Fclose(file);
    }
    H5Eclear2(H5E_DEFAULT);
  }

  uint64_t Scans() const override { return flushed_; }

 private:
  void Create(const RunInfo& run, bool replace) {
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // failures are reported as tool errors
    channels_ = static_cast<hsize_t>(run.channels.size());
    // SWMR needs the newest file format; a fixed metadata cache keeps memory flat.
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    H5Pset_libver_bounds(access, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
    H5AC_cache_config_t cache{};
    cache.version = H5AC__CURR_CACHE_CONFIG_VERSION;
    H5Pget_mdc_config(access, &cache);
    cache.set_initial_size = true;
    cache.initial_size = kMetadataCacheBytes;
    cache.max_size = kMetadataCacheBytes;
    cache.min_size = std::min(cache.min_size, kMetadataCacheBytes);
    H5Pset_mdc_config(access, &cache);
    errno = 0;
    file_ = H5Fcreate(path_.c_str(), replace ? H5F_ACC_TRUNC : H5F_ACC_EXCL, H5P_DEFAULT, access);
    H5Pclose(access);
    if (file_ < 0) ThrowRunTime("cannot create " + path_ + LastReason(""));

    const hsize_t dims[2] = {channels_, 0};
    const hsize_t maxDims[2] = {channels_, H5S_UNLIMITED};
    chunk_ = std::max<hsize_t>(1, kChunkValues / channels_);
    const hsize_t chunk[2] = {channels_, chunk_};
    const hid_t space = H5Screate_simple(2, dims, maxDims);
    const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_chunk(properties, 2, chunk);
    // A chunk cache for one chunk of writing: the rows are appended, never revisited.
    const hid_t datasetAccess = H5Pcreate(H5P_DATASET_ACCESS);
    H5Pset_chunk_cache(datasetAccess, 101, 4 * kChunkValues * sizeof(double), 1.0);
    dataset_ = H5Dcreate2(file_, kDatasetName, H5T_IEEE_F64LE, space, H5P_DEFAULT, properties,
                          datasetAccess);
    H5Pclose(datasetAccess);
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
    WriteDoubles("rate_hz", {run.rate});
    WriteDoubles("range_v", {run.rangeMin, run.rangeMax});
    WriteInts("gain", {run.gain});
    WriteInts("resolution_bits", {run.resolution});
    WriteInts("channels", run.channels);
    WriteTexts("channel_names", run.channelNames);
    WriteTexts("boards", run.channelBoards);
    WriteUnsigned64("first_scan", run.firstScan);
    WriteInts("part", {static_cast<int>(run.part)});

    // From here on the file on disk stays readable whatever happens to this process.
    if (H5Fstart_swmr_write(file_) < 0) Fail("cannot start SWMR writing");
  }

  [[noreturn]] void Fail(const char* what) {
    broken_ = true;
    ThrowRunTime(WriteFailure(path_, LastReason(what)));
  }

  // HDF5 cannot take back a write that the disk refused half way: the file's length may
  // then count chunks that never reached it. So the recording ends, in order, while the
  // disk still has room for the next block's chunks and the closing metadata.
  void ReserveRoom(hsize_t scans) {
    const hsize_t chunkScans = chunk_;
    const hsize_t newChunks =
        (written_ + scans + chunkScans - 1) / chunkScans - (written_ + chunkScans - 1) / chunkScans;
    const uint64_t needed =
        (newChunks + 1) * chunkScans * channels_ * sizeof(double) + kMetadataRoom;
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(path_, error);
    if (!error && space.available < needed) {
      ThrowRunTime(WriteFailure(path_, std::string(std::strerror(ENOSPC)) + " (" +
                                           std::to_string(space.available / 1024) +
                                           " KiB free; the next samples need " +
                                           std::to_string(needed / 1024) + " KiB)"));
    }
  }

  void SyncToDisk() {
#ifndef _WIN32
    void* handle = nullptr;
    if (H5Fget_vfd_handle(file_, H5P_DEFAULT, &handle) >= 0 && handle != nullptr) {
      if (::fsync(*static_cast<int*>(handle)) != 0 && errno != EINVAL) {
        broken_ = true;
        ThrowRunTime(WriteFailure(path_, std::strerror(errno)));
      }
    }
#endif
  }

  bool CloseAll() {
    bool ok = true;
    if (dataset_ >= 0) ok = H5Dclose(dataset_) >= 0 && ok;
    if (file_ >= 0) ok = H5Fclose(file_) >= 0 && ok;
    dataset_ = -1;
    file_ = -1;
    return ok;
  }

  void WriteAttribute(const char* name, hid_t type, hid_t space, const void* data) {
    const hid_t attribute = H5Acreate2(dataset_, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
    const bool ok = attribute >= 0 && H5Awrite(attribute, type, data) >= 0;
    if (attribute >= 0) H5Aclose(attribute);
    H5Sclose(space);
    if (!ok) Fail((std::string("cannot write attribute ") + name).c_str());
  }

  void WriteDoubles(const char* name, const std::vector<double>& values) {
    const hsize_t size = values.size();
    WriteAttribute(name, H5T_NATIVE_DOUBLE, H5Screate_simple(1, &size, nullptr), values.data());
  }

  void WriteInts(const char* name, const std::vector<int>& values) {
    const hsize_t size = values.size();
    WriteAttribute(name, H5T_NATIVE_INT, H5Screate_simple(1, &size, nullptr), values.data());
  }

  void WriteUnsigned64(const char* name, uint64_t value) {
    WriteAttribute(name, H5T_NATIVE_UINT64, H5Screate(H5S_SCALAR), &value);
  }

  void WriteText(const char* name, const std::string& text) {
    WriteTexts(name, {text}, true);
  }

  // Variable-length UTF-8 strings: one (a scalar attribute) or a list.
  void WriteTexts(const char* name, const std::vector<std::string>& texts, bool scalar = false) {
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
  hsize_t chunk_ = 1;    // scans per chunk
  hsize_t written_ = 0;  // scans written into the dataset
  hsize_t extent_ = 0;   // the dataset's length (past written_ while a write is failing)
  hsize_t flushed_ = 0;  // scans the file holds for a reader
  bool broken_ = false;  // a call of the library failed: its state of the file is in doubt
};

}  // namespace

bool Hdf5Available() {
  return true;
}

std::unique_ptr<RecordWriter> OpenHdf5Writer(const std::string& path, const RunInfo& run,
                                             bool replace) {
  return std::make_unique<Hdf5Writer>(path, run, replace);
}

}  // namespace axitool
