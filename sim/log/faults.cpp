#include "log/faults.h"

namespace vxsim {

void FaultTable::Set(const std::string& function, int code, unsigned skip, unsigned times) {
  if (times == 0) {
    faults_.erase(function);
    return;
  }
  faults_[function] = Fault{code, skip, times};
}

int FaultTable::TakeSet(const char* function) {
  auto it = faults_.find(function);
  if (it == faults_.end() || it->second.skip > 0) return 0;
  const int code = it->second.code;
  if (--it->second.times == 0) faults_.erase(it);
  return code;
}

void FaultTable::NoteSuccessSet(const char* function) {
  auto it = faults_.find(function);
  if (it != faults_.end() && it->second.skip > 0) --it->second.skip;
}

}  // namespace vxsim
