// Plays a description's scenario: each event fires once model time has passed it, on
// either clock. The run engine fires the events inside an advance or a clock-thread
// pass at their own instants, after the runs' ticks at or before them; every driver
// call first fires those whose time has come, so on the real-time clock a call made
// after an event's time always sees it. Each fired event joins the call log as the
// control call it amounts to, e.g. `vxSimTrigger("SIM0", 0, 0) = 0`.
#ifndef VXSIM_SCENARIO_PLAYER_H
#define VXSIM_SCENARIO_PLAYER_H

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "description/description.h"
#include "engine/notifier.h"

namespace vxsim {

class Simulator;

class ScenarioPlayer {
 public:
  // A new description's events; a stall, and an unplug with a duration, also get the
  // event that ends them.
  void Load(const std::vector<ScenarioEvent>& events);
  // An event from the control interface (a stall, unplug or plug from now on).
  void Insert(const ScenarioEvent& event);

  bool Pending() const { return next_ < events_.size(); }
  double NextTime() const {
    return Pending() ? events_[next_].event.at : std::numeric_limits<double>::infinity();
  }

  // Fires every event due at `now` or before, in time order (list order at one instant).
  // Notifications they give (a stall's end hands over buffers) are queued; the outcome
  // of the last is returned, for the caller to flush once it may release the lock.
  std::shared_ptr<PostOutcome> FireDue(Simulator& sim, double now);

 private:
  struct Entry {
    ScenarioEvent event;
    bool ends = false;  // the end of a stall, or the plug after a timed unplug
  };
  void Add(const Entry& entry);  // in time order, after those at the same instant
  static void Fire(Simulator& sim, const Entry& entry, std::shared_ptr<PostOutcome>& last);

  std::vector<Entry> events_;
  std::size_t next_ = 0;  // events_ before it have fired
};

}  // namespace vxsim

#endif
