// A library task that closes itself: the one way the tool's commands hold a subsystem.
#ifndef AXI_TOOL_TASK_H
#define AXI_TOOL_TASK_H

#include <string>

#include "axi/axi.h"

namespace axitool {

class Task {
 public:
  // Opens `type`/`element` of `board`; a refusal becomes a device error that names the
  // subsystem and the library's code.
  Task(const std::string& board, int type, int element,
       int inputConfiguration = AXI_INPUT_SINGLE_ENDED);
  ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  int* Handle() { return &handle_; }
  const std::string& Name() const { return name_; }  // "analog input 0 of SIM0"

 private:
  int handle_ = 0;
  std::string name_;
};

}  // namespace axitool

#endif
