#include "task/message_routing.h"

#include "task/device_registry.h"
#include "task/registries.h"
#include "task/task.h"
#include "vxdaapi.h"

namespace axi {

namespace {

bool RoutedBySubsystemHandle(unsigned msg) {
  return msg == VX_MSG_MEASURE_DONE || msg == VX_MSG_1135 || msg == VX_MSG_IO_COMPLETE;
}

}  // namespace

void RouteNotification(void* /*context*/, unsigned msg, uint64_t wParam, int64_t lParam) {
  if (msg < VX_MSG_FIRST || msg > VX_MSG_LAST) return;
  TaskRef task;
  if (RoutedBySubsystemHandle(msg)) {
    task = Devices().TaskForSubsystem(static_cast<VxSubsystemHandle>(wParam));
  } else if (lParam != 0) {
    // The task registered itself with the window it owns; the window's thread ends before the
    // task is freed, so the pointer is alive here. A task being closed takes no more messages.
    task = TaskRef::Acquire(reinterpret_cast<AxTask*>(static_cast<intptr_t>(lParam)));
  }
  if (task) task->HandleMessage(msg, wParam, lParam);
}

}  // namespace axi
