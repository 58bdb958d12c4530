// The boards the library opened in the driver and the subsystems opened on them. A
// board is opened once however many tasks use it and closed when no entry refers to it.
// Every operation runs under the registry's re-entrant lock; an index is the position of
// an entry, -1 for none. Board names are compared exactly, byte for byte.
//
// A board's first entry counts its opens: one for each of its tasks and one for each
// creation under way on it. Task destruction and failed creations give theirs back;
// the first entry goes (and the board is closed) only when its count reaches 0.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "task/indexed_list.h"
#include "vxdaapi.h"

namespace axi {

class AxTask;
class TaskRef;

class DeviceRegistry {
 public:
  // A copy of one entry's fields.
  struct EntryInfo {
    VxBoardHandle board = 0;
    std::string name;
    int openCount = 0;
    int subsystemType = -1;
    int element = -1;
    VxSubsystemHandle subsystem = 0;
    AxTask* task = nullptr;
    int taskHandle = 0;
  };

  DeviceRegistry() = default;
  ~DeviceRegistry();  // CloseAll
  DeviceRegistry(const DeviceRegistry&) = delete;
  DeviceRegistry& operator=(const DeviceRegistry&) = delete;

  // An entry for the name exists: its open count goes up, AXI_E_BOARD_ALREADY_OPEN. Otherwise the
  // board is opened in the driver and a board-only entry appended: 0, a driver code or
  // AXI_E_NO_MEMORY.
  int OpenBoard(const char* name);
  // Closes the board in the driver unless an entry still holds the handle: 0 or a driver code.
  int CloseBoard(VxBoardHandle board);
  // Closes every board the entries hold, each once, ignoring the results; removes them all.
  void CloseAll();

  int IndexOfName(const char* name);
  int IndexOfBoardHandle(VxBoardHandle board);
  int IndexOfTask(int taskHandle);                    // -1 for 0: no task has handle 0
  int IndexOfSubsystem(VxSubsystemHandle subsystem);  // -1 for 0: no subsystem has handle 0
  // The first entry with that name, type and element: its index, or -1.
  int FindSubsystemEntry(const char* name, int subsystemType, int element);
  // The task of the first entry with that subsystem handle, kept alive for the caller;
  // empty when there is none or it is being closed. One locked step.
  TaskRef TaskForSubsystem(VxSubsystemHandle subsystem);

  VxBoardHandle BoardHandleAt(int index);  // 0 if out of range
  std::string NameAt(int index);           // empty if out of range
  bool NameAt(int index, std::string* name);
  AxTask* TaskAt(int index);                       // none if out of range
  int TaskHandleAt(int index);                     // 0 if out of range
  VxSubsystemHandle SubsystemHandleAt(int index);  // 0 if out of range
  int OpenCountAt(int index);                      // 0 if out of range
  bool InfoAt(int index, EntryInfo* info);         // false if out of range
  bool ReleaseOpen(int index);  // whether the open count is now 0 (false if out of range)
  int RemoveAt(int index);      // 0, or AXI_E_BOARD_NOT_OPEN when out of range
  // Fills a board-only entry, or appends an entry sharing its board; nothing when the
  // index is out of range. Throws std::bad_alloc when no memory is left for a new entry.
  void AddSubsystem(int index, int subsystemType, VxSubsystemHandle subsystem, AxTask* task,
                    int taskHandle, int element);
  int Count();

  // Destruction steps of a task's entry in one locked step: releases one open of the
  // board's first entry, removes the task's entry and closes the board when no entry
  // refers to it any more. When the task's entry is the first and opens of others are
  // still counted on it, it stays as the board-only entry instead, so that a task being
  // made on the board at the same time keeps it open. False when the task has no entry.
  bool ReleaseTaskEntry(int taskHandle);

  // Runs several operations as one step under the registry lock (it is re-entrant), so
  // that an index found by one still names the same entry in the next.
  template <typename Steps>
  auto WithLock(Steps&& steps) -> decltype(steps()) {
    platform::LockGuard hold(m_Lock);
    return steps();
  }

 private:
  struct Entry {
    VxBoardHandle board;
    std::shared_ptr<const std::string> name;  // shared by all entries of a board
    int openCount;
    int subsystemType;
    int element;
    VxSubsystemHandle subsystem;
    AxTask* task;
    int taskHandle;
  };
  template <typename Match>
  int FirstIndex(Match match);  // under the lock
  bool InRange(int index) const { return index >= 0 && index < m_Entries.Count(); }

  platform::RecursiveLock m_Lock;
  IndexedList<Entry> m_Entries;
};

}  // namespace axi
