#include "log/handle_table.h"

namespace vxsim {
namespace {

// Each kind lives in its own range, so a handle of one kind never matches another.
constexpr uint64_t kKindTag[] = {0xB0ULL << 40, 0x55ULL << 40, 0xAEULL << 40, 0x1EULL << 40};
constexpr char kKindLetter[] = {'B', 'S', 'M', 'L'};

}  // namespace

uint64_t HandleTable::Issue(HandleKind kind) {
  const auto k = static_cast<std::size_t>(kind);
  const uint64_t value = kKindTag[k] | next_++;
  entries_.Insert(value, Entry{kind, ++counts_[k]});
  return value;
}

void HandleTable::Retire(uint64_t value) {
  retired_.push_back(value);
  if (retired_.size() > kRetiredNamesKept) {
    entries_.Erase(retired_.front());
    retired_.pop_front();
  }
}

std::string HandleTable::Name(uint64_t value) const {
  char letter = 0;
  unsigned number = 0;
  if (!Describe(value, &letter, &number)) return "?" + std::to_string(value);
  return letter + std::to_string(number);
}

bool HandleTable::Describe(uint64_t value, char* letter, unsigned* number) const {
  const Entry* entry = entries_.Find(value);
  if (entry == nullptr) return false;
  *letter = kKindLetter[static_cast<std::size_t>(entry->kind)];
  *number = entry->number;
  return true;
}

void HandleTable::Clear() {
  entries_.Clear();
  retired_.clear();
  for (unsigned& count : counts_) count = 0;
}

}  // namespace vxsim
