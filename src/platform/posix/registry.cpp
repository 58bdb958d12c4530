// POSIX stand-in for the registry: one key file of "Name=value" lines.
#include <cctype>
#include <fstream>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace axi::platform {
namespace {

constexpr const char* kDefaultKeyFile = "/etc/sorvik3/3.0.0.0.conf";
// The Win32 codes for the same failures, so callers see the same kind of result.
constexpr int kNotFound = 2;          // ERROR_FILE_NOT_FOUND
constexpr int kInvalidData = 13;      // ERROR_INVALID_DATA
constexpr int kInvalidArgument = 87;  // ERROR_INVALID_PARAMETER

std::string Trim(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) {
    ++first;
  }
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) {
    --last;
  }
  return text.substr(first, last - first);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

int DigitValue(char c, unsigned base) {
  int digit = -1;
  if (c >= '0' && c <= '9') {
    digit = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  }
  return digit >= 0 && static_cast<unsigned>(digit) < base ? digit : -1;
}

// A 32-bit unsigned decimal or 0x-hex number, nothing else.
std::optional<uint32_t> ParseDword(const std::string& text) {
  unsigned base = 10;
  size_t pos = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    pos = 2;
  }
  if (pos >= text.size()) {
    return std::nullopt;
  }
  uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    int digit = DigitValue(text[pos], base);
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * base + static_cast<unsigned>(digit);
    if (value > 0xFFFFFFFFu) {
      return std::nullopt;
    }
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

int ReadRegistryDword(const std::string& /*subKey*/, const std::string& valueName,
                      uint32_t* value) {
  if (value == nullptr) {
    return kInvalidArgument;
  }
  std::string path = GetEnvironment("AXI_REGISTRY_FILE");
  std::ifstream file(path.empty() ? kDefaultKeyFile : path);
  if (!file) {
    return kNotFound;
  }
  // A name given twice takes its last value, as a later line overrides an earlier one.
  std::optional<std::string> found;
  std::string line;
  while (std::getline(file, line)) {
    size_t equals = line.find('=');
    if (equals != std::string::npos && SameName(Trim(line.substr(0, equals)), valueName)) {
      found = Trim(line.substr(equals + 1));
    }
  }
  if (!found) {
    return kNotFound;
  }
  std::optional<uint32_t> number = ParseDword(*found);
  if (!number) {
    return kInvalidData;
  }
  *value = *number;
  return 0;
}

}  // namespace axi::platform
