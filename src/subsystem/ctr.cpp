#include "subsystem/ctr.h"

#include "subsystem/channel_number.h"
#include "subsystem/untimed.h"
#include "task/trace.h"

namespace axi {

AxCtrSubsystem::AxCtrSubsystem(AxTask* task, int /*element*/) : AxSubsystem(task) {
  Trace("Entering AxCtrSubsystem constructor");
  m_Mode = VX_CTR_COUNT;  // event counting until a mode is chosen; nothing sent
  Trace("Exiting AxCtrSubsystem constructor");
}

int AxCtrSubsystem::ParseChannelNumber(std::string token) {
  return ParseDecimalChannel(token);
}

double AxCtrSubsystem::SetTiming(unsigned, unsigned, double, int, int, unsigned) {
  RefuseTimedIo();
}

}  // namespace axi
