#include "sync/sync_group.h"

#include "axi/axi.h"
#include "base/ax_exception.h"

namespace axi {

SyncGroupTable& SyncGroups() {
  static SyncGroupTable table;
  return table;
}

int SyncGroupTable::FindSyncGroup(uint8_t id, bool define) {
  std::lock_guard<std::mutex> lock(m_Lock);
  // A uint8_t id is at most 255, so it fits the 256 groups without a range check.
  SyncGroup& group = m_Groups[id];
  if (!group.m_Defined) {
    if (!define) return -1;
    group.m_Defined = true;
  }
  return id;
}

// Takes no lock itself: callers already hold m_Lock, and locking the non-recursive mutex again
// could deadlock.
int SyncGroupTable::MemberIndex(SyncGroup& group, AxTask* task) {
  const int count = group.m_Members.Count();
  for (int i = 0; i < count; ++i) {
    if (group.m_Members.At(i) == task) return i;
  }
  return -1;
}

void SyncGroupTable::Leave(SyncGroup& group, AxTask* task) {
  if (group.m_Master == task) {
    group.m_Master = nullptr;
    // The flag is cleared together with its master, so slaves do not see a run whose master is
    // gone; a departing member leaves it alone.
    group.m_Started = false;
  }
  const int index = MemberIndex(group, task);
  if (index >= 0) group.m_Members.RemoveAt(index);
}

void SyncGroupTable::AssignRole(uint8_t id, AxTask* task, unsigned syncMode) {
  std::lock_guard<std::mutex> lock(m_Lock);
  SyncGroup& group = m_Groups[id];
  group.m_Defined = true;
  // Both old roles are dropped before the new one is given, so a repeated mode 2 does not list the
  // task twice. Unlike Leave, this keeps m_Started.
  if (group.m_Master == task) group.m_Master = nullptr;
  const int index = MemberIndex(group, task);
  if (index >= 0) group.m_Members.RemoveAt(index);
  if (syncMode == 1) {
    group.m_Master = task;
  } else if (syncMode == 2) {
    group.m_Members.Append(task);
  }
}

void SyncGroupTable::SetStarted(uint8_t id, bool started) {
  std::lock_guard<std::mutex> lock(m_Lock);
  SyncGroup& group = m_Groups[id];
  if (!group.m_Defined) throw AxException(AXI_E_SYNC_GROUP_NOT_DEFINED);
  group.m_Started = started;
}

bool SyncGroupTable::IsStarted(uint8_t id) {
  std::lock_guard<std::mutex> lock(m_Lock);
  SyncGroup& group = m_Groups[id];
  if (!group.m_Defined) throw AxException(AXI_E_SYNC_GROUP_NOT_DEFINED);
  return group.m_Started;
}

void SyncGroupTable::Forget(uint8_t id, AxTask* task) {
  std::lock_guard<std::mutex> lock(m_Lock);
  SyncGroup& group = m_Groups[id];
  if (!group.m_Defined) return;
  Leave(group, task);
}

bool SyncGroupTable::IsDefined(uint8_t id) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Groups[id].m_Defined;
}

AxTask* SyncGroupTable::Master(uint8_t id) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Groups[id].m_Master;
}

bool SyncGroupTable::IsMember(uint8_t id, AxTask* task) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return MemberIndex(m_Groups[id], task) >= 0;
}

int SyncGroupTable::MemberCount(uint8_t id) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Groups[id].m_Members.Count();
}

void SyncGroupTable::Reset() {
  std::lock_guard<std::mutex> lock(m_Lock);
  for (SyncGroup& group : m_Groups) {
    group.m_Defined = false;
    group.m_Master = nullptr;
    group.m_Members.Clear();
    group.m_Started = false;
  }
}

}  // namespace axi
