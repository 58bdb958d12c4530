// Library-wide state: the two registries, alive from attach to detach, and the trace
// sink that AXI_TRACE names.
#pragma once

#include "task/registries.h"

namespace axi {

// Process attach: creates DeviceRegistry, then TaskRegistry, and attaches the trace sink
// named by AXI_TRACE. False when either registry cannot be created (nothing is left).
bool LibraryAttach();
// Process detach: closes the boards still open and discards DeviceRegistry, then
// discards TaskRegistry. Tasks the host never closed are abandoned, not destroyed. When
// the process is terminating, the driver may already be gone and other threads were
// stopped anywhere: nothing is closed or freed then.
void LibraryDetach(bool processTerminating = false);

// Between attach and detach.
bool LibraryAttached();

// Attaches the sink named by AXI_TRACE ("stderr" or a file path, opened for append);
// nothing when unset or when the file cannot be opened. Replaces an earlier sink. Also
// takes the detail setting from AXI_TRACE_DETAIL ("1": on; anything else: off).
void OpenTraceSinkFromEnvironment() noexcept;

}  // namespace axi
