/*
 * Sets up a quadrature decoder and reads its position as a signed number. SetQuadEncoder has to
 * come before useful reads, since ReadDblDataPt configures an idle decoder but never starts it.
 */
#include "subsystem/quad.h"

#include <cstdint>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "subsystem/untimed.h"

namespace axi {

namespace {

constexpr double kSignBoundary = 2147483648.0;  // 2^31
constexpr double kCountSpan = 4294967296.0;     // 2^32

}  // namespace

AxQuadSubsystem::AxQuadSubsystem(AxTask* task, int /*element*/) : AxSubsystem(task) {
  Trace("Entering AxQuadSubsystem constructor");
  // An element that is no decoder fails here, so no object exists for it and the other methods
  // need not check again.
  if (Capability(VX_CAP_QUADRATURE) == 0) throw AxException(AXI_E_NOT_QUADRATURE_DECODER);
  Trace("Exiting AxQuadSubsystem constructor");
}

void AxQuadSubsystem::ReadDblDataPt(double* value, double /*timeout*/) {
  Trace("Entering AxQuadSubsystem::ReadDblDataPt()");
  ConfigureSingleValueReadIfIdle();  // a read does not start the decoder
  uint32_t count = 0;
  ThrowOnVxError(vxDaReadCounter(m_Handle, &count));
  double position = static_cast<double>(count);
  // A count of 4294967290 becomes -6, a position six steps below zero.
  if (position >= kSignBoundary) position -= kCountSpan;
  *value = position;
  Trace("Exiting AxQuadSubsystem::ReadDblDataPt()\n");
}

double AxQuadSubsystem::SetTiming(unsigned, unsigned, double, int, int, unsigned) {
  RefuseTimedIo();
}

void AxQuadSubsystem::SetQuadEncoder(unsigned firstSetting, unsigned secondSetting,
                                     unsigned char decoderFlag) {
  ThrowOnVxError(vxDaSetQuadDecoder(m_Handle, firstSetting, decoderFlag, secondSetting));
  ThrowOnVxError(vxDaConfig(m_Handle));
  // Set between the two calls so that a failing vxDaStart leaves the state at Configured, matching
  // what has succeeded.
  m_State = SubsystemState::Configured;
  // Starts the driver directly, so a task's simultaneous-start list plays no part here.
  ThrowOnVxError(vxDaStart(m_Handle));
  m_State = SubsystemState::Started;
}

}  // namespace axi
