// Reading the simulated driver's call log in tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "vxsim.h"

namespace axi::testing_support {

inline std::vector<std::string> CallLines() {
  std::string text(vxSimCallLog(nullptr, 0) + 1, '\0');
  text.resize(vxSimCallLog(&text[0], text.size()));
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

inline std::string CallName(const std::string& line) {
  return line.substr(0, line.find('('));
}

inline bool Succeeded(const std::string& line) {
  return line.size() >= 4 && line.compare(line.size() - 4, 4, " = 0") == 0;
}

// Calls of `function` in the log; only those that succeeded when `succeeded` is set.
inline int CountCalls(const std::string& function, bool succeeded = false) {
  int count = 0;
  for (const std::string& line : CallLines()) {
    if (CallName(line) == function && (!succeeded || Succeeded(line))) ++count;
  }
  return count;
}

inline std::string CallLogText() {
  std::string text;
  for (const std::string& line : CallLines()) text += line + "\n";
  return text;
}

}  // namespace axi::testing_support
