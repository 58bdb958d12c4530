#include "interrupt.h"

#include <atomic>
#include <csignal>

namespace axitool {

namespace {

// Set by the handler and read by the run's threads (generate plays on a thread of its own):
// a lock-free atomic is safe in a signal handler and between threads, where a volatile
// sig_atomic_t is only the first.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");

extern "C" void OnInterrupt(int) {
  gInterrupted.store(true);
  std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the process at once
}

}  // namespace

void CatchInterrupts() {
  std::signal(SIGINT, OnInterrupt);
}

bool Interrupted() {
  return gInterrupted.load();
}

}  // namespace axitool
