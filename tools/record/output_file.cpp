/*
 * Writes bytes through a raw descriptor and keeps a running count of those accepted. The count is
 * what lets Abandon decide whether a tail must be cut off before closing. Standard output takes
 * the same Write path, but is never truncated, synced or closed here. Calls that fail go through
 * Fail, which turns an error number into an exception carrying the output's name.
 */
#include "output_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "output_paths.h"
#include "tool_error.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#define AXI_WRITE _write
#define AXI_CLOSE _close
#else
#include <unistd.h>
#define AXI_WRITE ::write
#define AXI_CLOSE ::close
#endif

namespace axitool {

std::string WriteFailure(const std::string& path, const std::string& reason) {
  return "writing " + path + " failed: " + reason;
}

OutputFile::OutputFile(const std::string& path, bool replace, bool binary) : name_(path) {
  if (path.empty() || path == "-") {
    name_ = "standard output";
    standardOutput_ = true;
    fd_ = 1;
#ifdef _WIN32
    if (binary) _setmode(1, _O_BINARY);
#endif
    return;
  }
  // A device or pipe is written as it is; a file is created, or emptied when `replace`.
  int flags = O_WRONLY;
  // O_EXCL makes the system itself refuse an existing file, even one created after an earlier
  // check. A device or pipe already exists, so it gets neither flag.
  if (!IsDeviceOrPipe(path)) flags |= O_CREAT | (replace ? O_TRUNC : O_EXCL);
#ifdef _WIN32
  flags |= _O_BINARY;  // rows end in \n on every system
  fd_ = _open(path.c_str(), flags, _S_IREAD | _S_IWRITE);
#else
  (void)binary;
  flags |= O_CLOEXEC;
  fd_ = ::open(path.c_str(), flags, 0666);
#endif
  if (fd_ < 0) ThrowRunTime("cannot create " + path + ": " + std::strerror(errno));
}

OutputFile::~OutputFile() {
  if (fd_ >= 0 && !standardOutput_) AXI_CLOSE(fd_);
}

void OutputFile::Fail(int error) const {
  ThrowRunTime(WriteFailure(name_, std::strerror(error)));
}

void OutputFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const unsigned piece = static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30));
    const auto n = AXI_WRITE(fd_, data, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    // Without this, a call that accepts nothing would repeat forever.
    if (n == 0) Fail(ENOSPC);
    size_ += static_cast<uint64_t>(n);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool OutputFile::Truncate(uint64_t size) {
  if (standardOutput_ || fd_ < 0) return false;
#ifdef _WIN32
  const bool ok = _chsize_s(fd_, static_cast<long long>(size)) == 0;
#else
  const bool ok = ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
#endif
  if (ok) size_ = size;
  return ok;
}

void OutputFile::Sync() {
  if (standardOutput_ || fd_ < 0) return;
#ifdef _WIN32
  if (_commit(fd_) != 0) Fail(errno);
#else
  // EINVAL means the target cannot be synced, as with a pipe, so it is not a failure.
  if (::fsync(fd_) != 0 && errno != EINVAL) Fail(errno);
#endif
}

void OutputFile::Close() {
  if (fd_ < 0 || standardOutput_) {
    fd_ = -1;
    return;
  }
  // Cleared before closing, so the destructor cannot close the same number again when Fail throws.
  const int fd = fd_;
  fd_ = -1;
  if (AXI_CLOSE(fd) != 0) Fail(errno);
}

void OutputFile::Abandon(uint64_t complete) {
  try {
    if (size_ != complete) Truncate(complete);
    Close();
  } catch (const ToolError&) {
    // The caller reports the failure that ended the writing.
  }
}

}  // namespace axitool
