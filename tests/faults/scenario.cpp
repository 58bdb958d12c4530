/*
 * Plays a scenario's steps in order against the simulated driver and pairs their results with the
 * driver's call log. The number of log lines is noted after each step, so a failed call found in
 * the log can be traced back to the step that made it. A first run loads the board and arms the
 * fault around the steps, while a replay only clears the log and so inherits the driver state the
 * last run left. Clock steps rely on a marker message, seen through the trace, to know that
 * handlers have finished.
 */
#include "scenario.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>

#include "base/trace.h"
#include "unit/sim_log.h"
#include "vxdaapi.h"
#include "vxsim.h"

namespace axi::faults {
namespace {

// Counts the marker handler's trace lines; the notification thread writes, the test waits.
class MarkerWatch {
 public:
  static MarkerWatch& Instance() {
    static MarkerWatch watch;
    return watch;
  }
  unsigned Seen() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Seen;
  }
  bool WaitBeyond(unsigned seen) {
    std::unique_lock<std::mutex> lock(m_Lock);
    // Comparing against an earlier count, not waiting for a bare wake-up, also catches a marker
    // handled before this wait began.
    return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Seen > seen; });
  }

 private:
  MarkerWatch() { SetTraceObserver(&MarkerWatch::Observe, this); }
  static void Observe(const std::string& line, void* context) {
    if (line.compare(0, kMarkerText.size(), kMarkerText) != 0) return;
    auto* self = static_cast<MarkerWatch*>(context);
    std::lock_guard<std::mutex> lock(self->m_Lock);
    ++self->m_Seen;
    self->m_Changed.notify_all();
  }

  // The base measure-done handler, which neither analog kind overrides, only traces this.
  static inline const std::string kMarkerText = "*** MeasureDoneHandler ****";
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  unsigned m_Seen = 0;
};

RunRecord PlaySteps(const Scenario& scenario) {
  RunRecord run;
  RunContext context;
  for (const Step& step : scenario.steps) {
    run.results.push_back(step.run(context));
    // Set only after the step has run, so a step sees failures of earlier steps, not its own.
    if (run.results.back().code != 0) context.failed = true;
    // The remaining steps still run after a clock failure, so the closing steps get their turn.
    if (step.kind == StepKind::kClock && run.results.back().code != 0) {
      run.failure = step.name + ": " + run.results.back().detail;
    }
    run.stepEnds.push_back(testing_support::CallLines().size());
  }
  run.log = testing_support::CallLines();
  return run;
}

}  // namespace

RunRecord RunScenario(const Scenario& scenario, const InjectedFault* fault) {
  if (vxSimLoadConfig(scenario.description) != 0) {
    RunRecord run;
    run.failure = std::string("board description refused: ") + vxSimLastError();
    return run;
  }
  if (fault != nullptr) vxSimFailCall(fault->function.c_str(), kInjectedCode, fault->skip, 1);
  RunRecord run = PlaySteps(scenario);
  // A fault that was never reached would otherwise stay armed and hit the replay.
  if (fault != nullptr) vxSimFailCall(fault->function.c_str(), kInjectedCode, 0, 0);
  return run;
}

RunRecord ReplayScenario(const Scenario& scenario) {
  vxSimClearLog();
  return PlaySteps(scenario);
}

std::string CallName(const std::string& line) {
  return line.substr(0, line.find('('));
}

int FiredAt(const RunRecord& run, const InjectedFault& fault) {
  // The leading " = " keeps a longer number with the same ending, such as 177, from matching 77.
  const std::string result = " = " + std::to_string(kInjectedCode);
  for (std::size_t i = 0; i < run.log.size(); ++i) {
    const std::string& line = run.log[i];
    if (CallName(line) == fault.function && line.size() > result.size() &&
        line.compare(line.size() - result.size(), result.size(), result) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::size_t StepOfLine(const RunRecord& run, std::size_t line) {
  for (std::size_t s = 0; s < run.stepEnds.size(); ++s) {
    if (line < run.stepEnds[s]) return s;
  }
  return run.stepEnds.empty() ? 0 : run.stepEnds.size() - 1;
}

bool DrainNotifications(const char* board, int type, int element) {
  MarkerWatch& watch = MarkerWatch::Instance();
  // Must be read before posting: a marker handled in between would already be counted, and the
  // wait would run to its time-out.
  const unsigned seen = watch.Seen();
  if (vxSimPostMessage(board, type, element, VX_MSG_MEASURE_DONE) != 0) return true;
  return watch.WaitBeyond(seen);
}

Live LiveObjects() {
  Live live;
  vxSimLiveObjects(&live.boards, &live.subsystems, &live.buffers, &live.lists);
  return live;
}

std::string Live::Text() const {
  std::ostringstream text;
  text << boards << " board(s), " << subsystems << " subsystem(s), " << buffers << " buffer(s), "
       << lists << " list(s)";
  return text.str();
}

}  // namespace axi::faults
