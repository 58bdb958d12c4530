// Taking the simulator's lock, which is held only for moments: a thread that finds it
// taken retries for up to 1024 pauses before it sleeps (a few microseconds on most
// processors; about 30 on one whose pause is slow, such as the one measured). A thread
// asleep on the lock costs the one releasing it a wake-up call, far dearer than the wait
// itself.
//
// Exists for speed only: a plain lock gives the same results. Justified by
// bench/ain_stream_bench.cpp at small buffers (lib_ns and the threads' sleeps per buffer,
// beside the bare loop measured in the same run).
#ifndef VXSIM_BRIEF_LOCK_H
#define VXSIM_BRIEF_LOCK_H

#include <mutex>

#if defined(_M_X64) || defined(_M_IX86)
#include <intrin.h>
#endif

namespace vxsim {

// A moment's pause in a spin-wait (it lets the other hardware thread of the core run).
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(_M_X64) || defined(_M_IX86)
  _mm_pause();
#endif
}

// Takes the lock: one found taken, or released a moment ago (after a post, a fill, a
// spin) and wanted again.
inline void RelockBriefly(std::unique_lock<std::mutex>& lock) {
  constexpr int kTries = 64;  // of 16 pauses each
  for (int i = 0; i < kTries; ++i) {
    if (lock.try_lock()) return;
    for (int p = 0; p < 16; ++p) SpinPause();
  }
  lock.lock();
}

}  // namespace vxsim

#endif
