// Issues task handles and maps them to tasks. Every operation runs under the
// registry's re-entrant lock. The registry refers to tasks; it does not own them.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "task/indexed_list.h"

namespace axi {

class AxTask;
class TaskRef;

class TaskRegistry {
 public:
  static constexpr int kFirstHandle = 268435456;  // 2^28
  static constexpr uint32_t kCounterMask = (1u << 29) - 1;

  // 2^28 plus the 29-bit counter, which then moves on (and wraps after 2^29 handles).
  int NewHandle();
  // Issues a handle, appends (handle, task) and writes the handle to *handle; returns 0,
  // or AXI_E_NO_MEMORY when no memory is left for the entry (nothing is written then).
  int Register(AxTask* task, int* handle);
  // 0 and the task of the first entry with the handle, or AXI_E_OBJECT_NOT_FOUND and no task.
  int Find(int handle, AxTask** task);
  // Find that also keeps the task alive for the caller (see TaskRef); an empty reference
  // when the handle is unknown or the task is being closed.
  TaskRef Acquire(int handle);
  // Removes the first entry with the handle: 0, or AXI_E_OBJECT_NOT_FOUND when there is none.
  int Unregister(int handle);
  int Count();

  void SetCounterForTest(uint32_t counter);

 private:
  struct Entry {
    int handle;
    AxTask* task;
  };
  int IndexOf(int handle);  // under the lock; -1 for none

  platform::RecursiveLock m_Lock;
  IndexedList<Entry> m_Entries;
  uint32_t m_Counter = 0;
};

}  // namespace axi
