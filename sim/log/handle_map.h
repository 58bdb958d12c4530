// What is kept per handle value (the objects of one kind, the log's names): a hash map
// with the entries found last remembered in front of it, since nearly every driver call
// looks up a handle and a host uses a few of them over and over. Values are issued in sequence, so
// the live ones mostly differ in their lowest bits, which pick the memo's slot. A slot goes when
// its object leaves the map, so a stale value never reaches an object. Used under the
// simulator's lock, like everything it holds.
#ifndef VXSIM_HANDLE_MAP_H
#define VXSIM_HANDLE_MAP_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace vxsim {

template <typename T>
class HandleMap {
  using Map = std::unordered_map<uint64_t, T>;

 public:
  // The object of a value, or null.
  T* Find(uint64_t value) {
    Memo& memo = memo_[Slot(value)];
    if (memo.value == value && value != 0) return memo.object;
    const auto it = objects_.find(value);
    if (it == objects_.end()) return nullptr;
    memo = Memo{value, &it->second};  // nodes stay where they are until erased
    return memo.object;
  }

  // Stores the object of a newly issued value.
  void Insert(uint64_t value, T object) { objects_[value] = std::move(object); }

  void Erase(uint64_t value) {
    Memo& memo = memo_[Slot(value)];
    if (memo.value == value) memo = Memo{};
    objects_.erase(value);
  }

  void Clear() {
    for (Memo& memo : memo_) memo = Memo{};
    objects_.clear();
  }

  std::size_t Size() const { return objects_.size(); }
  bool Empty() const { return objects_.empty(); }
  // Entries (value, object) in no particular order; the objects may be changed.
  typename Map::iterator begin() { return objects_.begin(); }
  typename Map::iterator end() { return objects_.end(); }

 private:
  struct Memo {
    uint64_t value = 0;  // 0, never issued, marks a free slot
    T* object = nullptr;
  };
  static constexpr std::size_t kSlots = 32;
  static std::size_t Slot(uint64_t value) { return value & (kSlots - 1); }

  Map objects_;
  Memo memo_[kSlots];
};

}  // namespace vxsim

#endif
