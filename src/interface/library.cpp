#include "interface/library.h"

#include "task/device_registry.h"
#include "task/task_registry.h"
#include "task/trace.h"

namespace axi {
namespace {

// Set by attach and cleared by detach; the loader never runs these alongside an export.
DeviceRegistry* gDevices = nullptr;
TaskRegistry* gTasks = nullptr;

}  // namespace

bool LibraryAttach() {
  if (gDevices != nullptr) return true;
  OpenTraceSinkFromEnvironment();
  try {
    gDevices = new DeviceRegistry;
    gTasks = new TaskRegistry;
    return true;
  } catch (...) {
    delete gDevices;
    gDevices = nullptr;
    return false;
  }
}

void LibraryDetach(bool processTerminating) {
  if (processTerminating) return;
  delete gDevices;  // closes every board still open
  gDevices = nullptr;
  delete gTasks;  // entries discarded; their tasks are abandoned
  gTasks = nullptr;
  CloseTraceSink();
}

bool LibraryAttached() {
  return gTasks != nullptr;
}

TaskRegistry& Tasks() {
  return *gTasks;
}

DeviceRegistry& Devices() {
  return *gDevices;
}

}  // namespace axi
