// Sync groups: analog-input tasks whose timing names them master (AXI_SYNC_MODE_MASTER) or
// slave (AXI_SYNC_MODE_SLAVE) of a group. A slave's reads follow the master's started flag. The
// process-wide table (gSync) holds 256 groups indexed by the task's sync group id; a
// group is undefined until a lookup is allowed to define it and never undefined again.
//
// Threads: host threads of different tasks use the table at once (timing, start, stop,
// reads, task destruction), so every operation runs under the table's lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "task/indexed_list.h"

namespace axi {

class AxTask;

struct SyncGroup {
  bool m_Defined = false;
  AxTask* m_Master = nullptr;      // not owned
  IndexedList<AxTask*> m_Members;  // slaves, each at most once; not owned
  bool m_Started = false;          // set while the master runs
};

class SyncGroupTable {
 public:
  static constexpr int kGroupCount = 256;

  // The group's index (its id) when it is defined, or when define is true (it is defined
  // now); -1 otherwise. Callers that need the group throw AXI_E_SYNC_GROUP_NOT_DEFINED on -1.
  int FindSyncGroup(uint8_t id, bool define);

  // After a task's timing: defines the group, takes the task out of its old role, then
  // AXI_SYNC_MODE_MASTER makes it the master (replacing another) and AXI_SYNC_MODE_SLAVE a
  // member; other modes leave it outside.
  void AssignRole(uint8_t id, AxTask* task, unsigned syncMode);
  // The master's start and stop; AXI_E_SYNC_GROUP_NOT_DEFINED when the group is not defined.
  void SetStarted(uint8_t id, bool started);
  // A slave's view of the run; AXI_E_SYNC_GROUP_NOT_DEFINED when the group is not defined.
  bool IsStarted(uint8_t id);
  // Task destruction: a master is cleared (and the group's started flag with it), a
  // member removed. The group is not defined by this.
  void Forget(uint8_t id, AxTask* task);

  // Read-only views.
  bool IsDefined(uint8_t id);
  AxTask* Master(uint8_t id);
  bool IsMember(uint8_t id, AxTask* task);
  int MemberCount(uint8_t id);

  // Back to the state at load (tests only).
  void Reset();

 private:
  int MemberIndex(SyncGroup& group, AxTask* task);
  void Leave(SyncGroup& group, AxTask* task);

  std::mutex m_Lock;
  SyncGroup m_Groups[kGroupCount];
};

// gSync: exists from the first use to unload.
SyncGroupTable& SyncGroups();

}  // namespace axi
