/*
 * Polls digital input ports every 50 ms and writes output ports on request, with the device calls
 * for both on one task thread. The constructor sorts the port list by type into two maps. A poll
 * runs ReadInputs, opens a port's task on first use and sends changed values as "din" messages.
 * Write checks its arguments on the caller's thread, then posts the device access, which answers
 * with "dout" or an error message.
 */
#include "digital_part.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "axi/axi.h"
#include "tool_error.h"

namespace axitool::panel {

namespace {

constexpr double kPortTimeout = 1.0;  // accepted and not used by the port calls

// A resolution outside 1..32 counts as 32 lines, so the largest value in Write stays within 32
// bits: 8 lines give 255, 32 lines give 4294967295.
int Lines(const SubsystemDescription& d) {
  return d.resolution > 0 && d.resolution <= 32 ? d.resolution : 32;
}

}  // namespace

DigitalPart::DigitalPart(Outbox& outbox, std::string board,
                         const std::vector<SubsystemDescription>& ports)
    : outbox_(outbox),
      board_(std::move(board)),
      inputs_([&] {
        std::map<int, Port> m;
        for (const SubsystemDescription& d : ports)
          if (d.type == AXI_SS_DIGITAL_INPUT) m[d.element].d = d;
        return m;
      }()),
      outputs_([&] {
        std::map<int, Port> m;
        for (const SubsystemDescription& d : ports)
          if (d.type == AXI_SS_DIGITAL_OUTPUT) m[d.element].d = d;
        return m;
      }()),
      thread_([this] { ReadInputs(); }, std::chrono::milliseconds(50)) {}

DigitalPart::~DigitalPart() {
  thread_.Post([this] {
    for (auto& [element, port] : outputs_) {
      // Skipping unwritten ports keeps Open from creating a task just to zero a port the page left
      // alone.
      if (!port.written) continue;
      const unsigned zero = 0;
      AxiWriteU32DataPt(Open(port).Handle(), kPortTimeout, &zero);
    }
    for (auto& [element, port] : inputs_) port.task.reset();
    for (auto& [element, port] : outputs_) port.task.reset();
  });
}

Task& DigitalPart::Open(Port& port) {
  if (!port.task) port.task = std::make_unique<Task>(board_, port.d.type, port.d.element);
  return *port.task;
}

void DigitalPart::ReadInputs() {
  if (failed_) return;
  for (auto& [element, port] : inputs_) {
    try {
      double value = 0.0;
      Task& task = Open(port);
      Check(AxiReadDblDataPt(&value, task.Handle(), kPortTimeout), ExitClass::kDevice,
            "cannot read " + task.Name());
      // The library hands the port over as a signed 32-bit number.
      const long long port32 = static_cast<uint32_t>(static_cast<int32_t>(value));
      // The value lies in 0..4294967295, so the initial last of -1 matches no reading and the
      // first one is sent even if it is 0. A reading of -1.0 arrives here as 4294967295.
      if (port32 != port.last) {
        port.last = port32;
        outbox_.SendText(nlohmann::json{
            {"type", "din"}, {"element", element}, {"lines", Lines(port.d)}, {"value", port32}}
                             .dump());
      }
    } catch (const ToolError& e) {
      outbox_.SendText(ErrorMessage("digital input", e.what()));
      port.task.reset();
      failed_ = true;
    }
  }
}

void DigitalPart::Write(int element, unsigned long long value) {
  const auto it = outputs_.find(element);
  if (it == outputs_.end()) {
    ThrowUsage(SubsystemName(board_, AXI_SS_DIGITAL_OUTPUT, element) + " does not exist");
  }
  const int lines = Lines(it->second.d);
  const unsigned long long largest = lines >= 64 ? ~0ull : (1ull << lines) - 1;
  if (value > largest) {
    ThrowUsage("port value " + std::to_string(value) + " does not fit the " +
               std::to_string(lines) + " lines of " +
               SubsystemName(board_, AXI_SS_DIGITAL_OUTPUT, element));
  }
  // Captured by value because Write may return before this runs; a device error therefore goes to
  // the page through the outbox, not to the caller.
  thread_.Post([this, element, value, lines] {
    Port& port = outputs_.at(element);
    try {
      Task& task = Open(port);
      const unsigned v = static_cast<unsigned>(value);
      Check(AxiWriteU32DataPt(task.Handle(), kPortTimeout, &v), ExitClass::kDevice,
            "cannot write " + task.Name());
      port.written = true;
      outbox_.SendText(nlohmann::json{
          {"type", "dout"},
          {"element", element},
          {"lines", lines},
          {"value", value}}.dump());
    } catch (const ToolError& e) {
      outbox_.SendText(ErrorMessage("digital output", e.what()));
      // Dropping the task makes the next Write to this port open a new one.
      port.task.reset();
    }
  });
}

}  // namespace axitool::panel
