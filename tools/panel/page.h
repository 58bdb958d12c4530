// The page (HTML with its styles and script inline), embedded at build time from web/.
#ifndef AXI_TOOL_PANEL_PAGE_H
#define AXI_TOOL_PANEL_PAGE_H

#include <string_view>

namespace axitool::panel {

std::string_view PageHtml();

}  // namespace axitool::panel

#endif
