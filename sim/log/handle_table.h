// Issues the opaque handle values and remembers, for the call log, which kind and
// number each one had. Values are never reused, not even across resets, so a stale
// handle can never reach a new object. The objects themselves live elsewhere; a value
// is valid only while its owner's table holds it.
#ifndef VXSIM_HANDLE_TABLE_H
#define VXSIM_HANDLE_TABLE_H

#include <cstdint>
#include <deque>
#include <string>

#include "log/handle_map.h"

namespace vxsim {

enum class HandleKind { kBoard, kSubsystem, kBuffer, kList };

class HandleTable {
 public:
  // A new value of the kind; its log name is the kind's letter and its number since reset.
  uint64_t Issue(HandleKind kind);

  // The handle is no longer valid; its name stays known to the log for a while.
  void Retire(uint64_t value);

  // "B1", "S2", "M3", "L4"; "?N" for a value this table never issued (or forgot).
  std::string Name(uint64_t value) const;
  // The same name as letter and number; false for a value the table does not know.
  bool Describe(uint64_t value, char* letter, unsigned* number) const;

  // Numbering starts again at 1; old values become unknown.
  void Clear();

 private:
  struct Entry {
    HandleKind kind;
    unsigned number;
  };

  // Names of retired handles are kept up to this many; a long run must not grow forever.
  static constexpr std::size_t kRetiredNamesKept = 65536;

  uint64_t next_ = 0x101;  // not reset by Clear
  // Looking a name up remembers where it was (the map's memo), so even const lookups
  // change it; under the simulator's lock like everything else here.
  mutable HandleMap<Entry> entries_;
  std::deque<uint64_t> retired_;
  unsigned counts_[4] = {0, 0, 0, 0};
};

}  // namespace vxsim

#endif
