/*
 * Opens a library task in the constructor and closes it in the destructor. A refused open throws,
 * so a constructed Task starts out with an open subsystem.
 */
#include "task.h"

#include "board_catalogue.h"
#include "tool_error.h"
#include "vxdaapi.h"

namespace axitool {

Task::Task(const std::string& board, int type, int element, int inputConfiguration)
    : name_(SubsystemName(board, type, element)) {
  const int result = AxiCreateTask(&handle_, board.c_str(), type, element, inputConfiguration);
  if (result == AXI_OK) return;
  handle_ = 0;
  std::string what = "cannot open " + name_;
  try {
    // Looking up the note can itself throw, which must not replace the original refusal.
    if (result == VXE_NOT_SUPPORTED) what += ElementsNote(board, type);
  } catch (const ToolError&) {
    // The note is a help; the refusal itself is what counts.
  }
  if (result == AXI_E_NO_DIFFERENTIAL) what = name_ + " has no differential inputs";
  if (result == AXI_E_NO_SINGLE_ENDED) what = name_ + " has no single-ended inputs";
  // Throws here, since the success code has already returned.
  Check(result, ExitClass::kDevice, what);
}

Task::~Task() {
  if (handle_ != 0) AxiCloseTask(&handle_);
}

}  // namespace axitool
