// Texts of the driver's result codes, as vxDaGetErrorText reports them.
#ifndef VXSIM_ERROR_TEXTS_H
#define VXSIM_ERROR_TEXTS_H

#include <string>

namespace vxsim {

// The text of any code: the simulator's own codes have their meaning, every other
// code reads "Driver error N".
std::string ErrorText(int code);

}  // namespace vxsim

#endif
