// What the tool learns from the simulated driver beyond the driver API: why it offers no
// boards (a board description that failed to load, through its control function
// vxSimLastError) and whether its description runs clocked runs unpaced. The function is
// looked up at run time, so the tool also runs on a driver without it.
#ifndef AXI_TOOL_DRIVER_DIAGNOSTICS_H
#define AXI_TOOL_DRIVER_DIAGNOSTICS_H

#include <string>

namespace axitool {

// The driver's explanation of its last failure, or "" when it has none (or cannot say).
std::string DriverLastError();

// Keeps stderr muted while it lives, when the driver is the simulated one: at its first
// call that driver prints why its description failed to load, which the tool then reports
// itself (through DriverLastError), so the reason is printed once.
class SimulatorStartMuted {
 public:
  SimulatorStartMuted();
  ~SimulatorStartMuted();
  SimulatorStartMuted(const SimulatorStartMuted&) = delete;
  SimulatorStartMuted& operator=(const SimulatorStartMuted&) = delete;

 private:
  int savedStderr_ = -1;
};

// Refuses (device error) an analog-input run on simulated boards whose description says
// "speed": 0. There a clocked input fills its buffers as fast as they are handed back,
// which no reader that writes its data keeps up with: the library's queue overflows
// before the first read (1080). `command` names what was asked ("acquire").
void RefuseUnpacedSimulatedInput(const std::string& command);

}  // namespace axitool

#endif
