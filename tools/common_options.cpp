#include "common_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "number_format.h"
#include "strict_numbers.h"
#include "tool_error.h"

namespace axitool {

void AddDeviceOptions(CLI::App* command, DeviceOptions& options) {
  command->add_option("-b,--board", options.board, "Board name (default: the first board)");
  AddWholeOption(command, "-e,--element", options.element, "Subsystem element on the board", 0,
                 kMaxElement);
}

namespace {

bool ParseDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(value);
}

}  // namespace

std::pair<double, double> ParseRange(const std::string& text) {
  const std::size_t colon = text.find(':');
  double low = 0.0, high = 0.0;
  bool ok = false;
  if (colon == std::string::npos) {
    ok = ParseDouble(text, high) && high > 0.0;
    low = -high;
  } else {
    ok = ParseDouble(text.substr(0, colon), low) && ParseDouble(text.substr(colon + 1), high) &&
         low < high;
  }
  if (!ok) {
    ThrowUsage("--range " + text +
               ": write MIN:MAX in volts with MIN below MAX (e.g. -10:10), "
               "or one positive number X for -X:X");
  }
  return {low, high};
}

double WholeSecondsTimeout(double seconds) {
  if (!(seconds > 0.0) || !std::isfinite(seconds)) {
    ThrowUsage("--timeout " + Number(seconds) + ": the time-out must be above 0 s");
  }
  const double whole = std::ceil(seconds);
  if (whole != seconds) {
    std::fprintf(stderr, "axi: --timeout %s is used as %s s (%s)\n", Number(seconds).c_str(),
                 Number(whole).c_str(), TimeoutHelpNote());
  }
  return whole;
}

}  // namespace axitool
