/*
 * Reads a digital input port as one number, checking the capability and configuring the driver on
 * demand before the value is fetched.
 */
#include "subsystem/din.h"

#include <cstdint>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "subsystem/untimed.h"

namespace axi {

namespace {

constexpr int kPortChannel = 0;
constexpr double kPortGain = 1.0;

}  // namespace

AxDinSubsystem::AxDinSubsystem(AxTask* task, int /*element*/) : AxSubsystem(task) {
  Trace("Entering AxDinSubsystem constructor");
  Trace("Exiting AxDinSubsystem constructor");
}

void AxDinSubsystem::ReadDblDataPt(double* value, double /*timeout*/) {
  Trace("Entering AxDinSubsystem::ReadDblDataPt()");
  // Checked here because ConfigureSingleValueIfIdle does not test the capability itself, unlike
  // ConfigureSingleValueReadIfIdle. It runs on each read, even when the subsystem is already
  // configured.
  if (Capability(VX_CAP_SINGLE_VALUE) == 0) throw AxException(AXI_E_NO_SINGLE_VALUE);
  ConfigureSingleValueIfIdle();
  int32_t port = 0;
  ThrowOnVxError(vxDaGetSingleValue(m_Handle, &port, kPortChannel, kPortGain));
  *value = static_cast<double>(port);
  Trace("Exiting AxDinSubsystem::ReadDblDataPt()\n");
}

double AxDinSubsystem::SetTiming(unsigned, unsigned, double, int, int, unsigned) {
  RefuseTimedIo();
}

}  // namespace axi
