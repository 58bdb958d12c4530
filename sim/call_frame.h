// The one boundary of the simulated driver. Every export runs its work through
// DriverCall (vxDa*, vxMem*: fault injection, call log, reasons) or ControlCall
// (vxSim*), under the simulator's lock; no exception leaves an export.
#ifndef VXSIM_CALL_FRAME_H
#define VXSIM_CALL_FRAME_H

#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>

#include "call_log.h"
#include "last_error.h"
#include "simulator.h"

namespace vxsim {

// The work of a call: int(Simulator&, Lock&). It may release the lock (to call a
// callback or a notification target) but must hold it again when it returns normally.
template <typename Op>
int DriverCall(const char* name, std::initializer_list<LogArg> args, Op&& op) {
  Simulator* sim = nullptr;
  try {
    sim = &Simulator::Instance();
  } catch (...) {
    return VXE_NO_MEMORY;
  }
  Lock lock(sim->mutex);
  CallLog::Pending call;
  bool logged = false;
  int result = VX_OK;
  try {
    sim->log.Begin(call, name, args, sim->handles);
    logged = true;
    BeginCallReason();
    result = sim->faults.Take(name);
    if (result != VX_OK) {
      Fail(result, "failure injected by vxSimFailCall");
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
  } catch (...) {
    // Out of memory for the log itself: the call's result still stands.
  }
  return result;
}

// A call on a subsystem handle: `op` gets the subsystem, and the simulator if it asks.
template <typename Op>
int SubsystemCall(const char* name, uint64_t handle, std::initializer_list<LogArg> args, Op&& op) {
  return DriverCall(name, args, [&](Simulator& sim, Lock&) {
    Subsystem* s = sim.SubsystemFor(handle);
    if (s == nullptr) return sim.BadHandle(handle, "subsystem");
    if constexpr (std::is_invocable_v<Op, Subsystem&, Simulator&>) {
      return op(*s, sim);
    } else {
      return op(*s);
    }
  });
}

// A control call: not logged, faults do not apply, failures set vxSimLastError.
template <typename Op>
int ControlCall(const char* name, Op&& op) {
  try {
    Simulator& sim = Simulator::Instance();
    Lock lock(sim.mutex);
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
