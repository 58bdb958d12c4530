// Delivery of driver notifications to the target a subsystem registered. The same path
// serves vxSimPostMessage and the clock threads that report finished buffers.
//
// Locking: a post is started under the simulator's lock (the registration is looked up
// and marked busy there), the lock is released while the target is called, and taken
// again afterwards. A target's post function may therefore call back into the driver.
// Unregistering waits until posts already under way to that target have returned, so
// a target is never called after vxDaSetNotificationWindow replaced it or its subsystem
// was released.
#ifndef VXSIM_NOTIFIER_H
#define VXSIM_NOTIFIER_H

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "vxdaapi.h"

namespace vxsim {

struct NotifyRegistration {
  VxNotifyHandle target = nullptr;
  int64_t lParam = 0;
  unsigned inFlight = 0;  // posts under way; guarded by the simulator's lock
};

// Hands one message to the platform: PostMessageA on Windows, the target's post
// function elsewhere. 0 or a driver code.
int PlatformPost(VxNotifyHandle target, unsigned msg, uint64_t wParam, int64_t lParam);

class Notifier {
 public:
  // `lock` holds the simulator's mutex on entry and on return.
  int Post(std::unique_lock<std::mutex>& lock, const std::shared_ptr<NotifyRegistration>& reg,
           unsigned msg, uint64_t wParam);

  // Returns once no other thread is inside a post to `reg`; `reg` must already be out
  // of reach of new posts. Releases `lock` while it waits.
  void WaitIdle(std::unique_lock<std::mutex>& lock, const std::shared_ptr<NotifyRegistration>& reg);

 private:
  std::condition_variable idle_;
};

}  // namespace vxsim

#endif
