// Raw recording (--format f64): the scans one after the other, each the channels' values as
// little-endian IEEE 754 doubles, nothing else; for programs that map or pipe the samples
// (numpy.fromfile(path, "<f8").reshape(-1, channels)). After a failed write the file is cut
// back to its last whole scan.
#include <cstring>
#include <vector>

#include "output_file.h"
#include "record_writer.h"
#include "tool_error.h"

namespace axitool {

namespace {

bool HostIsLittleEndian() {
  const uint16_t one = 1;
  unsigned char first = 0;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

class F64Writer : public RecordWriter {
 public:
  F64Writer(const std::string& path, const RunInfo& run, bool replace)
      : file_(path, replace, true), channels_(run.channels.size()) {}

  void Write(const SampleBlock& block) override {
    // Channel-major in, scan-major out.
    bytes_.resize(static_cast<std::size_t>(block.scans) * block.channels * sizeof(double));
    unsigned char* out = bytes_.data();
    const bool swap = !HostIsLittleEndian();
    for (unsigned s = 0; s < block.scans; ++s) {
      for (unsigned c = 0; c < block.channels; ++c) {
        const double value = block.Value(c, s);
        std::memcpy(out, &value, sizeof value);
        if (swap) {
          for (std::size_t i = 0; i < sizeof value / 2; ++i) std::swap(out[i], out[7 - i]);
        }
        out += sizeof value;
      }
    }
    try {
      file_.Write(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    } catch (const ToolError&) {
      scans_ = file_.Size() / ScanBytes();
      throw;
    }
    scans_ += block.scans;
  }

  void Flush() override { file_.Sync(); }

  void Close() override {
    file_.Sync();
    file_.Close();
  }

  void Abandon() override { file_.Abandon(scans_ * ScanBytes()); }

  uint64_t Scans() const override { return scans_; }

 private:
  uint64_t ScanBytes() const { return channels_ * sizeof(double); }

  OutputFile file_;
  uint64_t channels_;
  std::vector<unsigned char> bytes_;
  uint64_t scans_ = 0;
};

}  // namespace

std::unique_ptr<RecordWriter> OpenF64Writer(const std::string& path, const RunInfo& run,
                                            bool replace) {
  return std::make_unique<F64Writer>(path, run, replace);
}

}  // namespace axitool
