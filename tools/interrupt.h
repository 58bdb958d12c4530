// Ctrl-C (SIGINT), SIGTERM and SIGHUP as requests to end the run in order: the handler only
// records the signal, and the run loops look at it between reads and writes. A second
// signal changes nothing: the run is already ending, and ending it in order is what keeps
// the data.
#ifndef AXI_TOOL_INTERRUPT_H
#define AXI_TOOL_INTERRUPT_H

namespace axitool {

void CatchInterrupts();  // from now on these signals set the flag instead of ending the process
bool Interrupted();
// "Ctrl-C", "SIGTERM" or "SIGHUP": the first signal that came ("Ctrl-C" before any).
const char* InterruptName();

}  // namespace axitool

#endif
