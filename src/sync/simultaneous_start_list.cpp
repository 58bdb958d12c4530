#include "sync/simultaneous_start_list.h"

#include "axi/axi.h"
#include "base/ax_exception.h"

namespace axi {

SimultaneousStartList::SimultaneousStartList(const int* taskHandles, unsigned count)
    : m_Expected(count) {
  for (unsigned i = 0; i < count; ++i) {
    m_TaskHandles.Append(taskHandles[i]);
    m_Ready.Append(false);
    m_SubsystemHandles.Append(0);
  }
}

SimultaneousStartList::~SimultaneousStartList() {
  m_TaskHandles.Clear();
  m_Ready.Clear();
  m_SubsystemHandles.Clear();
  m_Expected = 0;
  if (m_ListHandle != 0) vxDaReleaseSimultaneousStartList(m_ListHandle);
  m_ListHandle = 0;
}

void SimultaneousStartList::Attach() {
  std::lock_guard<std::mutex> lock(m_Lock);
  ++m_Attached;
}

bool SimultaneousStartList::Detach() {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_Attached > 0) --m_Attached;
  return m_Attached == 0;
}

int SimultaneousStartList::Attached() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Attached;
}

VxListHandle SimultaneousStartList::ListHandle() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_ListHandle;
}

bool SimultaneousStartList::IsReady(int index) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return index >= 0 && index < m_Ready.Count() && m_Ready.At(index);
}

void SimultaneousStartList::MarkReady(int taskHandle, VxSubsystemHandle subsystem) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    // Only the first m_Attached entries are searched: with three tasks named and two attached, the
    // third handle is not marked, and the count check below throws. Marks already made survive
    // that throw.
    const int searched = m_Attached < m_TaskHandles.Count() ? m_Attached : m_TaskHandles.Count();
    for (int i = 0; i < searched; ++i) {
      if (m_TaskHandles.At(i) != taskHandle) continue;
      m_Ready.At(i) = true;
      m_SubsystemHandles.At(i) = subsystem;
      break;
    }
    if (m_Attached < 0 || static_cast<unsigned>(m_Attached) != m_Expected) {
      throw AxException(AXI_E_SIMULTANEOUS_START_COUNT);
    }
    for (int i = 0; i < m_Ready.Count(); ++i) {
      if (!m_Ready.At(i)) return;  // the others have not started yet
    }
    if (m_ListHandle != 0 || m_Starting) return;  // a list starts its tasks once
    // Claimed while the lock is still held, so another thread that also finds every mark set
    // returns instead of making a second driver list.
    m_Starting = true;
  }

  VxListHandle list = 0;
  const int created = vxDaCreateSimultaneousStartList(&list);
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Starting = false;
    // Stored before the list is filled, so the destructor releases it even if a later driver call
    // throws. A failed creation leaves it 0, and another MarkReady may try again.
    if (created == 0) m_ListHandle = list;
  }
  ThrowOnVxError(created);
  // The entries are fixed once every task is ready; only the handles are read here.
  for (int i = 0; i < m_SubsystemHandles.Count(); ++i) {
    VxSubsystemHandle handle = 0;
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      handle = m_SubsystemHandles.At(i);
    }
    ThrowOnVxError(vxDaAddSimultaneousStartSubsystem(list, handle));
  }
  ThrowOnVxError(vxDaPrestartSimultaneousStartList(list));
  ThrowOnVxError(vxDaStartSimultaneousStartList(list));
}

}  // namespace axi
