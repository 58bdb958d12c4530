// Library attach and detach, as the loader hooks run them.
#include "interface/library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "axi/axi.h"
#include "sim_log.h"
#include "task/device_registry.h"
#include "task/task.h"
#include "task/task_registry.h"
#include "vxsim.h"

namespace axi {
namespace {

using testing_support::CallLines;
using testing_support::CallLogText;

class LibraryTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(vxSimReset(), 0); }
  void TearDown() override {
    if (!LibraryAttached()) LibraryAttach();
    vxSimReset();
  }
};

// Boards still open are closed, each once; a task the host never closed is abandoned:
// its subsystem handle is not given back. Attaching again starts from the first handle.
TEST_F(LibraryTest, DetachClosesTheBoardsStillOpenAndAbandonsTasks) {
  int abandoned = 0;
  ASSERT_EQ(AxiCreateTask(&abandoned, "SIM0", AXI_SS_DIGITAL_INPUT, 0, 0), AXI_OK);
  ASSERT_EQ(Devices().OpenBoard("SIM1"), AXI_OK);
  ASSERT_EQ(Devices().OpenBoard("SIM0"), AXI_E_BOARD_ALREADY_OPEN);
  AxTask* task = nullptr;
  ASSERT_EQ(Tasks().Find(abandoned, &task), AXI_OK);
  vxSimClearLog();

  LibraryDetach();
  EXPECT_FALSE(LibraryAttached());
  EXPECT_EQ(CallLines(),
            (std::vector<std::string>{"vxDaCloseBoard(B1) = 0", "vxDaCloseBoard(B2) = 0"}));
  EXPECT_EQ(AxiCheckStatus(&abandoned), AXI_E_UNKNOWN) << "no registries: no task";
  EXPECT_EQ(AxiCloseTask(&abandoned), AXI_E_INVALID_TASK);

  ASSERT_TRUE(LibraryAttach());
  EXPECT_EQ(Tasks().Count(), 0);
  EXPECT_EQ(Devices().Count(), 0);
  EXPECT_EQ(Tasks().NewHandle(), TaskRegistry::kFirstHandle);
  delete task;  // what the library abandoned, tidied by the test
}

// When the process is ending the driver may be gone: nothing is closed or freed.
TEST_F(LibraryTest, DetachAtProcessTerminationTouchesNothing) {
  ASSERT_EQ(Devices().OpenBoard("SIM0"), AXI_OK);
  vxSimClearLog();
  LibraryDetach(true);
  EXPECT_TRUE(LibraryAttached());
  EXPECT_TRUE(CallLines().empty()) << CallLogText();
  EXPECT_EQ(Devices().Count(), 1);
  Devices().CloseAll();
}

TEST_F(LibraryTest, AttachingTwiceKeepsTheRegistries) {
  TaskRegistry* before = &Tasks();
  EXPECT_TRUE(LibraryAttach());
  EXPECT_EQ(&Tasks(), before);
}

}  // namespace
}  // namespace axi
