// Where the layers below the interface find the library's two registries. The library
// creates them at attach and hands them over (SetRegistries); at detach it takes them
// back (null, null) before discarding them.
#pragma once

namespace axi {

class TaskRegistry;
class DeviceRegistry;

// Called only by attach and detach, which the loader never runs alongside an export.
void SetRegistries(DeviceRegistry* devices, TaskRegistry* tasks);

// Between attach and detach.
bool RegistriesExist();
TaskRegistry& Tasks();
DeviceRegistry& Devices();

}  // namespace axi
