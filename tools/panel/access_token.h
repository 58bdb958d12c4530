// The panel's access token: random per run, required on every request, compared in time
// that does not depend on where the first difference lies.
#ifndef AXI_TOOL_PANEL_ACCESS_TOKEN_H
#define AXI_TOOL_PANEL_ACCESS_TOKEN_H

#include <string>
#include <string_view>

namespace axitool::panel {

// 32 hexadecimal digits (128 bits) from the system's random source.
std::string MakeAccessToken();

// Equal in constant time for the given token's length.
bool TokensEqual(std::string_view given, std::string_view expected);

// The value of `name` in a URL's query ("/ws?token=ab&x=1"), empty when absent.
std::string_view QueryValue(std::string_view target, std::string_view name);

}  // namespace axitool::panel

#endif
