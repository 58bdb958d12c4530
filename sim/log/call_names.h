// The names of the driver calls that the call log and fault injection know.
#ifndef VXSIM_CALL_NAMES_H
#define VXSIM_CALL_NAMES_H

namespace vxsim {

bool IsCallName(const char* name);

}  // namespace vxsim

#endif
