// Threads: suspended creation, relative priority, joins with time-out, exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "platform/platform.h"

namespace axi::platform {
namespace {

// Drives Thread through Create, an optional priority change, Resume and Join, while ProbeBody
// records in a shared Probe what the new thread sees. Threads start suspended, so a priority can
// be set before the body runs. The Probe lives on the test's stack and must outlive the thread;
// its plain result fields are read after Join, whereas the events and the atomic flag may be used
// while the thread runs. This constant bounds waits that are expected to time out.
constexpr unsigned kShortWaitMs = 50;

// What a thread function saw, filled on the thread and read after Join.
struct Probe {
  AutoResetEvent started;
  AutoResetEvent release;
  bool waitForRelease = false;
  std::atomic<bool> ran{false};
  int priority = 0;
  uint32_t threadId = 0;
  unsigned exitCode = 0;
};

// Signals started after the fields are filled, so a test that has waited for it knows the body is
// running. waitForRelease and exitCode are inputs and must be set before Resume; the return value
// is what ExitCode later reports.
unsigned ProbeBody(void* argument) {
  auto* probe = static_cast<Probe*>(argument);
  probe->ran = true;
  probe->priority = Thread::CurrentPriority();
  probe->threadId = CurrentThreadId();
  probe->started.Set();
  if (probe->waitForRelease) {
    probe->release.Wait(kInfinite);
  }
  return probe->exitCode;
}

TEST(Thread, CreatedSuspendedRunsOnlyAfterResume) {
  Probe probe;
  Thread thread;
  ASSERT_TRUE(thread.Create(ProbeBody, &probe));
  EXPECT_NE(thread.Id(), 0u);
  EXPECT_FALSE(probe.started.Wait(kShortWaitMs));
  // A suspended thread has not finished, so polling it must fail, and the later Join must still
  // work.
  EXPECT_FALSE(thread.Join(0));
  EXPECT_FALSE(probe.ran.load());

  ASSERT_TRUE(thread.Resume());
  EXPECT_TRUE(probe.started.Wait(kInfinite));
  ASSERT_TRUE(thread.Join(kInfinite));
  EXPECT_EQ(probe.threadId, thread.Id());
  EXPECT_NE(probe.threadId, CurrentThreadId());
}

// The inner scope destroys the Thread while the probe is still alive, so the flag can be checked
// afterwards.
TEST(Thread, NeverResumedIsReleasedWithoutRunning) {
  Probe probe;
  {
    Thread thread;
    ASSERT_TRUE(thread.Create(ProbeBody, &probe));
  }
  EXPECT_FALSE(probe.ran.load());
}

TEST(Thread, CreateTwiceIsRefused) {
  Probe probe;
  Thread thread;
  ASSERT_TRUE(thread.Create(ProbeBody, &probe));
  EXPECT_FALSE(thread.Create(ProbeBody, &probe));
}

TEST(Thread, JoinTimesOutWhileBlockedAndReturnsTheExitCode) {
  Probe probe;
  probe.waitForRelease = true;
  probe.exitCode = 1234;
  Thread thread;
  ASSERT_TRUE(thread.Create(ProbeBody, &probe));
  ASSERT_TRUE(thread.Resume());
  ASSERT_TRUE(probe.started.Wait(kInfinite));
  EXPECT_FALSE(thread.Join(kShortWaitMs));

  // The timed-out Join left the thread joinable; releasing the body lets the second Join succeed.
  probe.release.Set();
  ASSERT_TRUE(thread.Join(kInfinite));
  EXPECT_EQ(thread.ExitCode(), 1234u);
}

int Clamped(int level) {
  return std::clamp(level, kLowestPriority, kHighestPriority);
}

class RelativePriority : public testing::TestWithParam<int> {};

TEST_P(RelativePriority, IsTheCreatorsLevelPlusDelta) {
  const int delta = GetParam();
  Probe probe;
  Thread thread;
  ASSERT_TRUE(thread.Create(ProbeBody, &probe));
  ASSERT_TRUE(thread.SetPriorityRelativeToCaller(delta));
  // Computed on the thread that called SetPriorityRelativeToCaller, since that thread's level is
  // the base. Deltas that leave the permitted range are expected to stop at its ends.
  const int expected = Clamped(Thread::CurrentPriority() + delta);
  EXPECT_EQ(thread.Priority(), expected);
  ASSERT_TRUE(thread.Resume());
  ASSERT_TRUE(thread.Join(kInfinite));
  EXPECT_EQ(probe.priority, expected);  // as the thread itself sees it
}

INSTANTIATE_TEST_SUITE_P(Deltas, RelativePriority, testing::Values(-1, 1, 2, 5, -5));

// A thread at level -1 creates one at +1: the new level is relative to its creator (0),
// not to the test's main thread.
struct NestedProbe {
  int outerPriority = 0;
  int innerPriority = 0;
  bool innerOk = false;
};

unsigned InnerBody(void*) {
  return 0;
}

// Runs at -1 in the test below, so a delta of 1 gives the inner thread -1 + 1 = 0; measured from
// the main thread it would be 1. The inner Thread is joined before this function returns and
// destroys it.
unsigned OuterBody(void* argument) {
  auto* probe = static_cast<NestedProbe*>(argument);
  probe->outerPriority = Thread::CurrentPriority();
  Thread inner;
  probe->innerOk = inner.Create(InnerBody, nullptr) && inner.SetPriorityRelativeToCaller(1);
  probe->innerPriority = inner.Priority();
  probe->innerOk = probe->innerOk && inner.Resume() && inner.Join(kInfinite);
  return 0;
}

TEST(Thread, PriorityIsRelativeToTheCreatingThread) {
  // The fixed expectations of -1 and 0 hold only when the main thread starts at the normal level.
  ASSERT_EQ(Thread::CurrentPriority(), kNormalPriority);
  NestedProbe probe;
  Thread outer;
  ASSERT_TRUE(outer.Create(OuterBody, &probe));
  ASSERT_TRUE(outer.SetPriorityRelativeToCaller(-1));
  ASSERT_TRUE(outer.Resume());
  ASSERT_TRUE(outer.Join(kInfinite));
  EXPECT_TRUE(probe.innerOk);
  EXPECT_EQ(probe.outerPriority, -1);
  EXPECT_EQ(probe.innerPriority, 0);
}

TEST(Thread, TerminateIsALastResortOnWindowsOnly) {
  Probe probe;
  probe.waitForRelease = true;
  Thread thread;
  ASSERT_TRUE(thread.Create(ProbeBody, &probe));
  ASSERT_TRUE(thread.Resume());
  ASSERT_TRUE(probe.started.Wait(kInfinite));
#ifdef _WIN32
  // The argument becomes the exit code, replacing the one the body would have returned.
  ASSERT_TRUE(thread.Terminate(57005));
  ASSERT_TRUE(thread.Join(kInfinite));
  EXPECT_EQ(thread.ExitCode(), 57005u);
#else
  EXPECT_FALSE(thread.Terminate(57005));
  EXPECT_FALSE(thread.Join(0));  // still running: never killed
  // The refused Terminate leaves the body waiting, so it must be released before the infinite
  // Join. The exit code is then the probe's default 0, not 57005.
  probe.release.Set();
  ASSERT_TRUE(thread.Join(kInfinite));
  EXPECT_EQ(thread.ExitCode(), 0u);
#endif
}

}  // namespace
}  // namespace axi::platform
