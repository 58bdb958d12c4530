// Option pieces several commands share: which board and element, how long a run lasts,
// where its data go, ranges, time-outs.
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

// -n/--samples, -d/--duration and --continuous of a clocked run; `what` names what the
// run makes ("data", "output") in the help.
struct LengthOptions {
  unsigned long long samples = 0;
  double duration = 0.0;
  bool continuous = false;
};
void AddLengthOptions(CLI::App* command, LengthOptions& options, const std::string& what);

// -o/--output, --format and --plot, with the command's own help for each.
struct OutputOptions {
  std::string output;
  std::string format;
  std::string plot;
};
void AddOutputOptions(CLI::App* command, OutputOptions& options, const std::string& outputHelp,
                      const std::string& formatHelp, const std::string& plotHelp);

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
