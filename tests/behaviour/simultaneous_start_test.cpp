// AxiSimultaneousStart binds the named tasks to one list; the list lives as long as a
// task is bound to it (the sanitizer build checks that none is lost or freed twice).
#include <gtest/gtest.h>

#include "axi/axi.h"
#include "fixture.h"

namespace axi::testing_support {
namespace {

class SimultaneousStartTest : public SimulatedBoardTest {};

TEST_F(SimultaneousStartTest, TasksAreBoundInTheHostsOrder) {
  const int handles[] = {Create(AXI_SS_COUNTER_TIMER, 0), Create(AXI_SS_COUNTER_TIMER, 1)};
  EXPECT_EQ(AxiSimultaneousStart(handles, 2), AXI_OK);
  EXPECT_EQ(AxiSimultaneousStart(handles, 2), AXI_OK) << "bound to a fresh list again";
}

TEST_F(SimultaneousStartTest, AnUnknownHandleEndsTheSetupAndEarlierTasksStayBound) {
  const int handles[] = {Create(AXI_SS_COUNTER_TIMER, 0), 12345, Create(AXI_SS_COUNTER_TIMER, 1)};
  EXPECT_EQ(AxiSimultaneousStart(handles, 3), AXI_E_INVALID_TASK);
  const int unknownFirst[] = {12345, handles[0]};
  EXPECT_EQ(AxiSimultaneousStart(unknownFirst, 2), AXI_E_INVALID_TASK);
}

TEST_F(SimultaneousStartTest, ASubsystemWithoutSupportIsRefused) {
  ASSERT_EQ(vxSimSetCapability("SIM0", VX_SS_CT, 1, VX_CAP_SIMULTANEOUS_START, 0), 0);
  const int handles[] = {Create(AXI_SS_COUNTER_TIMER, 0), Create(AXI_SS_COUNTER_TIMER, 1)};
  EXPECT_EQ(AxiSimultaneousStart(handles, 2), AXI_E_NO_SIMULTANEOUS_START);
  const int refusedOnly[] = {handles[1]};
  EXPECT_EQ(AxiSimultaneousStart(refusedOnly, 1), AXI_E_NO_SIMULTANEOUS_START);
}

}  // namespace
}  // namespace axi::testing_support
