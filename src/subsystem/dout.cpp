/*
 * Writes a number to a digital output port as a 32-bit pattern. The double version only converts
 * its value and hands over to WriteU32DataPt, which checks the capability, configures an idle
 * subsystem and writes.
 */
#include "subsystem/dout.h"

#include <cstdint>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "subsystem/truncation.h"
#include "subsystem/untimed.h"

namespace axi {

namespace {

constexpr int kPortChannel = 0;
constexpr double kPortGain = 1.0;

}  // namespace

AxDoutSubsystem::AxDoutSubsystem(AxTask* task, int /*element*/) : AxSubsystem(task) {
  Trace("Entering AxDoutSubsystem constructor");
  Trace("Exiting AxDoutSubsystem constructor");
}

void AxDoutSubsystem::WriteDblDataPt(double timeout, double value) {
  Trace("Entering AxDoutSubsystem::WriteDblDataPt()");
  WriteU32DataPt(timeout, static_cast<unsigned>(TruncatedBits(value)));
  Trace("Exiting AxDoutSubsystem::WriteDblDataPt()");
}

void AxDoutSubsystem::WriteU32DataPt(double /*timeout*/, unsigned value) {
  Trace("Entering AxDoutSubsystem::WriteU32DataPt()");
  // Comes before the configuring step, so an unsupported subsystem is refused with its data flow
  // untouched.
  if (Capability(VX_CAP_SINGLE_VALUE) == 0) throw AxException(AXI_E_NO_SINGLE_VALUE);
  ConfigureSingleValueIfIdle();
  // The cast only changes how the bits are typed: 0xFFFFFFFF is passed as -1 and sets the same 32
  // bits.
  ThrowOnVxError(
      vxDaPutSingleValue(m_Handle, static_cast<int32_t>(value), kPortChannel, kPortGain));
  Trace("Exiting AxDoutSubsystem::WriteU32DataPt()");
}

double AxDoutSubsystem::SetTiming(unsigned, unsigned, double, int, int, unsigned) {
  RefuseTimedIo();
}

}  // namespace axi
