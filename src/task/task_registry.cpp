/*
 * Keeps a list of handle and task pairs that is searched from the front, so lookups cost time
 * linear in the open tasks, and methods here call one another while already holding the re-entrant
 * lock.
 */
#include "task/task_registry.h"

#include <new>

#include "axi/axi.h"
#include "task/task.h"

namespace axi {

int TaskRegistry::NewHandle() {
  platform::LockGuard hold(m_Lock);
  const int handle = kFirstHandle + static_cast<int>(m_Counter);
  // Handles run from 268435456 to 805306367, which fits an int; after the last one the counter
  // returns to 0.
  m_Counter = (m_Counter + 1) & kCounterMask;
  return handle;
}

int TaskRegistry::Register(AxTask* task, int* handle) {
  platform::LockGuard hold(m_Lock);
  const int issued = NewHandle();
  try {
    m_Entries.Append(Entry{issued, task});
  } catch (const std::bad_alloc&) {
    // The counter has already advanced, so the failed handle is skipped, not reissued next time.
    return AXI_E_NO_MEMORY;
  }
  if (handle != nullptr) *handle = issued;
  return AXI_OK;
}

int TaskRegistry::IndexOf(int handle) {
  const int count = m_Entries.Count();
  for (int index = 0; index < count; ++index) {
    if (m_Entries.At(index).handle == handle) return index;
  }
  return -1;
}

int TaskRegistry::Find(int handle, AxTask** task) {
  platform::LockGuard hold(m_Lock);
  const int index = IndexOf(handle);
  if (task != nullptr) *task = index >= 0 ? m_Entries.At(index).task : nullptr;
  return index >= 0 ? AXI_OK : AXI_E_OBJECT_NOT_FOUND;
}

TaskRef TaskRegistry::Acquire(int handle) {
  // Without this outer lock, Unregister could run between the lookup and TryAcquire, leaving a
  // pointer nothing keeps alive.
  platform::LockGuard hold(m_Lock);  // held until the task is acquired or refused
  AxTask* task = nullptr;
  Find(handle, &task);
  return TaskRef::Acquire(task);
}

int TaskRegistry::Unregister(int handle) {
  platform::LockGuard hold(m_Lock);
  const int index = IndexOf(handle);
  if (index < 0) return AXI_E_OBJECT_NOT_FOUND;
  m_Entries.RemoveAt(index);
  return AXI_OK;
}

int TaskRegistry::Count() {
  platform::LockGuard hold(m_Lock);
  return m_Entries.Count();
}

void TaskRegistry::SetCounterForTest(uint32_t counter) {
  platform::LockGuard hold(m_Lock);
  m_Counter = counter & kCounterMask;
}

}  // namespace axi
