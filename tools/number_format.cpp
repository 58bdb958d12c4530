/*
 * Formats doubles compactly for messages and with fixed decimals for data columns, and derives
 * from a step size how many decimals such a column needs.
 */
#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace axitool {

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

void AppendFixed(std::string& out, double value, int decimals) {
  char text[64];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) {
    out += Number(value);  // beyond to_chars' range: rare, never in sample columns
    return;
  }
  // "-0.000" reads oddly in a column of samples; write "0.000".
  if (text[0] == '-') {
    bool zero = true;
    for (const char* c = text + 1; c != result.ptr; ++c) zero = zero && (*c == '0' || *c == '.');
    if (zero) {
      out.append(text + 1, result.ptr);
      return;
    }
  }
  out.append(text, result.ptr);
}

int DecimalsFor(double step) {
  if (!(step > 0.0) || !std::isfinite(step)) return 6;
  // A step of 0.0003 gives 3.52, rounded up to 4 decimals. The small subtraction keeps rounding
  // noise from turning 0.001 into 4 instead of 3.
  const int decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return decimals < 0 ? 0 : (decimals > 12 ? 12 : decimals);
}

}  // namespace axitool
