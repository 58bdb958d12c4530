// Routes the driver's notifications, on the notification window's thread, to the task
// that owns the subsystem (the window procedure's role, shared by both platforms).
#pragma once

#include <cstdint>

namespace axi {

// Message ids VX_MSG_FIRST..VX_MSG_LAST. VX_MSG_MEASURE_DONE, VX_MSG_1135 and VX_MSG_IO_COMPLETE
// carry the subsystem handle in wParam and find their task through the device registry; the others
// carry the task in lParam. Messages whose task cannot be found, or is being closed, are dropped.
void RouteNotification(void* context, unsigned msg, uint64_t wParam, int64_t lParam);

}  // namespace axi
