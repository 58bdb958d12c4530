// The scenarios the fault sweep plays: one per way of using a board.
#pragma once

#include <vector>

#include "scenario.h"

namespace axi::faults {

const std::vector<Scenario>& AllScenarios();

}  // namespace axi::faults
