// Exports: run control and simultaneous-start lists. The run state is a query that goes
// on while a clocked input makes its scans; the rest wait for it.
#include <vector>

#include "exports/call_frame.h"
#include "vxdaapi.h"

using namespace vxsim;

namespace {

// A stop call: the notifications the run gives as it ends are posted before it returns.
template <typename Op>
int StopCall(const char* name, VxSubsystemHandle ss, Op&& op) {
  return DriverCall(name, {HandleArg(ss)}, [&](Simulator& sim, Lock& lock) -> int {
    Subsystem* s = sim.SubsystemFor(ss);
    if (s == nullptr) return sim.BadHandle(ss, "subsystem");
    std::vector<unsigned> messages;
    const int result = op(*s, sim.Now(), messages);
    sim.PostAll(lock, *s, messages);
    return result;
  });
}

}  // namespace

extern "C" {

VXDAAPI int vxDaConfig(VxSubsystemHandle ss) {
  return SubsystemCall("vxDaConfig", ss, {HandleArg(ss)},
                       [&](Subsystem& s) -> int { return s.Config(); });
}

VXDAAPI int vxDaStart(VxSubsystemHandle ss) {
  return SubsystemCall("vxDaStart", ss, {HandleArg(ss)}, [&](Subsystem& s, Simulator& sim) -> int {
    const double now = sim.Now();
    const int result = s.Start(now);
    if (result != VX_OK || sim.engine.Wake(sim)) return result;
    s.EndRun(now);  // a run the clock cannot move is not started
    return VXE_GENERAL;
  });
}

VXDAAPI int vxDaStop(VxSubsystemHandle ss) {
  return StopCall("vxDaStop", ss, [](Subsystem& s, double now, std::vector<unsigned>& messages) {
    return s.Stop(now, messages);
  });
}

VXDAAPI int vxDaAbort(VxSubsystemHandle ss) {
  return StopCall("vxDaAbort", ss, [](Subsystem& s, double now, std::vector<unsigned>& messages) {
    return s.Abort(now, messages);
  });
}

VXDAAPI int vxDaGetRunState(VxSubsystemHandle ss, int* runState) {
  return SubsystemCall(
      "vxDaGetRunState", ss, {HandleArg(ss), OutArg(runState)},
      [&](Subsystem& s) -> int { return s.GetRunState(runState); }, DuringFill::kGoOn);
}

VXDAAPI int vxDaResetSubsystem(VxSubsystemHandle ss) {
  return SubsystemCall(
      "vxDaResetSubsystem", ss, {HandleArg(ss)},
      [&](Subsystem& s, Simulator& sim) -> int { return s.ResetSettings(sim.Now()); });
}

VXDAAPI int vxDaCreateSimultaneousStartList(VxListHandle* list) {
  return DriverCall("vxDaCreateSimultaneousStartList", {OutArg(list)},
                    [&](Simulator& sim, Lock&) -> int { return sim.CreateList(list); });
}

VXDAAPI int vxDaAddSimultaneousStartSubsystem(VxListHandle list, VxSubsystemHandle ss) {
  return DriverCall("vxDaAddSimultaneousStartSubsystem", {HandleArg(list), HandleArg(ss)},
                    [&](Simulator& sim, Lock&) -> int { return sim.AddToList(list, ss); });
}

VXDAAPI int vxDaPrestartSimultaneousStartList(VxListHandle list) {
  return DriverCall("vxDaPrestartSimultaneousStartList", {HandleArg(list)},
                    [&](Simulator& sim, Lock&) -> int { return sim.PrestartList(list); });
}

VXDAAPI int vxDaStartSimultaneousStartList(VxListHandle list) {
  return DriverCall("vxDaStartSimultaneousStartList", {HandleArg(list)},
                    [&](Simulator& sim, Lock&) -> int { return sim.StartListMembers(list); });
}

VXDAAPI int vxDaReleaseSimultaneousStartList(VxListHandle list) {
  return DriverCall("vxDaReleaseSimultaneousStartList", {HandleArg(list)},
                    [&](Simulator& sim, Lock&) -> int { return sim.ReleaseList(list); });
}

}  // extern "C"
