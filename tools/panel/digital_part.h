// The page's digital ports: input ports read every 50 ms and sent when they change, output
// ports written when a line is toggled. All on one thread; the end of the page puts the
// output ports it wrote back to 0.
#ifndef AXI_TOOL_PANEL_DIGITAL_PART_H
#define AXI_TOOL_PANEL_DIGITAL_PART_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board_catalogue.h"
#include "messages.h"
#include "task.h"
#include "task_thread.h"

namespace axitool::panel {

class DigitalPart {
 public:
  DigitalPart(Outbox& outbox, std::string board, const std::vector<SubsystemDescription>& ports);
  ~DigitalPart();

  // Checks the element and the value against the port's lines (usage errors), then writes.
  void Write(int element, unsigned long long value);

 private:
  struct Port {
    SubsystemDescription d;
    std::unique_ptr<Task> task;  // opened on the thread
    long long last = -1;         // input: last value sent
    bool written = false;        // output: written by the page
  };
  void ReadInputs();  // on the thread
  Task& Open(Port& port);

  Outbox& outbox_;
  std::string board_;
  std::map<int, Port> inputs_, outputs_;  // by element; used on the thread only after setup
  bool failed_ = false;                   // an input read failed: reported once, then no more polls
  TaskThread thread_;                     // last: ends first
};

}  // namespace axitool::panel

#endif
