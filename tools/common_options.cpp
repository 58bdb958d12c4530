/*
 * Registers the options that commands have in common and turns range and time-out values into
 * checked numbers. The Add functions bind command-line options to the caller's structs, which must
 * therefore outlive the parse. ParseRange and WholeSecondsTimeout work on values already read, and
 * throw a usage error for those they cannot accept.
 */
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

void AddLengthOptions(CLI::App* command, LengthOptions& options, const std::string& what) {
  AddScansOption(command, options.samples, "Samples per channel");
  AddRealOption(command, "-d,--duration", options.duration,
                "Seconds of " + what +
                    " (default: 1 s when neither --samples nor --duration is "
                    "given)",
                Above(0.0, "s"), ShowDefault::kNo);
  command->add_flag("--continuous", options.continuous,
                    "Run until Ctrl-C (or until --samples/--duration, when given)");
}

void AddOutputOptions(CLI::App* command, OutputOptions& options, const std::string& outputHelp,
                      const std::string& formatHelp, const std::string& plotHelp) {
  command->add_option("-o,--output", options.output, outputHelp);
  command->add_option("--format", options.format, formatHelp)
      ->check(CLI::IsMember({"csv", "hdf5", "f64"}));
  command->add_option("--plot", options.plot, plotHelp);
}

namespace {

bool ParseDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so "10V" is refused, and so are "inf" and "nan", which strtod
  // itself accepts.
  return end != nullptr && *end == '\0' && std::isfinite(value);
}

}  // namespace

std::pair<double, double> ParseRange(const std::string& text) {
  const std::size_t colon = text.find(':');
  double low = 0.0, high = 0.0;
  bool ok = false;
  if (colon == std::string::npos) {
    // A single number is the upper limit: "10" gives -10 to 10, while "0" and "-5" are refused
    // because the range would be empty or reversed.
    ok = ParseDouble(text, high) && high > 0.0;
    low = -high;
  } else {
    // Cut at the first colon, so "1:2:3" leaves "2:3" as the upper limit, where strtod stops at
    // the colon and the range is refused.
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
  // The negated comparison catches NaN as well as 0 and negative values.
  if (!(seconds > 0.0) || !std::isfinite(seconds)) {
    ThrowUsage("--timeout " + Number(seconds) + ": the time-out must be above 0 s");
  }
  // 1.5 becomes 2 and prints the notice; 2 stays 2 and prints nothing.
  const double whole = std::ceil(seconds);
  if (whole != seconds) {
    std::fprintf(stderr, "axi: --timeout %s is used as %s s (%s)\n", Number(seconds).c_str(),
                 Number(whole).c_str(), TimeoutHelpNote());
  }
  return whole;
}

}  // namespace axitool
