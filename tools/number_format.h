// Number texts for people and for files: short general forms for messages and fixed
// decimals written with std::to_chars for the data files (fast and locale-free).
#ifndef AXI_TOOL_NUMBER_FORMAT_H
#define AXI_TOOL_NUMBER_FORMAT_H

#include <string>

namespace axitool {

// Up to 10 significant digits, no trailing zeros ("0.5", "500000", "1e-06").
std::string Number(double value);

// Appends `value` with `decimals` fixed decimals to `out` (no locale, no allocation
// beyond the string's growth).
void AppendFixed(std::string& out, double value, int decimals);

// Decimals that resolve steps of `step` (at least 0, at most 12).
int DecimalsFor(double step);

}  // namespace axitool

#endif
