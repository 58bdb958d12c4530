// The timing operation of the kinds without timed I/O (counter/timer, digital input and
// output, quadrature decoder): refused at once with AXI_E_NO_TIMED_IO, without a driver call or a
// trace, leaving the subsystem as it was.
#pragma once

namespace axi {

[[noreturn]] void RefuseTimedIo();

}  // namespace axi
