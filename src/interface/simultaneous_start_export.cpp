// AxiSimultaneousStart: binds the named tasks to one new simultaneous-start list. It
// starts nothing itself; each task's Start reports it ready to the list.
#include "axi/axi.h"
#include "interface/export_frame.h"
#include "interface/library.h"
#include "sync/simultaneous_start_list.h"
#include "task/task.h"
#include "task/task_registry.h"

int AxiSimultaneousStart(const int* taskHandles, unsigned count) {
  const axi::ExportCall call("AxiSimultaneousStart", [&](axi::ExportArgs& args) {
    args.Address("taskHandles", taskHandles).In("count", count);
  });
  using namespace axi;
  return call.Returns(ResultOf([&]() -> int {
    Trace("Entering AxiSimultaneousStart()");
    if (count == 0 || taskHandles == nullptr) return AXI_E_TASK_LIST_INVALID;
    if (!LibraryAttached()) return AXI_E_UNKNOWN;
    SimultaneousStartList* list = nullptr;
    try {
      list = new SimultaneousStartList(taskHandles, count);
    } catch (const AxException& failure) {
      return failure.Code();
    } catch (...) {
      return AXI_E_UNKNOWN;
    }
    // Once a task is bound the tasks own the list (the last to leave it destroys it);
    // a list no task took is this call's to destroy.
    bool bound = false;
    int result = AXI_OK;
    for (unsigned position = 0; position < count && result == AXI_OK; ++position) {
      TaskRef task = Tasks().Acquire(taskHandles[position]);
      result = task ? task->SubsystemSimultaneousStartSetup(list, taskHandles[position])
                    : AXI_E_INVALID_TASK;
      bound = bound || result == AXI_OK;
    }
    if (!bound) delete list;
    return result;
  }));
}
