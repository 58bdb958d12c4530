// Base notification handlers (notification thread). Run-time errors are stored in the
// pending-error slot; the host's next status check, input read or output write reports
// and clears them.
#include "axi/axi.h"
#include "base/trace.h"
#include "subsystem/subsystem.h"

namespace axi {

namespace {

struct RuntimeError {
  unsigned message;
  int code;
  const char* text;
};

// Maps a driver message to the error code kept for the host and to its trace text.
constexpr RuntimeError kRuntimeErrors[] = {
    {VX_MSG_TRIGGER_ERROR, AXI_E_TRIGGER_ERROR, "****** FIFO TRIGGER ERROR ****"},
    {VX_MSG_UNDERFLOW_ERROR, AXI_E_FIFO_UNDERFLOW, "****** FIFO UNDERFLOW ERROR ****"},
    {VX_MSG_OVERFLOW_ERROR, AXI_E_FIFO_OVERFLOW, "****** FIFO OVERFLOW ERROR ****"},
    {VX_MSG_DEVICE_ERROR, AXI_E_DEVICE_ERROR, "****** FIFO DEVICE ERROR ****"},
};

}  // namespace

// Only traces, so a handler that does nothing but forward here leaves the subsystem's state
// unchanged.
void AxSubsystem::DefaultMessageHandler(unsigned, uint64_t, int64_t) {
  Trace("Received message in default handler");
}

void AxSubsystem::BufferDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam) {
  Trace("*** BufferDoneHandler ****");
  DefaultMessageHandler(msg, wParam, lParam);
}

// Runs on the notification thread, so it stores the error for the host's thread instead of
// throwing it.
void AxSubsystem::ErrorHandler(unsigned msg, uint64_t, int64_t) {
  Trace("*** RUNTIME ERROR ****");
  // Set before the lookup, so a message without a row also makes the subsystem Idle, though it
  // leaves m_PendingError alone. Idle makes the next single-value access configure the driver
  // again.
  m_State = SubsystemState::Idle;
  for (const RuntimeError& error : kRuntimeErrors) {
    if (error.message != msg) continue;
    m_PendingError = error.code;  // the last error wins
    Trace(error.text);
    return;
  }
}

void AxSubsystem::QueueDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam) {
  Trace("*** QueueDoneHandler ****");
  DefaultMessageHandler(msg, wParam, lParam);
}

void AxSubsystem::QueueStoppedHandler(unsigned msg, uint64_t wParam, int64_t lParam) {
  Trace("*** QueueStoppedHandler ****");
  DefaultMessageHandler(msg, wParam, lParam);
}

void AxSubsystem::IoCompleteHandler(unsigned msg, uint64_t wParam, int64_t lParam) {
  Trace("*** IoCompleteHandler ****");
  // Records that the I/O has completed; the buffer, queue and measurement handlers here leave
  // m_State alone.
  m_State = SubsystemState::IoComplete;
  DefaultMessageHandler(msg, wParam, lParam);
}

void AxSubsystem::MeasureDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam) {
  Trace("*** MeasureDoneHandler ****");
  DefaultMessageHandler(msg, wParam, lParam);
}

}  // namespace axi
