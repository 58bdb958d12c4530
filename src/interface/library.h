// Library-wide state: the two registries, alive from attach to detach.
#pragma once

namespace axi {

class TaskRegistry;
class DeviceRegistry;

// Process attach: creates DeviceRegistry, then TaskRegistry. False when either fails.
bool LibraryAttach();
// Process detach: closes the boards still open, then discards both registries. Tasks
// the host never closed are abandoned.
void LibraryDetach();

TaskRegistry& Tasks();
DeviceRegistry& Devices();

}  // namespace axi
