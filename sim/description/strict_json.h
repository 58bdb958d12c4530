// Reads JSON text more strictly than the JSON library does on its own: a NUL byte (which
// it takes for the end of the text), a key given twice in one object (it keeps the last)
// and a text past the size or value limits are refused with a message naming the place.
#ifndef VXSIM_STRICT_JSON_H
#define VXSIM_STRICT_JSON_H

#include <nlohmann/json.hpp>
#include <string>

namespace vxsim {

// On success fills `out` and returns true; otherwise puts a message into `error`.
bool ParseStrictJson(const std::string& text, nlohmann::json& out, std::string& error);

// A key or text as a message quotes it: in double quotes, a long one cut short, so that a
// message stays one readable line.
std::string QuotedInMessage(const std::string& text);

}  // namespace vxsim

#endif
