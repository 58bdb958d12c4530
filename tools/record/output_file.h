// A file (or standard output) written with the system's own calls, so the recorder knows
// exactly how many bytes reached it, can cut a half-written row off after a failed write
// and can push what it wrote to the disk on each flush.
#ifndef AXI_TOOL_RECORD_OUTPUT_FILE_H
#define AXI_TOOL_RECORD_OUTPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace axitool {

class OutputFile {
 public:
  // `path` empty or "-": standard output. Without `replace` an existing file is not
  // touched (the open fails); with it the file is emptied. Throws a run-time error.
  OutputFile(const std::string& path, bool replace, bool binary);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes all of it or throws a run-time error naming the file and the system's reason;
  // Size() then counts the bytes that did reach the file.
  void Write(const char* data, std::size_t size);
  // Cuts the file back to `size` bytes (a file only; standard output is left alone).
  // Returns false when the system refused.
  bool Truncate(uint64_t size);
  void Sync();   // to the disk; throws like Write
  void Close();  // throws like Write
  // After a failed write: cuts the file back to its first `complete` bytes and closes it,
  // without throwing, for the failure that ended the writing is the one reported. Standard
  // output cannot be cut back: its reader sees the stream end in the partial part.
  void Abandon(uint64_t complete);

  uint64_t Size() const { return size_; }
  const std::string& Name() const { return name_; }  // the path, or "standard output"
  bool IsStandardOutput() const { return standardOutput_; }

 private:
  [[noreturn]] void Fail(int error) const;

  std::string name_;
  int fd_ = -1;
  bool standardOutput_ = false;
  uint64_t size_ = 0;
};

// "cannot write PATH: REASON" as one line, the reason from the system's error number.
std::string WriteFailure(const std::string& path, const std::string& reason);

}  // namespace axitool

#endif
