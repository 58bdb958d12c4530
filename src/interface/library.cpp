#include "interface/library.h"

#include <string>

#include "base/trace.h"
#include "platform/platform.h"
#include "task/device_registry.h"
#include "task/task_registry.h"

namespace axi {

bool LibraryAttach() {
  if (RegistriesExist()) return true;
  SetTraceThreadId(&platform::CurrentThreadId);
  OpenTraceSinkFromEnvironment();
  DeviceRegistry* devices = nullptr;
  try {
    devices = new DeviceRegistry;
    SetRegistries(devices, new TaskRegistry);
    return true;
  } catch (...) {
    delete devices;
    return false;
  }
}

void LibraryDetach(bool processTerminating) {
  if (processTerminating) return;
  if (RegistriesExist()) {
    TaskRegistry* tasks = &Tasks();
    delete &Devices();  // closes every board still open
    SetRegistries(nullptr, tasks);
    delete tasks;  // entries discarded; their tasks are abandoned
    SetRegistries(nullptr, nullptr);
  }
  CloseTraceSink();
}

bool LibraryAttached() {
  return RegistriesExist();
}

void OpenTraceSinkFromEnvironment() noexcept {
  try {
    OpenTraceSink(platform::GetEnvironment("AXI_TRACE"),
                  platform::GetEnvironment("AXI_TRACE_DETAIL") == "1");
  } catch (...) {
  }
}

}  // namespace axi
