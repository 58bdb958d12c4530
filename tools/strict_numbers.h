// Numbers and lengths from the command line, parsed strictly: the whole text is one number,
// finite, within the option's limits. A refusal names the option, shows the text (cut to a
// readable length) and says what is allowed. Every command's numeric options come through
// here while the command line is parsed, so nothing is opened before they all passed.
#ifndef AXI_TOOL_STRICT_NUMBERS_H
#define AXI_TOOL_STRICT_NUMBERS_H

#include <CLI/CLI.hpp>
#include <cstdint>
#include <limits>
#include <string>

namespace axitool {

// The most samples per channel a run may have: sample times are computed as index / rate in
// doubles, which count whole numbers exactly up to here.
constexpr uint64_t kMaxScans = uint64_t{1} << 53;

// Where a real number may lie; `unit` is said in messages ("V", "Hz", "s", "%").
struct RealLimits {
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  bool lowIncluded = true;
  bool highIncluded = true;
  std::string unit;
};

RealLimits AnyReal(const std::string& unit);
RealLimits AtLeast(double low, const std::string& unit);
RealLimits Above(double low, const std::string& unit);
RealLimits AboveUpTo(double low, double high, const std::string& unit);

// "--amplitude nan: not a finite number; it must be 0 V or more" unless `text` is a finite
// decimal number within `limits`.
double ParseReal(const std::string& option, const std::string& text, const RealLimits& limits);

// A whole number in decimal digits (a sign only where `low` is negative), low..high.
long long ParseWhole(const std::string& option, const std::string& text, long long low,
                     long long high);

// Whether --help shows the option's value before parsing as its default.
enum class ShowDefault { kNo, kYes };

// Options bound through the parsers above. `names` as CLI11 takes them ("-a,--amplitude").
CLI::Option* AddRealOption(CLI::App* command, const std::string& names, double& value,
                           const std::string& help, const RealLimits& limits,
                           ShowDefault show = ShowDefault::kYes);

template <typename T>
CLI::Option* AddWholeOption(CLI::App* command, const std::string& names, T& value,
                            const std::string& help, long long low, long long high,
                            ShowDefault show = ShowDefault::kYes);

// -n/--samples: samples per channel, 1 to kMaxScans; `samples` stays 0 when not given.
CLI::Option* AddScansOption(CLI::App* command, unsigned long long& samples,
                            const std::string& help);

// An argument as messages show it: at most a few dozen characters, the rest counted.
std::string Shown(const std::string& text);

// The name messages use for an option: its long name ("--amplitude"), else its first.
std::string OptionName(const std::string& names);

template <typename T>
CLI::Option* AddWholeOption(CLI::App* command, const std::string& names, T& value,
                            const std::string& help, long long low, long long high,
                            ShowDefault show) {
  const std::string name = OptionName(names);
  CLI::Option* option = command->add_option_function<std::string>(
      names,
      [&value, name, low, high](const std::string& text) {
        value = static_cast<T>(ParseWhole(name, text, low, high));
      },
      help);
  if (show == ShowDefault::kYes) option->default_str(std::to_string(value));
  return option;
}

}  // namespace axitool

#endif
