/*
 * Makes the random token, compares a given one with it, and finds a named value in a request's
 * target. The functions share no state, so what QueryValue finds can go straight to TokensEqual.
 */
#include "access_token.h"

#include <random>

namespace axitool::panel {

std::string MakeAccessToken() {
  static const char kDigits[] = "0123456789abcdef";
  std::random_device source;
  std::string token;
  for (int i = 0; i < 8; ++i) {
    unsigned value = source();
    // Four digits from each of 8 draws, lowest first: a draw ending in 0x1a adds "a", then "1".
    for (int j = 0; j < 4; ++j, value >>= 4) token += kDigits[value & 15u];
  }
  return token;
}

bool TokensEqual(std::string_view given, std::string_view expected) {
  // Every byte of the expected token is looked at whatever the given one holds.
  unsigned difference = given.size() == expected.size() ? 0u : 1u;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // A 0 stands in past the end of a shorter token; the size check has already made the result
    // false.
    const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference |= g ^ static_cast<unsigned char>(expected[i]);
  }
  return difference == 0;
}

std::string_view QueryValue(std::string_view target, std::string_view name) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return {};
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    // The first match wins, and the view points into `target`, not decoded.
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return {};
}

}  // namespace axitool::panel
