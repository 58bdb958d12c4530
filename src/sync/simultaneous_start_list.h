// SimultaneousStartList: tasks the host named to start together. Each task's Start only
// reports it ready; when the last one is ready the list hands all their subsystems to a
// driver simultaneous-start list and starts them with one call, once per list.
//
// Made with new by the simultaneous-start export and bound to its tasks; it is destroyed
// (delete) by the task whose Detach leaves no task attached.
//
// Threads: tasks of one list may be started from different host threads; m_Lock guards
// the ready marks, the attached count and the start claim. Driver calls run outside it.
#pragma once

#include <cstdint>
#include <mutex>

#include "task/indexed_list.h"
#include "vxdaapi.h"

namespace axi {

class SimultaneousStartList {
 public:
  SimultaneousStartList(const int* taskHandles, unsigned count);
  ~SimultaneousStartList();  // releases the driver list, if one was made
  SimultaneousStartList(const SimultaneousStartList&) = delete;
  SimultaneousStartList& operator=(const SimultaneousStartList&) = delete;

  // Marks the task ready with its subsystem handle (among the first attached entries).
  // Throws AXI_E_SIMULTANEOUS_START_COUNT when fewer tasks are attached than were named; once every
  // task is ready makes, fills, prestarts and starts the driver list (driver failures thrown),
  // unless that has been done before.
  void MarkReady(int taskHandle, VxSubsystemHandle subsystem);
  void Attach();
  // True when no task is attached any more (the caller then destroys the list).
  bool Detach();

  unsigned Expected() const { return m_Expected; }
  int Attached();
  VxListHandle ListHandle();
  bool IsReady(int index);

 private:
  std::mutex m_Lock;
  VxListHandle m_ListHandle = 0;
  bool m_Starting = false;  // a MarkReady is making the driver list
  unsigned m_Expected = 0;
  int m_Attached = 0;
  IndexedList<int> m_TaskHandles;
  IndexedList<bool> m_Ready;
  IndexedList<VxSubsystemHandle> m_SubsystemHandles;
};

}  // namespace axi
