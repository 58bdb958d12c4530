/*
 * Checks how DeviceRegistry ties boards, subsystems and tasks together in a list of entries, and
 * when it opens and closes a board in the simulated driver. A test opens a board first, which
 * makes a board-only entry, then attaches tasks with AddSubsystem and takes them away with
 * ReleaseTaskEntry, RemoveAt or CloseAll. Return codes, entry contents and the simulator's call
 * log show the outcome. The simulator's state outlives a single test, so the fixture resets it
 * before and after, and several tests clear the log midway to count just the calls that follow.
 */
#include "task/device_registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "axi/axi.h"
#include "sim_log.h"
#include "task/task.h"
#include "vxsim.h"

namespace axi {
namespace {

using testing_support::CallLogText;
using testing_support::CountCalls;

// Gives each test a new registry on a freshly reset simulator, so entry indices start at 0 and no
// board is open yet.
class DeviceRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    // If this fails, SetUp returns before the registry exists; GoogleTest then skips the test
    // body, so no test runs with a null registry.
    ASSERT_EQ(vxSimReset(), 0);
    registry = std::make_unique<DeviceRegistry>();
  }
  void TearDown() override {
    // The registry goes before the reset, so that its destructor still meets the driver state the
    // test left.
    registry.reset();
    vxSimReset();  // the subsystem handles the tests took
  }

  // A subsystem handle of the simulated board, as AxiCreateTask obtains one.
  VxSubsystemHandle Subsystem(int index, int type, int element) {
    // The index must be that of an existing entry, since BoardHandleAt answers 0 for others. A
    // failed call is reported but does not stop the test.
    VxSubsystemHandle subsystem = 0;
    EXPECT_EQ(vxDaGetDASS(registry->BoardHandleAt(index), type, element, &subsystem), 0);
    return subsystem;
  }

  std::unique_ptr<DeviceRegistry> registry;
};

TEST_F(DeviceRegistryTest, OpeningABoardTwiceMakesOneEntryAndOneDriverOpen) {
  EXPECT_EQ(registry->OpenBoard("SIM0"), AXI_OK);
  // The code tells that the board was there already, but the call still counts as an open:
  // openCount becomes 2 below.
  EXPECT_EQ(registry->OpenBoard("SIM0"), AXI_E_BOARD_ALREADY_OPEN);
  EXPECT_EQ(registry->Count(), 1);
  DeviceRegistry::EntryInfo entry;
  ASSERT_TRUE(registry->InfoAt(0, &entry));
  EXPECT_EQ(entry.name, "SIM0");
  EXPECT_EQ(entry.openCount, 2);
  // Type and element of -1 and handles of 0 mark an entry that holds a board without a subsystem
  // or task.
  EXPECT_EQ(entry.subsystemType, -1);
  EXPECT_EQ(entry.element, -1);
  EXPECT_EQ(entry.subsystem, 0u);
  EXPECT_EQ(entry.task, nullptr);
  EXPECT_EQ(entry.taskHandle, 0);
  EXPECT_NE(entry.board, 0u);
  EXPECT_EQ(CountCalls("vxDaOpenBoard"), 1) << CallLogText();
}

TEST_F(DeviceRegistryTest, NamesDifferingInCaseAreDifferentBoards) {
  ASSERT_EQ(vxSimLoadConfig(R"({"boards": [
      {"name": "Bench", "subsystems": [{"type": 2, "element": 0}]},
      {"name": "BENCH", "subsystems": [{"type": 2, "element": 0}]}]})"),
            0)
      << vxSimLastError();
  EXPECT_EQ(registry->OpenBoard("Bench"), AXI_OK);
  EXPECT_EQ(registry->OpenBoard("BENCH"), AXI_OK);
  EXPECT_EQ(registry->IndexOfName("Bench"), 0);
  EXPECT_EQ(registry->IndexOfName("BENCH"), 1);
  // A third spelling finds neither board, so the lookup does not fold case.
  EXPECT_EQ(registry->IndexOfName("bench"), -1);
  EXPECT_NE(registry->BoardHandleAt(0), registry->BoardHandleAt(1));
  EXPECT_EQ(CountCalls("vxDaOpenBoard", true), 2);
}

TEST_F(DeviceRegistryTest, AddSubsystemFillsTheBoardOnlyEntryThenAppendsEntriesSharingTheBoard) {
  AxTask first;
  AxTask second;
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_OK);
  const VxBoardHandle board = registry->BoardHandleAt(0);
  const VxSubsystemHandle din = Subsystem(0, VX_SS_DIN, 0);
  const VxSubsystemHandle dout = Subsystem(0, VX_SS_DOUT, 0);

  // The entry made by OpenBoard has no subsystem yet, so it is filled in place and no second one
  // appears.
  registry->AddSubsystem(0, AXI_SS_DIGITAL_INPUT, din, &first, 268435456, 0);
  EXPECT_EQ(registry->Count(), 1) << "the board-only entry is filled in";
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_E_BOARD_ALREADY_OPEN);
  // Entry 0 is taken now, so an entry is appended. It gets the board and name of entry 0 and a
  // count of 1, while the two opens stay counted on entry 0.
  registry->AddSubsystem(0, AXI_SS_DIGITAL_OUTPUT, dout, &second, 268435457, 0);
  ASSERT_EQ(registry->Count(), 2);

  DeviceRegistry::EntryInfo filled;
  DeviceRegistry::EntryInfo appended;
  ASSERT_TRUE(registry->InfoAt(0, &filled));
  ASSERT_TRUE(registry->InfoAt(1, &appended));
  EXPECT_EQ(filled.openCount, 2);
  EXPECT_EQ(filled.subsystemType, AXI_SS_DIGITAL_INPUT);
  EXPECT_EQ(filled.subsystem, din);
  EXPECT_EQ(filled.task, &first);
  EXPECT_EQ(filled.taskHandle, 268435456);
  EXPECT_EQ(appended.board, board);
  EXPECT_EQ(appended.name, "SIM0");
  EXPECT_EQ(appended.openCount, 1);
  EXPECT_EQ(appended.subsystemType, AXI_SS_DIGITAL_OUTPUT);
  EXPECT_EQ(appended.element, 0);
  EXPECT_EQ(appended.subsystem, dout);
  EXPECT_EQ(appended.task, &second);
  EXPECT_EQ(appended.taskHandle, 268435457);

  EXPECT_EQ(registry->IndexOfTask(268435457), 1);
  EXPECT_EQ(registry->IndexOfSubsystem(din), 0);
  // Both entries carry this board handle; the lower index is the answer.
  EXPECT_EQ(registry->IndexOfBoardHandle(board), 0);
  // Name, type and element must match together: element 1 or the name SIM1 alone is enough to give
  // -1.
  EXPECT_EQ(registry->FindSubsystemEntry("SIM0", AXI_SS_DIGITAL_OUTPUT, 0), 1);
  EXPECT_EQ(registry->FindSubsystemEntry("SIM0", AXI_SS_DIGITAL_OUTPUT, 1), -1);
  EXPECT_EQ(registry->FindSubsystemEntry("SIM1", AXI_SS_DIGITAL_OUTPUT, 0), -1);

  registry->AddSubsystem(5, AXI_SS_COUNTER_TIMER, 99, &second, 268435458, 0);
  EXPECT_EQ(registry->Count(), 2) << "an index out of range adds nothing";
}

// Board-only entries hold task handle 0 and subsystem handle 0: no lookup by those may
// answer them (a task destroyed before it had a handle would otherwise remove the board).
TEST_F(DeviceRegistryTest, BoardOnlyEntriesAreNotFoundAsTasksOrSubsystems) {
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_OK);
  EXPECT_EQ(registry->IndexOfTask(0), -1);
  EXPECT_EQ(registry->IndexOfSubsystem(0), -1);
  EXPECT_FALSE(registry->TaskForSubsystem(0));
  // These are the very values a board-only entry stores, so a plain comparison would find it; the
  // search has to pass over such entries.
  EXPECT_EQ(registry->FindSubsystemEntry("SIM0", -1, -1), -1);
  EXPECT_FALSE(registry->ReleaseTaskEntry(0));
  EXPECT_EQ(registry->Count(), 1);
}

TEST_F(DeviceRegistryTest, TaskForSubsystemAnswersTheFirstHolderAndNoneForClosingTasks) {
  AxTask first;
  AxTask second;
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_OK);
  const VxSubsystemHandle shared = Subsystem(0, VX_SS_DIN, 0);
  registry->AddSubsystem(0, AXI_SS_DIGITAL_INPUT, shared, &first, 268435456, 0);
  // The same handle is registered again under element 1, so both entries match it and their order
  // decides.
  registry->AddSubsystem(0, AXI_SS_DIGITAL_INPUT, shared, &second, 268435457, 1);

  EXPECT_FALSE(registry->TaskForSubsystem(shared + 1000));
  {
    // The inner scope ends this reference before the close below begins.
    TaskRef found = registry->TaskForSubsystem(shared);
    ASSERT_TRUE(found);
    EXPECT_EQ(found.get(), &first);
  }
  // The use taken here is given back by Release after the check, before the task is destroyed at
  // the end of the test.
  ASSERT_TRUE(first.TryAcquire());
  ASSERT_TRUE(first.BeginClose());
  EXPECT_FALSE(registry->TaskForSubsystem(shared)) << "a task being closed is not handed out";
  first.Release();
}

// A task's entry goes with the task unless opens of others are still counted on it: a
// task being made on the board must find the board open.
TEST_F(DeviceRegistryTest, ReleasingATaskEntryKeepsTheBoardForACreationUnderWay) {
  AxTask only;
  AxTask next;
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_OK);
  const VxSubsystemHandle din = Subsystem(0, VX_SS_DIN, 0);
  registry->AddSubsystem(0, AXI_SS_DIGITAL_INPUT, din, &only, 268435456, 0);
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_E_BOARD_ALREADY_OPEN);  // a creation begins
  vxSimClearLog();

  // The count goes from 2 to 1. One open is left for the task being made, so the entry loses its
  // subsystem but stays, and the driver is not asked to close.
  EXPECT_TRUE(registry->ReleaseTaskEntry(268435456));
  ASSERT_EQ(registry->Count(), 1);
  DeviceRegistry::EntryInfo entry;
  ASSERT_TRUE(registry->InfoAt(0, &entry));
  EXPECT_EQ(entry.openCount, 1);
  EXPECT_EQ(entry.subsystem, 0u) << "now the board-only entry";
  EXPECT_EQ(CountCalls("vxDaCloseBoard"), 0);

  const VxSubsystemHandle dout = Subsystem(0, VX_SS_DOUT, 0);
  registry->AddSubsystem(0, AXI_SS_DIGITAL_OUTPUT, dout, &next, 268435457, 0);
  EXPECT_EQ(registry->Count(), 1) << "the creation fills it in";
  // Now the count goes from 1 to 0 and no other entry has the board, so the entry goes and the
  // driver closes it.
  EXPECT_TRUE(registry->ReleaseTaskEntry(268435457));
  EXPECT_EQ(registry->Count(), 0);
  EXPECT_EQ(CountCalls("vxDaCloseBoard", true), 1);
}

TEST_F(DeviceRegistryTest, TheLastTaskOfABoardTakesABoardOnlyFirstEntryWithIt) {
  AxTask first;
  AxTask second;
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_OK);
  registry->AddSubsystem(0, AXI_SS_DIGITAL_INPUT, Subsystem(0, VX_SS_DIN, 0), &first, 11, 0);
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_E_BOARD_ALREADY_OPEN);
  registry->AddSubsystem(0, AXI_SS_DIGITAL_OUTPUT, Subsystem(0, VX_SS_DOUT, 0), &second, 12, 0);
  vxSimClearLog();
  // Entry 0 has two opens counted; one remains, so it stays as a board-only entry beside the one
  // of task 12.
  EXPECT_TRUE(registry->ReleaseTaskEntry(11));
  EXPECT_EQ(registry->Count(), 2);
  // The appended entry goes with its task. No task is left on SIM0 then, so the board-only entry
  // goes too, although an open is still counted on it, and the driver gets a single close.
  EXPECT_TRUE(registry->ReleaseTaskEntry(12));
  EXPECT_EQ(registry->Count(), 0);
  EXPECT_EQ(CountCalls("vxDaCloseBoard", true), 1);
  EXPECT_FALSE(registry->ReleaseTaskEntry(12));
}

TEST_F(DeviceRegistryTest, OperationsOnIndicesOutsideTheEntriesChangeNothing) {
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_OK);
  // Below the range, one past the single entry, and well beyond it.
  for (int index : {-1, 1, 7}) {
    EXPECT_EQ(registry->RemoveAt(index), AXI_E_BOARD_NOT_OPEN) << index;
    EXPECT_FALSE(registry->ReleaseOpen(index)) << index;
    EXPECT_EQ(registry->BoardHandleAt(index), 0u) << index;
    EXPECT_EQ(registry->NameAt(index), "") << index;
    EXPECT_EQ(registry->TaskAt(index), nullptr) << index;
    EXPECT_EQ(registry->TaskHandleAt(index), 0) << index;
    EXPECT_EQ(registry->OpenCountAt(index), 0) << index;
  }
  EXPECT_EQ(registry->Count(), 1);
  EXPECT_EQ(registry->OpenCountAt(0), 1);
}

TEST_F(DeviceRegistryTest, ReleaseOpenCountsDownToZeroAndStaysThere) {
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_OK);
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_E_BOARD_ALREADY_OPEN);
  // The count goes from 2 to 1, then to 0, and stays there; the result is true once nothing is
  // left open.
  EXPECT_FALSE(registry->ReleaseOpen(0));
  EXPECT_TRUE(registry->ReleaseOpen(0));
  EXPECT_TRUE(registry->ReleaseOpen(0));
  EXPECT_EQ(registry->OpenCountAt(0), 0);
}

TEST_F(DeviceRegistryTest, ABoardIsClosedInTheDriverOnlyWhenNoEntryHoldsIt) {
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_OK);
  const VxBoardHandle board = registry->BoardHandleAt(0);
  vxSimClearLog();
  // An entry still holds the board, so the call succeeds without reaching the driver.
  EXPECT_EQ(registry->CloseBoard(board), AXI_OK);
  EXPECT_EQ(CountCalls("vxDaCloseBoard"), 0);
  // RemoveAt drops the entry but leaves the board open in the driver; the next CloseBoard is what
  // closes it.
  ASSERT_EQ(registry->RemoveAt(0), AXI_OK);
  EXPECT_EQ(registry->CloseBoard(board), AXI_OK);
  EXPECT_EQ(CountCalls("vxDaCloseBoard", true), 1);
  EXPECT_NE(registry->CloseBoard(board), AXI_OK) << "the driver refuses a closed handle";
}

TEST_F(DeviceRegistryTest, CloseAllClosesEachBoardOnceInEntryOrder) {
  AxTask task;
  ASSERT_EQ(registry->OpenBoard("SIM0"), AXI_OK);
  ASSERT_EQ(registry->OpenBoard("SIM1"), AXI_OK);
  const VxSubsystemHandle din = Subsystem(0, VX_SS_DIN, 0);
  const VxSubsystemHandle dout = Subsystem(0, VX_SS_DOUT, 0);
  registry->AddSubsystem(0, AXI_SS_DIGITAL_INPUT, din, &task, 268435456, 0);
  // Entry 0 is filled already, so this one lands behind SIM1 and SIM0 stands at both ends of the
  // list.
  registry->AddSubsystem(0, AXI_SS_DIGITAL_OUTPUT, dout, &task, 268435457, 0);
  ASSERT_EQ(registry->Count(), 3);  // SIM0, SIM1, SIM0
  vxSimClearLog();
  registry->CloseAll();
  EXPECT_EQ(registry->Count(), 0);
  const auto lines = testing_support::CallLines();
  ASSERT_EQ(lines.size(), 2u) << CallLogText();
  // SIM0 is closed at its first place in the list, ahead of SIM1, and its second entry causes no
  // further close.
  EXPECT_EQ(lines[0], "vxDaCloseBoard(B1) = 0");
  EXPECT_EQ(lines[1], "vxDaCloseBoard(B2) = 0");
}

TEST_F(DeviceRegistryTest, AFailingDriverOpenLeavesNoEntryAndTheRegistryUsableFromOtherThreads) {
  ASSERT_EQ(vxSimFailCall("vxDaOpenBoard", VXE_BUSY, 0, 1), 0);
  EXPECT_EQ(registry->OpenBoard("SIM0"), VXE_BUSY);
  EXPECT_EQ(registry->Count(), 0);

  std::promise<int> opened;
  std::future<int> result = opened.get_future();
  // A second thread makes the attempt because a lock that its owner may take again would hide a
  // missed unlock on this one.
  std::thread other([&] { opened.set_value(registry->OpenBoard("SIM0")); });
  // The limited wait turns a lock that is still held into a failed test instead of a hang.
  const bool finished = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!finished) {
    other.detach();  // the lock was kept: the thread is stuck for good
    FAIL() << "the registry lock was not released by the failed open";
  }
  other.join();
  EXPECT_EQ(result.get(), AXI_OK);
  EXPECT_EQ(registry->Count(), 1);
}

TEST_F(DeviceRegistryTest, UnknownBoardGivesTheDriverCodeAndNoEntry) {
  const int result = registry->OpenBoard("NO-SUCH-BOARD");
  // The library's own codes start at 1000, so a value from 1 to 999 shows that the driver's code
  // came through.
  EXPECT_GT(result, 0);
  EXPECT_LT(result, 1000);
  EXPECT_EQ(registry->Count(), 0);
}

}  // namespace
}  // namespace axi
