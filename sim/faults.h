// Injected failures: after `skip` successful calls of a function, its next `times`
// calls return `code` and do nothing else.
#ifndef VXSIM_FAULTS_H
#define VXSIM_FAULTS_H

#include <map>
#include <string>

namespace vxsim {

class FaultTable {
 public:
  // times 0 removes the function's fault; a new fault replaces the old one.
  void Set(const std::string& function, int code, unsigned skip, unsigned times);

  // The code to return instead of running the call, or 0 to run it.
  int Take(const std::string& function);

  // A call of the function ran and succeeded: it counts against the skip.
  void NoteSuccess(const std::string& function);

  void Clear() { faults_.clear(); }

 private:
  struct Fault {
    int code;
    unsigned skip;
    unsigned times;
  };
  std::map<std::string, Fault> faults_;
};

}  // namespace vxsim

#endif
