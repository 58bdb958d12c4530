// Exports: run control and simultaneous-start lists.
#include "call_frame.h"
#include "vxdaapi.h"

using namespace vxsim;

extern "C" {

VXDAAPI int vxDaConfig(VxSubsystemHandle ss) {
  return SubsystemCall("vxDaConfig", ss, {HandleArg(ss)},
                       [&](Subsystem& s) -> int { return s.Config(); });
}

VXDAAPI int vxDaStart(VxSubsystemHandle ss) {
  return SubsystemCall("vxDaStart", ss, {HandleArg(ss)},
                       [&](Subsystem& s, Simulator& sim) -> int { return s.Start(sim.Now()); });
}

VXDAAPI int vxDaStop(VxSubsystemHandle ss) {
  return SubsystemCall("vxDaStop", ss, {HandleArg(ss)},
                       [&](Subsystem& s, Simulator& sim) -> int { return s.Stop(sim.Now()); });
}

VXDAAPI int vxDaAbort(VxSubsystemHandle ss) {
  return SubsystemCall("vxDaAbort", ss, {HandleArg(ss)},
                       [&](Subsystem& s, Simulator& sim) -> int { return s.Abort(sim.Now()); });
}

VXDAAPI int vxDaGetRunState(VxSubsystemHandle ss, int* runState) {
  return SubsystemCall("vxDaGetRunState", ss, {HandleArg(ss), OutArg(runState)},
                       [&](Subsystem& s) -> int { return s.GetRunState(runState); });
}

// Takes the current time, as the stop calls do, but collects and posts no messages here.
VXDAAPI int vxDaResetSubsystem(VxSubsystemHandle ss) {
  return SubsystemCall(
      "vxDaResetSubsystem", ss, {HandleArg(ss)},
      [&](Subsystem& s, Simulator& sim) -> int { return s.ResetSettings(sim.Now()); });
}

VXDAAPI int vxDaCreateSimultaneousStartList(VxListHandle* list) {
  return DriverCall("vxDaCreateSimultaneousStartList", {OutArg(list)},
                    [&](Simulator& sim, Lock&) -> int { return sim.CreateList(list); });
}

// Both handles go on unresolved, so AddToList has to check the list and the subsystem.
VXDAAPI int vxDaAddSimultaneousStartSubsystem(VxListHandle list, VxSubsystemHandle ss) {
  return DriverCall("vxDaAddSimultaneousStartSubsystem", {HandleArg(list), HandleArg(ss)},
                    [&](Simulator& sim, Lock&) -> int { return sim.AddToList(list, ss); });
}

VXDAAPI int vxDaPrestartSimultaneousStartList(VxListHandle list) {
  return DriverCall("vxDaPrestartSimultaneousStartList", {HandleArg(list)},
                    [&](Simulator& sim, Lock&) -> int { return sim.PrestartList(list); });
}

// Unlike vxDaStart, this does not wake the engine or undo a failed start at this level;
// StartListMembers gets the simulator's side of the work and its result goes straight to the host.
VXDAAPI int vxDaStartSimultaneousStartList(VxListHandle list) {
  return DriverCall("vxDaStartSimultaneousStartList", {HandleArg(list)},
                    [&](Simulator& sim, Lock&) -> int { return sim.StartListMembers(list); });
}

VXDAAPI int vxDaReleaseSimultaneousStartList(VxListHandle list) {
  return DriverCall("vxDaReleaseSimultaneousStartList", {HandleArg(list)},
                    [&](Simulator& sim, Lock&) -> int { return sim.ReleaseList(list); });
}

}  // extern "C"
