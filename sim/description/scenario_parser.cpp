/*
 * Turns a JSON array of timed events into ScenarioEvents, checked against the boards and
 * subsystems of a Description. ReadScenario bounds the total and passes each entry to ReadEvent,
 * which looks its name up in kKinds, rejects keys that kind does not list and then reads the
 * values through the small helpers. A bad event is reported by an exception from Refuse that
 * carries its place. AddScenarioText turns exceptions into `error`, while a direct caller of
 * ReadScenario has to catch them itself.
 */
#include "description/scenario_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include "description/description_limits.h"
#include "description/strict_json.h"
#include "description/type_defaults.h"
#include "log/call_names.h"
#include "vxdaapi.h"

namespace vxsim {
namespace {

using nlohmann::json;

// The keys are those an event may carry, not those it must; ReadEvent decides which are required.
struct Kind {
  const char* name;
  ScenarioAction action;
  std::initializer_list<const char*> keys;  // besides "at" and "event"
};

// A new kind needs a row here, its name in the two messages of ReadEvent that list the kinds, and
// a case in ReadEvent's switches if it has values of its own to read.
const Kind kKinds[] = {
    {"trigger", ScenarioAction::kTrigger, {"board", "type", "element"}},
    {"setInput", ScenarioAction::kSetInput, {"board", "type", "element", "channel", "value"}},
    {"failCall", ScenarioAction::kFailCall, {"call", "code", "skip", "times"}},
    {"stall", ScenarioAction::kStall, {"board", "type", "element", "for"}},
    {"endRun", ScenarioAction::kEndRun, {"board", "type", "element"}},
    {"unplug", ScenarioAction::kUnplug, {"board", "for"}},
    {"plug", ScenarioAction::kPlug, {"board"}},
};

// A bad event: the message names its place and, once known, its kind.
[[noreturn]] void Refuse(const std::string& at, const std::string& what) {
  throw std::runtime_error(at + ": " + what);
}

// `positive` refuses 0 as well as negative numbers: a duration must be above 0, while an event's
// time may be 0.
double Seconds(const json& v, const std::string& at, const char* key, bool positive) {
  if (!v.is_number() || !std::isfinite(v.get<double>())) {
    Refuse(at, std::string("\"") + key + "\" must be a finite number of seconds");
  }
  const double s = v.get<double>();
  if (positive ? !(s > 0.0) : s < 0.0) {
    Refuse(at, std::string("\"") + key + "\" must be " + (positive ? "above 0" : "at least 0"));
  }
  return s;
}

// Both bounds are inclusive. A number written as 5.0 is a float to the JSON library and is
// refused.
long long Whole(const json& v, const std::string& at, const char* key, long long min,
                long long max) {
  if (!v.is_number_integer() && !v.is_number_unsigned()) {
    Refuse(at, std::string("\"") + key + "\" must be a whole number");
  }
  // Tested before the conversion, because 9223372036854775808 would turn negative as a long long
  // and be reported as out of range instead of too large.
  if (v.is_number_unsigned() &&
      v.get<unsigned long long>() > static_cast<unsigned long long>(INT64_MAX)) {
    Refuse(at, std::string("\"") + key + "\" is too large");
  }
  const long long n = v.get<long long>();
  if (n < min || n > max) {
    Refuse(at, std::string("\"") + key + "\" must be within " + std::to_string(min) + ".." +
                   std::to_string(max));
  }
  return n;
}

// The result refers into `d`, which must outlive it. With duplicate names the first board wins.
const BoardDesc& BoardNamed(const Description& d, const json& event, const std::string& at) {
  if (!event.contains("board") || !event["board"].is_string()) {
    Refuse(at, "needs \"board\", a board's name");
  }
  const std::string name = event["board"].get<std::string>();
  for (const BoardDesc& b : d.boards) {
    if (b.name == name) return b;
  }
  Refuse(at, QuotedInMessage(name) + " is not a board");
}

// Also fills e.type and e.element. The element is optional: without it, the default of
// ScenarioEvent is the one looked up.
const SubsystemDesc& SubsystemOf(const BoardDesc& b, const json& event, const std::string& at,
                                 ScenarioEvent& e) {
  if (!event.contains("type")) Refuse(at, "needs \"type\", the subsystem's type");
  e.type = static_cast<int>(Whole(event["type"], at, "type", 0, 5));
  if (event.contains("element")) {
    e.element = static_cast<int>(Whole(event["element"], at, "element", 0, INT32_MAX));
  }
  for (const SubsystemDesc& s : b.subsystems) {
    if (s.type == e.type && s.element == e.element) return s;
  }
  Refuse(at, QuotedInMessage(b.name) + " has no " + TypeName(e.type) + " element " +
                 std::to_string(e.element));
}

ScenarioEvent ReadEvent(const json& event, const std::string& place, const Description& d) {
  if (!event.is_object()) Refuse(place, "an event must be an object");
  if (!event.contains("event") || !event["event"].is_string()) {
    Refuse(place, "needs \"event\": trigger, setInput, failCall, stall, endRun, unplug or plug");
  }
  const std::string name = event["event"].get<std::string>();
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds) {
    if (name == k.name) kind = &k;
  }
  if (kind == nullptr) {
    Refuse(place,
           QuotedInMessage(name) +
               " is not an event (trigger, setInput, failCall, stall, endRun, unplug, plug)");
  }
  // From here on messages name the kind too, as in "scenario[2] (stall)".
  const std::string at = place + " (" + kind->name + ")";
  // Comes before the values are read, so that a misspelt optional key such as "tmies" is an error
  // and does not silently leave the default in place.
  for (const auto& item : event.items()) {
    const bool known = item.key() == "at" || item.key() == "event" ||
                       std::any_of(kind->keys.begin(), kind->keys.end(),
                                   [&](const char* k) { return item.key() == k; });
    if (!known) Refuse(at, "unknown key " + QuotedInMessage(item.key()));
  }
  ScenarioEvent e;
  e.action = kind->action;
  if (!event.contains("at")) Refuse(at, "needs \"at\", its model time in seconds");
  e.at = Seconds(event["at"], at, "at", false);

  // The kinds that name no subsystem are finished in this switch and return; the others go on to
  // the lookup below it.
  switch (e.action) {
    case ScenarioAction::kFailCall: {
      if (!event.contains("call") || !event["call"].is_string()) {
        Refuse(at, "needs \"call\", a driver call's name");
      }
      e.fault.call = event["call"].get<std::string>();
      if (!IsCallName(e.fault.call.c_str())) {
        Refuse(at, QuotedInMessage(e.fault.call) + " is not a driver call");
      }
      if (!event.contains("code")) Refuse(at, "needs \"code\", the result the call gives");
      e.fault.code = static_cast<int>(Whole(event["code"], at, "code", INT32_MIN, INT32_MAX));
      if (e.fault.code == 0) Refuse(at, "\"code\" must not be 0");
      if (event.contains("skip")) {
        // Whole works in long long, so the full unsigned range up to 4294967295 passes its check
        // and the cast loses nothing.
        e.fault.skip = static_cast<unsigned>(Whole(event["skip"], at, "skip", 0, UINT32_MAX));
      }
      if (event.contains("times")) {
        e.fault.times = static_cast<unsigned>(Whole(event["times"], at, "times", 1, UINT32_MAX));
      }
      return e;
    }
    case ScenarioAction::kUnplug:
    case ScenarioAction::kPlug:
      e.board = BoardNamed(d, event, at).name;
      // Can be present for unplug alone, since the key check has already refused it on plug.
      if (event.contains("for")) e.duration = Seconds(event["for"], at, "for", true);
      return e;
    default:
      break;
  }
  const BoardDesc& b = BoardNamed(d, event, at);
  e.board = b.name;
  const SubsystemDesc& s = SubsystemOf(b, event, at, e);
  switch (e.action) {
    case ScenarioAction::kSetInput:
      if (!IsInput(s.type)) Refuse(at, std::string(TypeName(s.type)) + " is not an input");
      if (event.contains("channel")) {
        // The limit comes from the subsystem found above: with 4 channels, 0..3 pass and 4 is
        // refused.
        e.channel = static_cast<int>(Whole(event["channel"], at, "channel", 0, s.channels - 1));
      }
      if (!event.contains("value") || !event["value"].is_number() ||
          !std::isfinite(event["value"].get<double>())) {
        Refuse(at, "needs \"value\", a finite number");
      }
      e.value = event["value"].get<double>();
      break;
    case ScenarioAction::kStall:
      if (!IsAnalog(s.type)) {
        Refuse(at, std::string(TypeName(s.type)) + " has no buffers to stall");
      }
      if (!event.contains("for")) Refuse(at, "needs \"for\", how long in seconds");
      e.duration = Seconds(event["for"], at, "for", true);
      break;
    // trigger and endRun need nothing beyond the subsystem itself.
    default:
      break;
  }
  return e;
}

}  // namespace

// Appends to `out` as it goes, so when an event is refused the ones before it stay there. A caller
// that needs all or nothing passes a copy.
void ReadScenario(const json& list, const std::string& path, const Description& d,
                  std::vector<ScenarioEvent>& out) {
  if (!list.is_array()) Refuse(path, "must be an array of events");
  // The limit applies to the events already in `out` plus the new ones, and is tested before any
  // is added.
  if (out.size() + list.size() > kMostScenarioEvents) {
    Refuse(path, "brings the scenario to " + std::to_string(out.size() + list.size()) +
                     " events, more than the " + std::to_string(kMostScenarioEvents) + " allowed");
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    ScenarioEvent e = ReadEvent(list[i], path + "[" + std::to_string(i) + "]", d);
    // The position in the whole scenario, not in this list: with 3 events already there, list[0]
    // gets index 3, though its messages say [0].
    e.index = out.size();
    out.push_back(std::move(e));
  }
}

bool AddScenarioText(const std::string& text, Description& d, std::string& error) {
  try {
    json root;
    if (!ParseStrictJson(text, root, error)) return false;
    // Works on a copy and moves it back after the last event has passed, so a refused text leaves
    // d.scenario as it was.
    std::vector<ScenarioEvent> events = d.scenario;
    ReadScenario(root, "scenario", d, events);
    d.scenario = std::move(events);
    return true;
  } catch (const std::exception& e) {
    // Catches std::exception and not just what Refuse throws, so errors from the JSON library end
    // up here as well.
    error = e.what();
  }
  return false;
}

}  // namespace vxsim
