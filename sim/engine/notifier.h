// Delivery of driver notifications to the target a subsystem registered. The same path
// serves vxSimPostMessage, the stop calls and the clock engine that reports finished
// buffers.
//
// Order: every message goes through one outbox and is posted in the order it was
// queued, whichever thread queued it, so a subsystem's messages never overtake each
// other (a buffer-done never arrives after the queue-stopped that followed it).
//
// Locking: messages are queued under the simulator's lock; one thread at a time posts
// them, with the lock released while the target is called, and takes it again
// afterwards. A target's post function may therefore call back into the driver.
// Unregistering waits until posts already under way to that target have returned and
// drops its queued ones, so a target is never called after vxDaSetNotificationWindow
// replaced it or its subsystem was released.
#ifndef VXSIM_NOTIFIER_H
#define VXSIM_NOTIFIER_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "vxdaapi.h"

namespace vxsim {

// All fields are guarded by the simulator's lock.
struct NotifyRegistration {
  VxNotifyHandle target = nullptr;
  int64_t lParam = 0;
  unsigned inFlight = 0;  // posts under way
  bool dropped = false;   // unregistered: queued posts to it are skipped
};

// Hands one message to the platform: PostMessageA on Windows, the target's post
// function elsewhere. 0 or a driver code.
int PlatformPost(VxNotifyHandle target, unsigned msg, uint64_t wParam, int64_t lParam);

// What became of one queued message (guarded by the simulator's lock).
struct PostOutcome {
  bool finished = false;
  int result = VX_OK;  // VXE_NO_NOTIFY_TARGET when it was dropped unposted
};

class Notifier {
 public:
  // Queues msg for `reg`; `lock` holds the simulator's mutex. Nothing is posted yet.
  std::shared_ptr<PostOutcome> Enqueue(const std::shared_ptr<NotifyRegistration>& reg, unsigned msg,
                                       uint64_t wParam);

  // Posts queued messages, in order, until `outcome` is finished (another thread may
  // be the one posting; then this waits for it). Returns that message's result.
  // `lock` holds the simulator's mutex on entry and on return.
  int Flush(std::unique_lock<std::mutex>& lock, const std::shared_ptr<PostOutcome>& outcome);

  // Enqueue and Flush: the message is posted when this returns.
  int Post(std::unique_lock<std::mutex>& lock, const std::shared_ptr<NotifyRegistration>& reg,
           unsigned msg, uint64_t wParam);

  // Marks `reg` dropped (it must already be out of reach of new posts) and returns once
  // no other thread is inside a post to it. Releases `lock` while it waits.
  void WaitIdle(std::unique_lock<std::mutex>& lock, const std::shared_ptr<NotifyRegistration>& reg);

  // True on a thread that is inside a target's post function right now.
  static bool InPost();

 private:
  struct Queued {
    std::shared_ptr<NotifyRegistration> reg;
    unsigned msg;
    uint64_t wParam;
    std::shared_ptr<PostOutcome> outcome;
  };

  // Posts the front message; the lock is released meanwhile.
  void PostFront(std::unique_lock<std::mutex>& lock);

  std::deque<Queued> outbox_;
  std::thread::id poster_;  // the thread posting from the outbox; none when idle
  std::condition_variable changed_;
};

}  // namespace vxsim

#endif
