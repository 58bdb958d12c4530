// A board and its subsystems as the JSON of `axi info --json` (docs/tool.md), which the
// panel's page shows as well.
#ifndef AXI_TOOL_BOARD_JSON_H
#define AXI_TOOL_BOARD_JSON_H

#include <nlohmann/json.hpp>

#include "board_catalogue.h"

namespace axitool {

nlohmann::json SubsystemJson(const SubsystemDescription& d);
nlohmann::json BoardJson(const BoardDescription& board);

}  // namespace axitool

#endif
