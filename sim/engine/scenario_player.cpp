/*
 * Keeps scenario events sorted by model time and applies the due ones to the simulator, writing a
 * call-log line for each one that finds its target. Load and Insert feed Add, which keeps the
 * order; FireDue moves the cursor next_ forward and hands each entry to Fire. Entries before next_
 * have fired and stay in the list until the next Load.
 */
#include "engine/scenario_player.h"

#include <algorithm>

#include "engine/simulator.h"
#include "engine/stream_run.h"
#include "log/call_log.h"

namespace vxsim {

void ScenarioPlayer::Load(const std::vector<ScenarioEvent>& events) {
  events_.clear();
  next_ = 0;
  for (const ScenarioEvent& e : events) Insert(e);
}

void ScenarioPlayer::Insert(const ScenarioEvent& event) {
  Add(Entry{event, false});
  const bool timed = event.action == ScenarioAction::kStall ||
                     (event.action == ScenarioAction::kUnplug && event.duration > 0.0);
  // A timed event becomes two entries: a stall at 2.0 with duration 0.5 starts at 2.0 and ends at
  // 2.5. An unplug without a positive duration gets no end entry.
  if (timed) {
    Entry end{event, true};
    end.event.at = event.at + event.duration;
    Add(end);
  }
}

void ScenarioPlayer::Add(const Entry& entry) {
  // Searching from next_ keeps a late event ahead of the cursor, so it still fires. Equal times
  // keep insertion order, which puts the end of a zero-length stall after its start.
  const auto place =
      std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(),
                       entry.event.at, [](double at, const Entry& e) { return at < e.event.at; });
  events_.insert(place, entry);
}

// Returns the outcome of the last notification posted, or null when none was.
std::shared_ptr<PostOutcome> ScenarioPlayer::FireDue(Simulator& sim, double now) {
  std::shared_ptr<PostOutcome> last;
  // As for ticks, an instant a rounding error short of the event's time has reached it.
  while (next_ < events_.size() && events_[next_].event.at <= now + kTimeSlack) {
    const Entry entry = events_[next_++];  // a copy: firing may insert
    Fire(sim, entry, last);
  }
  return last;
}

namespace {

void LogLine(Simulator& sim, const char* name, std::initializer_list<LogArg> args, int result) {
  CallLog::Pending call;
  sim.log.Begin(call, name, args, sim.handles);
  sim.log.Append(call, result);
}

}  // namespace

// An event whose board or subsystem is not found is dropped without a log line; the cursor has
// already passed it.
void ScenarioPlayer::Fire(Simulator& sim, const Entry& entry, std::shared_ptr<PostOutcome>& last) {
  const ScenarioEvent& e = entry.event;
  Board* board = sim.FindBoard(e.board.c_str());
  Subsystem* s = board == nullptr ? nullptr : board->Find(e.type, e.element);
  const LogArg where[] = {TextArg(e.board.c_str()), SignedArg(e.type), SignedArg(e.element)};
  switch (e.action) {
    case ScenarioAction::kTrigger:
      if (s == nullptr) return;
      s->ExternalEdge();
      LogLine(sim, "vxSimTrigger", {where[0], where[1], where[2]},
              sim.engine.Wake(sim) ? VX_OK : VXE_GENERAL);
      return;
    case ScenarioAction::kSetInput:
      if (s == nullptr) return;
      LogLine(sim, "vxSimSetInput",
              {where[0], where[1], where[2], SignedArg(e.channel), DoubleArg(e.value)},
              s->SetInput(e.channel, e.value));
      return;
    case ScenarioAction::kFailCall:
      sim.faults.Set(e.fault.call, e.fault.code, e.fault.skip, e.fault.times);
      LogLine(sim, "vxSimFailCall",
              {TextArg(e.fault.call.c_str()), SignedArg(e.fault.code), UnsignedArg(e.fault.skip),
               UnsignedArg(e.fault.times)},
              VX_OK);
      return;
    case ScenarioAction::kStall: {
      if (s == nullptr) return;
      if (!entry.ends) {
        s->Stall();
        LogLine(sim, "vxSimStall", {where[0], where[1], where[2], DoubleArg(e.duration)}, VX_OK);
        return;
      }
      std::vector<unsigned> messages;
      s->Unstall(messages);
      LogLine(sim, "vxSimStallEnd", {where[0], where[1], where[2]}, VX_OK);
      if (s->notify) {
        for (unsigned msg : messages) last = sim.notifier.Enqueue(s->notify, msg, s->holder);
      }
      return;
    }
    case ScenarioAction::kEndRun: {
      if (s == nullptr) return;
      // Read before EndRun, which may change the answer the log line needs.
      const bool running = s->Running();
      // Takes the event's own time, which can be earlier than the `now` that made it due.
      s->EndRun(e.at);
      LogLine(sim, "vxSimEndRun", {where[0], where[1], where[2]},
              running ? VX_OK : VXE_ALREADY_STOPPED);
      return;
    }
    case ScenarioAction::kUnplug:
    case ScenarioAction::kPlug:
      if (board == nullptr) return;
      // The end entry of a timed unplug still carries kUnplug, so `ends` sends it to the plug
      // branch.
      if (e.action == ScenarioAction::kUnplug && !entry.ends) {
        sim.SetPlugged(*board, false, e.at);
        LogLine(sim, "vxSimUnplug", {where[0]}, VX_OK);
      } else {
        sim.SetPlugged(*board, true, e.at);
        LogLine(sim, "vxSimPlug", {where[0]}, VX_OK);
      }
      return;
  }
}

}  // namespace vxsim
