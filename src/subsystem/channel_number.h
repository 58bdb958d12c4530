// Channel numbers from channel-string tokens, as the analog-input, analog-output and
// counter/timer kinds read them.
#pragma once

#include <string>

namespace axi {

// Skips every leading character that is not a decimal digit and reads the digits that
// follow, up to the first non-digit: "ch5", "AI5" and "5" give 5, "-2" gives 2. A token
// without a digit gives -1. Numbers beyond the 32-bit range give 2147483647.
int ParseDecimalChannel(const std::string& token);

}  // namespace axi
