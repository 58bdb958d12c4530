// Shared fixture of the simulated-driver tests: every test starts from a reset
// simulator (built-in description unless the test loads its own) on the manual clock,
// so that clocked runs move only when a test advances time.
#ifndef TESTS_SIM_SIM_FIXTURE_H
#define TESTS_SIM_SIM_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "vxdaapi.h"
#include "vxmem.h"
#include "vxsim.h"

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vxSimReset(), 0) << vxSimLastError();
    ASSERT_EQ(vxSimSetClock(1), 0);
  }

  // Replaces the description; the test fails if it is refused.
  static void Load(const std::string& json) {
    ASSERT_EQ(vxSimLoadConfig(json.c_str()), 0) << vxSimLastError();
  }

  static VxBoardHandle Open(const char* name) {
    VxBoardHandle board = 0;
    EXPECT_EQ(vxDaOpenBoard(name, &board), 0) << vxSimLastError();
    return board;
  }

  static VxSubsystemHandle Get(VxBoardHandle board, int type, int element) {
    VxSubsystemHandle ss = 0;
    EXPECT_EQ(vxDaGetDASS(board, type, element, &ss), 0) << vxSimLastError();
    return ss;
  }

  // A subsystem of a board opened for it.
  static VxSubsystemHandle Subsystem(const char* board, int type, int element) {
    return Get(Open(board), type, element);
  }

  static std::string Log() {
    const size_t length = vxSimCallLog(nullptr, 0);
    std::string text(length + 1, '\0');
    vxSimCallLog(&text[0], text.size());
    text.resize(length);
    return text;
  }

  static int Cap(VxSubsystemHandle ss, int capability) {
    int value = -1;
    EXPECT_EQ(vxDaGetCapability(ss, capability, &value), 0) << vxSimLastError();
    return value;
  }
};

#endif
