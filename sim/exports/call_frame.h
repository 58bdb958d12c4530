// exports/: the driver API's vxDa* and vxMem* exports over the engine, each through the
// call frame below, and VXMEM64's library, which forwards to the core (vxmem_core.h).
// May include engine/, description/, log/ and the driver API; never control/.
//
// The one boundary of the simulated driver. Every export runs its work through
// DriverCall (vxDa*, vxMem*: fault injection, call log, reasons) or ControlCall
// (vxSim*), under the simulator's lock; no exception leaves an export. A call waits
// for a clocked input's fill under way (FillGate) unless it is marked DuringFill::kGoOn.
#ifndef VXSIM_CALL_FRAME_H
#define VXSIM_CALL_FRAME_H

#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>

#include "engine/brief_lock.h"
#include "engine/simulator.h"
#include "log/call_log.h"
#include "log/last_error.h"

namespace vxsim {

// The simulator's lock for a call. The lock is mostly held for a moment, so a caller
// that finds it taken retries for a few microseconds before it sleeps: going to sleep
// and being woken would cost either thread far more. A caller kept waiting is counted,
// so that the thread running the clock lets it in between its steps. Unless the call is
// a query that goes on during a fill, it returns once no fill is under way.
inline Lock LockForCall(Simulator& sim, DuringFill during) {
  Lock lock(sim.mutex, std::defer_lock);
  if (!lock.try_lock()) {
    sim.fill.EnterWaiting();
    RelockBriefly(lock);
    sim.fill.LeaveWaiting();
  }
  if (during == DuringFill::kWait && sim.fill.Active()) sim.fill.Wait(lock);
  return lock;
}

// The work of a call: int(Simulator&, Lock&). It may release the lock (to call a
// callback or a notification target) but must hold it again when it returns normally;
// work it does after taking the lock again must not disturb a fill that began meanwhile
// (it returns, or waits for the fill first).
template <typename Op>
int DriverCall(const char* name, std::initializer_list<LogArg> args, Op&& op,
               DuringFill during = DuringFill::kWait) {
  Simulator* sim = nullptr;
  try {
    sim = &Simulator::Instance();
  } catch (...) {
    return VXE_NO_MEMORY;
  }
  Lock lock = LockForCall(*sim, during);
  CallLog::Pending call;
  bool logged = false;
  int result = VX_OK;
  std::shared_ptr<PostOutcome> scenarioPosts;
  try {
    scenarioPosts = sim->FireScenario();
    sim->log.Begin(call, name, args, sim->handles);
    logged = true;
    BeginCallReason();
    result = sim->faults.Take(name);
    if (result != VX_OK) {
      Fail(result, "failure injected by vxSimFailCall");
    } else if ((result = sim->RefuseUnplugged(args)) != VX_OK) {
      // The board is gone: the call does nothing.
    } else {
      result = op(*sim, lock);
      if (!lock.owns_lock()) lock.lock();
      if (result == VX_OK) sim->faults.NoteSuccess(name);
    }
  } catch (const std::bad_alloc&) {
    result = VXE_NO_MEMORY;
  } catch (...) {
    result = VXE_GENERAL;
  }
  if (!lock.owns_lock()) lock.lock();
  try {
    if (result != VX_OK) PublishCallFailure(name, result);
    if (logged) sim->log.Append(call, result);
    // What the scenario's events posted goes out once the call is done.
    if (scenarioPosts) sim->notifier.Flush(lock, scenarioPosts);
  } catch (...) {
    // Out of memory for the log itself: the call's result still stands.
  }
  return result;
}

// A call on a subsystem handle: `op` gets the subsystem, and the simulator if it asks.
template <typename Op>
int SubsystemCall(const char* name, uint64_t handle, std::initializer_list<LogArg> args, Op&& op,
                  DuringFill during = DuringFill::kWait) {
  return DriverCall(
      name, args,
      [&](Simulator& sim, Lock&) {
        Subsystem* s = sim.SubsystemFor(handle);
        if (s == nullptr) return sim.BadHandle(handle, "subsystem");
        if constexpr (std::is_invocable_v<Op, Subsystem&, Simulator&>) {
          return op(*s, sim);
        } else {
          return op(*s);
        }
      },
      during);
}

// A control call: not logged, faults do not apply, failures set vxSimLastError.
template <typename Op>
int ControlCall(const char* name, Op&& op, DuringFill during = DuringFill::kWait) {
  try {
    Simulator& sim = Simulator::Instance();
    Lock lock = LockForCall(sim, during);
    BeginCallReason();
    const int result = op(sim, lock);
    if (!lock.owns_lock()) lock.lock();
    if (result != VX_OK) PublishCallFailure(name, result);
    return result;
  } catch (const std::bad_alloc&) {
    return VXE_NO_MEMORY;
  } catch (...) {
    return VXE_GENERAL;
  }
}

// Copies a text into a caller's buffer: at most capacity - 1 characters and a zero.
int CopyText(const std::string& text, char* buffer, unsigned capacity);

}  // namespace vxsim

#endif
