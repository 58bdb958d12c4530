// The fault sweep links the library's core statically (its exports included), so the
// program attaches and detaches it itself, as the loader hooks of the shared library do.
#include <gtest/gtest.h>

#include "interface/library.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!axi::LibraryAttach()) return 2;
  const int result = RUN_ALL_TESTS();
  axi::LibraryDetach();
  return result;
}
