#include "engine/simulator.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>

#include "description/default_description.h"
#include "description/description_limits.h"
#include "description/description_parser.h"
#include "description/scenario_parser.h"
#include "description/type_defaults.h"
#include "log/last_error.h"

namespace vxsim {
namespace {

constexpr unsigned long long kLargestBuffer = 1ULL << 30;  // bytes

// Stops reading once the text is longer than a description may be: enough for the
// parser to refuse a longer file without holding all of it.
bool ReadFile(const char* path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  text.clear();
  char chunk[16384];
  while (text.size() <= kLargestDescriptionBytes) {
    file.read(chunk, sizeof chunk);
    text.append(chunk, static_cast<std::size_t>(file.gcount()));
    if (!file) break;
  }
  return !file.bad();
}

// Adds the events of the file VXSIM_SCENARIO names, if it is set, to `d`'s own.
bool AddEnvironmentScenario(Description& d, std::string& error) {
  const char* path = std::getenv("VXSIM_SCENARIO");
  if (path == nullptr || *path == '\0') return true;
  std::string text;
  if (!ReadFile(path, text)) {
    error = std::string("VXSIM_SCENARIO: cannot read ") + path;
    return false;
  }
  if (!AddScenarioText(text, d, error)) {
    error = std::string("VXSIM_SCENARIO ") + path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace

namespace {
std::atomic<Simulator*> gExisting{nullptr};
}  // namespace

Simulator* Simulator::Existing() {
  return gExisting.load();
}

Simulator& Simulator::Instance() {
  static Simulator* const instance = [] {
    auto* sim = new Simulator();
    gExisting = sim;
    Lock lock(sim->mutex);
    BeginCallReason();
    const int result = sim->ResetFromEnvironment(lock);
    if (result != VX_OK) {
      PublishCallFailure("vxsim", result);
      // Nobody may ask vxSimLastError; say once why there are no boards.
      std::fprintf(stderr, "%s\n", LastErrorText());
    }
    return sim;
  }();
  return *instance;
}

// ---- Description and reset --------------------------------------------------------

int Simulator::ResetFromEnvironment(Lock& lock) {
  Description next;
  std::string error;
  const char* path = std::getenv("VXSIM_CONFIG");
  if (path != nullptr && *path != '\0') {
    std::string text;
    if (!ReadFile(path, text)) {
      error = std::string("VXSIM_CONFIG: cannot read ") + path;
    } else if (!ParseDescription(text, next, error)) {
      error = std::string("VXSIM_CONFIG ") + path + ": " + error;
    }
  } else if (!ParseDescription(kDefaultDescription, next, error)) {
    error = "built-in description: " + error;
  }
  if (error.empty()) AddEnvironmentScenario(next, error);
  if (!error.empty()) {
    Replace(lock, Description{});  // no boards rather than the wrong ones
    return Fail(VXE_GENERAL, error + " (no boards are offered)");
  }
  Replace(lock, std::move(next));
  return VX_OK;
}

int Simulator::LoadDescription(Lock& lock, const char* json) {
  if (json == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no description text given");
  Description next;
  std::string error;
  if (!ParseDescription(json, next, error) || !AddEnvironmentScenario(next, error)) {
    return Fail(VXE_INVALID_ARGUMENT, error);
  }
  Replace(lock, std::move(next));
  return VX_OK;
}

void Simulator::Replace(Lock& lock, Description next) {
  fill.Wait(lock);
  ++generation;
  engine.Shutdown(lock);
  // Releasing waits for notifications under way, during which other calls may run:
  // repeat until nothing is held.
  while (!subsystems_.Empty()) ReleaseSubsystem(lock, subsystems_.begin()->first);
  fill.Wait(lock);  // a run started meanwhile may be filling
  openBoards_.Clear();
  buffers_.Clear();
  lists_.Clear();
  boards.clear();
  description = std::move(next);
  Build();
  handles.Clear();
  log.Reset();
  faults.Clear();
  fill.SetHook(nullptr, nullptr);
  for (const FaultDesc& f : description.faults) faults.Set(f.call, f.code, f.skip, f.times);
  clock.Restart(description.manualClock, description.speed);
  scenario.Load(description.scenario);
  unpluggedBoards_ = 0;
}

void Simulator::Build() {
  for (const BoardDesc& bd : description.boards) {
    auto board = std::make_unique<Board>(bd);
    for (const SubsystemDesc& sd : bd.subsystems) {
      board->subsystems.push_back(std::make_unique<Subsystem>(sd, *board));
      board->subsystems.back()->Acquire(0, 0);
    }
    boards.push_back(std::move(board));
  }
  // Loopback inputs and wired trigger inputs follow ports and outputs on any board.
  for (const auto& board : boards) {
    for (const auto& s : board->subsystems) {
      const auto& signals = s->Desc().signals;
      for (std::size_t c = 0; c < signals.size(); ++c) {
        if (signals[c].shape != SignalShape::kLoopback) continue;
        const Board* source = FindBoard(signals[c].board.c_str());
        s->SetLoopSource(static_cast<int>(c),
                         source ? source->Find(signals[c].type, signals[c].element) : nullptr);
      }
      if (const auto& wired = s->Desc().triggerInput) {
        const Board* source = FindBoard(wired->board.c_str());
        s->SetTriggerSource(source ? source->Find(wired->type, wired->element) : nullptr);
      }
    }
  }
}

// ---- Scenario ---------------------------------------------------------------------

void Simulator::SetPlugged(Board& board, bool plugged, double now) {
  if (board.unplugged == !plugged) return;
  board.unplugged = !plugged;
  if (plugged) {
    --unpluggedBoards_;
    return;
  }
  ++unpluggedBoards_;
  for (const auto& s : board.subsystems) s->EndRun(now);
}

int Simulator::RefuseUnpluggedSlow(std::initializer_list<LogArg> args) {
  for (const LogArg& a : args) {
    const Board* board = nullptr;
    if (a.kind == LogArg::Kind::kText) {
      board = FindBoard(static_cast<const char*>(a.p));
    } else if (a.kind == LogArg::Kind::kHandle) {
      if (const OpenBoard* open = BoardFor(a.u)) board = open->board;
      if (const Subsystem* s = SubsystemFor(a.u)) board = &s->OwnerBoard();
      if (const Buffer* b = BufferFor(a.u); b != nullptr && b->holder != nullptr) {
        board = &b->holder->OwnerBoard();
      }
    }
    if (board != nullptr && board->unplugged) {
      return Fail(VXE_BOARD_NOT_FOUND, "\"" + board->desc.name + "\" is unplugged");
    }
  }
  return VX_OK;
}

// ---- Lookups ------------------------------------------------------------------------

Board* Simulator::FindBoard(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const auto& board : boards) {
    if (board->desc.name == name) return board.get();
  }
  return nullptr;
}

Subsystem* Simulator::FindSubsystem(const char* board, int type, int element, int* code) const {
  const Board* b = FindBoard(board);
  if (b == nullptr) {
    *code = Fail(VXE_BOARD_NOT_FOUND,
                 std::string("no board named \"") + (board ? board : "(null)") + "\"");
    return nullptr;
  }
  Subsystem* s = b->Find(type, element);
  if (s == nullptr) {
    *code = Fail(VXE_NOT_SUPPORTED, b->desc.name + " has no " + TypeName(type) + " element " +
                                        std::to_string(element));
  }
  return s;
}

OpenBoard* Simulator::BoardFor(uint64_t handle) {
  return openBoards_.Find(handle);
}

Subsystem* Simulator::SubsystemFor(uint64_t handle) {
  Subsystem** s = subsystems_.Find(handle);
  return s == nullptr ? nullptr : *s;
}

Buffer* Simulator::BufferFor(uint64_t handle) {
  const std::unique_ptr<Buffer>* b = buffers_.Find(handle);
  return b == nullptr ? nullptr : b->get();
}

StartList* Simulator::ListFor(uint64_t handle) {
  return lists_.Find(handle);
}

int Simulator::BadHandle(uint64_t handle, const char* wanted) const {
  const std::string name = handles.Name(handle);
  if (handle == 0) return Fail(VXE_INVALID_HANDLE, std::string("no ") + wanted + " handle (0)");
  if (name[0] == '?') return Fail(VXE_INVALID_HANDLE, std::string("not a ") + wanted + " handle");
  static const char* const kKinds[] = {"board", "subsystem", "buffer", "list"};
  static const char kLetters[] = "BSML";
  const std::size_t kind = std::string(kLetters).find(name[0]);
  if (kind < 4 && std::string(kKinds[kind]) != wanted) {
    return Fail(VXE_INVALID_HANDLE,
                name + " is a " + kKinds[kind] + " handle, not a " + wanted + " handle");
  }
  return Fail(VXE_INVALID_HANDLE, name + " is no longer valid (closed, released or freed)");
}

// ---- Boards and subsystem handles ---------------------------------------------------

int Simulator::OpenBoardHandle(const char* name, uint64_t* handle) {
  if (name == nullptr || handle == nullptr) return Fail(VXE_INVALID_ARGUMENT, "null argument");
  Board* board = FindBoard(name);
  if (board == nullptr) {
    return Fail(VXE_BOARD_NOT_FOUND, std::string("no board named \"") + name + "\"");
  }
  const uint64_t value = handles.Issue(HandleKind::kBoard);
  openBoards_.Insert(value, OpenBoard{board, {}});
  ++board->openHandles;
  *handle = value;
  return VX_OK;
}

int Simulator::CloseBoardHandle(Lock& lock, uint64_t handle) {
  OpenBoard* open = BoardFor(handle);
  if (open == nullptr) return BadHandle(handle, "board");
  // Its subsystems go first; each release may let other calls run meanwhile.
  while (true) {
    open = BoardFor(handle);
    if (open == nullptr || open->subsystems.empty()) break;
    ReleaseSubsystem(lock, open->subsystems.front());
  }
  if (open == nullptr) return VX_OK;  // closed by another thread meanwhile
  --open->board->openHandles;
  openBoards_.Erase(handle);
  handles.Retire(handle);
  return VX_OK;
}

int Simulator::AcquireSubsystem(uint64_t board, int type, int element, uint64_t* handle) {
  if (handle == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the subsystem handle");
  OpenBoard* open = BoardFor(board);
  if (open == nullptr) return BadHandle(board, "board");
  Subsystem* s = open->board->Find(type, element);
  if (s == nullptr) {
    return Fail(VXE_NOT_SUPPORTED, open->board->desc.name + " has no " + TypeName(type) +
                                       " element " + std::to_string(element));
  }
  if (s->holder != 0) {
    return Fail(VXE_BUSY, "the subsystem is already in use (" + handles.Name(s->holder) + ")");
  }
  const uint64_t value = handles.Issue(HandleKind::kSubsystem);
  s->Acquire(value, board);
  open->subsystems.push_back(value);
  subsystems_.Insert(value, s);
  *handle = value;
  return VX_OK;
}

int Simulator::ReleaseSubsystem(Lock& lock, uint64_t handle) {
  fill.Wait(lock);  // an earlier release may have let a fill begin meanwhile
  Subsystem* s = SubsystemFor(handle);
  if (s == nullptr) return BadHandle(handle, "subsystem");
  s->EndRun(Now());
  std::shared_ptr<NotifyRegistration> registration = std::move(s->notify);
  s->notify.reset();
  s->ReturnBuffersToHost();
  for (auto& entry : lists_) {
    auto& members = entry.second.members;
    const auto end = std::remove(members.begin(), members.end(), s);
    if (end != members.end()) {
      members.erase(end, members.end());
      entry.second.prestarted = false;
    }
  }
  if (OpenBoard* open = BoardFor(s->holderBoard)) {
    auto& list = open->subsystems;
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
  }
  s->holder = 0;
  s->holderBoard = 0;
  subsystems_.Erase(handle);
  handles.Retire(handle);
  if (registration) notifier.WaitIdle(lock, registration);
  return VX_OK;
}

// ---- Notifications -------------------------------------------------------------------

int Simulator::SetNotification(Lock& lock, uint64_t subsystem, VxNotifyHandle target,
                               int64_t lParam) {
  Subsystem* s = SubsystemFor(subsystem);
  if (s == nullptr) return BadHandle(subsystem, "subsystem");
  if (target != nullptr && !s->Has(VX_CAP_NOTIFICATIONS)) {
    return Fail(VXE_NOT_SUPPORTED, "this subsystem sends no notifications (capability 40)");
  }
  std::shared_ptr<NotifyRegistration> old = std::move(s->notify);
  s->notify.reset();
  if (target != nullptr) {
    s->notify = std::make_shared<NotifyRegistration>();
    s->notify->target = target;
    s->notify->lParam = lParam;
  }
  if (old) notifier.WaitIdle(lock, old);
  return VX_OK;
}

int Simulator::Post(Lock& lock, Subsystem& subsystem, unsigned msg) {
  if (!subsystem.notify) {
    return Fail(VXE_NO_NOTIFY_TARGET, "no notification target is registered for " +
                                          subsystem.OwnerBoard().desc.name + " " +
                                          TypeName(subsystem.Type()) + " element " +
                                          std::to_string(subsystem.Element()));
  }
  const std::shared_ptr<NotifyRegistration> registration = subsystem.notify;
  return notifier.Post(lock, registration, msg, subsystem.holder);
}

void Simulator::PostAll(Lock& lock, Subsystem& subsystem, const std::vector<unsigned>& messages) {
  if (messages.empty() || subsystem.HoldWhileStalled(messages) || !subsystem.notify) return;
  std::shared_ptr<PostOutcome> last;
  for (unsigned msg : messages) last = notifier.Enqueue(subsystem.notify, msg, subsystem.holder);
  notifier.Flush(lock, last);
}

// ---- Buffers ----------------------------------------------------------------------

int Simulator::AllocBuffer(int flags, int reserved, unsigned samples, unsigned bytesPerSample,
                           uint64_t* handle) {
  if (handle == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the buffer handle");
  if (flags != 0 || reserved != 0)
    return Fail(VXE_INVALID_ARGUMENT, "flags and reserved must be 0");
  if (samples == 0) return Fail(VXE_INVALID_ARGUMENT, "a buffer needs at least one sample");
  if (bytesPerSample != 1 && bytesPerSample != 2 && bytesPerSample != 4 && bytesPerSample != 8) {
    return Fail(VXE_INVALID_ARGUMENT, "samples are 1, 2, 4 or 8 bytes wide");
  }
  const unsigned long long bytes = static_cast<unsigned long long>(samples) * bytesPerSample;
  if (bytes > kLargestBuffer) return Fail(VXE_NO_MEMORY, "a buffer holds at most 1 GiB");
  auto buffer = std::make_unique<Buffer>();
  buffer->data.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(bytes)]());
  if (!buffer->data) return Fail(VXE_NO_MEMORY, "out of memory");
  buffer->samples = samples;
  buffer->bytesPerSample = bytesPerSample;
  const uint64_t value = handles.Issue(HandleKind::kBuffer);
  buffer->handle = value;
  buffers_.Insert(value, std::move(buffer));
  *handle = value;
  return VX_OK;
}

int Simulator::FreeBuffer(uint64_t handle) {
  Buffer* b = BufferFor(handle);
  if (b == nullptr) return BadHandle(handle, "buffer");
  if (b->holder != nullptr) {
    return Fail(VXE_BUFFER_NOT_OWNED, handles.Name(handle) + " is queued to the driver");
  }
  buffers_.Erase(handle);
  handles.Retire(handle);
  return VX_OK;
}

// ---- Simultaneous-start lists -------------------------------------------------------

int Simulator::CreateList(uint64_t* handle) {
  if (handle == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the list handle");
  const uint64_t value = handles.Issue(HandleKind::kList);
  lists_.Insert(value, StartList{});
  *handle = value;
  return VX_OK;
}

int Simulator::AddToList(uint64_t list, uint64_t subsystem) {
  struct StartList* l = ListFor(list);
  if (l == nullptr) return BadHandle(list, "list");
  Subsystem* s = SubsystemFor(subsystem);
  if (s == nullptr) return BadHandle(subsystem, "subsystem");
  if (!s->Has(VX_CAP_SIMULTANEOUS_START)) {
    return Fail(VXE_NOT_SUPPORTED, "this subsystem cannot start simultaneously (capability 51)");
  }
  if (std::find(l->members.begin(), l->members.end(), s) != l->members.end()) {
    return Fail(VXE_INVALID_ARGUMENT, handles.Name(subsystem) + " is already in the list");
  }
  l->members.push_back(s);
  l->prestarted = false;
  return VX_OK;
}

int Simulator::PrestartList(uint64_t list) {
  struct StartList* l = ListFor(list);
  if (l == nullptr) return BadHandle(list, "list");
  if (l->members.empty()) return Fail(VXE_INVALID_ARGUMENT, "the list is empty");
  for (const Subsystem* s : l->members) {
    const int r = s->CheckStartable();
    if (r != VX_OK) return r;
  }
  l->prestarted = true;
  return VX_OK;
}

int Simulator::StartListMembers(uint64_t list) {
  struct StartList* l = ListFor(list);
  if (l == nullptr) return BadHandle(list, "list");
  if (!l->prestarted) return Fail(VXE_NOT_CONFIGURED, "prestart the list before starting it");
  for (const Subsystem* s : l->members) {
    const int r = s->CheckStartable();
    if (r != VX_OK) return r;
  }
  const double now = Now();  // one instant for every member: their sample clocks agree
  for (Subsystem* s : l->members) s->BeginRun(now);
  l->prestarted = false;
  if (engine.Wake(*this)) return VX_OK;
  for (Subsystem* s : l->members) s->EndRun(now);  // a run the clock cannot move is not started
  return VXE_GENERAL;
}

int Simulator::ReleaseList(uint64_t list) {
  if (ListFor(list) == nullptr) return BadHandle(list, "list");
  lists_.Erase(list);
  handles.Retire(list);
  return VX_OK;
}

}  // namespace vxsim
