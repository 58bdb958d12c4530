// Ctrl-C (SIGINT) as a request to end the run in order: the handler only sets a flag
// that the run loops look at between reads and writes.
#ifndef AXI_TOOL_INTERRUPT_H
#define AXI_TOOL_INTERRUPT_H

namespace axitool {

void CatchInterrupts();  // from now on Ctrl-C sets the flag instead of ending the process
bool Interrupted();

}  // namespace axitool

#endif
