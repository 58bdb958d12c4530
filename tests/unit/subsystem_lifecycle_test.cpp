// Configure, start, stop and the wait for the end of a run, against the simulated
// driver's run state (scripted where the test needs a state the board would not be in).
#include <atomic>
#include <thread>

#include "subsystem_fixture.h"

namespace axi::test {
namespace {

constexpr const char* kWaitTrace = "******* WaitForSubsystemToStop() *******\n";

class LifecycleTest : public SubsystemTest {
 protected:
  void ScriptRunState(std::initializer_list<int> states, int type = kAin) {
    const std::vector<int> list(states);
    ASSERT_EQ(0,
              vxSimScriptRunState("T0", type, 0, list.data(), static_cast<unsigned>(list.size())));
  }
  // Analog input set up for a clocked run: only then does its start reach the driver.
  AxTask* OpenClockedAin() {
    AxTask* task = Open(kAin);
    int count = 0;
    EXPECT_EQ(0, task->SelectChannels(&count, "0", 1, -10.0, 10.0));
    double rate = 0.0;
    EXPECT_EQ(0, task->SetTiming(&rate, 1, 100, 1000.0, 0, 2, 0));
    return task;
  }
};

TEST_F(LifecycleTest, ConfigAppliesTheDriverConfiguration) {
  AxTask* task = Open(kCtr);
  vxSimClearLog();
  EXPECT_EQ(0, task->SubsystemConfig());
  EXPECT_EQ(1, CallCount("vxDaConfig("));
  EXPECT_EQ(SubsystemState::Configured, task->Subsystem()->State());
  EXPECT_EQ(1, TraceCount("Exitiing AxSubsystem::Config()"));

  ASSERT_EQ(0, task->SubsystemStop(1));
  ASSERT_EQ(0, vxSimFailCall("vxDaConfig", 5, 0, 1));
  EXPECT_EQ(5, task->SubsystemConfig());
  EXPECT_EQ(SubsystemState::Idle, task->Subsystem()->State());
}

TEST_F(LifecycleTest, StartStartsAnIdleDriverOnly) {
  AxTask* task = OpenClockedAin();
  AxSubsystem* ss = task->Subsystem();
  ASSERT_EQ(0, task->SubsystemStop(1));  // sets the stop request
  ASSERT_TRUE(ss->StopRequested());

  ScriptRunState({1});  // reported running: nothing is started, and that is no error
  vxSimClearLog();
  EXPECT_EQ(0, task->SubsystemStart());
  EXPECT_EQ(0, CallCount("vxDaStart("));
  EXPECT_EQ(SubsystemState::Idle, ss->State());
  EXPECT_FALSE(ss->StopRequested());

  EXPECT_EQ(0, task->SubsystemStart());
  EXPECT_EQ(1, CallCount("vxDaStart("));
  EXPECT_EQ(SubsystemState::Started, ss->State());

  EXPECT_EQ(0, task->SubsystemStop(1));
  EXPECT_EQ(1, CallCount("vxDaStop("));
  EXPECT_EQ(SubsystemState::Idle, ss->State());
  int state = -1;
  ASSERT_EQ(0, vxDaGetRunState(task->SubsystemHandle(), &state));
  EXPECT_EQ(0, state);
}

TEST_F(LifecycleTest, StopToleratesAlreadyStoppedOnly) {
  struct Case {
    unsigned char orderly;
    const char* call;
    int code;
    int expected;
  } const cases[] = {
      {1, "vxDaStop", 28, 0},
      {0, "vxDaAbort", 28, 0},
      {1, "vxDaStop", 5, 5},
      {0, "vxDaAbort", 6, 6},
  };
  AxTask* task = Open(kAin);
  AxSubsystem* ss = task->Subsystem();
  for (const Case& c : cases) {
    ASSERT_EQ(0, task->SubsystemConfig());
    ScriptRunState({1});  // running when Stop looks, idle afterwards
    ASSERT_EQ(0, vxSimFailCall(c.call, c.code, 0, 1));
    EXPECT_EQ(c.expected, task->SubsystemStop(c.orderly)) << c.call << " " << c.code;
    EXPECT_TRUE(ss->StopRequested());
    // A refused stop leaves the state as it was.
    EXPECT_EQ(c.expected == 0 ? SubsystemState::Idle : SubsystemState::Configured, ss->State())
        << c.call << " " << c.code;
  }
}

TEST_F(LifecycleTest, StopOfAnIdleDriverStillWaitsAndGoesIdle) {
  AxTask* task = Open(kCtr);
  ASSERT_EQ(0, task->SubsystemConfig());
  vxSimClearLog();
  EXPECT_EQ(0, task->SubsystemStop(0));
  EXPECT_EQ(0, CallCount("vxDaAbort("));
  EXPECT_EQ(2, CallCount("vxDaGetRunState("));  // the stop's look and the wait's
  EXPECT_EQ(SubsystemState::Idle, task->Subsystem()->State());
}

TEST_F(LifecycleTest, WaitWithoutLimitPollsUntilTheRunEnds) {
  AxTask* task = Open(kAin);
  ScriptRunState({1, 1, 1});
  ClearTraces();
  EXPECT_EQ(0, task->SubsystemWaitUntilDone(0));
  EXPECT_EQ(3, TraceCount(kWaitTrace));
  EXPECT_EQ(SubsystemState::Idle, task->Subsystem()->State());
}

TEST_F(LifecycleTest, FractionalTimeoutExpiresAtTheFirstCheck) {
  AxTask* task = OpenClockedAin();
  ASSERT_EQ(0, task->SubsystemStart());  // runs until stopped (manual clock)
  ClearTraces();
  EXPECT_EQ(1004, task->SubsystemWaitUntilDone(0.5));
  EXPECT_EQ(1, TraceCount(kWaitTrace));
  EXPECT_EQ(SubsystemState::Started, task->Subsystem()->State());
  ASSERT_EQ(0, vxSimEndRun("T0", kAin, 0));
  EXPECT_EQ(0, task->SubsystemWaitUntilDone(0.5));
  EXPECT_EQ(SubsystemState::Idle, task->Subsystem()->State());
}

TEST_F(LifecycleTest, ClosingTheTaskEndsAWaitWithoutLimit) {
  AxTask* task = OpenClockedAin();
  ASSERT_EQ(0, task->SubsystemStart());
  ASSERT_TRUE(task->TryAcquire());  // the waiting host thread's use
  std::atomic<int> result{-1};
  std::thread waiter([&] {
    result = task->SubsystemWaitUntilDone(0);
    task->Release();
  });
  ASSERT_TRUE(task->TryAcquire());  // the closer's own use
  EXPECT_TRUE(task->BeginClose());  // returns once the waiter has given its use back
  waiter.join();
  EXPECT_EQ(1080, result.load());
  task->Release();
}

}  // namespace
}  // namespace axi::test
