// posix/: the simulated driver's POSIX pieces, declared in engine/ (PlatformPost,
// RunEngine::StopAtUnload); win32/ holds the same for Windows. Built on POSIX only.
// May include engine/ and what it includes.
//
// POSIX: the target is a VxNotifyTarget whose post function only enqueues.
#include "engine/notifier.h"

namespace vxsim {

int PlatformPost(VxNotifyHandle target, unsigned msg, uint64_t wParam, int64_t lParam) {
  auto* t = static_cast<VxNotifyTarget*>(target);
  if (t == nullptr || t->post == nullptr) return VXE_NO_NOTIFY_TARGET;
  t->post(t, msg, wParam, lParam);
  return VX_OK;
}

}  // namespace vxsim
