// One simulated board: its description and its subsystems, in description order.
#ifndef VXSIM_BOARD_H
#define VXSIM_BOARD_H

#include <memory>
#include <vector>

#include "description/description.h"
#include "engine/subsystem.h"

namespace vxsim {

struct Board {
  explicit Board(const BoardDesc& d) : desc(d) {}

  Subsystem* Find(int type, int element) const {
    for (const auto& s : subsystems) {
      if (s->Type() == type && s->Element() == element) return s.get();
    }
    return nullptr;
  }

  const BoardDesc& desc;
  std::vector<std::unique_ptr<Subsystem>> subsystems;
  unsigned openHandles = 0;  // board handles open on it
  bool unplugged = false;    // by a scenario: every call on it answers "not found"
};

}  // namespace vxsim

#endif
