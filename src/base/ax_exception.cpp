#include "base/ax_exception.h"

#include "base/trace.h"

namespace axi {

void ThrowOnVxError(int driverResult) {
  if (driverResult == 0) return;
  Trace("VX error");
  throw AxException(driverResult);
}

int TraceVxError(int driverResult) {
  if (driverResult != 0) Trace("VX error = ", driverResult);
  return driverResult;
}

}  // namespace axi
