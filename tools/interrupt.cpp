#include "interrupt.h"

#include <csignal>
#include <initializer_list>

#ifndef _WIN32
#include <signal.h>
#endif

namespace axitool {

namespace {

volatile std::sig_atomic_t gSignal = 0;  // the first signal that came; 0 before any

extern "C" void OnInterrupt(int signal) {
  if (gSignal == 0) gSignal = signal;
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
  return gSignal != 0;
}

const char* InterruptName() {
  switch (gSignal) {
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
