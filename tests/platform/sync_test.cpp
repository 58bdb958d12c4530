// Auto-reset events and re-entrant locks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/platform.h"

namespace axi::platform {
namespace {

// Long enough that a wrong wake-up would be seen, short enough to keep the suite quick.
constexpr unsigned kShortWaitMs = 50;

// A Set with nobody waiting is remembered. Wait(0) polls, so the first call takes the signal and
// the second finds none.
TEST(AutoResetEvent, SetBeforeWaitIsConsumedByOneWait) {
  AutoResetEvent event;
  ASSERT_TRUE(event.Valid());
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));  // reset by the first wait
}

TEST(AutoResetEvent, WaitTimesOutWhenNotSet) {
  AutoResetEvent event;
  EXPECT_FALSE(event.Wait(kShortWaitMs));
  event.Set();
  event.Reset();
  EXPECT_FALSE(event.Wait(0));
}

TEST(AutoResetEvent, OneSetWakesOneWaiter) {
  AutoResetEvent event;
  AutoResetEvent woke;
  std::atomic<int> wakeCount{0};
  auto waiter = [&] {
    ASSERT_TRUE(event.Wait(kInfinite));
    // Counted before woke is signalled, so the main thread sees the increment once its wait on
    // woke returns.
    ++wakeCount;
    woke.Set();
  };
  std::thread first(waiter);
  std::thread second(waiter);

  event.Set();
  ASSERT_TRUE(woke.Wait(kInfinite));
  EXPECT_FALSE(woke.Wait(kShortWaitMs));
  // The count is checked as well as woke, because two quick Sets of an auto-reset event can merge
  // into one wake-up.
  EXPECT_EQ(wakeCount.load(), 1);

  // Sent after the first waiter has reported back. Two Sets in a row could merge, leaving one
  // thread waiting and its join blocked.
  event.Set();
  ASSERT_TRUE(woke.Wait(kInfinite));
  first.join();
  second.join();
  EXPECT_EQ(wakeCount.load(), 2);
}

TEST(AutoResetEvent, SetFromAnotherThreadEndsAnInfiniteWait) {
  AutoResetEvent event;
  std::thread setter([&] { event.Set(); });
  EXPECT_TRUE(event.Wait(kInfinite));
  setter.join();
}

// Needs a second thread because the owner's own TryLock succeeds. The plain bool is read after
// join, which orders it after the write.
bool TryLockFromAnotherThread(RecursiveLock& lock) {
  bool locked = false;
  std::thread other([&] {
    locked = lock.TryLock();
    if (locked) {
      lock.Unlock();
    }
  });
  other.join();
  return locked;
}

TEST(RecursiveLock, OwnerMayLockAgainAndOthersWaitForTheLastUnlock) {
  RecursiveLock lock;
  lock.Lock();
  ASSERT_TRUE(lock.TryLock());  // the owner again: no self-deadlock
  EXPECT_FALSE(TryLockFromAnotherThread(lock));
  // Lock and TryLock made two holds; this leaves one.
  lock.Unlock();
  EXPECT_FALSE(TryLockFromAnotherThread(lock));  // still held once
  lock.Unlock();
  EXPECT_TRUE(TryLockFromAnotherThread(lock));
}

TEST(RecursiveLock, GuardReleasesAtScopeEnd) {
  RecursiveLock lock;
  {
    LockGuard outer(lock);
    LockGuard inner(lock);
    EXPECT_FALSE(TryLockFromAnotherThread(lock));
  }
  EXPECT_TRUE(TryLockFromAnotherThread(lock));
}

TEST(RecursiveLock, BlockedLockProceedsAfterRelease) {
  RecursiveLock lock;
  std::atomic<bool> entered{false};
  lock.Lock();
  std::thread other([&] {
    LockGuard guard(lock);
    entered = true;
  });
  // Must come before join: the other thread cannot finish while this one holds the lock.
  lock.Unlock();
  other.join();
  EXPECT_TRUE(entered.load());
}

}  // namespace
}  // namespace axi::platform
