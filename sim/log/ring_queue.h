// A first-in first-out queue of plain values in one circular array that doubles when
// full. Once it has grown to its working size, adding at the back and dropping at the
// front touch no allocator and no new memory. A doubling touches all of the new array
// at once: left to the pushes, its fresh pages would fault in one by one, each a stall
// of tens of microseconds inside whichever call first writes there.
#ifndef VXSIM_RING_QUEUE_H
#define VXSIM_RING_QUEUE_H

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace vxsim {

template <typename T>
class RingQueue {
  static_assert(std::is_trivially_copyable_v<T>, "the slots are copied as plain values");

 public:
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  // The i-th oldest value, i < Size().
  const T& operator[](std::size_t i) const { return slots_[(head_ + i) & mask_]; }

  // Room for `count` values in all; afterwards pushing up to that many cannot throw.
  void Reserve(std::size_t count) {
    while (capacity() < count) Grow();
  }

  void PushBack(const T& value) {
    if (size_ == capacity()) Grow();
    slots_[(head_ + size_) & mask_] = value;
    ++size_;
  }

  // Drops the n oldest values, n <= Size().
  void PopFront(std::size_t n) {
    head_ = (head_ + n) & mask_;
    size_ -= n;
  }

  // Empties the queue and keeps its storage for what comes next.
  void Clear() {
    head_ = 0;
    size_ = 0;
  }

  // Empties the queue and gives its storage back; the next pushes grow it afresh.
  void Release() {
    slots_.reset();
    mask_ = 0;
    head_ = 0;
    size_ = 0;
  }

 private:
  static constexpr std::size_t kFirstCapacity = 64;

  std::size_t capacity() const { return slots_ ? mask_ + 1 : 0; }

  void Grow() {
    const std::size_t grown = slots_ ? 2 * capacity() : kFirstCapacity;
    std::unique_ptr<T[]> next(new T[grown]);
    for (std::size_t i = 0; i < size_; ++i) next[i] = (*this)[i];
    std::fill(next.get() + size_, next.get() + grown, T{});  // the rest's pages touched here
    slots_ = std::move(next);
    mask_ = grown - 1;
    head_ = 0;
  }

  std::unique_ptr<T[]> slots_;
  std::size_t mask_ = 0;  // capacity - 1; the capacity is a power of two
  std::size_t head_ = 0;  // slot of the oldest value
  std::size_t size_ = 0;
};

}  // namespace vxsim

#endif
