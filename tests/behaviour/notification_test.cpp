// Driver notifications seen from the host: the simulated driver posts them to the
// windows of the analog tasks, and the host learns of run-time errors through its next
// status check. Asynchronous handling is awaited by polling the status check a bounded
// number of times; no test passes by waiting a fixed time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "axi/axi.h"
#include "fixture.h"
#include "vxdaapi.h"
#include "vxsim.h"

namespace axi::testing_support {
namespace {

constexpr int kStatusPolls = 5000;  // about 5 s before a missing notification fails

// Checks the task's status until it reports something; the first non-zero code, or 0
// when none came within the bound.
int AwaitStatus(int task) {
  for (int poll = 0; poll < kStatusPolls; ++poll) {
    if (const int status = AxiCheckStatus(&task)) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return AXI_OK;
}

class NotificationTest : public SimulatedBoardTest {};

TEST_F(NotificationTest, OverflowIsReportedByTheNextStatusCheckOnly) {
  for (const int type : {AXI_SS_ANALOG_INPUT, AXI_SS_ANALOG_OUTPUT}) {
    const int task = Create(type, 0);
    int handle = task;
    EXPECT_EQ(AxiCheckStatus(&handle), AXI_OK);
    ASSERT_EQ(vxSimPostMessage("SIM0", type, 0, VX_MSG_OVERFLOW_ERROR), 0) << vxSimLastError();
    EXPECT_EQ(AwaitStatus(task), AXI_E_FIFO_OVERFLOW) << "type " << type;
    EXPECT_EQ(AxiCheckStatus(&handle), AXI_OK) << "type " << type;
  }
}

// The second analog-input window shares the class of the first; whichever task is
// closed first, the other keeps receiving, and a task made after both still does.
TEST_F(NotificationTest, TwoAnalogInputTasksKeepTheirNotificationsWhenOneCloses) {
  struct Case {
    bool closeFirstMadeFirst;
  };
  for (const Case c : {Case{true}, Case{false}}) {
    int first = Create(AXI_SS_ANALOG_INPUT, 0, "SIM0");
    int second = Create(AXI_SS_ANALOG_INPUT, 0, "SIM1");
    int& closing = c.closeFirstMadeFirst ? first : second;
    const int staying = c.closeFirstMadeFirst ? second : first;
    const char* stayingBoard = c.closeFirstMadeFirst ? "SIM1" : "SIM0";
    ASSERT_EQ(AxiCloseTask(&closing), AXI_OK);
    ASSERT_EQ(vxSimPostMessage(stayingBoard, AXI_SS_ANALOG_INPUT, 0, VX_MSG_DEVICE_ERROR), 0);
    EXPECT_EQ(AwaitStatus(staying), AXI_E_DEVICE_ERROR) << stayingBoard;
    int remaining = staying;
    ASSERT_EQ(AxiCloseTask(&remaining), AXI_OK);

    const int later = Create(AXI_SS_ANALOG_INPUT, 0, "SIM0");
    ASSERT_EQ(vxSimPostMessage("SIM0", AXI_SS_ANALOG_INPUT, 0, VX_MSG_TRIGGER_ERROR), 0);
    EXPECT_EQ(AwaitStatus(later), AXI_E_TRIGGER_ERROR);
    int done = later;
    ASSERT_EQ(AxiCloseTask(&done), AXI_OK);
  }
}

// Many posts from several threads, by both routes, are handled in the order they were
// posted: every trigger error is handled before the device error posted after them.
TEST_F(NotificationTest, PostsFromSeveralThreadsAreHandledInOrder) {
  constexpr int kPosters = 4;
  constexpr int kEach = 500;  // well inside a Windows thread's message queue
  const int task = Create(AXI_SS_ANALOG_INPUT, 0);
  std::vector<std::thread> posters;
  std::atomic<int> failedPosts{0};
  for (int poster = 0; poster < kPosters; ++poster) {
    posters.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        // 1132 is routed by subsystem handle, 1124 by the registered task.
        const unsigned msg = i % 2 == 0 ? VX_MSG_TRIGGER_ERROR : VX_MSG_MEASURE_DONE;
        if (vxSimPostMessage("SIM0", AXI_SS_ANALOG_INPUT, 0, msg) != 0) ++failedPosts;
      }
    });
  }
  for (std::thread& poster : posters) poster.join();
  ASSERT_EQ(failedPosts.load(), 0);
  ASSERT_EQ(vxSimPostMessage("SIM0", AXI_SS_ANALOG_INPUT, 0, VX_MSG_DEVICE_ERROR), 0);

  int status = AwaitStatus(task);
  while (status == AXI_E_TRIGGER_ERROR) status = AwaitStatus(task);
  EXPECT_EQ(status, AXI_E_DEVICE_ERROR);
  int handle = task;
  EXPECT_EQ(AxiCheckStatus(&handle), AXI_OK);  // nothing was handled after it
}

// Closing a task while other threads keep posting to it: the posts end once the task
// has unregistered its window, nothing crashes, and the task is gone.
TEST_F(NotificationTest, ClosingWhilePostsArriveIsSafe) {
  constexpr int kRounds = 10;
  constexpr int kPosters = 3;
  const unsigned kMessages[] = {VX_MSG_OVERFLOW_ERROR, VX_MSG_MEASURE_DONE, VX_MSG_1129,
                                VX_MSG_IO_COMPLETE};
  for (int round = 0; round < kRounds; ++round) {
    int task = Create(AXI_SS_ANALOG_INPUT, 0);
    std::mutex mutex;
    std::condition_variable posted;
    int postCount = 0;  // guarded by mutex
    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
      posters.emplace_back([&, poster] {
        for (int i = 0; i < 100000; ++i) {
          const unsigned msg = kMessages[(poster + i) % 4];
          if (vxSimPostMessage("SIM0", AXI_SS_ANALOG_INPUT, 0, msg) != 0) return;
          std::lock_guard<std::mutex> hold(mutex);
          ++postCount;
          posted.notify_all();
        }
      });
    }
    {
      std::unique_lock<std::mutex> hold(mutex);
      ASSERT_TRUE(posted.wait_for(hold, std::chrono::seconds(10), [&] { return postCount >= 30; }));
    }
    EXPECT_EQ(AxiCloseTask(&task), AXI_OK) << "round " << round;
    for (std::thread& poster : posters) poster.join();  // each ends at its first failed post
    EXPECT_EQ(AxiCheckStatus(&task), AXI_E_INVALID_TASK);
    EXPECT_NE(vxSimPostMessage("SIM0", AXI_SS_ANALOG_INPUT, 0, VX_MSG_OVERFLOW_ERROR), 0);
  }
}

// A window's thread ends at once when its task closes; only a thread that failed to
// end would make the close wait for the 10 s stop time-out.
TEST_F(NotificationTest, ClosingATaskWithAWindowIsPrompt) {
  for (const int type : {AXI_SS_ANALOG_INPUT, AXI_SS_ANALOG_OUTPUT}) {
    int task = Create(type, 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(AxiCloseTask(&task), AXI_OK);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 5000)
        << "type " << type;
  }
}

}  // namespace
}  // namespace axi::testing_support
