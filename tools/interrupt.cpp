#include "interrupt.h"

#include <csignal>

namespace axitool {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int) {
  gInterrupted = 1;
  std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the process at once
}

}  // namespace

void CatchInterrupts() {
  std::signal(SIGINT, OnInterrupt);
}

bool Interrupted() {
  return gInterrupted != 0;
}

}  // namespace axitool
