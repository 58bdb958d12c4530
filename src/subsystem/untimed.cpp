#include "subsystem/untimed.h"

#include "axi/axi.h"
#include "base/ax_exception.h"

namespace axi {

void RefuseTimedIo() {
  throw AxException(AXI_E_NO_TIMED_IO);
}

}  // namespace axi
