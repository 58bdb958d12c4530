// Injected failures: after `skip` successful calls of a function, its next `times`
// calls return `code` and do nothing else.
#ifndef VXSIM_FAULTS_H
#define VXSIM_FAULTS_H

#include <functional>
#include <map>
#include <string>

namespace vxsim {

class FaultTable {
 public:
  // times 0 removes the function's fault; a new fault replaces the old one.
  void Set(const std::string& function, int code, unsigned skip, unsigned times);

  // The code to return instead of running the call, or 0 to run it. Every driver call
  // asks, and mostly no fault is set: that answer costs no call.
  int Take(const char* function) { return faults_.empty() ? 0 : TakeSet(function); }

  // A call of the function ran and succeeded: it counts against the skip.
  void NoteSuccess(const char* function) {
    if (!faults_.empty()) NoteSuccessSet(function);
  }

  void Clear() { faults_.clear(); }

 private:
  int TakeSet(const char* function);
  void NoteSuccessSet(const char* function);

  struct Fault {
    int code;
    unsigned skip;
    unsigned times;
  };
  // Looked up by the caller's name without forming a string: every driver call asks.
  std::map<std::string, Fault, std::less<>> faults_;
};

}  // namespace vxsim

#endif
