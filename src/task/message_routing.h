// Routes the driver's notifications, on the notification window's thread, to the task
// that owns the subsystem (the window procedure's role, shared by both platforms).
#pragma once

#include <cstdint>

namespace axi {

// Message ids 1124..1138. 1132, 1135 and 1138 carry the subsystem handle in wParam and find
// their task through the device registry; the others carry the task in lParam. Messages
// whose task cannot be found, or is being closed, are dropped.
void RouteNotification(void* context, unsigned msg, uint64_t wParam, int64_t lParam);

}  // namespace axi
