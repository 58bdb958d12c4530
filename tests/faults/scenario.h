// A fault-sweep scenario: a fixed sequence of export calls against the simulated driver,
// each step classified by how it may report a driver failure, and the runner that plays
// it once, with or without one injected failure, recording every step's result and the
// driver calls made during it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace axi::faults {

enum class StepKind {
  kAction,  // an export whose own driver calls must make it fail when one fails
  kReport,  // a read, write or status check: also reports what a handler recorded
  kClose,   // AxiCloseTask: driver failures inside it are ignored by design
  kClock,   // the test moves the manual clock and lets the notifications finish
};

struct StepResult {
  int code = 0;        // the export's result; 0 for clock steps
  bool intact = true;  // a data step that succeeded delivered exactly what was due
  std::string detail;  // what was wrong with the data, or a note for the report
};

// What one run of a scenario knows about its tasks and the data they moved.
struct RunContext {
  int tasks[3] = {0, 0, 0};
  uint64_t nextScan = 0;                // analog input: scan number the next read starts at
  uint32_t portWritten = 0;             // digital output: value last written successfully
  int queuedBuffers = 0;                // analog output: count the last write reported
  long long outputCodes[2] = {-1, -1};  // analog output: codes the last played sample has
  bool failed = false;                  // a step of this run has returned a failure: the host knows
};

struct Step {
  std::string name;
  StepKind kind;
  std::function<StepResult(RunContext&)> run;
};

struct Scenario {
  std::string name;
  const char* description;  // the board description the scenario loads
  std::vector<Step> steps;
};

// One injected failure: the (skip + 1)-th call of `function` returns `code`.
struct InjectedFault {
  std::string function;
  unsigned skip = 0;
};

// The code every injected failure returns; the simulator never returns it by itself.
constexpr int kInjectedCode = 77;

struct RunRecord {
  std::vector<StepResult> results;
  std::vector<std::size_t> stepEnds;  // number of log lines after each step
  std::vector<std::string> log;       // the driver calls of the run, in order
  std::string failure;                // the run could not be completed (a wait that never ended)
};

// Loads the scenario's board (a reset), arms the fault if one is given and plays every
// step. The fault is disarmed afterwards whether it fired or not.
RunRecord RunScenario(const Scenario& scenario, const InjectedFault* fault);
// Plays the steps again without a reset: the same board, the same driver state.
RunRecord ReplayScenario(const Scenario& scenario);

// Index of the log line where the fault fired (its result is kInjectedCode), or -1.
int FiredAt(const RunRecord& run, const InjectedFault& fault);
// The step during which a log line was made.
std::size_t StepOfLine(const RunRecord& run, std::size_t line);

// Name of the driver function a log line records.
std::string CallName(const std::string& line);

// Every handler of the subsystem's notifications posted so far has returned: a marker
// message goes after them through the same window and is awaited (at most 10 s).
// Subsystems without a notification window return at once. False on time-out.
bool DrainNotifications(const char* board, int type, int element);

// Driver objects callers hold now.
struct Live {
  unsigned boards = 0, subsystems = 0, buffers = 0, lists = 0;
  unsigned Total() const { return boards + subsystems + buffers + lists; }
  std::string Text() const;
};
Live LiveObjects();

}  // namespace axi::faults
