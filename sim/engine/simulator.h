// engine/: the boards at work: the simulator and its boards and subsystems, model clock,
// run engine, sampler, signals, sensors, triggers, notifications, the scenario player
// (platform pieces in posix/, win32/).
// May include description/, log/ and the driver API; never exports/ or control/.
//
// The simulated driver's whole state behind one lock: the description, the boards
// built from it, the handle tables, buffers, simultaneous-start lists, model clock,
// call log, faults and notifications. The exports reach it through the call frame.
#ifndef VXSIM_SIMULATOR_H
#define VXSIM_SIMULATOR_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "description/description.h"
#include "engine/board.h"
#include "engine/buffer.h"
#include "engine/fill_gate.h"
#include "engine/notifier.h"
#include "engine/run_engine.h"
#include "engine/scenario_player.h"
#include "engine/sim_clock.h"
#include "engine/stream_run.h"
#include "log/call_log.h"
#include "log/faults.h"
#include "log/handle_map.h"
#include "log/handle_table.h"

namespace vxsim {

using Lock = std::unique_lock<std::mutex>;

struct OpenBoard {
  Board* board = nullptr;
  std::vector<uint64_t> subsystems;  // live subsystem handles obtained through it
};

struct StartList {
  std::vector<Subsystem*> members;
  bool prestarted = false;
};

class Simulator {
 public:
  // Created at first use, which loads VXSIM_CONFIG or the built-in description. Never
  // destroyed: clock threads and late callers may still use it while the process ends.
  static Simulator& Instance();
  // The instance if it was created, else null (for unload, which must not create it).
  static Simulator* Existing();

  std::mutex mutex;

  // ---- Description and reset (the lock is held; it may be released while waiting) ---
  int ResetFromEnvironment(Lock& lock);               // vxSimReset
  int LoadDescription(Lock& lock, const char* json);  // vxSimLoadConfig

  // ---- Lookups --------------------------------------------------------------------
  Board* FindBoard(const char* name) const;
  // For the control interface: the subsystem, or null with the reason set.
  Subsystem* FindSubsystem(const char* board, int type, int element, int* code) const;
  OpenBoard* BoardFor(uint64_t handle);
  Subsystem* SubsystemFor(uint64_t handle);
  Buffer* BufferFor(uint64_t handle);
  StartList* ListFor(uint64_t handle);
  // VXE_INVALID_HANDLE with a reason saying what the value is instead.
  int BadHandle(uint64_t handle, const char* wanted) const;

  // ---- Boards and subsystem handles ------------------------------------------------
  int OpenBoardHandle(const char* name, uint64_t* handle);
  int CloseBoardHandle(Lock& lock, uint64_t handle);
  int AcquireSubsystem(uint64_t board, int type, int element, uint64_t* handle);
  int ReleaseSubsystem(Lock& lock, uint64_t handle);

  // ---- Notifications -------------------------------------------------------------
  int SetNotification(Lock& lock, uint64_t subsystem, VxNotifyHandle target, int64_t lParam);
  // Posts msg with wParam = the subsystem's handle and the registered lParam.
  int Post(Lock& lock, Subsystem& subsystem, unsigned msg);
  // Posts a run's notifications in order, when the subsystem has a target; nothing
  // otherwise. The lock is released meanwhile: `subsystem` may be gone afterwards.
  void PostAll(Lock& lock, Subsystem& subsystem, const std::vector<unsigned>& messages);

  // ---- Buffers -------------------------------------------------------------------
  int AllocBuffer(int flags, int reserved, unsigned samples, unsigned bytesPerSample,
                  uint64_t* handle);
  int FreeBuffer(uint64_t handle);

  // ---- Simultaneous-start lists ----------------------------------------------------
  int CreateList(uint64_t* handle);
  int AddToList(uint64_t list, uint64_t subsystem);
  int PrestartList(uint64_t list);
  int StartListMembers(uint64_t list);
  int ReleaseList(uint64_t list);

  double Now() const { return clock.Now(); }

  // ---- Scenario ----------------------------------------------------------------------
  // Before a driver call: fires the scenario's events whose time has come, unless a fill
  // is under way (the engine fires them then). Returns what the caller flushes once the
  // call is done.
  std::shared_ptr<PostOutcome> FireScenario() {
    if (!scenario.Pending() || fill.Active() || scenario.NextTime() > clock.Now() + kTimeSlack) {
      return nullptr;
    }
    return scenario.FireDue(*this, clock.Now());
  }
  // Unplugging ends the board's runs at `now`; plugging back leaves them idle.
  void SetPlugged(Board& board, bool plugged, double now);
  // VXE_BOARD_NOT_FOUND when an argument of a call names an unplugged board, by name or
  // by a handle of the board, of one of its subsystems or of a buffer queued to one.
  int RefuseUnplugged(std::initializer_list<LogArg> args) {
    return unpluggedBoards_ == 0 ? VX_OK : RefuseUnpluggedSlow(args);
  }

  // Objects held for callers now: open board handles, subsystem handles, allocated
  // buffers (queued or not) and simultaneous-start lists.
  struct LiveCounts {
    std::size_t boards = 0, subsystems = 0, buffers = 0, lists = 0;
  };
  LiveCounts Live() const {
    return LiveCounts{openBoards_.Size(), subsystems_.Size(), buffers_.Size(), lists_.Size()};
  }

  Description description;
  std::vector<std::unique_ptr<Board>> boards;
  HandleTable handles;
  CallLog log;
  FaultTable faults;
  SimClock clock;
  Notifier notifier;
  RunEngine engine;
  ScenarioPlayer scenario;
  // A clocked input's samples being made with the lock released.
  FillGate fill;
  // Counts replacements of the boards (resets, loads): whoever released the lock sees
  // from it whether the subsystems it knew still exist.
  uint64_t generation = 0;

 private:
  Simulator() = default;
  // Closes everything (the lock may be released while notifications drain), then
  // builds the boards of `next` and starts the clock, log and faults afresh.
  void Replace(Lock& lock, Description next);
  void Build();
  int RefuseUnpluggedSlow(std::initializer_list<LogArg> args);
  unsigned unpluggedBoards_ = 0;

  HandleMap<OpenBoard> openBoards_;
  HandleMap<Subsystem*> subsystems_;
  HandleMap<std::unique_ptr<Buffer>> buffers_;
  HandleMap<StartList> lists_;
};

}  // namespace vxsim

#endif
