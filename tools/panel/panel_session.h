// One page's session: it reads the page's JSON commands (on the server's thread), checks
// them and hands them to the parts, each of which makes its library calls on a thread of
// its own. Ending the session stops every run and leaves the board idle.
#ifndef AXI_TOOL_PANEL_PANEL_SESSION_H
#define AXI_TOOL_PANEL_PANEL_SESSION_H

#include <map>
#include <memory>
#include <string>

#include "ai_stream.h"
#include "analog_output_part.h"
#include "board_catalogue.h"
#include "counter_part.h"
#include "digital_part.h"
#include "messages.h"

namespace axitool::panel {

class PanelSession {
 public:
  PanelSession(Outbox& outbox, std::string defaultBoard);
  ~PanelSession();

  // One text message of the page. ProtocolError for a malformed one (nothing changed);
  // refusals and library errors go to the page as error messages.
  void Handle(const std::string& text);

 private:
  void Dispatch(const std::string& command, const nlohmann::json& message);
  void OpenBoard(const std::string& board);  // stops what runs on the board before
  void CloseBoard();
  AnalogOutputPart& Output(int element);

  Outbox& outbox_;
  std::string defaultBoard_;
  std::string board_;
  BoardDescription description_;
  std::unique_ptr<AiStream> ai_;
  std::map<int, std::unique_ptr<AnalogOutputPart>> outputs_;
  std::unique_ptr<DigitalPart> digital_;
  std::unique_ptr<CounterPart> counters_;
};

}  // namespace axitool::panel

#endif
