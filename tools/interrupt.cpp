#include "interrupt.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

#ifndef _WIN32
#include <signal.h>
#endif

namespace axitool {

namespace {

// The first signal that came (0 before any). Set by the handler and read by the run's
// threads (generate plays on a thread of its own): a lock-free atomic is safe in a signal
// handler and between threads, where a volatile sig_atomic_t is only the first.
std::atomic<int> gSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

extern "C" void OnInterrupt(int signal) {
  int none = 0;
  gSignal.compare_exchange_strong(none, signal);
}

}  // namespace

void CatchInterrupts() {
#ifdef _WIN32
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::signal(SIGBREAK, OnInterrupt);
#else
  // sigaction keeps the handler installed for every later signal (signal() may not) and
  // restarts interrupted system calls, so a write in progress is not cut short.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

bool Interrupted() {
  return gSignal.load() != 0;
}

const char* InterruptName() {
  switch (gSignal.load()) {
    case SIGTERM:
      return "SIGTERM";
#ifdef _WIN32
    case SIGBREAK:
      return "Ctrl-Break";
#else
    case SIGHUP:
      return "SIGHUP";
#endif
    default:
      return "Ctrl-C";
  }
}

}  // namespace axitool
