#include "platform/arrival_watch.h"

#include <chrono>

#if defined(_M_X64) || defined(_M_IX86)
#include <intrin.h>
#endif

namespace axi::platform {
namespace {

int64_t NowNs() noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A moment's pause in the spin (it lets the other hardware thread of the core run).
inline void Pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(_M_X64) || defined(_M_IX86)
  _mm_pause();
#endif
}

}  // namespace

void ArrivalWatch::Note() noexcept {
  m_LatestNs.store(NowNs(), std::memory_order_relaxed);
  m_Count.fetch_add(1, std::memory_order_release);
}

bool ArrivalWatch::SpinForNext(uint64_t seen) const noexcept {
  constexpr int kPausesPerLook = 32;  // between clock reads
  for (;;) {
    if (Count() != seen) return true;
    const int64_t latest = m_LatestNs.load(std::memory_order_relaxed);
    if (latest == 0 || NowNs() - latest >= kSpinWindowNs) return false;
    for (int i = 0; i < kPausesPerLook; ++i) {
      Pause();
      if (Count() != seen) return true;
    }
  }
}

}  // namespace axi::platform
