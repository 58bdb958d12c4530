// log/: what the driver keeps about its calls: the call log and the handle names it shows,
// the reason of the last failure, the result codes' texts, injected faults.
// Includes nothing of the simulated driver outside log/ (the bottom folder).
//
// The call log: one line per driver call, `name(arg, arg) = result`, in the order the
// calls finished. A call's arguments are resolved when it begins (handle and target
// names as the caller saw them) and kept in binary; the text is formed only when
// vxSimCallLog asks for it, so logging costs a driver call no formatting.
#ifndef VXSIM_CALL_LOG_H
#define VXSIM_CALL_LOG_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "log/handle_table.h"
#include "log/ring_queue.h"

namespace vxsim {

// An argument as a call passes it, before the log resolves it.
struct LogArg {
  enum class Kind { kSigned, kUnsigned, kDouble, kText, kOut, kHandle, kCallback, kTarget };
  Kind kind;
  union {
    long long i;           // kSigned
    unsigned long long u;  // kUnsigned, kHandle, kCallback (1 or 0)
    double d;              // kDouble
    const void* p;         // kText, kOut, kTarget
  };
};

// Builders, one per argument form.
inline LogArg SignedArg(long long v) {
  LogArg a;
  a.kind = LogArg::Kind::kSigned;
  a.i = v;
  return a;
}
inline LogArg UnsignedArg(unsigned long long v) {
  LogArg a;
  a.kind = LogArg::Kind::kUnsigned;
  a.u = v;
  return a;
}
inline LogArg DoubleArg(double v) {
  LogArg a;
  a.kind = LogArg::Kind::kDouble;
  a.d = v;
  return a;
}
inline LogArg TextArg(const char* v) {
  LogArg a;
  a.kind = LogArg::Kind::kText;
  a.p = v;
  return a;
}
inline LogArg OutArg(const void* v) {
  LogArg a;
  a.kind = LogArg::Kind::kOut;
  a.p = v;
  return a;
}
inline LogArg HandleArg(uint64_t v) {
  LogArg a;
  a.kind = LogArg::Kind::kHandle;
  a.u = v;
  return a;
}
inline LogArg CallbackArg(bool present) {
  LogArg a;
  a.kind = LogArg::Kind::kCallback;
  a.u = present ? 1 : 0;
  return a;
}
inline LogArg TargetArg(const void* v) {
  LogArg a;
  a.kind = LogArg::Kind::kTarget;
  a.p = v;
  return a;
}

class CallLog {
 public:
  // One argument as the log keeps it, everything that names something already resolved.
  struct StoredArg {
    enum class Form : uint8_t {
      kSigned,    // value.i
      kUnsigned,  // value.u
      kDouble,    // value.d, as %g
      kText,      // the next of the call's texts, already quoted
      kWord,      // a fixed word: "*", "NULL", "proc"
      kName,      // letter and number: B1, S2, M3, L4, T5
      kUnknown,   // ?value.u: a handle the table does not know
    };
    // No initialisers: a call keeps a dozen of these on its stack, filled as needed.
    Form form;
    char letter;
    unsigned number;
    union {
      long long i;
      unsigned long long u;
      double d;
      const char* word;
    } value;
  };

  // A call under way: its arguments, kept by the caller until the call has finished.
  class Pending {
   public:
    std::size_t Count() const { return count_; }
    const StoredArg& At(std::size_t i) const {
      return i < kInline ? inline_[i] : more_[i - kInline];
    }
    const std::vector<std::string>& Texts() const { return texts_; }
    const char* Name() const { return name_; }
    bool Active() const { return name_ != nullptr; }

   private:
    friend class CallLog;
    static constexpr std::size_t kInline = 12;
    // The next argument's place, filled in place (a copy of a half-written argument
    // would stall on its parts).
    StoredArg& Next();

    const char* name_ = nullptr;
    std::size_t count_ = 0;
    StoredArg inline_[kInline];
    std::vector<StoredArg> more_;     // beyond kInline arguments (no call has that many)
    std::vector<std::string> texts_;  // quoted texts, in argument order
  };

  // Resolves a call's arguments before it runs; `name` must outlive the log (a literal).
  void Begin(Pending& call, const char* name, std::initializer_list<LogArg> args,
             const HandleTable& handles);
  // The call finished with `result`: its line joins the log.
  void Append(const Pending& call, int result);

  // The whole log, one line per call, each ending in a line break.
  std::string Text() const;

  void Clear();  // the lines; names of notification targets stay until Reset
  void Reset();  // the lines and the target names

 private:
  // The oldest lines go first beyond this many: a long session must not grow forever.
  static constexpr std::size_t kMaxRecords = std::size_t{1} << 19;

  // A finished call; its arguments are the next argCount in args_, its quoted texts
  // the next textCount in texts_.
  struct Record {
    const char* name;
    int result;
    uint16_t argCount;
    uint16_t textCount;
  };

  unsigned TargetNumber(const void* target);
  void DropOldest();

  RingQueue<Record> records_;
  RingQueue<StoredArg> args_;
  std::deque<std::string> texts_;  // few calls pass a text
  std::map<const void*, unsigned> targets_;
};

}  // namespace vxsim

#endif
