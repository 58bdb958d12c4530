// A fresh simulated driver for each test, and the tasks a test makes closed after it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "axi/axi.h"
#include "unit/sim_log.h"
#include "vxsim.h"

namespace axi::testing_support {

extern int gFirstHandleAfterLoad;
extern int gFirstCreateResult;

class SimulatedBoardTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(vxSimReset(), 0); }
  void TearDown() override {
    for (int handle : m_Tasks) AxiCloseTask(&handle);
  }

  // A task the test expects to be made; closed after the test.
  int Create(int type, int element, const char* board = "SIM0") {
    int handle = 0;
    EXPECT_EQ(AxiCreateTask(&handle, board, type, element, AXI_INPUT_SINGLE_ENDED), AXI_OK)
        << board << " type " << type << " element " << element;
    m_Tasks.push_back(handle);
    return handle;
  }
  void Track(int handle) { m_Tasks.push_back(handle); }

 private:
  std::vector<int> m_Tasks;
};

}  // namespace axi::testing_support
