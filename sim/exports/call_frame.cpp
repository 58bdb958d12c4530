/*
 * Copies a text into a caller's fixed buffer and ends it with a zero; a text cut to fit still
 * returns VX_OK.
 */
#include "exports/call_frame.h"

#include <cstring>

namespace vxsim {

int CopyText(const std::string& text, char* buffer, unsigned capacity) {
  if (buffer == nullptr || capacity == 0) {
    return Fail(VXE_INVALID_ARGUMENT, "no room for the text (null buffer or capacity 0)");
  }
  // With capacity 4, "hello" becomes "hel" and the zero; capacity 0 is refused above, so capacity
  // - 1 cannot wrap.
  const std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return VX_OK;
}

}  // namespace vxsim
