// AxTask: opening the subsystem object, the guard, the board-level operations, message
// dispatch, life across threads and the ordered destruction.
#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "subsystem_fixture.h"
#include "sync/simultaneous_start_list.h"
#include "sync/sync_group.h"
#include "task/task_registry.h"

namespace axi::test {
namespace {

// Tasks come from two places here. The inherited Open and MakeTask build a task without entering
// its board in the device registry, while Create goes through the public interface. Tests that
// need the registries, a close by handle or a start list therefore use Create.
class TaskTest : public SubsystemTest {
 protected:
  void TearDown() override {
    // Results are dropped because several tests close their own tasks first, so a handle may
    // already be invalid. Closing comes before the base tear-down, while the simulated driver is
    // still as the test left it.
    for (int handle : m_Created) AxiCloseTask(&handle);
    // The groups are reached through a global accessor and not through the fixture, so a member or
    // a started flag left behind here would show up in the next test.
    SyncGroups().Reset();
    SubsystemTest::TearDown();
  }

  // A task made through AxiCreateTask, closed at the end of the test.
  int Create(const char* board, int type, int element) {
    int handle = 0;
    EXPECT_EQ(0, AxiCreateTask(&handle, board, type, element, 100));
    // Recorded even if the creation failed, because EXPECT lets the test go on and a failed
    // creation can still leave a registered task behind.
    m_Created.push_back(handle);
    return handle;
  }
  // Gives null for a handle the registry does not know, which the tests use to see that a task is
  // gone. The pointer is borrowed: no use is acquired, so it must not be followed after the task
  // closes.
  static AxTask* Find(int handle) {
    AxTask* task = nullptr;
    Tasks().Find(handle, &task);
    return task;
  }

 private:
  std::vector<int> m_Created;
};

TEST_F(TaskTest, OpenSubsystemRefusesMissingHandlesAndASecondOpen) {
  AxTask* task = Open(kAin);
  AxSubsystem* first = task->Subsystem();
  // The refusal must come before anything is replaced: the next check wants the very same object
  // as before.
  EXPECT_EQ(1048, task->OpenSubsystem(kAin, 0, 100));
  EXPECT_EQ(first, task->Subsystem());

  // With no handle set the answer is 1002. Once the board handle is there and the rest stay zero
  // it becomes 1001, so the board is checked before the subsystem.
  AxTask bare;
  EXPECT_EQ(1002, bare.OpenSubsystem(kAin, 0, 100));
  bare.SetHandles(task->BoardHandle(), 0, 0);
  EXPECT_EQ(1001, bare.OpenSubsystem(kAin, 0, 100));
}

TEST_F(TaskTest, ConstructionFailuresReportTheirCode) {
  struct Case {
    const char* name;
    const char* board;
    int type;
    int element;
    int input;
    // Runs just before the task is made. The capability changes last for the rest of the test, so
    // the rows that make them use different boards; the failed driver call is used up by its own
    // row.
    std::function<void()> arrange;
    int expected;
  } const cases[] = {
      {"single-ended", "T0", kAin, 0, 100, [] { vxSimSetCapability("T0", kAin, 0, 12, 0); }, 1018},
      {"differential", "T1", kAin, 0, 101, [] { vxSimSetCapability("T1", kAin, 0, 13, 0); }, 1019},
      {"not a decoder", "T0", kQuad, 1, 0, [] {}, 1054},
      {"resolution", "T0", kDout, 0, 0, [] { vxSimFailCall("vxDaGetResolution", 5, 0, 1); }, 5},
  };
  for (const Case& c : cases) {
    c.arrange();
    // Needed in each round, since the exact count of one exit trace below would otherwise include
    // the rounds before.
    ClearTraces();
    int result = -1;
    AxTask* task = MakeTask(c.board, c.type, c.element, &result, c.input);
    EXPECT_EQ(c.expected, result) << c.name;
    EXPECT_EQ(nullptr, task->Subsystem()) << c.name;
    EXPECT_EQ(1, TraceCount("Exiting AxTask::OpenSubsystem() (in exception Handler)")) << c.name;
    // A failed open leaves the task usable but empty: later operations answer 1001 and do not
    // follow a null subsystem.
    EXPECT_EQ(1001, task->SubsystemStart()) << c.name;
  }
}

TEST_F(TaskTest, TypeWithoutKindOpensNothingAndAnswersNotOpen) {
  int result = -1;
  // Type 6 is accepted with result 0 although no subsystem object is made for it. Other tests use
  // the same type when they need a task with an empty place for a subsystem.
  AxTask* task = MakeTask("T0", 6, 0, &result);
  ASSERT_EQ(0, result);
  EXPECT_EQ(nullptr, task->Subsystem());
  double d = 0;
  unsigned u = 0;
  int n = 0;
  // The argument values hardly matter, because the missing subsystem has to be noticed before they
  // are judged. Even the board serial number is refused in this state.
  const std::function<int()> operations[] = {
      [&] { return task->SubsystemStart(); },
      [&] { return task->SubsystemStop(1); },
      [&] { return task->SubsystemConfig(); },
      [&] { return task->SubsystemWaitUntilDone(1.0); },
      [&] { return task->ReadDblDataPt(&d, 0); },
      [&] { return task->ReadU32DataPt(&u, 0); },
      [&] { return task->WriteDblDataPt(0, 1.0); },
      [&] { return task->SetTiming(&d, 0, 1, 100.0, 2, 0, 0); },
      [&] { return task->SetTrigger(0, 0, 0.0); },
      [&] { return task->SetTriggerThresholdChannel(1); },
      [&] { return task->SelectRawFormat(1); },
      [&] { return task->ChannelListProperties(&n, &n); },
      [&] { return task->SubsystemSetCtrCountMode(0); },
      [&] { return task->BoardSerialNumber(&n); },
      [&] { return task->CheckStatus(); },
  };
  for (const auto& operation : operations) EXPECT_EQ(1001, operation());
  ClearTraces();
  // A message is the exception to the 1001 rule: it is traced and dropped with result 0, since it
  // comes from the driver and not from a host call.
  EXPECT_EQ(0, task->HandleMessage(VX_MSG_BUFFER_DONE, 0, 0));
  EXPECT_EQ(1, TraceCount("No subsystem to pass message to"));
}

TEST_F(TaskTest, GuardTracesTheEntryAndReturnsTheThrownCode) {
  AxTask* task = Open(kCtr);
  ClearTraces();
  // A counter has no shunt resistor, so the operation throws 1003 inside the guard and the caller
  // sees it as a plain return value. The entry trace is written before the throw.
  EXPECT_EQ(1003, task->SetShuntResistor(0, 1));
  EXPECT_EQ(1, TraceCount("Entering AxTask::SetShuntResistor()"));
  EXPECT_EQ(1003, task->StrainSettings(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(0, task->SetTriggerThresholdChannel(3));
  EXPECT_EQ(3u, task->Subsystem()->ThresholdChannel());
  // The value 2, not 1, shows that the number is turned into a flag and is not compared with 1.
  EXPECT_EQ(0, task->SelectRawFormat(2));
  EXPECT_TRUE(task->Subsystem()->RawFormat());
}

// A kind whose start throws what the test asks for.
class ThrowingSubsystem : public AxSubsystem {
 public:
  ThrowingSubsystem(AxTask* task, std::function<void()> thrower)
      : AxSubsystem(task), m_Thrower(std::move(thrower)) {}
  // Replaces the base start completely, so the first thing to leave the call is the exception
  // chosen by the test.
  void Start() override { m_Thrower(); }

 private:
  std::function<void()> m_Thrower;
};

// An AxException keeps its code, whether a driver's 5 or the library's 1004. Whatever else is
// thrown, down to a bare int, becomes 1024, so no exception crosses the interface to the host.
TEST_F(TaskTest, GuardTurnsEveryExceptionIntoACode) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    int expected;
  } const cases[] = {
      {"driver code", [] { throw AxException(5); }, 5},
      {"own code", [] { throw AxException(1004); }, 1004},
      {"no memory", [] { throw std::bad_alloc(); }, 1024},
      {"anything else", [] { throw std::runtime_error("x"); }, 1024},
      {"not even an exception", [] { throw 42; }, 1024},
  };
  for (const Case& c : cases) {
    int result = -1;
    AxTask* task = MakeTask("T0", 6, 0, &result);  // a task without a subsystem object
    // The task takes ownership of the object. Type 6 left the place empty, so SubsystemStart
    // reaches this Start and not that of a real kind.
    ASSERT_EQ(0, task->AdoptSubsystem(std::make_unique<ThrowingSubsystem>(task, c.thrower)));
    EXPECT_EQ(c.expected, task->SubsystemStart()) << c.name;
    // Calling the pair by hand keeps the framework's own calls matched: its final TearDown belongs
    // to the last SetUp made here. The task pointer is dead from this point on.
    TearDown();  // the next case takes the same subsystem handle again
    SetUp();
  }
}

struct MessageCase {
  unsigned message;
  std::vector<std::string> traces;  // after "Entering AxTask::HandleMessage\n"
  // Code the first CheckStatus must return after the message, or 0 if the message is no error.
  int pending;
  SubsystemState state;
};

TEST_F(TaskTest, MessagesReachTheirHandlers) {
  const std::string kDefault = "Received message in default handler\n";
  const MessageCase cases[] = {
      {1124,
       {"*** RUNTIME ERROR ****\n", "****** FIFO TRIGGER ERROR ****\n"},
       1009,
       SubsystemState::Idle},
      {1125,
       {"*** RUNTIME ERROR ****\n", "****** FIFO UNDERFLOW ERROR ****\n"},
       1008,
       SubsystemState::Idle},
      {1126,
       {"*** RUNTIME ERROR ****\n", "****** FIFO OVERFLOW ERROR ****\n"},
       1007,
       SubsystemState::Idle},
      {1131,
       {"*** RUNTIME ERROR ****\n", "****** FIFO DEVICE ERROR ****\n"},
       1010,
       SubsystemState::Idle},
      {1127, {"*** BufferDoneHandler ****\n", kDefault}, 0, SubsystemState::Configured},
      {1128, {"*** QueueDoneHandler ****\n", kDefault}, 0, SubsystemState::Configured},
      {1130, {"*** QueueStoppedHandler ****\n", kDefault}, 0, SubsystemState::Configured},
      {1132, {"*** MeasureDoneHandler ****\n", kDefault}, 0, SubsystemState::Configured},
      {1138, {"*** IoCompleteHandler ****\n", kDefault}, 0, SubsystemState::IoComplete},
      {1129, {kDefault}, 0, SubsystemState::Configured},
      {1133, {kDefault}, 0, SubsystemState::Configured},
      {1137, {kDefault}, 0, SubsystemState::Configured},
  };
  AxTask* task = Open(kCtr);
  for (const MessageCase& c : cases) {
    // Each row must start from Configured. An error message leaves the subsystem Idle and 1138
    // leaves it IoComplete, which would spoil the state expected by the next row.
    ASSERT_EQ(0, task->SubsystemConfig());
    ClearTraces();
    // Zero even for a run-time error: the handler only stores the code. Message 1126, for example,
    // returns 0 here and leaves 1007 for the first CheckStatus, after which the second gives 0.
    EXPECT_EQ(0, task->HandleMessage(c.message, 0, 0));
    std::vector<std::string> expected = {"Entering AxTask::HandleMessage\n\n"};
    expected.insert(expected.end(), c.traces.begin(), c.traces.end());
    expected.push_back("Exiting AxTask::HandleMessage\n\n");
    // Comparing the whole list also catches an extra line or a changed order, which counting
    // single traces would miss.
    EXPECT_EQ(expected, Traces()) << c.message;
    EXPECT_EQ(c.state, task->Subsystem()->State()) << c.message;
    // The status check reports a run-time error once.
    EXPECT_EQ(c.pending, task->CheckStatus()) << c.message;
    EXPECT_EQ(0, task->CheckStatus()) << c.message;
  }
}

// There is one pending code and no queue: the device error's 1010 overwrites the trigger error's
// 1009, and the first CheckStatus clears it.
TEST_F(TaskTest, LastRuntimeErrorWins) {
  AxTask* task = Open(kAin);
  task->HandleMessage(VX_MSG_TRIGGER_ERROR, 0, 0);
  task->HandleMessage(VX_MSG_DEVICE_ERROR, 0, 0);
  EXPECT_EQ(1010, task->CheckStatus());
  EXPECT_EQ(0, task->CheckStatus());
}

TEST_F(TaskTest, BoardModelIsFetchedOnceBySetTrigger) {
  // Made through the public interface because the model is fetched by way of the board's entry in
  // the device registry.
  const int handle = Create("T0", kAin, 0);
  AxTask* task = Find(handle);
  ASSERT_NE(nullptr, task);
  EXPECT_STREQ("", task->BoardModel());

  ASSERT_EQ(0, vxSimFailCall("vxDaGetBoardInfo", 9, 0, 1));
  ClearTraces();
  EXPECT_EQ(9, task->SetTrigger(2, 0, 0.0));  // no trace of its own, nothing cached
  EXPECT_EQ(0, TraceCount("VX error = 9"));
  EXPECT_STREQ("", task->BoardModel());

  vxSimClearLog();
  // What SetTrigger itself answers for these arguments is not the point. The two results must
  // agree and must not be the injected 9, which shows that the earlier failure was not remembered.
  const int first = task->SetTrigger(2, 0, 0.0);
  const int second = task->SetTrigger(2, 0, 0.0);
  EXPECT_EQ(first, second);
  EXPECT_NE(9, first);
  EXPECT_EQ(1, CallCount("vxDaGetBoardInfo("));
  EXPECT_STREQ("KR1108", task->BoardModel());

  // A task whose board the device registry does not know cannot fetch it.
  AxTask* unregistered = Open(kAin, 0, "T1");
  EXPECT_EQ(1023, unregistered->SetTrigger(2, 0, 0.0));
}

TEST_F(TaskTest, BoardSerialNumber) {
  AxTask* task = Open(kDin);
  int serial = 0;
  ASSERT_EQ(0, task->BoardSerialNumber(&serial));
  EXPECT_EQ(4242, serial);
  EXPECT_EQ(1041, task->BoardSerialNumber(nullptr));
  ASSERT_EQ(0, vxSimFailCall("vxDaGetBoardSerialNumber", 9, 0, 1));
  ClearTraces();
  EXPECT_EQ(9, task->BoardSerialNumber(&serial));
  // Unlike the model fetch in SetTrigger, this path does trace the driver's error.
  EXPECT_EQ(1, TraceCount("VX error = 9"));
}

TEST_F(TaskTest, CloseWaitsForOtherUsesAndRefusesNewOnes) {
  AxTask task;
  ASSERT_TRUE(task.TryAcquire());  // a host call in progress on another thread
  ASSERT_TRUE(task.TryAcquire());  // the closer's own use
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    // Returns when the count of uses falls from 2 to 1, that is, when only the closer's own use is
    // left.
    EXPECT_TRUE(task.BeginClose());
    closed = true;
  });
  while (!task.IsClosing()) std::this_thread::yield();
  EXPECT_FALSE(task.TryAcquire());
  EXPECT_FALSE(closed.load());      // the other use is still held
  // False tells this caller that another thread owns the close, so it must not go on to destroy
  // the task.
  EXPECT_FALSE(task.BeginClose());  // a second closer does not wait
  task.Release();                   // the other call returns
  closer.join();
  EXPECT_TRUE(closed.load());
  // The closer's own use outlives BeginClose and has to be given back separately.
  task.Release();
}

TEST_F(TaskTest, DestructionStartsWithTheSubsystem) {
  const int handle = Create("T0", kDout, 0);
  ClearTraces();
  // A copy for the call, because the original number is needed below to look for the closed task.
  int closing = handle;
  ASSERT_EQ(0, AxiCloseTask(&closing));
  const std::vector<std::string> traced = Traces();
  // A line that was not traced gets the position traced.size(). The first comparison alone would
  // then pass with the subsystem's line missing, so the second one checks that it is really there.
  auto at = [&](const std::string& line) {
    return static_cast<size_t>(std::find(traced.begin(), traced.end(), line) - traced.begin());
  };
  EXPECT_LT(at("Entering axTask::destructor()\n"), at("Entering AxSubsystem destructor\n"));
  EXPECT_LT(at("Entering AxSubsystem destructor\n"), traced.size());
  EXPECT_EQ(nullptr, Find(handle));
}

TEST_F(TaskTest, LastTaskOfASimultaneousStartListDestroysIt) {
  const int handles[3] = {Create("T0", kCtr, 0), Create("T0", kCtr, 1), Create("T0", kCtr, 3)};
  ASSERT_EQ(0, AxiSimultaneousStart(handles, 3));
  // Borrowed from the first task, yet still valid after that task closes, because the list lives
  // as long as a task is attached to it.
  SimultaneousStartList* list = Find(handles[0])->StartList();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(3, list->Attached());

  // Two of three ready: nothing is started in the driver.
  for (int i = 0; i < 3; ++i) {
    int handle = handles[i];
    ASSERT_EQ(0, AxiSubsystemConfig(&handle));
  }
  vxSimClearLog();
  for (int i = 0; i < 2; ++i) {
    int handle = handles[i];
    ASSERT_EQ(0, AxiSubsystemStart(&handle));
  }
  EXPECT_EQ(0, CallCount("vxDaCreateSimultaneousStartList("));
  int third = handles[2];
  // The last start finds all three ready and does the driver work in one go: one list created,
  // three subsystems added, one start.
  ASSERT_EQ(0, AxiSubsystemStart(&third));
  EXPECT_EQ(1, CallCount("vxDaCreateSimultaneousStartList("));
  EXPECT_EQ(3, CallCount("vxDaAddSimultaneousStartSubsystem("));
  EXPECT_EQ(1, CallCount("vxDaStartSimultaneousStartList("));
  EXPECT_NE(0u, list->ListHandle());

  int first = handles[0];
  ASSERT_EQ(0, AxiCloseTask(&first));
  EXPECT_EQ(2, list->Attached());
  int second = handles[1];
  ASSERT_EQ(0, AxiCloseTask(&second));
  EXPECT_EQ(1, list->Attached());
  // From here the test reads just the driver's log, since the list object goes away with its last
  // task.
  vxSimClearLog();
  ASSERT_EQ(0, AxiCloseTask(&third));  // the last one: the driver list is released
  EXPECT_EQ(1, CallCount("vxDaReleaseSimultaneousStartList("));
}

TEST_F(TaskTest, DestroyingTheMasterClearsItsSyncGroup) {
  const int master = Create("T0", kAin, 0);
  const int slave = Create("T1", kAin, 0);
  double rate = 0;
  int handle = master;
  // The last argument gives the role in the sync group: 1 makes the task the master, 2 a member.
  ASSERT_EQ(0, AxiSetTiming(&rate, &handle, 0, 10, 1000.0, 2, 0, 1));
  handle = slave;
  ASSERT_EQ(0, AxiSetTiming(&rate, &handle, 0, 10, 1000.0, 2, 0, 2));
  // Set by hand so that no synchronized run is needed to see the flag cleared when the master
  // closes.
  SyncGroups().SetStarted(0, true);
  AxTask* slaveTask = Find(slave);
  handle = master;
  ASSERT_EQ(0, AxiCloseTask(&handle));
  EXPECT_EQ(nullptr, SyncGroups().Master(0));
  EXPECT_FALSE(SyncGroups().IsStarted(0));
  // Closing the master does not throw out the others. A member leaves through its own close, which
  // brings the count to 0 below.
  EXPECT_TRUE(SyncGroups().IsMember(0, slaveTask));
  handle = slave;
  ASSERT_EQ(0, AxiCloseTask(&handle));
  EXPECT_EQ(0, SyncGroups().MemberCount(0));
}

}  // namespace
}  // namespace axi::test
