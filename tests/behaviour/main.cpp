// The behaviour tests run through the shared library's exports against the simulated
// driver. Before any test runs, the program makes its first task, so that the handle
// issued first after load can be checked.
#include <gtest/gtest.h>

#include "axi/axi.h"
#include "fixture.h"

namespace axi::testing_support {
int gFirstHandleAfterLoad = 0;
int gFirstCreateResult = -1;
}  // namespace axi::testing_support

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  using namespace axi::testing_support;
  gFirstCreateResult = AxiCreateTask(&gFirstHandleAfterLoad, "SIM0", AXI_SS_DIGITAL_INPUT, 0, 0);
  if (gFirstCreateResult == AXI_OK) AxiCloseTask(&gFirstHandleAfterLoad);
  return RUN_ALL_TESTS();
}
