// Arrivals of work handed from one thread to another (finished buffers, notifications),
// so the receiving thread can spin a few microseconds instead of going to sleep when the
// next arrival is about due: while arrivals follow each other closely, sleeping and being
// woken costs both threads far more CPU than the short spin. The spin is bounded and
// only happens within kSpinWindow of the latest arrival, so a thread waiting for work
// that is not coming (no arrival recently) sleeps at once, as before.
#pragma once

#include <atomic>
#include <cstdint>

namespace axi::platform {

class ArrivalWatch {
 public:
  static constexpr int64_t kSpinWindowNs = 20000;

  // The sending thread, once the work is where the receiver looks for it.
  void Note() noexcept;
  // Arrivals so far; the receiver reads it before it looks for work.
  uint64_t Count() const noexcept { return m_Count.load(std::memory_order_acquire); }
  // The receiver, having found no work after reading `seen` from Count(): spins while
  // the latest arrival is less than kSpinWindowNs old. True when another arrival came
  // meanwhile (look again instead of sleeping), false when the spin ended without one
  // or did not start.
  bool SpinForNext(uint64_t seen) const noexcept;

 private:
  std::atomic<uint64_t> m_Count{0};
  std::atomic<int64_t> m_LatestNs{0};  // steady-clock time of the latest Note()
};

}  // namespace axi::platform
