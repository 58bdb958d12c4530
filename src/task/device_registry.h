// The boards the library opened in the driver and the subsystems opened on them. A
// board is opened once however many tasks use it and closed when no entry refers to it.
// Every operation runs under the registry's re-entrant lock; an index is the position of
// an entry, -1 for none.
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
  ~DeviceRegistry();

  int OpenBoard(const char* name);  // 0, 1025, 1022 or a driver code
  int CloseBoard(VxBoardHandle board);
  void CloseAll();

  int IndexOfName(const char* name);
  int IndexOfBoardHandle(VxBoardHandle board);
  int IndexOfTask(int taskHandle);
  int IndexOfSubsystem(VxSubsystemHandle subsystem);
  // The first entry with that name, type and element: its index, or -1.
  int FindSubsystemEntry(const char* name, int subsystemType, int element);
  // The task of the first entry with that subsystem handle, kept alive for the caller;
  // empty when there is none or it is being closed. One locked step.
  TaskRef TaskForSubsystem(VxSubsystemHandle subsystem);

  VxBoardHandle BoardHandleAt(int index);  // 0 if out of range
  std::string NameAt(int index);           // empty if out of range
  bool NameAt(int index, std::string* name);
  AxTask* TaskAt(int index);    // none if out of range
  int TaskHandleAt(int index);  // 0 if out of range
  int OpenCountAt(int index);   // 0 if out of range
  bool ReleaseOpen(int index);  // whether the open count is now 0
  int RemoveAt(int index);      // 0, or 1002 when out of range
  void AddSubsystem(int index, int subsystemType, VxSubsystemHandle subsystem, AxTask* task,
                    int taskHandle, int element);
  int Count();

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

  platform::RecursiveLock m_Lock;
  IndexedList<Entry> m_Entries;
};

}  // namespace axi
