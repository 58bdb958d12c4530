// A driver that refuses to let go of a notification window while the output still runs:
// closing the task aborts the run, and the end of the run is posted to that window. The
// library keeps the window's target for such posts instead of freeing it under the driver
// (the sanitizer builds see any post to freed memory), and the board serves the next task.
#include <gtest/gtest.h>

#include "axi/axi.h"
#include "vxsim.h"

namespace axi::faults {
namespace {

constexpr const char* kBoard = R"({
  "clock": "manual",
  "boards": [ { "name": "F0", "subsystems": [ { "type": 1, "element": 0, "channels": 1 } ] } ]
})";

int OpenRunningOutput() {
  int task = 0;
  EXPECT_EQ(AXI_OK, AxiCreateTask(&task, "F0", AXI_SS_ANALOG_OUTPUT, 0, AXI_INPUT_SINGLE_ENDED));
  int count = 0;
  EXPECT_EQ(AXI_OK, AxiSelectChannels(&count, &task, "0", 1, -10.0, 10.0));
  double rate = 0.0;
  EXPECT_EQ(AXI_OK, AxiSetTiming(&rate, &task, 1, 8, 1000.0, 0, 0, 0));
  const double values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  int queued = 0;
  EXPECT_EQ(AXI_OK, AxiWriteDblData2D(8, &task, 0.0, values, 1, 1, &queued));
  EXPECT_EQ(0, vxSimAdvance(0.002));  // playing, not finished
  return task;
}

TEST(RefusedUnregistration, ClosingARunningOutputNeverPostsToFreedMemory) {
  ASSERT_EQ(0, vxSimLoadConfig(kBoard)) << vxSimLastError();
  for (unsigned refusals : {1u, 2u, 5u}) {
    int task = OpenRunningOutput();
    ASSERT_EQ(0, vxSimFailCall("vxDaSetNotificationWindow", 5, 0, refusals));
    EXPECT_EQ(AXI_OK, AxiCloseTask(&task)) << refusals;
    ASSERT_EQ(0, vxSimFailCall("vxDaSetNotificationWindow", 5, 0, 0));

    // The same output again, to its end and closed: nothing is left behind.
    task = OpenRunningOutput();
    EXPECT_EQ(0, vxSimAdvance(0.01));
    EXPECT_EQ(AXI_OK, AxiCheckStatus(&task));
    EXPECT_EQ(AXI_OK, AxiCloseTask(&task));
    unsigned boards = 9, subsystems = 9, buffers = 9, lists = 9;
    ASSERT_EQ(0, vxSimLiveObjects(&boards, &subsystems, &buffers, &lists));
    EXPECT_EQ(0u, boards + subsystems + buffers + lists) << refusals;
  }
}

}  // namespace
}  // namespace axi::faults
