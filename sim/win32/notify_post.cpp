// win32/: the simulated driver's Windows pieces, declared in engine/ (PlatformPost,
// RunEngine::StopAtUnload); posix/ holds the same for POSIX. Built on Windows only.
// May include engine/ and what it includes.
//
// Windows: the target is a window handle; the message is posted, never sent.
#include <windows.h>

#include "engine/notifier.h"

namespace vxsim {

int PlatformPost(VxNotifyHandle target, unsigned msg, uint64_t wParam, int64_t lParam) {
  if (target == nullptr) return VXE_NO_NOTIFY_TARGET;
  const BOOL posted = PostMessageA(static_cast<HWND>(target), msg, static_cast<WPARAM>(wParam),
                                   static_cast<LPARAM>(lParam));
  return posted ? VX_OK : VXE_GENERAL;
}

}  // namespace vxsim
