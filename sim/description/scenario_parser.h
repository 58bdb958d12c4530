// Reads a scenario: a JSON array of events at model times, from the description's
// `scenario` key or from the file VXSIM_SCENARIO names. Each event is checked against
// the boards of the description it comes with; a bad one is refused with its place and
// kind named, for example `scenario[2] (stall): "SIM9" is not a board`.
#ifndef VXSIM_SCENARIO_PARSER_H
#define VXSIM_SCENARIO_PARSER_H

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "description/description.h"

namespace vxsim {

// Appends the events of `list` to `out`, numbered on from out.size(). Throws
// std::runtime_error with the message when one is bad or the list is too long.
void ReadScenario(const nlohmann::json& list, const std::string& path, const Description& d,
                  std::vector<ScenarioEvent>& out);

// The VXSIM_SCENARIO file's text, an array of events, added to `d`'s own. On failure
// leaves `d` alone, puts a message into `error` and returns false.
bool AddScenarioText(const std::string& text, Description& d, std::string& error);

}  // namespace vxsim

#endif
