// Triggering of AxSubsystem. Only the threshold channel is kept so far; the trigger
// programming itself answers "Not implemented" until it is built.
#include "axi/axi.h"
#include "subsystem/subsystem.h"
#include "task/ax_exception.h"

namespace axi {

void AxSubsystem::SetTriggerThresholdChannel(int channel) {
  m_ThresholdChannel = static_cast<unsigned>(channel);
}

void AxSubsystem::SetTrigger(int, int, double, unsigned) {
  throw AxException(AXI_E_NOT_IMPLEMENTED);
}

void AxSubsystem::SetReferenceTrigger(int, int, unsigned, double, int) {
  throw AxException(AXI_E_NOT_IMPLEMENTED);
}

void AxSubsystem::SetTriggeredScan(bool, unsigned, int, double) {
  throw AxException(AXI_E_NOT_IMPLEMENTED);
}

void AxSubsystem::TriggerSettings(unsigned*, unsigned*, bool, bool) {
  throw AxException(AXI_E_NOT_IMPLEMENTED);
}

void AxSubsystem::TriggerProperties(unsigned char* [8]) {
  throw AxException(AXI_E_NOT_IMPLEMENTED);
}

}  // namespace axi
