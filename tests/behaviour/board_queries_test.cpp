// AxiGetBoardNames, AxiBoardProperties and AxiBoardSerialNumber against simulated boards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "axi/axi.h"
#include "fixture.h"

namespace axi::testing_support {
namespace {

// Checks the texts, counts and error codes of the board queries. Tests that do not call Load use
// the fixture's two boards, SIM0 and SIM1; the others replace them with a configuration put
// together by Board and Load, which must happen before a task is created on the new board. Counts
// start at -1 and some buffers are filled with 'x', so that a value left untouched can be told
// from one written. Driver failures are armed with vxSimFailCall just before the query they should
// hit.
class BoardQueriesTest : public SimulatedBoardTest {
 protected:
  // The name goes into the JSON unescaped, so it must hold no quotes or backslashes. The single
  // subsystem lets a test create a digital input task on the board.
  static std::string Board(const std::string& name) {
    return R"({"name": ")" + name + R"(", "subsystems": [{"type": 2, "element": 0}]})";
  }
  // Takes one or more Board texts joined by commas. A failed ASSERT leaves just this helper, not
  // the calling test.
  static void Load(const std::string& boards) {
    ASSERT_EQ(vxSimLoadConfig((R"({"boards": [)" + boards + "]}").c_str()), 0) << vxSimLastError();
  }
  // The buffer must be AXI_TEXT_SIZE long. Starting at the string's length includes its
  // terminator, and a length of 0 checks the whole buffer.
  static bool ZeroFilledAfter(const char* buffer, std::size_t length) {
    for (std::size_t k = length; k < AXI_TEXT_SIZE; ++k) {
      if (buffer[k] != '\0') return false;
    }
    return true;
  }
};

// Indexes count from 1; index 0 asks for the number of boards alone.
TEST_F(BoardQueriesTest, BoardNamesCountOrNameTheInstalledBoards) {
  int count = -1;
  char name[AXI_TEXT_SIZE];
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(AxiGetBoardNames(&count, 0, name), AXI_OK);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(ZeroFilledAfter(name, 0)) << "index 0 clears the name";

  struct Case {
    int index;
    const char* name;
  };
  for (const Case& c : {Case{1, "SIM0"}, Case{2, "SIM1"}}) {
    std::memset(name, 'x', sizeof name);
    count = -1;
    ASSERT_EQ(AxiGetBoardNames(&count, c.index, name), AXI_OK) << c.index;
    EXPECT_STREQ(name, c.name);
    EXPECT_TRUE(ZeroFilledAfter(name, std::strlen(c.name)));
    EXPECT_EQ(count, 2) << "every board is counted";
  }
  // 3 is the first index past the two boards.
  for (int beyond : {3, 100, -1}) {
    count = -1;
    EXPECT_EQ(AxiGetBoardNames(&count, beyond, name), AXI_E_LAST_ERROR) << beyond;
    EXPECT_EQ(count, -1) << "no count written for " << beyond;
  }
}

TEST_F(BoardQueriesTest, OneBoard) {
  Load(Board("ONLY"));
  int count = -1;
  char name[AXI_TEXT_SIZE] = {};
  EXPECT_EQ(AxiGetBoardNames(&count, 0, nullptr), AXI_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(AxiGetBoardNames(&count, 1, name), AXI_OK);
  EXPECT_STREQ(name, "ONLY");
  count = -1;
  EXPECT_EQ(AxiGetBoardNames(&count, 2, name), AXI_E_LAST_ERROR);
  EXPECT_EQ(count, -1);
}

// The driver holds board names of at most 63 characters, what a host's text buffer of
// AXI_TEXT_SIZE takes: a longer one is refused when the description is loaded, so that
// it can never make the enumeration fail for every board.
TEST_F(BoardQueriesTest, TheLongestNameTheDriverHoldsFitsTheBuffer) {
  const std::string longest(AXI_TEXT_SIZE - 1, 'L');
  Load(Board(longest) + "," + Board("AFTER"));
  int count = -1;
  char name[AXI_TEXT_SIZE] = {};
  ASSERT_EQ(AxiGetBoardNames(&count, 1, name), AXI_OK);
  EXPECT_EQ(std::string(name), longest);
  ASSERT_EQ(AxiGetBoardNames(&count, 2, name), AXI_OK);
  EXPECT_STREQ(name, "AFTER");
  EXPECT_EQ(count, 2);

  const std::string tooLong(AXI_TEXT_SIZE, 'T');
  EXPECT_NE(vxSimLoadConfig((R"({"boards": [)" + Board(tooLong) + "]}").c_str()), 0);
  EXPECT_NE(std::string(vxSimLastError()).find("1 to 63 characters"), std::string::npos)
      << vxSimLastError();
  ASSERT_EQ(AxiGetBoardNames(&count, 0, nullptr), AXI_OK);
  EXPECT_EQ(count, 2) << "the refused description changed nothing";
}

TEST_F(BoardQueriesTest, ADriverEnumerationFailureIsReturned) {
  ASSERT_EQ(vxSimFailCall("vxDaEnumBoards", VXE_BUSY, 0, 1), 0);
  int count = -1;
  EXPECT_EQ(AxiGetBoardNames(&count, 0, nullptr), VXE_BUSY);
  EXPECT_EQ(count, -1);
}

TEST_F(BoardQueriesTest, BoardPropertiesGiveTheBoardsTexts) {
  int task = Create(AXI_SS_DIGITAL_INPUT, 0);
  char second[AXI_TEXT_SIZE], name[AXI_TEXT_SIZE], model[AXI_TEXT_SIZE], text[AXI_TEXT_SIZE];
  // Just this buffer is prefilled, because the fill after the 4 characters of SIM0 is checked
  // below.
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(AxiBoardProperties(&task, second, name, model, text), AXI_OK);
  EXPECT_STREQ(text, "Simulated multifunction board");
  EXPECT_STREQ(model, "KR1108");
  EXPECT_STREQ(second, "rev A");
  EXPECT_STREQ(name, "SIM0");
  EXPECT_TRUE(ZeroFilledAfter(name, 4));
}

TEST_F(BoardQueriesTest, BoardPropertiesGiveTheLongestNameWhole) {
  const std::string name(AXI_TEXT_SIZE - 1, 'N');
  Load(Board(name));
  int task = Create(AXI_SS_DIGITAL_INPUT, 0, name.c_str());
  char second[AXI_TEXT_SIZE], got[AXI_TEXT_SIZE], model[AXI_TEXT_SIZE], text[AXI_TEXT_SIZE];
  std::memset(got, 'x', sizeof got);
  ASSERT_EQ(AxiBoardProperties(&task, second, got, model, text), AXI_OK);
  EXPECT_EQ(std::string(got), name);
}

TEST_F(BoardQueriesTest, BoardPropertiesStopAtTheFirstDriverFailure) {
  int task = Create(AXI_SS_DIGITAL_INPUT, 0);
  char texts[4][AXI_TEXT_SIZE] = {};
  ASSERT_EQ(vxSimFailCall("vxDaGetBoardText", VXE_BUSY, 0, 1), 0);
  // Clears the calls logged while the task was created, so that the count below covers the failing
  // query alone.
  vxSimClearLog();
  EXPECT_EQ(AxiBoardProperties(&task, texts[0], texts[1], texts[2], texts[3]), VXE_BUSY);
  EXPECT_EQ(CountCalls("vxDaGetBoardInfo"), 0) << CallLogText();
  // The text query now succeeds, as its armed failure was used up, and the query gets as far as
  // the board info. The third call finds no failure left.
  ASSERT_EQ(vxSimFailCall("vxDaGetBoardInfo", VXE_GENERAL, 0, 1), 0);
  EXPECT_EQ(AxiBoardProperties(&task, texts[0], texts[1], texts[2], texts[3]), VXE_GENERAL);
  EXPECT_EQ(AxiBoardProperties(&task, texts[0], texts[1], texts[2], texts[3]), AXI_OK);
}

// The tasks are on different boards, so each serial number must come from the task's own board and
// not from the first one installed.
TEST_F(BoardQueriesTest, SerialNumbersOfBothBoards) {
  int first = Create(AXI_SS_DIGITAL_INPUT, 0, "SIM0");
  int second = Create(AXI_SS_ANALOG_INPUT, 0, "SIM1");
  int serial = 0;
  ASSERT_EQ(AxiBoardSerialNumber(&first, &serial), AXI_OK);
  EXPECT_EQ(serial, 1001);
  ASSERT_EQ(AxiBoardSerialNumber(&second, &serial), AXI_OK);
  EXPECT_EQ(serial, 1002);
  ASSERT_EQ(vxSimFailCall("vxDaGetBoardSerialNumber", VXE_BUSY, 0, 1), 0);
  EXPECT_EQ(AxiBoardSerialNumber(&first, &serial), VXE_BUSY);
}

}  // namespace
}  // namespace axi::testing_support
