// One file of a recording, in one format. The recorder hands it blocks, asks it to flush on
// its period and closes it; after a failed write it abandons it, keeping what reached the
// file in a form the format's readers open.
#ifndef AXI_TOOL_RECORD_RECORD_WRITER_H
#define AXI_TOOL_RECORD_RECORD_WRITER_H

#include <cstdint>
#include <memory>
#include <string>

#include "sample_block.h"

namespace axitool {

class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  // Each throws a run-time error naming the file and the system's reason.
  virtual void Write(const SampleBlock& block) = 0;
  virtual void Flush() = 0;  // written data readable by others and on the disk
  virtual void Close() = 0;  // flushes and closes
  // After a failure: keeps the complete scans that reached the file, closes, never throws.
  virtual void Abandon() = 0;
  // Scans in the file (after a Flush, Close or Abandon: what a reader finds there).
  virtual uint64_t Scans() const = 0;
};

// Opens the file at once: only call once every check has passed. `run.startTime`,
// `run.firstScan` and `run.part` describe this file. `replace`: an existing file may be
// replaced (else the open fails rather than touch it).
std::unique_ptr<RecordWriter> OpenCsvWriter(const std::string& path, const RunInfo& run,
                                            bool replace);
std::unique_ptr<RecordWriter> OpenF64Writer(const std::string& path, const RunInfo& run,
                                            bool replace);
// A usage error in builds without HDF5 (see Hdf5Available).
std::unique_ptr<RecordWriter> OpenHdf5Writer(const std::string& path, const RunInfo& run,
                                             bool replace);
bool Hdf5Available();

}  // namespace axitool

#endif
