// The call log: one line per driver call, `name(arg, arg) = result`, in the order the
// calls finished. Arguments are described by LogArg values and formatted under the
// simulator's lock, where handle and target names are known.
#ifndef VXSIM_CALL_LOG_H
#define VXSIM_CALL_LOG_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>

#include "handle_table.h"

namespace vxsim {

struct LogArg {
  enum class Kind { kSigned, kUnsigned, kDouble, kText, kOut, kHandle, kCallback, kTarget };
  Kind kind = Kind::kSigned;
  long long i = 0;
  unsigned long long u = 0;
  double d = 0.0;
  const void* p = nullptr;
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
  // `name(args)`; call it before the call runs, so handle names are those the caller saw.
  std::string Format(const char* name, std::initializer_list<LogArg> args,
                     const HandleTable& handles);

  void Append(const std::string& call, int result);

  // The whole log, one line per call, each ending in a line break.
  std::string Text() const;
  std::size_t Length() const { return length_; }

  void Clear();  // the lines; names of notification targets stay until Reset
  void Reset();  // the lines and the target names

 private:
  // The oldest lines go first beyond this size: a long session must not grow forever.
  static constexpr std::size_t kMaxLength = 16u << 20;

  std::string TargetName(const void* target);

  std::deque<std::string> lines_;
  std::size_t length_ = 0;
  std::map<const void*, unsigned> targets_;
};

}  // namespace vxsim

#endif
