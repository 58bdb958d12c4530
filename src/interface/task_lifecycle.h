// Making and ending tasks: AxiCreateTask and AxiCloseTask, and the close path both use.
#pragma once

namespace axi {

// Closes the task with this handle as AxiCloseTask does: 0, or AXI_E_INVALID_TASK when the handle
// names no task (or another thread is already closing it). Waits until calls that other
// threads are making for the task have returned, then destroys it.
int CloseTask(int taskHandle);

}  // namespace axi
