// Reads a board description from JSON. Strict: an unknown key, a key that does not
// apply to the subsystem type or a value out of range is an error naming the place.
#ifndef VXSIM_DESCRIPTION_PARSER_H
#define VXSIM_DESCRIPTION_PARSER_H

#include <string>

#include "description/description.h"

namespace vxsim {

// On success fills `out` and returns true; otherwise leaves `out` alone, puts a message
// into `error` and returns false.
bool ParseDescription(const std::string& json, Description& out, std::string& error);

}  // namespace vxsim

#endif
