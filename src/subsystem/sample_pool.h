// Arrays of converted values kept for reuse: the notification thread takes one for each
// finished buffer and the read gives it back once its values are copied, so a steady
// acquisition allocates nothing per buffer. Thread-safe; holds at most a few arrays and
// a bounded number of bytes, so an earlier, larger configuration does not stay pinned.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace axi {

struct SampleArray {
  std::unique_ptr<double[]> Values;
  std::size_t Capacity = 0;
};

class SampleArrayPool {
 public:
  // An array of at least `count` values: a kept one, else a new one (which may throw
  // std::bad_alloc).
  SampleArray Take(std::size_t count);
  // Keeps the array for a later Take, unless the pool is full (then it is freed).
  void Give(SampleArray array);

 private:
  static constexpr std::size_t kMostArrays = 32;
  static constexpr std::size_t kMostBytes = std::size_t{32} << 20;  // beyond two arrays

  std::mutex m_Lock;
  std::vector<SampleArray> m_Free;  // guarded by m_Lock
  std::size_t m_FreeBytes = 0;      // guarded by m_Lock
};

}  // namespace axi
