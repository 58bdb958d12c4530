// Posts a notification to a MessageWindow the way the driver does on each platform.
#pragma once

#include <cstdint>

#include "platform/message_window.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace axi::test_support {

inline bool PostToWindow(const platform::MessageWindow& window, unsigned msg, uint64_t wParam,
                         int64_t lParam) {
#ifdef _WIN32
  return PostMessageA(static_cast<HWND>(window.NotifyHandle()), msg, static_cast<WPARAM>(wParam),
                      static_cast<LPARAM>(lParam)) != 0;
#else
  auto* target = static_cast<VxNotifyTarget*>(window.NotifyHandle());
  target->post(target, msg, wParam, lParam);
  return true;
#endif
}

}  // namespace axi::test_support
