// Checks of a command's settings against what the subsystem offers, each refusing with
// one line that names the value and what is allowed.
#ifndef AXI_TOOL_SUBSYSTEM_CHECKS_H
#define AXI_TOOL_SUBSYSTEM_CHECKS_H

#include <string>
#include <utility>

#include "board_catalogue.h"

namespace axitool {

// The rate is above 0 and within the subsystem's clock limits.
void CheckRate(double rate, const SubsystemDescription& d, const std::string& name);

// The range is one the subsystem reports (any range when it reports none); an empty
// text picks the first reported range, else -10..10 V.
std::pair<double, double> ChosenRange(const std::string& text, const SubsystemDescription& d,
                                      const std::string& name);

// The gain is a whole number above 0 and one the subsystem reports.
int CheckedGain(double gain, const SubsystemDescription& d, const std::string& name);

// Samples per channel from --samples or --duration (exactly one may be given; neither:
// `defaultSeconds` of data, 0 meaning "until stopped").
unsigned long long ChosenScans(unsigned long long samples, double duration, double rate,
                               double defaultSeconds);

}  // namespace axitool

#endif
