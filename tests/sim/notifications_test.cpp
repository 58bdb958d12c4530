// Notifications: registration, posting as the driver would, and what happens when the
// registration goes away. POSIX targets are VxNotifyTarget records; on Windows the
// target is a real hidden window.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "notify_receiver.h"
#include "sim_fixture.h"

using Notifications = SimTest;

// Registers targets on subsystems, makes the simulated driver post to them, and checks what
// arrives, with which values and in which order. A registration belongs to the subsystem handle: a
// new target replaces the old one, and a null target or a release removes it. The POSIX tests add
// targets that call back into the driver or block inside a post, to pin down how posting and
// releasing work across threads.
TEST_F(Notifications, PostsWithTheSubsystemHandleAndTheRegisteredValue) {
  Receiver receiver;
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), 0x1234567890LL), 0);
  ASSERT_EQ(vxSimPostMessage("SIM0", VX_SS_AI, 0, VX_MSG_BUFFER_DONE), 0);
  ASSERT_EQ(vxSimPostMessage("SIM0", VX_SS_AI, 0, VX_MSG_IO_COMPLETE), 0);
  EXPECT_EQ(receiver.Take(), (std::vector<Post>{{VX_MSG_BUFFER_DONE, ss, 0x1234567890LL},
                                                {VX_MSG_IO_COMPLETE, ss, 0x1234567890LL}}));
}

TEST_F(Notifications, NothingIsPostedWithoutARegistration) {
  Receiver receiver;
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  EXPECT_EQ(vxSimPostMessage("SIM0", VX_SS_AI, 0, VX_MSG_BUFFER_DONE), VXE_NO_NOTIFY_TARGET);
  ASSERT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), 1), 0);
  // A null target clears the registration. The next post then fails with the same code as if none
  // had ever been made.
  ASSERT_EQ(vxDaSetNotificationWindow(ss, nullptr, 0), 0);  // unregisters
  EXPECT_EQ(vxSimPostMessage("SIM0", VX_SS_AI, 0, VX_MSG_BUFFER_DONE), VXE_NO_NOTIFY_TARGET);
  ASSERT_EQ(vxDaSetNotificationWindow(ss, receiver.Target(), 1), 0);
  ASSERT_EQ(vxDaReleaseDASS(ss), 0);  // releasing drops the registration
  EXPECT_EQ(vxSimPostMessage("SIM0", VX_SS_AI, 0, VX_MSG_BUFFER_DONE), VXE_NO_NOTIFY_TARGET);
  // A new handle to the same subsystem starts without one.
  Subsystem("SIM0", VX_SS_AI, 0);
  EXPECT_EQ(vxSimPostMessage("SIM0", VX_SS_AI, 0, VX_MSG_BUFFER_DONE), VXE_NO_NOTIFY_TARGET);
  // The receiver was registered twice, yet nothing may have reached it, as every post came when no
  // registration was in force.
  EXPECT_TRUE(receiver.Take().empty());
  EXPECT_EQ(vxSimPostMessage("SIM0", 4, 0, VX_MSG_BUFFER_DONE), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxSimPostMessage("NOPE", VX_SS_AI, 0, VX_MSG_BUFFER_DONE), VXE_BOARD_NOT_FOUND);
}

TEST_F(Notifications, ANewRegistrationReplacesTheOld) {
  Receiver first, second;
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AO, 0);
  ASSERT_EQ(vxDaSetNotificationWindow(ss, first.Target(), 1), 0);
  ASSERT_EQ(vxDaSetNotificationWindow(ss, second.Target(), 2), 0);
  ASSERT_EQ(vxSimPostMessage("SIM0", VX_SS_AO, 0, VX_MSG_QUEUE_DONE), 0);
  // Replacing must not add: a post to both targets would show up here.
  EXPECT_TRUE(first.Take().empty());
  EXPECT_EQ(second.Take(), (std::vector<Post>{{VX_MSG_QUEUE_DONE, ss, 2}}));
}

TEST_F(Notifications, SubsystemsWithoutNotificationsRefuseATarget) {
  Receiver receiver;
  EXPECT_EQ(vxDaSetNotificationWindow(Subsystem("SIM0", VX_SS_DIN, 0), receiver.Target(), 0),
            VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaSetNotificationWindow(0, receiver.Target(), 0), VXE_INVALID_HANDLE);
}

#ifndef _WIN32

namespace {

// A target whose post calls back into the driver and signals once it returned.
struct CallingTarget : VxNotifyTarget {
  VxSubsystemHandle ss = 0;
  std::atomic<int> posts{0};
  std::atomic<int> bits{0};
};

void CallBack(VxNotifyTarget* t, unsigned, uint64_t, int64_t) {
  auto* self = static_cast<CallingTarget*>(t);
  int bits = 0;
  // The result is stored and not checked here; the test reads it once the post has returned.
  vxDaGetResolution(self->ss, &bits);
  self->bits = bits;
  ++self->posts;
}

// Blocks inside its post until released, to hold a post under way.
struct BlockingTarget : VxNotifyTarget {
  std::mutex mutex;
  std::condition_variable changed;
  // Both flags are guarded by the mutex, and changed announces a change to either of them.
  bool inside = false;
  bool release = false;
  std::atomic<int> postsAfterRelease{0};
};

void Block(VxNotifyTarget* t, unsigned msg, uint64_t, int64_t) {
  auto* self = static_cast<BlockingTarget*>(t);
  // Other messages return at once and are counted, so that a stray post after the release is
  // recorded and does not hang the test.
  if (msg != VX_MSG_BUFFER_DONE) {
    ++self->postsAfterRelease;
    return;
  }
  std::unique_lock<std::mutex> lock(self->mutex);
  self->inside = true;
  self->changed.notify_all();
  // Waiting gives up the mutex, so the test can set release meanwhile. The predicate covers
  // spurious wake-ups and a release that was set before the wait began.
  self->changed.wait(lock, [&] { return self->release; });
}

}  // namespace

TEST_F(Notifications, ATargetMayCallTheDriverFromItsPost) {
  CallingTarget target;
  target.post = CallBack;
  // The handle has to be in place before any post, since CallBack reads it.
  target.ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetNotificationWindow(target.ss, &target, 0), 0);
  ASSERT_EQ(vxSimPostMessage("SIM0", VX_SS_AI, 0, VX_MSG_BUFFER_DONE), 0);
  // Read straight after vxSimPostMessage, with no waiting: the target has already run when that
  // call returns.
  EXPECT_EQ(target.posts, 1);
  EXPECT_EQ(target.bits, 16);
}

TEST_F(Notifications, ReleaseWaitsForAPostUnderWay) {
  BlockingTarget target;
  target.post = Block;
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetNotificationWindow(ss, &target, 0), 0);
  // The post blocks inside Block until it is released, so it needs a thread of its own.
  std::thread poster([] { vxSimPostMessage("SIM0", VX_SS_AI, 0, VX_MSG_BUFFER_DONE); });
  {
    std::unique_lock<std::mutex> lock(target.mutex);
    // Going on before the post is inside the target could let the release win the race, leaving no
    // post for it to wait for.
    target.changed.wait(lock, [&] { return target.inside; });
  }
  std::atomic<bool> released{false};
  std::thread releaser([&] {
    vxDaReleaseDASS(ss);
    released = true;
  });
  // The driver stays usable while the post is under way.
  int bits = 0;
  EXPECT_EQ(vxDaGetResolution(Subsystem("SIM0", VX_SS_AO, 0), &bits), 0);
  EXPECT_FALSE(released);  // still waiting for the post to return
  {
    std::lock_guard<std::mutex> lock(target.mutex);
    // Set under the mutex, so the change cannot slip in between the target's check of the flag and
    // its wait.
    target.release = true;
  }
  target.changed.notify_all();
  poster.join();
  // Both threads must finish before the test returns, because they use target, ss and released
  // from its stack.
  releaser.join();
  EXPECT_TRUE(released);
  // A different message is used on purpose: Block would count this one, so a zero below shows that
  // it never reached the released target.
  EXPECT_EQ(vxSimPostMessage("SIM0", VX_SS_AI, 0, VX_MSG_QUEUE_DONE), VXE_NO_NOTIFY_TARGET);
  EXPECT_EQ(target.postsAfterRelease, 0);
}

#endif
