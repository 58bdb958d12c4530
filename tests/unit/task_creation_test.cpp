// AxiCreateTask and AxiCloseTask against the registries and the simulated driver: every
// failure leaves both registries and the driver as they were.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "axi/axi.h"
#include "interface/library.h"
#include "sim_log.h"
#include "task/device_registry.h"
#include "task/task_registry.h"
#include "vxsim.h"

namespace axi {
namespace {

using testing_support::CallLines;
using testing_support::CallLogText;
using testing_support::CallName;
using testing_support::CountCalls;

class TaskCreationTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vxSimReset(), 0);
    ASSERT_EQ(Tasks().Count(), 0);
    ASSERT_EQ(Devices().Count(), 0);
  }
  void TearDown() override {
    for (int handle : m_Tasks) AxiCloseTask(&handle);
    EXPECT_EQ(Tasks().Count(), 0);
    EXPECT_EQ(Devices().Count(), 0);
    vxSimReset();
  }

  int Create(int type, int element, const char* board = "SIM0") {
    int handle = 0;
    EXPECT_EQ(AxiCreateTask(&handle, board, type, element, AXI_INPUT_SINGLE_ENDED), AXI_OK)
        << board << " type " << type << " element " << element;
    m_Tasks.push_back(handle);
    return handle;
  }

  // Everything the driver handed out was given back.
  static void ExpectDriverBalanced(const std::string& what) {
    EXPECT_EQ(CountCalls("vxDaOpenBoard", true), CountCalls("vxDaCloseBoard", true))
        << what << "\n"
        << CallLogText();
    EXPECT_EQ(CountCalls("vxDaGetDASS", true), CountCalls("vxDaReleaseDASS", true))
        << what << "\n"
        << CallLogText();
  }

  std::vector<int> m_Tasks;
};

TEST_F(TaskCreationTest, TwoTasksOnOneBoardShareItsEntriesAndOneDriverOpen) {
  int first = Create(AXI_SS_DIGITAL_INPUT, 0);
  int second = Create(AXI_SS_DIGITAL_OUTPUT, 0);
  ASSERT_EQ(Devices().Count(), 2);
  DeviceRegistry::EntryInfo entry;
  ASSERT_TRUE(Devices().InfoAt(0, &entry));
  EXPECT_EQ(entry.openCount, 2);
  EXPECT_EQ(entry.taskHandle, first);
  EXPECT_EQ(entry.subsystemType, AXI_SS_DIGITAL_INPUT);
  ASSERT_TRUE(Devices().InfoAt(1, &entry));
  EXPECT_EQ(entry.openCount, 1);
  EXPECT_EQ(entry.taskHandle, second);
  EXPECT_EQ(entry.subsystemType, AXI_SS_DIGITAL_OUTPUT);

  // The first entry keeps counting the second task's open, now as the board-only entry.
  ASSERT_EQ(AxiCloseTask(&first), AXI_OK);
  ASSERT_EQ(Devices().Count(), 2);
  ASSERT_TRUE(Devices().InfoAt(0, &entry));
  EXPECT_EQ(entry.openCount, 1);
  EXPECT_EQ(entry.subsystem, 0u);
  EXPECT_EQ(entry.taskHandle, 0);
  EXPECT_EQ(Devices().IndexOfTask(second), 1);
  EXPECT_EQ(CountCalls("vxDaCloseBoard"), 0);
  ASSERT_EQ(AxiCloseTask(&second), AXI_OK);
  EXPECT_EQ(Devices().Count(), 0);
  EXPECT_EQ(CountCalls("vxDaOpenBoard"), 1);
  EXPECT_EQ(CountCalls("vxDaCloseBoard", true), 1);
  ExpectDriverBalanced("two tasks");
}

TEST_F(TaskCreationTest, TheRegistryRecordsTheHostsQuadratureTypeAndElement) {
  const int task = Create(AXI_SS_QUADRATURE_DECODER, 1);
  DeviceRegistry::EntryInfo entry;
  ASSERT_TRUE(Devices().InfoAt(0, &entry));
  EXPECT_EQ(entry.subsystemType, AXI_SS_QUADRATURE_DECODER);
  EXPECT_EQ(entry.element, 1);
  EXPECT_EQ(entry.taskHandle, task);
  EXPECT_EQ(Devices().FindSubsystemEntry("SIM0", AXI_SS_QUADRATURE_DECODER, 1), 0);
}

TEST_F(TaskCreationTest, CreatingTwiceReplacesTheRegisteredTask) {
  const int first = Create(AXI_SS_COUNTER_TIMER, 1);
  const int second = Create(AXI_SS_COUNTER_TIMER, 1);
  AxTask* found = nullptr;
  EXPECT_EQ(Tasks().Find(first, &found), AXI_E_OBJECT_NOT_FOUND);
  EXPECT_EQ(Tasks().Find(second, &found), AXI_OK);
  EXPECT_EQ(Tasks().Count(), 1);
  EXPECT_EQ(Devices().Count(), 1);
}

// Each driver call a successful creation makes is failed in turn: the creation returns
// the driver's code (or tolerates it) and leaves nothing behind.
TEST_F(TaskCreationTest, EveryFailingDriverCallLeavesRegistriesAndDriverAsBefore) {
  struct Kind {
    const char* board;
    int type;
    int element;
  };
  const Kind kinds[] = {
      {"SIM0", AXI_SS_ANALOG_INPUT, 0},       {"SIM0", AXI_SS_ANALOG_OUTPUT, 0},
      {"SIM0", AXI_SS_DIGITAL_INPUT, 0},      {"SIM0", AXI_SS_DIGITAL_OUTPUT, 0},
      {"SIM0", AXI_SS_QUADRATURE_DECODER, 0}, {"SIM0", AXI_SS_COUNTER_TIMER, 0},
      {nullptr, AXI_SS_DIGITAL_INPUT, 0},     {"SIM1", AXI_SS_ANALOG_INPUT, 0},
  };
  constexpr int kInjected = VXE_BUSY;
  for (const Kind& kind : kinds) {
    const std::string what = std::string(kind.board ? kind.board : "(first board)") + " type " +
                             std::to_string(kind.type);
    ASSERT_EQ(vxSimReset(), 0);
    int handle = 0;
    ASSERT_EQ(AxiCreateTask(&handle, kind.board, kind.type, kind.element, 100), AXI_OK) << what;
    const std::vector<std::string> calls = CallLines();
    ASSERT_EQ(AxiCloseTask(&handle), AXI_OK);

    std::map<std::string, unsigned> seen;
    for (const std::string& line : calls) {
      const std::string function = CallName(line);
      const unsigned occurrence = seen[function]++;
      const std::string failing =
          what + ", failing " + function + " #" + std::to_string(occurrence);
      ASSERT_EQ(vxSimReset(), 0);
      ASSERT_EQ(vxSimFailCall(function.c_str(), kInjected, occurrence, 1), 0) << failing;
      handle = 0;
      const int result = AxiCreateTask(&handle, kind.board, kind.type, kind.element, 100);
      if (result == AXI_OK) {
        EXPECT_EQ(AxiCloseTask(&handle), AXI_OK) << failing << " (tolerated)";
      } else {
        EXPECT_EQ(result, kInjected) << failing;
      }
      EXPECT_EQ(Tasks().Count(), 0) << failing;
      EXPECT_EQ(Devices().Count(), 0) << failing;
      ExpectDriverBalanced(failing);
    }
  }
}

// The driver refuses to take the subsystem handle back after the subsystem object could
// not be made: the task stays registered without a subsystem, and closing it gives back
// the handle and the board.
TEST_F(TaskCreationTest, AHandleTheDriverKeepsIsGivenBackWhenTheTaskCloses) {
  ASSERT_EQ(vxSimFailCall("vxDaGetResolution", VXE_BUSY, 0, 1), 0);
  ASSERT_EQ(vxSimFailCall("vxDaReleaseDASS", VXE_GENERAL, 0, 1), 0);
  int handle = 0;
  EXPECT_EQ(AxiCreateTask(&handle, "SIM0", AXI_SS_DIGITAL_INPUT, 0, 0), VXE_GENERAL);
  EXPECT_EQ(Tasks().Count(), 1);
  EXPECT_EQ(AxiCheckStatus(&handle), AXI_E_SUBSYSTEM_NOT_OPEN);
  EXPECT_EQ(AxiCloseTask(&handle), AXI_OK);
  ExpectDriverBalanced("kept handle");
}

// Three tasks on a board; the first and the third close, then a creation on the board
// fails. The second task's board must stay open.
TEST_F(TaskCreationTest, AFailedCreationNeverClosesABoardALivingTaskUses) {
  int first = Create(AXI_SS_DIGITAL_INPUT, 0);
  int second = Create(AXI_SS_DIGITAL_OUTPUT, 0);
  int third = Create(AXI_SS_COUNTER_TIMER, 0);
  ASSERT_EQ(AxiCloseTask(&first), AXI_OK);
  ASSERT_EQ(AxiCloseTask(&third), AXI_OK);
  int failed = 0;
  const int refused = AxiCreateTask(&failed, "SIM0", AXI_SS_ANALOG_OUTPUT, 7, 0);
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, 1000);
  EXPECT_EQ(CountCalls("vxDaCloseBoard"), 0) << CallLogText();
  const unsigned value = 1;
  EXPECT_EQ(AxiWriteU32DataPt(&second, 0.0, &value), AXI_OK);
  EXPECT_GE(Devices().IndexOfTask(second), 0);
  ASSERT_EQ(AxiCloseTask(&second), AXI_OK);
  EXPECT_EQ(CountCalls("vxDaCloseBoard", true), 1);
}

}  // namespace
}  // namespace axi
