#include "subsystem/quad.h"

#include "axi/axi.h"
#include "subsystem/untimed.h"
#include "task/ax_exception.h"
#include "task/trace.h"

namespace axi {

AxQuadSubsystem::AxQuadSubsystem(AxTask* task, int /*element*/) : AxSubsystem(task) {
  Trace("Entering AxQuadSubsystem constructor");
  if (Capability(VX_CAP_QUADRATURE) == 0) throw AxException(AXI_E_NOT_QUADRATURE_DECODER);
  Trace("Exiting AxQuadSubsystem constructor");
}

double AxQuadSubsystem::SetTiming(unsigned, unsigned, double, int, int, unsigned) {
  RefuseTimedIo();
}

}  // namespace axi
