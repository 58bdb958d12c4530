/*
 * Turns a page's JSON text into calls on the parts that drive a board: the analog input stream,
 * one output part per analog output element, the digital ports and the counters. Handle() parses a
 * message and Dispatch() reads the command's fields, checks them and calls the part. The parts are
 * given the outbox that the session itself answers through. They are created by OpenBoard() and
 * destroyed by CloseBoard(), and an empty board_ means that no board is open, so "hello" or
 * "board" has to come before the other commands.
 */
#include "panel_session.h"

#include <utility>

#include "axi/axi.h"
#include "board_json.h"
#include "tool_error.h"

namespace axitool::panel {

namespace {

constexpr std::size_t kMaxChannels = 256;

// The result points into `board.subsystems`, so it must not be kept once that description is
// replaced, as OpenBoard() does with description_. Null when the board has no such element.
const SubsystemDescription* Find(const BoardDescription& board, int type, int element) {
  for (const SubsystemDescription& d : board.subsystems)
    if (d.type == type && d.element == element) return &d;
  return nullptr;
}

}  // namespace

PanelSession::PanelSession(Outbox& outbox, std::string defaultBoard)
    : outbox_(outbox), defaultBoard_(std::move(defaultBoard)) {}

PanelSession::~PanelSession() {
  CloseBoard();
}

// Clearing board_ is what makes later commands fail with "choose a board first" instead of
// reaching the null parts. Does no harm when nothing is open. description_ keeps its old content,
// so read it only after the board check.
void PanelSession::CloseBoard() {
  ai_.reset();
  outputs_.clear();
  digital_.reset();
  counters_.reset();
  board_.clear();
}

void PanelSession::OpenBoard(const std::string& board) {
  // The old parts go before the new ones are made, also when the same board is chosen again.
  CloseBoard();
  // If this throws, board_ is still empty and the session stays without a board.
  description_ = DescribeBoard(board);
  board_ = board;
  std::vector<SubsystemDescription> ports, counters;
  for (const SubsystemDescription& d : description_.subsystems) {
    if (d.type == AXI_SS_DIGITAL_INPUT || d.type == AXI_SS_DIGITAL_OUTPUT) ports.push_back(d);
    if (d.type == AXI_SS_COUNTER_TIMER) counters.push_back(d);
  }
  ai_ = std::make_unique<AiStream>(outbox_);
  digital_ = std::make_unique<DigitalPart>(outbox_, board_, ports);
  counters_ = std::make_unique<CounterPart>(outbox_, board_, counters);
  outbox_.SendText(nlohmann::json{{"type", "board"}, {"board", BoardJson(description_)}}.dump());
}

// Makes the part for an element at its first use and keeps it in outputs_ until the board is
// closed. It looks the element up in description_, so callers check first that a board is open.
AnalogOutputPart& PanelSession::Output(int element) {
  auto it = outputs_.find(element);
  if (it != outputs_.end()) return *it->second;
  const SubsystemDescription* d = Find(description_, AXI_SS_ANALOG_OUTPUT, element);
  if (d == nullptr)
    ThrowUsage(SubsystemName(board_, AXI_SS_ANALOG_OUTPUT, element) + " does not exist");
  return *outputs_.emplace(element, std::make_unique<AnalogOutputPart>(outbox_, board_, *d))
              .first->second;
}

void PanelSession::Handle(const std::string& text) {
  // With false as the third argument the parser returns a discarded value for bad JSON instead of
  // throwing.
  const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded()) throw ProtocolError("the message is not JSON");
  if (!message.is_object()) throw ProtocolError("the message is not a JSON object");
  const std::string command = TextField(message, "cmd");
  // Only the dispatch is covered: by now the command's name is known, and the error message
  // carries it back to the page.
  try {
    Dispatch(command, message);
  } catch (const ToolError& e) {
    outbox_.SendText(ErrorMessage(command, e.what()));
  }
}

void PanelSession::Dispatch(const std::string& command, const nlohmann::json& m) {
  if (command == "hello") {
    outbox_.SendText(nlohmann::json{{"type", "boards"}, {"boards", BoardNames()}}.dump());
    // A repeated "hello" reopens the default board, which ends whatever was running.
    OpenBoard(ResolveBoard(defaultBoard_));
    return;
  }
  if (command == "board") {
    const std::string name = TextField(m, "name");
    OpenBoard(ResolveBoard(name.empty() ? defaultBoard_ : name));
    return;
  }
  // Every other command acts on the open board.
  static const char* const kCommands[] = {"ai.start",     "ai.stop",    "ai.window", "ao.dc",
                                          "ao.wave",      "ao.stop",    "dout",      "counter",
                                          "record.start", "record.stop"};
  // The chain of branches below has no final else, so a name added to kCommands without a branch
  // would be accepted and do nothing.
  bool known = false;
  for (const char* c : kCommands) known = known || command == c;
  if (!known) throw ProtocolError("unknown command \"" + command + "\"");
  // Each command reads all its fields before it acts: a malformed one changes nothing.
  const auto requireBoard = [this] {
    if (board_.empty()) ThrowUsage("choose a board first");
  };

  if (command == "ai.start") {
    AiSettings s;
    s.board = board_;
    s.channels = IntegerListField(m, "channels", kMaxChannels);
    s.rangeMin = NumberField(m, "rangeMin");
    s.rangeMax = NumberField(m, "rangeMax");
    s.gain = IntegerField(m, "gain");
    s.rate = NumberField(m, "rate");
    s.window = NumberField(m, "window");
    requireBoard();
    if (s.window < 0.01 || s.window > 60.0) ThrowUsage("the window is 10 ms to 60 s");
    // Analog input is element 0 only; its description also supplies the resolution.
    const SubsystemDescription* d = Find(description_, AXI_SS_ANALOG_INPUT, 0);
    if (d == nullptr) ThrowUsage(board_ + " has no analog input");
    s.model = description_.model;
    s.resolution = d->resolution;
    ai_->Start(s, *d);
  } else if (command == "ai.stop") {
    requireBoard();
    ai_->Stop();
  } else if (command == "ai.window") {
    const double seconds = NumberField(m, "seconds");
    requireBoard();
    if (seconds < 0.01 || seconds > 60.0) ThrowUsage("the window is 10 ms to 60 s");
    ai_->SetWindow(seconds);
  } else if (command == "ao.dc") {
    const int element = IntegerField(m, "element");
    const int channel = IntegerField(m, "channel");
    const double value = NumberField(m, "value");
    requireBoard();
    Output(element).SetDc(channel, value);
  } else if (command == "ao.wave") {
    const int element = IntegerField(m, "element");
    const int channel = IntegerField(m, "channel");
    WaveSettings w;
    w.shape = TextField(m, "shape");
    w.amplitude = NumberField(m, "amplitude");
    w.frequency = NumberField(m, "frequency");
    w.offset = NumberField(m, "offset");
    requireBoard();
    Output(element).StartWave(channel, w);
  } else if (command == "ao.stop") {
    const int element = IntegerField(m, "element");
    requireBoard();
    Output(element).Stop();
  } else if (command == "dout") {
    const int element = IntegerField(m, "element");
    const double value = NumberField(m, "value");
    requireBoard();
    // The range is tested first, so the cast to long long cannot overflow. The cast drops any
    // fraction: 2.5 becomes 2, which differs from 2.5 and is refused, while 4294967295 (32 bits
    // set) passes.
    if (value < 0 || value > 4294967295.0 ||
        value != static_cast<double>(static_cast<long long>(value))) {
      ThrowUsage("a port value is a whole number 0..4294967295");
    }
    digital_->Write(element, static_cast<unsigned long long>(value));
  } else if (command == "counter") {
    const int element = IntegerField(m, "element");
    const std::string mode = TextField(m, "mode");
    requireBoard();
    counters_->SetMode(element, mode);
  } else if (command == "record.start") {
    const std::string file = TextField(m, "file");
    requireBoard();
    ai_->StartRecording(file);
  } else if (command == "record.stop") {
    requireBoard();
    ai_->StopRecording();
  }
}

}  // namespace axitool::panel
