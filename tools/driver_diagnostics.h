// Why the driver offers no boards, when it can tell: the simulated driver explains a
// board description that failed to load through its control function vxSimLastError.
// The function is looked up at run time, so the tool also runs on a driver without it.
#ifndef AXI_TOOL_DRIVER_DIAGNOSTICS_H
#define AXI_TOOL_DRIVER_DIAGNOSTICS_H

#include <string>

namespace axitool {

// The driver's explanation of its last failure, or "" when it has none (or cannot say).
std::string DriverLastError();

}  // namespace axitool

#endif
