// Tasks used and closed from several host threads at once.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "axi/axi.h"
#include "base/trace.h"
#include "interface/library.h"
#include "sim_log.h"
#include "task/device_registry.h"
#include "task/task_registry.h"
#include "vxsim.h"

namespace axi {
namespace {

using testing_support::CallLogText;
using testing_support::CountCalls;

class TaskThreadsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(vxSimReset(), 0); }
  void TearDown() override {
    EXPECT_EQ(Tasks().Count(), 0);
    EXPECT_EQ(Devices().Count(), 0);
    vxSimReset();
  }
};

// Waits, without sleeping, until a given trace line has been formed.
class TraceLatch {
 public:
  explicit TraceLatch(std::string line) : m_Line(std::move(line)) {
    SetTraceObserver(&TraceLatch::Observe, this);
  }
  ~TraceLatch() { SetTraceObserver(nullptr, nullptr); }
  void Wait() {
    std::unique_lock<std::mutex> hold(m_Mutex);
    m_Seen.wait(hold, [this] { return m_Reached; });
  }

 private:
  static void Observe(const std::string& line, void* context) {
    auto* self = static_cast<TraceLatch*>(context);
    if (line != self->m_Line) return;
    std::lock_guard<std::mutex> hold(self->m_Mutex);
    self->m_Reached = true;
    self->m_Seen.notify_all();
  }
  const std::string m_Line;
  std::mutex m_Mutex;
  std::condition_variable m_Seen;
  bool m_Reached = false;
};

// A thread waits without limit for a run that never ends; closing the task on another
// thread ends that wait (the task is not freed under it) and then destroys the task.
TEST_F(TaskThreadsTest, ClosingATaskWhileAnotherThreadIsInsideACallForIt) {
  ASSERT_EQ(vxSimSetClock(1), 0);  // the counter runs until stopped
  int task = 0;
  ASSERT_EQ(AxiCreateTask(&task, "SIM0", AXI_SS_COUNTER_TIMER, 0, 0), AXI_OK);
  ASSERT_EQ(AxiSubsystemConfig(&task), AXI_OK);
  ASSERT_EQ(AxiSubsystemStart(&task), AXI_OK);

  TraceLatch waiting("******* WaitForSubsystemToStop() *******\n\n");
  int waitResult = -1;
  std::thread waiter([&] {
    int handle = task;
    waitResult = AxiSubsystemWaitUntilDone(&handle, 0.0);
  });
  waiting.Wait();
  int closing = task;
  EXPECT_EQ(AxiCloseTask(&closing), AXI_OK);
  waiter.join();
  EXPECT_EQ(waitResult, AXI_E_ABORTED);
  EXPECT_EQ(AxiCheckStatus(&closing), AXI_E_INVALID_TASK);
  EXPECT_EQ(CountCalls("vxDaCloseBoard", true), 1) << CallLogText();
}

// Threads make and close tasks on different subsystems of one board at the same time:
// the board's open count and entries stay consistent, the board is never closed under
// a task, and everything is given back in the end.
TEST_F(TaskThreadsTest, CreatingAndClosingOnOneBoardFromSeveralThreads) {
  struct Kind {
    int type;
    int element;
  };
  const Kind kinds[] = {{AXI_SS_DIGITAL_INPUT, 0},
                        {AXI_SS_DIGITAL_OUTPUT, 0},
                        {AXI_SS_COUNTER_TIMER, 0},
                        {AXI_SS_COUNTER_TIMER, 1}};
  constexpr int kRounds = 60;
  std::vector<std::thread> threads;
  std::vector<std::vector<int>> results(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        int handle = 0;
        int result = AxiCreateTask(&handle, "SIM0", kinds[t].type, kinds[t].element, 0);
        if (result == AXI_OK) result = AxiCheckStatus(&handle);
        if (result == AXI_OK) result = AxiCloseTask(&handle);
        results[t].push_back(result);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    for (int round = 0; round < kRounds; ++round) {
      ASSERT_EQ(results[t][round], AXI_OK) << "thread " << t << " round " << round;
    }
  }
  EXPECT_EQ(CountCalls("vxDaOpenBoard", true), CountCalls("vxDaCloseBoard", true));
  EXPECT_EQ(CountCalls("vxDaGetDASS", true), CountCalls("vxDaReleaseDASS", true));
}

}  // namespace
}  // namespace axi
