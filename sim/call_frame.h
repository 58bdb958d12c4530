// The one boundary of the simulated driver. Every export runs its work through
// DriverCall (vxDa*, vxMem*: fault injection, call log, reasons) or ControlCall
// (vxSim*), under the simulator's lock; no exception leaves an export.
#ifndef VXSIM_CALL_FRAME_H
#define VXSIM_CALL_FRAME_H

#include <initializer_list>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>

#if defined(_M_X64) || defined(_M_IX86)
#include <intrin.h>
#endif

#include "call_log.h"
#include "last_error.h"
#include "simulator.h"

namespace vxsim {

// A moment's pause in a spin-wait (it lets the other hardware thread of the core run).
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(_M_X64) || defined(_M_IX86)
  _mm_pause();
#endif
}

// The simulator's lock for a driver call. The lock is mostly held for a moment, so a
// caller that finds it taken retries for a few microseconds before it sleeps: going to
// sleep and being woken would cost either thread far more.
inline Lock LockBriefly(std::mutex& mutex) {
  constexpr int kTries = 64;
  for (int i = 0; i < kTries; ++i) {
    if (mutex.try_lock()) return Lock(mutex, std::adopt_lock);
    for (int p = 0; p < 16; ++p) SpinPause();
  }
  return Lock(mutex);
}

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
  Lock lock = LockBriefly(sim->mutex);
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
