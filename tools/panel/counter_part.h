// The page's counter/timers: each in one mode at a time (count, frequency or period),
// read every 200 ms on the part's thread and sent to the page.
#ifndef AXI_TOOL_PANEL_COUNTER_PART_H
#define AXI_TOOL_PANEL_COUNTER_PART_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board_catalogue.h"
#include "messages.h"
#include "task.h"
#include "task_thread.h"

namespace axitool::panel {

class CounterPart {
 public:
  CounterPart(Outbox& outbox, std::string board, const std::vector<SubsystemDescription>& counters);
  ~CounterPart();

  // mode: "off", "count", "frequency", "period"; usage errors for an unknown one.
  void SetMode(int element, const std::string& mode);

 private:
  struct Counter {
    std::string mode = "off";
    std::unique_ptr<Task> task;
  };
  void ReadAll();  // on the thread
  void Apply(int element, const std::string& mode);

  Outbox& outbox_;
  std::string board_;
  std::map<int, Counter> counters_;  // by element; the map's shape is fixed at construction
  TaskThread thread_;                // last: ends first
};

}  // namespace axitool::panel

#endif
