/*
 * Holds the two registry pointers; SetRegistries stores both together, so testing gTasks alone
 * tells whether the pair is there.
 */
#include "task/registries.h"

namespace axi {
namespace {

DeviceRegistry* gDevices = nullptr;
TaskRegistry* gTasks = nullptr;

}  // namespace

void SetRegistries(DeviceRegistry* devices, TaskRegistry* tasks) {
  gDevices = devices;
  gTasks = tasks;
}

bool RegistriesExist() {
  return gTasks != nullptr;
}

TaskRegistry& Tasks() {
  return *gTasks;
}

DeviceRegistry& Devices() {
  return *gDevices;
}

}  // namespace axi
