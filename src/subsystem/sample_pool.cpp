/*
 * Recycles arrays of doubles under one mutex. Take tries the most recently given array first and
 * drops those that are too small until one fits or none is left, then allocates. Give keeps an
 * array or lets it be freed, and m_FreeBytes follows the capacity held.
 */
#include "subsystem/sample_pool.h"

namespace axi {

SampleArray SampleArrayPool::Take(std::size_t count) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    while (!m_Free.empty()) {
      SampleArray array = std::move(m_Free.back());
      m_Free.pop_back();
      m_FreeBytes -= array.Capacity * sizeof(double);
      if (array.Capacity >= count) return array;
      // Too small for the buffers of now: freed here.
    }
  }
  // Reached with the lock released, so an allocation does not hold up other threads. The new
  // values are uninitialised.
  SampleArray fresh;
  fresh.Values.reset(new double[count == 0 ? 1 : count]);
  fresh.Capacity = count == 0 ? 1 : count;
  return fresh;
}

void SampleArrayPool::Give(SampleArray array) {
  if (!array.Values) return;
  std::lock_guard<std::mutex> lock(m_Lock);
  const std::size_t bytes = array.Capacity * sizeof(double);
  // The first two arrays are kept whatever their size. After that both limits apply: with two of
  // 20 MiB held, a third of 1 MiB is refused, as 41 MiB exceeds 32.
  const bool room =
      m_Free.size() < 2 || (m_Free.size() < kMostArrays && m_FreeBytes + bytes <= kMostBytes);
  if (!room) return;  // freed with `array`
  m_FreeBytes += bytes;
  m_Free.push_back(std::move(array));
}

}  // namespace axi
