// AxSubsystem lifecycle: configure, start, stop and the wait for the end of a run.
#include <cmath>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "platform/platform.h"
#include "subsystem/subsystem.h"
#include "sync/simultaneous_start_list.h"
#include "task/task.h"

namespace axi {

namespace {

constexpr int kDriverAlreadyStopped = 28;  // tolerated from stop and abort
constexpr unsigned kPollMs = 10;
constexpr int64_t kTicksPerSecond = 10000000;  // 100-ns intervals
// Longer waits are treated as this many seconds, which keeps the deadline in range.
constexpr double kLongestTimeoutSeconds = 1.0e9;

// A positive timeout in whole seconds, truncated toward zero (so below 1 it is 0 and
// expires at the first check).
int64_t WholeSeconds(double timeout) {
  if (timeout >= kLongestTimeoutSeconds) return static_cast<int64_t>(kLongestTimeoutSeconds);
  return static_cast<int64_t>(std::trunc(timeout));
}

}  // namespace

int AxSubsystem::RunState() {
  int state = 0;
  ThrowOnVxError(vxDaGetRunState(m_Handle, &state));
  return state;
}

void AxSubsystem::Config() {
  Trace("Entering AxSubsystem::Config()");
  ThrowOnVxError(vxDaConfig(m_Handle));
  m_State = SubsystemState::Configured;
  Trace("Exitiing AxSubsystem::Config()");
}

void AxSubsystem::StartDriverOrList() {
  if (m_Task->HasStartList()) {
    m_Task->StartList()->MarkReady(m_Task->TaskHandle(), m_Handle);
  } else {
    ThrowOnVxError(vxDaStart(m_Handle));
  }
  m_State = SubsystemState::Started;
}

void AxSubsystem::Start() {
  Trace("Entering AxSubsystem::Start()");
  m_StopRequested = false;
  if (RunState() == kRunStateIdle) StartDriverOrList();
  Trace("Exiting AxSubsystem::Start()");
}

void AxSubsystem::Stop(bool orderly) {
  Trace("Entering AxSubsystem::Stop()");
  m_StopRequested = true;
  if (RunState() == kRunStateRunning) {
    const int result = orderly ? vxDaStop(m_Handle) : vxDaAbort(m_Handle);
    if (result != kDriverAlreadyStopped) ThrowOnVxError(result);
  }
  WaitForSubsystemToStop(0.0);
  m_State = SubsystemState::Idle;
  Trace("Exiting AxSubsystem::Stop()");
}

void AxSubsystem::WaitForSubsystemToStop(double timeout) {
  const bool limited = timeout > 0.0;  // 0, less or NaN: no limit
  const int64_t seconds = limited ? WholeSeconds(timeout) : 0;
  const int64_t deadline = platform::SystemTime100ns() + seconds * kTicksPerSecond;
  int state = RunState();
  while (state == kRunStateRunning) {
    Trace("******* WaitForSubsystemToStop() *******\n");
    // A task being closed must not keep its closer waiting on a run that never ends.
    if (m_Task->IsClosing()) throw AxException(AXI_E_ABORTED);
    if (limited && platform::SystemTime100ns() >= deadline) {
      throw AxException(AXI_E_TIMEOUT);
    }
    platform::SleepMs(kPollMs);
    state = RunState();
  }
  m_State = SubsystemState::Idle;
}

void AxSubsystem::ConfigureSingleValueIfIdle() {
  if (m_State != SubsystemState::Idle) return;
  Trace("  Doing Config()");
  ThrowOnVxError(vxDaSetDataFlow(m_Handle, VX_DATAFLOW_SINGLE_VALUE));
  ThrowOnVxError(vxDaConfig(m_Handle));
  m_State = SubsystemState::Configured;
}

void AxSubsystem::ConfigureSingleValueReadIfIdle() {
  if (m_State != SubsystemState::Idle) return;
  Trace("  Doing Config()");
  m_ClockMode = kClockSingleValue;
  if (Capability(VX_CAP_SINGLE_VALUE) == 0) throw AxException(AXI_E_NO_SINGLE_VALUE);
  ThrowOnVxError(vxDaSetDataFlow(m_Handle, VX_DATAFLOW_SINGLE_VALUE));
  ThrowOnVxError(vxDaConfig(m_Handle));
  m_State = SubsystemState::Configured;
}

}  // namespace axi
