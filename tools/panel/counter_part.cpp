/*
 * Keeps one task for each counter that is switched on and sends its readings to the page at a
 * fixed interval. SetMode checks the request on the caller's thread and posts Apply; Apply and the
 * periodic ReadAll both run on the part's thread, so tasks and modes need no lock. A counter
 * without a task is off, and ReadAll passes over it.
 */
#include "counter_part.h"

#include <chrono>
#include <utility>

#include "axi/axi.h"
#include "tool_error.h"

namespace axitool::panel {

namespace {

constexpr double kReadTimeout = 1.0;

}  // namespace

CounterPart::CounterPart(Outbox& outbox, std::string board,
                         const std::vector<SubsystemDescription>& counters)
    : outbox_(outbox),
      board_(std::move(board)),
      counters_([&] {
        std::map<int, Counter> m;
        // Indexing creates the entry, off and without a task; other subsystem types are skipped.
        // No key is added or removed later, so SetMode can look an element up from another thread.
        for (const SubsystemDescription& d : counters)
          if (d.type == AXI_SS_COUNTER_TIMER) m[d.element];
        return m;
      }()),
      thread_([this] { ReadAll(); }, std::chrono::milliseconds(200)) {}

CounterPart::~CounterPart() {
  // Tasks are released on the thread that reads them, so no read can be using one at that moment.
  thread_.Post([this] {
    for (auto& [element, counter] : counters_) {
      if (counter.task) AxiSubsystemStop(counter.task->Handle(), AXI_STOP_ABORT);
      counter.task.reset();
    }
  });
}

void CounterPart::SetMode(int element, const std::string& mode) {
  if (counters_.find(element) == counters_.end()) {
    ThrowUsage(SubsystemName(board_, AXI_SS_COUNTER_TIMER, element) + " does not exist");
  }
  if (mode != "off" && mode != "count" && mode != "frequency" && mode != "period") {
    ThrowUsage("a counter counts, measures frequency or period, or is off; not \"" + mode + "\"");
  }
  thread_.Post([this, element, mode] { Apply(element, mode); });
}

void CounterPart::Apply(int element, const std::string& mode) {
  Counter& counter = counters_.at(element);
  // The old task goes before a new one opens the same element, and the mode reads "off" until the
  // new one is accepted.
  if (counter.task) AxiSubsystemStop(counter.task->Handle(), AXI_STOP_ABORT);
  counter.task.reset();
  counter.mode = "off";
  try {
    if (mode != "off") {
      counter.task = std::make_unique<Task>(board_, AXI_SS_COUNTER_TIMER, element);
      int* h = counter.task->Handle();
      // Whatever is neither count nor frequency becomes period, which relies on SetMode having
      // refused unknown modes.
      const int result = mode == "count" ? AxiSubsystemSetCtrCountMode(h, AXI_GATE_NONE)
                         : mode == "frequency"
                             ? AxiSubsystemSetCtrFreqMode(h, AXI_MEASURE_GATE_EDGES)
                             : AxiSubsystemSetCtrPeriodMode(h, AXI_MEASURE_GATE_EDGES);
      Check(result, ExitClass::kDevice, counter.task->Name() + " refused " + mode + " mode");
      counter.mode = mode;
    }
  } catch (const ToolError& e) {
    counter.task.reset();
    outbox_.SendText(ErrorMessage("counter " + std::to_string(element), e.what()));
  }
  // Sends the mode that took effect, not the one requested: "off" after a refusal.
  outbox_.SendText(
      nlohmann::json{{"type", "counter"}, {"element", element}, {"mode", counter.mode}}.dump());
}

void CounterPart::ReadAll() {
  for (auto& [element, counter] : counters_) {
    if (!counter.task) continue;
    double value = 0.0;
    const int result = AxiReadDblDataPt(&value, counter.task->Handle(), kReadTimeout);
    // A failed read switches the counter off, so the error is sent once and not every 200 ms; the
    // other counters are still read.
    if (result != AXI_OK) {
      outbox_.SendText(
          ErrorMessage("counter " + std::to_string(element),
                       "cannot read " + counter.task->Name() + " (" + ResultText(result) + ")"));
      AxiSubsystemStop(counter.task->Handle(), AXI_STOP_ABORT);
      counter.task.reset();
      counter.mode = "off";
      outbox_.SendText(
          nlohmann::json{{"type", "counter"}, {"element", element}, {"mode", "off"}}.dump());
      continue;
    }
    // Frequency and period measurements come in milliseconds.
    const double shown = counter.mode == "frequency" ? value * 1000.0
                         : counter.mode == "period"  ? value * 0.001
                                                     : value;
    outbox_.SendText(nlohmann::json{
        {"type", "counter"},
        {"element", element},
        {"mode", counter.mode},
        {"value", shown}}.dump());
  }
}

}  // namespace axitool::panel
