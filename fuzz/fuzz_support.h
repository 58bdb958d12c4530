// Shared by the fuzz targets: the library attached once per process, and a check that
// stops the fuzzer with a message when an invariant does not hold.
#pragma once

#include <cstdio>

#include "interface/library.h"

namespace axi::fuzz {

// The targets link the library's core statically: attach it as the loader would.
inline void AttachLibraryOnce() {
  static const bool attached = axi::LibraryAttach();
  if (!attached) {
    std::fprintf(stderr, "the library could not be attached\n");
    __builtin_trap();
  }
}

// Every result is 0, a driver code (1..999) or one of the library's own (1000..1093).
inline bool IsResultCode(int code) {
  return code >= 0 && code <= 1093;
}

}  // namespace axi::fuzz

#define FUZZ_CHECK(condition, ...)                                \
  do {                                                            \
    if (!(condition)) {                                           \
      std::fprintf(stderr, "invariant failed: %s: ", #condition); \
      std::fprintf(stderr, __VA_ARGS__);                          \
      std::fprintf(stderr, "\n");                                 \
      __builtin_trap();                                           \
    }                                                             \
  } while (0)
