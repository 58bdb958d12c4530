/*
 * Finds the first run of digits in a token and adds it up in one forward pass.
 */
#include "subsystem/channel_number.h"

#include <cstdint>
#include <limits>

namespace axi {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

int ParseDecimalChannel(const std::string& token) {
  size_t position = 0;
  while (position < token.size() && !IsDigit(token[position])) ++position;
  if (position == token.size()) return -1;
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; position < token.size() && IsDigit(token[position]); ++position) {
    // The capped value gives at most 2147483647 * 10 + 9, which 64 bits hold easily.
    value = value * 10 + (token[position] - '0');
    if (value > kLargest) value = kLargest;  // saturates, so the rest cannot overflow
  }
  return static_cast<int>(value);
}

}  // namespace axi
