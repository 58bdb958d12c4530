// Making and ending tasks through the exports.
#include <gtest/gtest.h>

#include <string>

#include "axi/axi.h"
#include "fixture.h"

namespace axi::testing_support {
namespace {

// Exercises the life of a task through the exports: creation, replacement by a second create on
// the same subsystem, closing, and driver failures on the way. The tests check the code the host
// gets and, where resources matter, the driver calls in the simulator's log, since a lost release
// or a second open shows only there. A planted failure or another board configuration has to be in
// place before the export under test runs.
class TaskLifeTest : public SimulatedBoardTest {};

TEST_F(TaskLifeTest, TheFirstHandleAfterLoadIs2To28AndHandlesCountUp) {
  EXPECT_EQ(gFirstCreateResult, AXI_OK);
  // Handles count up from create to create, so the first one cannot be made here once another test
  // has run; the kept value is compared instead.
  EXPECT_EQ(gFirstHandleAfterLoad, 268435456);
  const int first = Create(AXI_SS_DIGITAL_INPUT, 0);
  const int second = Create(AXI_SS_DIGITAL_OUTPUT, 0);
  EXPECT_EQ(second, first + 1);
}

TEST_F(TaskLifeTest, CreatingTheSameSubsystemAgainClosesTheEarlierTask) {
  int first = Create(AXI_SS_DIGITAL_INPUT, 0);
  int second = Create(AXI_SS_DIGITAL_INPUT, 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(AxiCheckStatus(&first), AXI_E_INVALID_TASK);
  EXPECT_EQ(AxiCheckStatus(&second), AXI_OK);
  // Counted before the third create, so the one release is the first task's; the second still
  // holds the subsystem.
  EXPECT_EQ(CountCalls("vxDaReleaseDASS", true), 1) << CallLogText();
  int third = Create(AXI_SS_DIGITAL_INPUT, 0);
  EXPECT_EQ(AxiCheckStatus(&second), AXI_E_INVALID_TASK);
  EXPECT_EQ(AxiCheckStatus(&third), AXI_OK);
}

TEST_F(TaskLifeTest, ASecondSubsystemOnAnOpenBoardSharesTheBoardUntilTheLastTaskCloses) {
  int input = Create(AXI_SS_DIGITAL_INPUT, 0);
  int output = Create(AXI_SS_DIGITAL_OUTPUT, 0);
  EXPECT_EQ(CountCalls("vxDaOpenBoard"), 1) << CallLogText();
  ASSERT_EQ(AxiCloseTask(&input), AXI_OK);
  // The output task still needs the board, so closing the input task must not close it; the count
  // reaches 1 only after the second close.
  EXPECT_EQ(CountCalls("vxDaCloseBoard"), 0) << CallLogText();
  const unsigned value = 0x5A;
  EXPECT_EQ(AxiWriteU32DataPt(&output, 0.0, &value), AXI_OK) << "the board is still open";
  ASSERT_EQ(AxiCloseTask(&output), AXI_OK);
  EXPECT_EQ(CountCalls("vxDaCloseBoard", true), 1) << CallLogText();
}

TEST_F(TaskLifeTest, ClosingTwiceAnswersInvalidTheSecondTime) {
  int task = Create(AXI_SS_COUNTER_TIMER, 0);
  EXPECT_EQ(AxiCloseTask(&task), AXI_OK);
  EXPECT_EQ(AxiCloseTask(&task), AXI_E_INVALID_TASK);
  EXPECT_EQ(AxiCloseTask(nullptr), AXI_E_INVALID_TASK);
}

TEST_F(TaskLifeTest, AQuadratureDecoderIsACounterTimerTwoElementsOnInTheDriver) {
  Create(AXI_SS_QUADRATURE_DECODER, 0);
  Create(AXI_SS_QUADRATURE_DECODER, 1);
  EXPECT_EQ(CountCalls("vxDaGetDASS"), 2);
  const std::string log = CallLogText();
  // Elements 0 and 1 must reach the driver as 2 and 3, both under type 5.
  EXPECT_NE(log.find("vxDaGetDASS(B1, 5, 2, *) = 0"), std::string::npos) << log;
  EXPECT_NE(log.find("vxDaGetDASS(B1, 5, 3, *) = 0"), std::string::npos) << log;
}

TEST_F(TaskLifeTest, WithoutABoardNameTheFirstBoardIsUsed) {
  // The cast gives both list entries one type; a bare nullptr beside "" would not compile.
  for (const char* name : {static_cast<const char*>(nullptr), ""}) {
    int task = 0;
    ASSERT_EQ(AxiCreateTask(&task, name, AXI_SS_DIGITAL_INPUT, 0, 0), AXI_OK);
    Track(task);
    char texts[4][AXI_TEXT_SIZE] = {};
    ASSERT_EQ(AxiBoardProperties(&task, texts[0], texts[1], texts[2], texts[3]), AXI_OK);
    EXPECT_STREQ(texts[1], "SIM0");
  }
}

TEST_F(TaskLifeTest, WithoutAnyBoardCreationAnswersLastError) {
  ASSERT_EQ(vxSimLoadConfig(R"({"boards": []})"), 0) << vxSimLastError();
  int task = 0;
  EXPECT_EQ(AxiCreateTask(&task, nullptr, AXI_SS_DIGITAL_INPUT, 0, 0), AXI_E_LAST_ERROR);
  EXPECT_EQ(AxiCreateTask(&task, "", AXI_SS_DIGITAL_INPUT, 0, 0), AXI_E_LAST_ERROR);
  // Creation has to give up before it tries to open a board.
  EXPECT_EQ(CountCalls("vxDaOpenBoard"), 0);
  EXPECT_EQ(task, 0) << "no handle written";
}

TEST_F(TaskLifeTest, DriverRefusalsComeBackUnchanged) {
  int task = 0;
  ASSERT_EQ(vxSimFailCall("vxDaEnumBoards", VXE_GENERAL, 0, 1), 0);
  EXPECT_EQ(AxiCreateTask(&task, nullptr, AXI_SS_DIGITAL_INPUT, 0, 0), VXE_GENERAL);

  const int unknownBoard = AxiCreateTask(&task, "NO-SUCH-BOARD", AXI_SS_DIGITAL_INPUT, 0, 0);
  // Only the range is checked: driver codes lie below 1000, the library's own, such as 1021,
  // above.
  EXPECT_GT(unknownBoard, 0);
  EXPECT_LT(unknownBoard, 1000);

  // Clears the earlier attempts from the log, so the one close counted below belongs to this
  // create, which opens the board before the missing element is noticed.
  vxSimClearLog();
  const int noSuchElement = AxiCreateTask(&task, "SIM0", AXI_SS_ANALOG_OUTPUT, 7, 0);
  EXPECT_GT(noSuchElement, 0);
  EXPECT_LT(noSuchElement, 1000);
  EXPECT_EQ(CountCalls("vxDaCloseBoard", true), 1) << "the open is given back: " << CallLogText();
  EXPECT_EQ(task, 0);
}

// A driver code thrown inside a subsystem operation reaches the host unchanged.
TEST_F(TaskLifeTest, ADriverFailureInsideAnOperationIsTheExportsResult) {
  int output = Create(AXI_SS_DIGITAL_OUTPUT, 0);
  const unsigned value = 3;
  ASSERT_EQ(AxiWriteU32DataPt(&output, 0.0, &value), AXI_OK);
  ASSERT_EQ(vxSimFailCall("vxDaPutSingleValue", VXE_NOT_SUPPORTED, 0, 1), 0);
  EXPECT_EQ(AxiWriteU32DataPt(&output, 0.0, &value), VXE_NOT_SUPPORTED);
  // The planted failure hits one call only, and the task survives it.
  EXPECT_EQ(AxiWriteU32DataPt(&output, 0.0, &value), AXI_OK);
}

}  // namespace
}  // namespace axi::testing_support
