// The fault sweep: each scenario is played once to record the driver calls it makes, then
// once for every call at every occurrence, with that one call failing. Each time:
// - nothing crashes and nothing waits for ever (a watchdog ends the program with the case);
// - the failure is reported: the export during which it happened fails, or the next
//   status check, read or write does;
// - no data step succeeds with wrong or missing data;
// - with every task closed the driver holds no board, subsystem, buffer or list, and the
//   scenario played again on the same driver (no reset) succeeds throughout.
// Closing a task ignores driver failures by design: a failure inside AxiCloseTask needs no
// report and may leave the object it could not release, but must not spoil the replay.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scenario.h"
#include "scenarios.h"

namespace axi::faults {
namespace {

// Faults known to be open, each being mended in its own change. An entry matches the
// problems of its scenario whose injected failure is `function` at call `fromCall`
// (counted from 1) or any later call. Remove the entry with the mend: the sweep fails on
// an entry that no longer matches anything, so the list never hides a case that passes.
struct KnownCase {
  const char* scenario;
  const char* function;
  unsigned fromCall;
  const char* fault;
};
const std::vector<KnownCase> kKnownCases = {};

// Ends the program when one run of a scenario takes far longer than any run should: a
// wait that never ends would otherwise only show as the test program's time-out.
class Watchdog {
 public:
  Watchdog() : m_Thread([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_Quit = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
  }
  void Arm(std::string label) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Label = std::move(label);
    m_Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    m_Armed = true;
    m_Changed.notify_all();
  }
  void Disarm() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Armed = false;
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_Quit) {
      if (!m_Armed) {
        m_Changed.wait(lock);
        continue;
      }
      if (m_Changed.wait_until(lock, m_Deadline) == std::cv_status::timeout && m_Armed &&
          std::chrono::steady_clock::now() >= m_Deadline) {
        std::fprintf(stderr, "fault sweep: %s did not finish within 60 s\n", m_Label.c_str());
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  std::mutex m_Lock;
  std::condition_variable m_Changed;
  std::string m_Label;
  std::chrono::steady_clock::time_point m_Deadline;
  bool m_Armed = false;
  bool m_Quit = false;
  std::thread m_Thread;
};

Watchdog& TheWatchdog() {
  static Watchdog watchdog;
  return watchdog;
}

const char* KindName(StepKind kind) {
  switch (kind) {
    case StepKind::kAction:
      return "action";
    case StepKind::kReport:
      return "report";
    case StepKind::kClose:
      return "close";
    case StepKind::kClock:
      return "clock";
  }
  return "?";
}

// Every step with its result, for a failure message.
std::string Steps(const Scenario& scenario, const RunRecord& run) {
  std::string text;
  for (std::size_t s = 0; s < run.results.size(); ++s) {
    const StepResult& r = run.results[s];
    text += "  " + std::to_string(s) + " " + scenario.steps[s].name + " [" +
            KindName(scenario.steps[s].kind) + "] = " + std::to_string(r.code);
    if (!r.intact) text += " DATA: " + r.detail;
    text += "\n";
  }
  return text;
}

// Problems of a run in which nothing failed on purpose: every step succeeds with the right
// data and nothing is left behind.
std::vector<std::string> CleanRunProblems(const Scenario& scenario, const RunRecord& run,
                                          unsigned liveBefore) {
  std::vector<std::string> problems;
  if (!run.failure.empty()) problems.push_back("run not completed: " + run.failure);
  for (std::size_t s = 0; s < run.results.size(); ++s) {
    const StepResult& r = run.results[s];
    if (r.code != 0) {
      problems.push_back(scenario.steps[s].name + " returned " + std::to_string(r.code));
    } else if (!r.intact) {
      problems.push_back(scenario.steps[s].name + ": " + r.detail);
    }
  }
  const Live live = LiveObjects();
  if (live.Total() > liveBefore) problems.push_back("left behind: " + live.Text());
  return problems;
}

// The first status check, read or write from step `first` on failed.
bool ReportedFrom(const Scenario& scenario, const RunRecord& run, std::size_t first) {
  for (std::size_t s = first; s < run.results.size(); ++s) {
    if (scenario.steps[s].kind == StepKind::kReport) return run.results[s].code != 0;
  }
  return false;
}

struct CaseOutcome {
  bool fired = false;
  std::vector<std::string> problems;
};

CaseOutcome SweepCase(const Scenario& scenario, const InjectedFault& fault) {
  CaseOutcome outcome;
  TheWatchdog().Arm(scenario.name + " with " + fault.function + " #" + std::to_string(fault.skip) +
                    " failing");
  const RunRecord run = RunScenario(scenario, &fault);
  const int line = FiredAt(run, fault);
  if (!run.failure.empty()) {
    outcome.fired = true;
    outcome.problems.push_back("run not completed: " + run.failure);
  }
  if (line < 0) {
    TheWatchdog().Disarm();
    return outcome;  // this run never made that call so often
  }
  outcome.fired = true;
  const std::size_t hit = StepOfLine(run, static_cast<std::size_t>(line));
  const StepKind kind = scenario.steps[hit].kind;
  const std::string where = " (failed during " + scenario.steps[hit].name + ")";

  // Data that came with success must be right, unless the next report says otherwise.
  for (std::size_t s = 0; s < run.results.size(); ++s) {
    if (!run.results[s].intact && !ReportedFrom(scenario, run, s + 1)) {
      outcome.problems.push_back("wrong data with success from " + scenario.steps[s].name + ": " +
                                 run.results[s].detail + where);
    }
  }
  if (kind != StepKind::kClose) {
    const bool reported = run.results[hit].code != 0 || ReportedFrom(scenario, run, hit + 1);
    if (!reported) {
      outcome.problems.push_back("not reported" + where);
    }
    const Live live = LiveObjects();
    if (live.Total() != 0) outcome.problems.push_back("left behind: " + live.Text() + where);
  }

  // The same board, as the failed run left it, must serve the scenario again.
  const unsigned liveBefore = LiveObjects().Total();
  const RunRecord again = ReplayScenario(scenario);
  for (const std::string& problem : CleanRunProblems(scenario, again, liveBefore)) {
    outcome.problems.push_back("afterwards " + problem + where);
  }
  TheWatchdog().Disarm();
  if (!outcome.problems.empty()) {
    outcome.problems.push_back("steps of the failed run:\n" + Steps(scenario, run));
  }
  return outcome;
}

const KnownCase* KnownFor(const std::string& scenario, const InjectedFault& fault) {
  for (const KnownCase& known : kKnownCases) {
    if (scenario == known.scenario && fault.function == known.function &&
        fault.skip + 1 >= known.fromCall) {
      return &known;
    }
  }
  return nullptr;
}

class FaultSweep : public testing::TestWithParam<std::size_t> {};

TEST_P(FaultSweep, EveryDriverFailureIsReportedAndLeavesTheBoardReusable) {
  const Scenario& scenario = AllScenarios()[GetParam()];

  TheWatchdog().Arm(scenario.name + " without failures");
  const RunRecord baseline = RunScenario(scenario, nullptr);
  for (const std::string& problem : CleanRunProblems(scenario, baseline, 0)) {
    ADD_FAILURE() << scenario.name << " without failures: " << problem << "\n"
                  << Steps(scenario, baseline);
  }
  const RunRecord replay = ReplayScenario(scenario);
  for (const std::string& problem : CleanRunProblems(scenario, replay, 0)) {
    ADD_FAILURE() << scenario.name << " played twice: " << problem;
  }
  TheWatchdog().Disarm();
  ASSERT_FALSE(HasFailure());

  std::map<std::string, unsigned> calls;
  for (const std::string& line : baseline.log) ++calls[CallName(line)];

  unsigned cases = 0;
  unsigned fired = 0;
  std::set<const KnownCase*> knownSeen;
  for (const auto& [function, count] : calls) {
    for (unsigned skip = 0; skip < count; ++skip) {
      const InjectedFault fault{function, skip};
      const CaseOutcome outcome = SweepCase(scenario, fault);
      ++cases;
      if (outcome.fired) ++fired;
      if (outcome.problems.empty()) continue;
      if (const KnownCase* known = KnownFor(scenario.name, fault)) {
        knownSeen.insert(known);
        continue;
      }
      std::string text;
      for (const std::string& problem : outcome.problems) text += "\n  " + problem;
      ADD_FAILURE() << scenario.name << ", " << function << " failing at call " << skip + 1 << ":"
                    << text;
    }
  }
  for (const KnownCase& known : kKnownCases) {
    if (scenario.name == known.scenario && knownSeen.count(&known) == 0) {
      ADD_FAILURE() << "known case " << known.scenario << "/" << known.function << " ("
                    << known.fault << ") no longer fails: remove it from the list";
    }
  }
  std::printf("%s: %u driver calls, %u failures injected, %u reached, %zu known open\n",
              scenario.name.c_str(), static_cast<unsigned>(baseline.log.size()), cases, fired,
              knownSeen.size());
}

std::string ScenarioName(const testing::TestParamInfo<std::size_t>& info) {
  return AllScenarios()[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultSweep,
                         testing::Range<std::size_t>(0, AllScenarios().size()), ScenarioName);

}  // namespace
}  // namespace axi::faults
