// Option pieces several commands share: which board and element, ranges, time-outs.
#ifndef AXI_TOOL_COMMON_OPTIONS_H
#define AXI_TOOL_COMMON_OPTIONS_H

#include <CLI/CLI.hpp>
#include <string>
#include <utility>

namespace axitool {

// The largest element number an option takes (elements count from 0 on a board).
constexpr int kMaxElement = 9999;

struct DeviceOptions {
  std::string board;  // empty: the first board
  int element = 0;
};

void AddDeviceOptions(CLI::App* command, DeviceOptions& options);

// "MIN:MAX" or "X" (meaning -X:X), in volts.
std::pair<double, double> ParseRange(const std::string& text);

// The library counts time-outs in whole seconds: a fraction is rounded up (with a notice
// on stderr), a time-out of 0 or less is refused.
double WholeSecondsTimeout(double seconds);

// Text for help lines that explains the rounding.
inline const char* TimeoutHelpNote() {
  return "the library counts whole seconds, so a fraction is rounded up";
}

}  // namespace axitool

#endif
