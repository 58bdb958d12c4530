// The timing operation of the kinds without timed I/O (counter/timer, digital input and
// output, quadrature decoder): refused at once with 1016, without a driver call or a
// trace, leaving the subsystem as it was.
#pragma once

namespace axi {

[[noreturn]] void RefuseTimedIo();

}  // namespace axi
