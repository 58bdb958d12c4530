/*
 * Turns option texts into numbers and refuses anything that is not entirely one number within its
 * limits. The Add functions register a callback with CLI11 that receives the raw text and passes
 * it to ParseReal or ParseWhole, which either return the value or refuse with a usage error.
 * RealLimits values, built by AnyReal, AtLeast, Above and AboveUpTo, serve both the test and the
 * wording of the refusal, so the two cannot drift apart.
 */
#include "strict_numbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "number_format.h"
#include "tool_error.h"

namespace axitool {

namespace {

constexpr std::size_t kShownLength = 40;

std::string WithUnit(double value, const std::string& unit) {
  return Number(value) + (unit.empty() ? "" : (unit == "%" ? " %" : " " + unit));
}

// Infinite limits count as absent and are not mentioned. The unit is said once, after the last
// number: 0 excluded to 5 included in V reads "above 0 up to 5 V".
std::string Allowed(const RealLimits& l) {
  const bool low = std::isfinite(l.low);
  const bool high = std::isfinite(l.high);
  if (low && high) {
    return std::string(l.lowIncluded ? "from " : "above ") + WithUnit(l.low, "") +
           (l.highIncluded ? " up to " : " and below ") + WithUnit(l.high, l.unit);
  }
  if (low)
    return l.lowIncluded ? WithUnit(l.low, l.unit) + " or more"
                         : "above " + WithUnit(l.low, l.unit);
  if (high)
    return l.highIncluded ? WithUnit(l.high, l.unit) + " or less"
                          : "below " + WithUnit(l.high, l.unit);
  return "a finite number" + (l.unit.empty() ? std::string() : " (" + l.unit + ")");
}

}  // namespace

RealLimits AnyReal(const std::string& unit) {
  RealLimits l;
  l.unit = unit;
  return l;
}

RealLimits AtLeast(double low, const std::string& unit) {
  RealLimits l = AnyReal(unit);
  l.low = low;
  return l;
}

RealLimits Above(double low, const std::string& unit) {
  RealLimits l = AtLeast(low, unit);
  l.lowIncluded = false;
  return l;
}

RealLimits AboveUpTo(double low, double high, const std::string& unit) {
  RealLimits l = Above(low, unit);
  l.high = high;
  return l;
}

std::string Shown(const std::string& text) {
  // A text of exactly 40 characters is shown whole; one of 300 is cut to its first 40, followed by
  // "... (300 characters)".
  if (text.size() <= kShownLength) return text;
  return text.substr(0, kShownLength) + "... (" + std::to_string(text.size()) + " characters)";
}

std::string OptionName(const std::string& names) {
  std::string first;
  std::size_t start = 0;
  // For "-n,--samples" the first pass remembers "-n" and the second returns "--samples". After the
  // last name, start becomes size + 1, which ends the loop.
  while (start <= names.size()) {
    std::size_t comma = names.find(',', start);
    if (comma == std::string::npos) comma = names.size();
    const std::string name = names.substr(start, comma - start);
    if (name.rfind("--", 0) == 0) return name;
    if (first.empty()) first = name;
    start = comma + 1;
  }
  return first;
}

double ParseReal(const std::string& option, const std::string& text, const RealLimits& limits) {
  // strtod alone would take leading spaces, "nan", "inf" and hexadecimal forms.
  bool plain = !text.empty();
  for (char c : text) {
    plain = plain && (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                      c == '+' || c == 'e' || c == 'E');
  }
  char* end = nullptr;
  const double value = plain ? std::strtod(text.c_str(), &end) : 0.0;
  const std::string what = option + " " + Shown(text);
  // The character test lets through texts such as "1-2" or "1e", so strtod must also have stopped
  // at the very end. A number too large for a double, such as 1e999, comes back infinite and is
  // refused here as well.
  if (!plain || end == text.c_str() || *end != '\0' || !std::isfinite(value)) {
    ThrowUsage(what + ": not a finite number; it must be " + Allowed(limits));
  }
  const bool lowOk = limits.lowIncluded ? value >= limits.low : value > limits.low;
  const bool highOk = limits.highIncluded ? value <= limits.high : value < limits.high;
  if (!lowOk || !highOk) ThrowUsage(what + ": it must be " + Allowed(limits));
  return value;
}

long long ParseWhole(const std::string& option, const std::string& text, long long low,
                     long long high) {
  const std::string allowed =
      "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  const bool negative = !text.empty() && text[0] == '-';
  // Skips one leading sign. A sign alone leaves no digits and is refused below.
  const std::size_t first = negative || (!text.empty() && text[0] == '+') ? 1 : 0;
  bool digits = text.size() > first;
  for (std::size_t i = first; i < text.size(); ++i) {
    digits = digits && std::isdigit(static_cast<unsigned char>(text[i]));
  }
  if (!digits) ThrowUsage(option + " " + Shown(text) + ": not " + allowed);
  // Accumulated as a magnitude with an overflow check, so 20 or 300 digits are refused as
  // too large instead of wrapping.
  unsigned long long magnitude = 0;
  bool tooLarge = false;
  for (std::size_t i = first; i < text.size() && !tooLarge; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Tests before multiplying whether magnitude * 10 + digit still fits in 64 bits. With
    // 1844674407370955161 so far, a further 5 gives exactly the largest value, while a 6 is too
    // large. The product may wrap in that last pass, but it is not used, since tooLarge ends the
    // loop and leads to the refusal.
    tooLarge = magnitude > (~0ull - digit) / 10;
    magnitude = magnitude * 10 + digit;
  }
  // The largest magnitude allowed on the side of zero that the sign chose. Negating as unsigned
  // also works for the lowest long long, whose magnitude has no signed counterpart. With low at 0
  // the limit for a negative text is 0, so "-3" is refused.
  const unsigned long long limit =
      negative ? (low < 0 ? 0ull - static_cast<unsigned long long>(low) : 0ull)
               : (high > 0 ? static_cast<unsigned long long>(high) : 0ull);
  if (tooLarge || magnitude > limit) {
    ThrowUsage(option + " " + Shown(text) + ": it must be " + allowed);
  }
  const long long value =
      negative ? static_cast<long long>(0ull - magnitude) : static_cast<long long>(magnitude);
  // The magnitude test covers only the bound away from zero. With limits 1 to 10, "0" passes it
  // and is refused here.
  if (value < low || value > high)
    ThrowUsage(option + " " + Shown(text) + ": it must be " + allowed);
  return value;
}

CLI::Option* AddRealOption(CLI::App* command, const std::string& names, double& value,
                           const std::string& help, const RealLimits& limits, ShowDefault show) {
  const std::string name = OptionName(names);
  // The option is taken as a string so that ParseReal, not CLI11's own conversion, judges the
  // text. The callback keeps a reference to `value`, which must live until parsing is over; the
  // name and limits are copied.
  CLI::Option* option = command->add_option_function<std::string>(
      names,
      [&value, name, limits](const std::string& text) { value = ParseReal(name, text, limits); },
      help);
  if (show == ShowDefault::kYes) option->default_str(Number(value));
  return option;
}

CLI::Option* AddScansOption(CLI::App* command, unsigned long long& samples,
                            const std::string& help) {
  // The default is not shown because the unset value 0 lies outside the accepted 1 to kMaxScans.
  return AddWholeOption(command, "-n,--samples", samples, help, 1,
                        static_cast<long long>(kMaxScans), ShowDefault::kNo);
}

}  // namespace axitool
