// The built-in board description, used when VXSIM_CONFIG is not set. It is JSON read by
// the same parser as any other description; docs/simulated-boards.md shows it in full.
#ifndef VXSIM_DEFAULT_DESCRIPTION_H
#define VXSIM_DEFAULT_DESCRIPTION_H

namespace vxsim {

extern const char* const kDefaultDescription;

}  // namespace vxsim

#endif
