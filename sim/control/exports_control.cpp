// Exports: the simulator's control interface (vxsim.h). Not logged; faults do not
// apply; a failure's reason is kept for vxSimLastError.
#include <cmath>
#include <cstring>
#include <string>

#include "control/vxsim.h"
#include "control/vxsim_fill_hook.h"
#include "description/type_defaults.h"
#include "exports/call_frame.h"
#include "log/call_names.h"

using namespace vxsim;

namespace {

// Control calls that address one subsystem by board name, type and element.
template <typename Op>
int OnSubsystem(const char* name, const char* board, int type, int element, Op&& op) {
  return ControlCall(name, [&](Simulator& sim, Lock& lock) -> int {
    int code = VX_OK;
    Subsystem* s = sim.FindSubsystem(board, type, element, &code);
    if (s == nullptr) return code;
    return op(*s, sim, lock);
  });
}

}  // namespace

extern "C" {

VXDAAPI int vxSimReset(void) {
  return ControlCall("vxSimReset", [](Simulator& sim, Lock& lock) -> int {
    return sim.ResetFromEnvironment(lock);
  });
}

VXDAAPI int vxSimLoadConfig(const char* json) {
  return ControlCall("vxSimLoadConfig", [&](Simulator& sim, Lock& lock) -> int {
    return sim.LoadDescription(lock, json);
  });
}

VXDAAPI const char* vxSimLastError(void) {
  return LastErrorText();
}

VXDAAPI int vxSimSetCapability(const char* board, int type, int element, int capability,
                               double value) {
  return OnSubsystem("vxSimSetCapability", board, type, element,
                     [&](Subsystem& s, Simulator&, Lock&) -> int {
                       if (!std::isfinite(value)) {
                         return Fail(VXE_INVALID_ARGUMENT, "a capability is a finite number");
                       }
                       s.SetCapability(capability, value);
                       return VX_OK;
                     });
}

VXDAAPI int vxSimFailCall(const char* function, int code, unsigned skip, unsigned times) {
  return ControlCall("vxSimFailCall", [&](Simulator& sim, Lock&) -> int {
    if (!IsCallName(function)) {
      return Fail(VXE_INVALID_ARGUMENT,
                  std::string("\"") + (function ? function : "(null)") + "\" is not a driver call");
    }
    if (times != 0 && code == 0) {
      return Fail(VXE_INVALID_ARGUMENT, "an injected failure needs a non-zero code");
    }
    sim.faults.Set(function, code, skip, times);
    return VX_OK;
  });
}

VXDAAPI int vxSimPostMessage(const char* board, int type, int element, unsigned msg) {
  return OnSubsystem(
      "vxSimPostMessage", board, type, element,
      [&](Subsystem& s, Simulator& sim, Lock& lock) -> int { return sim.Post(lock, s, msg); });
}

VXDAAPI int vxSimSetClock(int manual) {
  return ControlCall("vxSimSetClock", [&](Simulator& sim, Lock&) -> int {
    sim.clock.SetManual(manual != 0);
    return sim.engine.Wake(sim) ? VX_OK : VXE_GENERAL;
  });
}

VXDAAPI int vxSimAdvance(double seconds) {
  return ControlCall("vxSimAdvance", [&](Simulator& sim, Lock& lock) -> int {
    if (!sim.clock.IsManual()) {
      return Fail(VXE_NOT_SUPPORTED, "the clock is real time; vxSimSetClock(1) first");
    }
    if (!std::isfinite(seconds) || seconds < 0.0) {
      return Fail(VXE_INVALID_ARGUMENT, "time only moves forward");
    }
    return sim.engine.AdvanceManual(sim, lock, seconds);
  });
}

VXDAAPI int vxSimSetInput(const char* board, int type, int element, int channel, double value) {
  return OnSubsystem(
      "vxSimSetInput", board, type, element,
      [&](Subsystem& s, Simulator&, Lock&) -> int { return s.SetInput(channel, value); });
}

VXDAAPI int vxSimLastOutput(const char* board, int type, int element, int channel,
                            long long* code) {
  return OnSubsystem(
      "vxSimLastOutput", board, type, element,
      [&](Subsystem& s, Simulator&, Lock&) -> int { return s.LastOutput(channel, code); });
}

VXDAAPI int vxSimLiveObjects(unsigned* boards, unsigned* subsystems, unsigned* buffers,
                             unsigned* lists) {
  return ControlCall(
      "vxSimLiveObjects",
      [&](Simulator& sim, Lock&) -> int {
        const Simulator::LiveCounts live = sim.Live();
        if (boards != nullptr) *boards = static_cast<unsigned>(live.boards);
        if (subsystems != nullptr) *subsystems = static_cast<unsigned>(live.subsystems);
        if (buffers != nullptr) *buffers = static_cast<unsigned>(live.buffers);
        if (lists != nullptr) *lists = static_cast<unsigned>(live.lists);
        return VX_OK;
      },
      DuringFill::kGoOn);  // counts of the handle tables, which a fill leaves alone
}

VXDAAPI int vxSimSetFillHook(void (*hook)(void* context), void* context) {
  return ControlCall(
      "vxSimSetFillHook",
      [&](Simulator& sim, Lock&) -> int {
        sim.fill.SetHook(hook, context);
        return VX_OK;
      },
      DuringFill::kGoOn);  // a fill under way has taken its hook already
}

VXDAAPI int vxSimFillWaiters(unsigned* waiting) {
  return ControlCall(
      "vxSimFillWaiters",
      [&](Simulator& sim, Lock&) -> int {
        if (waiting == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the count");
        *waiting = sim.fill.FillWaiters();
        return VX_OK;
      },
      DuringFill::kGoOn);
}

VXDAAPI size_t vxSimCallLog(char* buffer, size_t capacity) {
  try {
    Simulator& sim = Simulator::Instance();
    std::string text;
    {
      Lock lock(sim.mutex);
      text = sim.log.Text();
    }
    if (buffer != nullptr && capacity > 0) {
      const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
      std::memcpy(buffer, text.data(), n);
      buffer[n] = '\0';
    }
    return text.size();
  } catch (...) {
    return 0;
  }
}

VXDAAPI void vxSimClearLog(void) {
  try {
    Simulator& sim = Simulator::Instance();
    Lock lock(sim.mutex);
    sim.log.Clear();
  } catch (...) {
  }
}

VXDAAPI int vxSimScriptRunState(const char* board, int type, int element, const int* states,
                                unsigned count) {
  return OnSubsystem("vxSimScriptRunState", board, type, element,
                     [&](Subsystem& s, Simulator&, Lock&) -> int {
                       if (count != 0 && states == nullptr) {
                         return Fail(VXE_INVALID_ARGUMENT, "no states given");
                       }
                       s.ScriptRunState(states, count);
                       return VX_OK;
                     });
}

VXDAAPI int vxSimEndRun(const char* board, int type, int element) {
  return OnSubsystem("vxSimEndRun", board, type, element,
                     [&](Subsystem& s, Simulator& sim, Lock&) -> int {
                       if (!s.Running())
                         return Fail(VXE_ALREADY_STOPPED, "the subsystem is not running");
                       s.EndRun(sim.Now());
                       return VX_OK;
                     });
}

VXDAAPI int vxSimTrigger(const char* board, int type, int element) {
  return OnSubsystem("vxSimTrigger", board, type, element,
                     [&](Subsystem& s, Simulator& sim, Lock&) -> int {
                       s.ExternalEdge();
                       // At speed 0 a run that began goes on as fast as its buffers allow.
                       return sim.engine.Wake(sim) ? VX_OK : VXE_GENERAL;
                     });
}

VXDAAPI int vxSimStall(const char* board, int type, int element, double seconds) {
  return OnSubsystem("vxSimStall", board, type, element,
                     [&](Subsystem& s, Simulator& sim, Lock& lock) -> int {
                       if (!IsAnalog(s.Type())) {
                         return Fail(VXE_NOT_SUPPORTED, "only analog subsystems have buffers");
                       }
                       if (!std::isfinite(seconds) || !(seconds > 0.0)) {
                         return Fail(VXE_INVALID_ARGUMENT, "a stall lasts a finite time above 0");
                       }
                       ScenarioEvent e;
                       e.action = ScenarioAction::kStall;
                       e.at = sim.Now();
                       e.board = s.OwnerBoard().desc.name;
                       e.type = s.Type();
                       e.element = s.Element();
                       e.duration = seconds;
                       sim.scenario.Insert(e);
                       const std::shared_ptr<PostOutcome> posts = sim.scenario.FireDue(sim, e.at);
                       if (posts) sim.notifier.Flush(lock, posts);
                       return VX_OK;
                     });
}

}  // extern "C"
