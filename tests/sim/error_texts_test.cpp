// Texts of the driver's result codes.
#include <algorithm>
#include <iterator>
#include <string>

#include "sim_fixture.h"

using ErrorTexts = SimTest;

// Walks the driver's code-to-text lookup over a range of codes, over chosen codes with their exact
// wording, and over small or missing buffers. The lookup reports its own success through the
// return value, apart from the code being looked up, so the tests check the return first and then
// the text.
TEST_F(ErrorTexts, EveryDriverCodeHasAText) {
  for (int code = 1; code <= 999; ++code) {
    char text[100] = "";
    ASSERT_EQ(vxDaGetErrorText(code, text, sizeof text), 0) << code;
    EXPECT_NE(text[0], '\0') << code;
  }
}

TEST_F(ErrorTexts, OwnCodesHaveMeaningsOthersAreNumbered) {
  struct Case {
    int code;
    const char* text;
  };
  // Codes with no wording of their own get a numbered text, and -3 shows that the sign is kept.
  for (const Case& c : {Case{VXE_INVALID_HANDLE, "Invalid handle"},
                        Case{VXE_BUFFER_NOT_OWNED, "Buffer is held by the driver"},
                        Case{VXE_ALREADY_STOPPED, "Subsystem already stopped"},
                        Case{VXE_NO_VALUE, "No value available"}, Case{14, "Driver error 14"},
                        Case{999, "Driver error 999"}, Case{-3, "Driver error -3"}}) {
    char text[100];
    ASSERT_EQ(vxDaGetErrorText(c.code, text, sizeof text), 0);
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(ErrorTexts, CapacityIsRespected) {
  char text[8];
  std::fill(std::begin(text), std::end(text), 'x');
  // The capacity counts the terminator: 4 leaves room for "Inv" and the null, so text[4] must
  // still hold its fill. Capacity 1 yields an empty string, while 0 has no room even for the null
  // and is refused.
  ASSERT_EQ(vxDaGetErrorText(VXE_INVALID_HANDLE, text, 4), 0);
  EXPECT_STREQ(text, "Inv");
  EXPECT_EQ(text[4], 'x');
  ASSERT_EQ(vxDaGetErrorText(VXE_INVALID_HANDLE, text, 1), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(vxDaGetErrorText(VXE_INVALID_HANDLE, text, 0), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaGetErrorText(VXE_INVALID_HANDLE, nullptr, 10), VXE_INVALID_ARGUMENT);
}
