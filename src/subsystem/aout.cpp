// AxAoutSubsystem: construction, channel selection and timing.
#include "subsystem/aout.h"

#include <cstdint>
#include <memory>

#include "axi/axi.h"
#include "platform/message_window.h"
#include "subsystem/channel_number.h"
#include "task/ax_exception.h"
#include "task/message_routing.h"
#include "task/trace.h"

namespace axi {

namespace {

constexpr unsigned kBufferModeResend = 2;

}  // namespace

AxAoutSubsystem::AxAoutSubsystem(AxTask* task, int /*element*/) : AxSubsystem(task) {
  Trace("Entering AxAoutSubsystem constructor");
  m_QueuedBuffers = 0;
  ThrowOnVxError(vxDaGetEncoding(m_Handle, &m_Encoding));

  // Finished output buffers are reported to a window of our own, with the task; a window
  // whose registration fails is destroyed here.
  if (Capability(VX_CAP_NOTIFICATIONS) != 0 && !m_Window) {
    auto window =
        std::make_unique<platform::MessageWindow>("AOutMessageWindow", &RouteNotification, m_Task);
    ThrowOnVxError(
        vxDaSetNotificationWindow(m_Handle, window->NotifyHandle(),
                                  static_cast<int64_t>(reinterpret_cast<intptr_t>(m_Task))));
    m_Window = std::move(window);
  }
  Trace("Exiting AxAoutSubsystem constructor");
}

AxAoutSubsystem::~AxAoutSubsystem() {
  // No handler may run while this part goes away.
  StopNotifications();
}

int AxAoutSubsystem::ParseChannelNumber(std::string token) {
  return ParseDecimalChannel(token);
}

void AxAoutSubsystem::SetRange(double minVolts, double maxVolts) {
  SetDriverRange(minVolts, maxVolts);
}

double AxAoutSubsystem::SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate,
                                  int clockMode, int bufferCount, unsigned syncMode) {
  Trace("Entering AxAOutSubsystem::SetTiming()");
  if (Capability(VX_CAP_CONTINUOUS) == 0) throw AxException(AXI_E_NO_TIMED_IO);
  ThrowOnVxError(
      vxDaSetWrapMode(m_Handle, bufferMode == kBufferModeResend ? VX_WRAP_MULTIPLE : VX_WRAP_NONE));
  m_State = SubsystemState::Idle;
  const double actualRate =
      AxSubsystem::SetTiming(bufferMode, samplesPerChannel, rate, clockMode, bufferCount, syncMode);
  Trace("Exiting AxAOutSubsystem::SetTiming()");
  return actualRate;
}

int AxAoutSubsystem::QueuedBuffers() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_QueuedBuffers;
}

}  // namespace axi
