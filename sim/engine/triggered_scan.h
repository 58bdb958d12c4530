// Triggered scan of a clocked input: from each trigger the run takes `count` scans at its
// sample clock (a group), then samples nothing until the retrigger comes. The first group
// begins with the run (at its start trigger); each later one at the first tick at which
// the retrigger comes once the group before has ended. The sample clock keeps ticking
// between groups, so a scan's tick is where it lies in time. Owned by the run's StreamRun
// and guarded, like it, by the simulator's lock.
#ifndef VXSIM_TRIGGERED_SCAN_H
#define VXSIM_TRIGGERED_SCAN_H

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/trigger_watch.h"

namespace vxsim {

struct TriggeredScan {
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

  bool on = false;
  uint64_t count = 1;          // scans per group
  uint64_t groupEnd = kNever;  // the first tick after the current group's scans
  // An external or threshold retrigger is looked for tick by tick between groups; an
  // internal one comes from the board's retrigger clock (`internal`).
  TriggerWatch retrigger;
  bool internal = false;
  // Internal: retrigger k comes k / frequency after tick 0, `ticksPerRetrigger` x k ticks
  // after it; a group begins at the first tick at or after its retrigger. A retrigger
  // that comes while a group is still being scanned is missed, as a busy board misses it.
  double ticksPerRetrigger = 0.0;
  double slackTicks = 0.0;  // a retrigger this close before a tick falls on it
  uint64_t nextK = 0;       // the retrigger the next group begins at (0: the run's start)
  uint64_t nextStart = kNever;

  // The run has passed the current group's last scan: it waits for the retrigger.
  bool Between(uint64_t tick) const { return on && tick >= groupEnd; }

  // The first tick at or after retrigger k.
  uint64_t RetriggerTick(uint64_t k) const {
    const double at = std::ceil(static_cast<double>(k) * ticksPerRetrigger - slackTicks);
    return at <= 0.0 ? 0 : static_cast<uint64_t>(at);
  }

  // A group begins at `tick` (with the internal retrigger, at retrigger nextK): it ends
  // `count` ticks later, and the next one begins at the first retrigger after that.
  void BeginGroup(uint64_t tick) {
    groupEnd = tick + count;
    if (!internal) return;
    auto k = static_cast<uint64_t>(std::floor(static_cast<double>(groupEnd) / ticksPerRetrigger));
    if (k <= nextK) k = nextK + 1;
    while (k > nextK + 1 && RetriggerTick(k - 1) >= groupEnd) --k;
    while (RetriggerTick(k) < groupEnd) ++k;
    nextK = k;
    nextStart = RetriggerTick(k);
  }
};

}  // namespace vxsim

#endif
