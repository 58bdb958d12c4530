// What the panel's parts share for talking to the page: the outbox they send through (any
// thread), the error of a malformed message, field readers for the page's JSON commands,
// and the refusal message a page shows as code and text.
#ifndef AXI_TOOL_PANEL_MESSAGES_H
#define AXI_TOOL_PANEL_MESSAGES_H

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace axitool::panel {

using Clock = std::chrono::steady_clock;

// Messages to one page. Thread-safe: the task threads send through it.
class Outbox {
 public:
  virtual ~Outbox() = default;
  virtual void SendText(std::string text) = 0;
  // Whether the last envelope frame is still going out: the one stream of a page waits for
  // it before it takes the next, so a slow page gets fewer, larger frames instead of a
  // growing queue.
  virtual bool FrameInFlight() = 0;
  // An envelope frame whose oldest sample arrived at `oldest`; the vector is taken.
  virtual void SendFrame(std::vector<unsigned char>& frame, Clock::time_point oldest) = 0;
};

// A message the panel does not understand: the connection is closed with this reason.
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fields of a command; a missing field or one of the wrong type is a ProtocolError.
double NumberField(const nlohmann::json& message, const char* name);
int IntegerField(const nlohmann::json& message, const char* name);
std::string TextField(const nlohmann::json& message, const char* name);
std::vector<int> IntegerListField(const nlohmann::json& message, const char* name,
                                  std::size_t maxSize);

// {"type":"error","where":...,"code":N,"text":...}: a refusal or a library error. The code
// is the library's result code found in the message ("error 1004: Timeout"), else 0.
std::string ErrorMessage(const std::string& where, const std::string& text);

}  // namespace axitool::panel

#endif
