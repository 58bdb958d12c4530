#include "task/device_registry.h"

#include <cstring>
#include <new>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "task/task.h"

namespace axi {
namespace {

bool SameName(const std::string& stored, const char* name) {
  return std::strcmp(stored.c_str(), name != nullptr ? name : "") == 0;
}

}  // namespace

DeviceRegistry::~DeviceRegistry() {
  CloseAll();
}

template <typename Match>
int DeviceRegistry::FirstIndex(Match match) {
  // The count is read once, so a match must not change the list; scanning upward makes the lowest
  // matching index the result.
  const int count = m_Entries.Count();
  for (int index = 0; index < count; ++index) {
    if (match(m_Entries.At(index))) return index;
  }
  return -1;
}

int DeviceRegistry::OpenBoard(const char* name) {
  platform::LockGuard hold(m_Lock);
  const int existing = IndexOfName(name);
  if (existing >= 0) {
    // The open is counted before the code is returned, so a caller that gets
    // AXI_E_BOARD_ALREADY_OPEN holds an open it must give back, as after AXI_OK.
    ++m_Entries.At(existing).openCount;
    return AXI_E_BOARD_ALREADY_OPEN;
  }
  VxBoardHandle board = 0;
  const int opened = vxDaOpenBoard(name != nullptr ? name : "", &board);
  if (opened != 0) return TraceVxError(opened);
  try {
    auto copy = std::make_shared<const std::string>(name != nullptr ? name : "");
    // Count 1 is this caller's own open; subsystem 0 marks the entry as board-only, the form
    // AddSubsystem fills. Append allocates before it links, so a throw leaves the list as it was.
    m_Entries.Append(Entry{board, std::move(copy), 1, -1, -1, 0, nullptr, 0});
  } catch (const std::bad_alloc&) {
    vxDaCloseBoard(board);  // no entry refers to it: give the open back
    return AXI_E_NO_MEMORY;
  }
  return AXI_OK;
}

int DeviceRegistry::CloseBoard(VxBoardHandle board) {
  platform::LockGuard hold(m_Lock);
  if (IndexOfBoardHandle(board) >= 0) return AXI_OK;  // still used by another entry
  return TraceVxError(vxDaCloseBoard(board));
}

void DeviceRegistry::CloseAll() {
  platform::LockGuard hold(m_Lock);
  const int count = m_Entries.Count();
  for (int index = 0; index < count; ++index) {
    const VxBoardHandle board = m_Entries.At(index).board;
    bool closedBefore = false;
    // Entries of one board repeat its handle: handles 5, 5, 7 lead to closes at index 0 and 2 and
    // none at index 1.
    for (int earlier = 0; earlier < index && !closedBefore; ++earlier) {
      closedBefore = m_Entries.At(earlier).board == board;
    }
    if (!closedBefore) vxDaCloseBoard(board);
  }
  m_Entries.Clear();
}

int DeviceRegistry::IndexOfName(const char* name) {
  platform::LockGuard hold(m_Lock);
  return FirstIndex([name](const Entry& entry) { return SameName(*entry.name, name); });
}

int DeviceRegistry::IndexOfBoardHandle(VxBoardHandle board) {
  platform::LockGuard hold(m_Lock);
  return FirstIndex([board](const Entry& entry) { return entry.board == board; });
}

int DeviceRegistry::IndexOfTask(int taskHandle) {
  if (taskHandle == 0) return -1;  // board-only entries hold 0
  platform::LockGuard hold(m_Lock);
  return FirstIndex([taskHandle](const Entry& entry) { return entry.taskHandle == taskHandle; });
}

int DeviceRegistry::IndexOfSubsystem(VxSubsystemHandle subsystem) {
  if (subsystem == 0) return -1;  // board-only entries hold 0
  platform::LockGuard hold(m_Lock);
  return FirstIndex([subsystem](const Entry& entry) { return entry.subsystem == subsystem; });
}

int DeviceRegistry::FindSubsystemEntry(const char* name, int subsystemType, int element) {
  platform::LockGuard hold(m_Lock);
  return FirstIndex([&](const Entry& entry) {
    // The test for a nonzero subsystem keeps out board-only entries, which a search for type -1
    // and element -1 would otherwise match.
    return entry.subsystem != 0 && entry.subsystemType == subsystemType &&
           entry.element == element && SameName(*entry.name, name);
  });
}

TaskRef DeviceRegistry::TaskForSubsystem(VxSubsystemHandle subsystem) {
  platform::LockGuard hold(m_Lock);  // held until the task is acquired or refused
  return TaskRef::Acquire(TaskAt(IndexOfSubsystem(subsystem)));
}

VxBoardHandle DeviceRegistry::BoardHandleAt(int index) {
  platform::LockGuard hold(m_Lock);
  return InRange(index) ? m_Entries.At(index).board : 0;
}

std::string DeviceRegistry::NameAt(int index) {
  std::string name;
  NameAt(index, &name);
  return name;
}

bool DeviceRegistry::NameAt(int index, std::string* name) {
  platform::LockGuard hold(m_Lock);
  if (!InRange(index)) return false;
  if (name != nullptr) *name = *m_Entries.At(index).name;
  return true;
}

AxTask* DeviceRegistry::TaskAt(int index) {
  platform::LockGuard hold(m_Lock);
  return InRange(index) ? m_Entries.At(index).task : nullptr;
}

int DeviceRegistry::TaskHandleAt(int index) {
  platform::LockGuard hold(m_Lock);
  return InRange(index) ? m_Entries.At(index).taskHandle : 0;
}

VxSubsystemHandle DeviceRegistry::SubsystemHandleAt(int index) {
  platform::LockGuard hold(m_Lock);
  return InRange(index) ? m_Entries.At(index).subsystem : 0;
}

int DeviceRegistry::OpenCountAt(int index) {
  platform::LockGuard hold(m_Lock);
  return InRange(index) ? m_Entries.At(index).openCount : 0;
}

bool DeviceRegistry::InfoAt(int index, EntryInfo* info) {
  platform::LockGuard hold(m_Lock);
  if (!InRange(index)) return false;
  if (info != nullptr) {
    const Entry& entry = m_Entries.At(index);
    info->board = entry.board;
    info->name = *entry.name;
    info->openCount = entry.openCount;
    info->subsystemType = entry.subsystemType;
    info->element = entry.element;
    info->subsystem = entry.subsystem;
    info->task = entry.task;
    info->taskHandle = entry.taskHandle;
  }
  return true;
}

bool DeviceRegistry::ReleaseOpen(int index) {
  platform::LockGuard hold(m_Lock);
  if (!InRange(index)) return false;
  Entry& entry = m_Entries.At(index);
  if (entry.openCount > 0) --entry.openCount;
  return entry.openCount == 0;
}

int DeviceRegistry::RemoveAt(int index) {
  platform::LockGuard hold(m_Lock);
  // -1 has to be caught here, because the list's own RemoveAt takes it as the last item. The board
  // stays open in the driver until CloseBoard is called.
  if (!InRange(index)) return AXI_E_BOARD_NOT_OPEN;
  m_Entries.RemoveAt(index);
  return AXI_OK;
}

void DeviceRegistry::AddSubsystem(int index, int subsystemType, VxSubsystemHandle subsystem,
                                  AxTask* task, int taskHandle, int element) {
  platform::LockGuard hold(m_Lock);
  if (!InRange(index)) return;
  Entry& entry = m_Entries.At(index);
  // Filling a board-only entry leaves its open count alone, since OpenBoard has already counted
  // this open. A further task gets its own entry with the same handle and shared name.
  if (entry.subsystem == 0) {
    entry.subsystemType = subsystemType;
    entry.element = element;
    entry.subsystem = subsystem;
    entry.task = task;
    entry.taskHandle = taskHandle;
    return;
  }
  m_Entries.Append(
      Entry{entry.board, entry.name, 1, subsystemType, element, subsystem, task, taskHandle});
}

int DeviceRegistry::Count() {
  platform::LockGuard hold(m_Lock);
  return m_Entries.Count();
}

bool DeviceRegistry::ReleaseTaskEntry(int taskHandle) {
  platform::LockGuard hold(m_Lock);
  const int own = IndexOfTask(taskHandle);
  if (own < 0) return false;
  Entry& entry = m_Entries.At(own);
  const VxBoardHandle board = entry.board;
  // Holding a share of the name keeps it valid after RemoveAt has deleted the entry it came from.
  const std::shared_ptr<const std::string> name = entry.name;
  const int first = IndexOfName(name->c_str());
  // With tasks 1 and 2 on a board, entry 0 counts 2. Releasing task 1 leaves 1, so entry 0 stays
  // as board-only; releasing task 2 then brings it to 0, and both entry 1 and entry 0 go.
  ReleaseOpen(first);
  if (own == first && m_Entries.At(own).openCount > 0) {
    // The opens still counted here belong to other tasks of the board, or to one being
    // made on it right now: the entry stays, as the board's board-only entry.
    Entry& kept = m_Entries.At(own);
    kept.subsystemType = -1;
    kept.element = -1;
    kept.subsystem = 0;
    kept.task = nullptr;
    kept.taskHandle = 0;
  } else {
    RemoveAt(own);
    // A board-only first entry whose opens have all been given back goes as well.
    const int rest = IndexOfName(name->c_str());
    if (InRange(rest) && m_Entries.At(rest).subsystem == 0 && m_Entries.At(rest).openCount == 0) {
      RemoveAt(rest);
    }
  }
  // Must follow the removals, as CloseBoard leaves the board open while it still finds an entry
  // with the handle.
  CloseBoard(board);
  return true;
}

}  // namespace axi
