// `axi boards` (a short listing) and `axi info` (what each subsystem offers, as text or
// as the JSON documented in docs/tool.md).
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "axi/axi.h"
#include "board_catalogue.h"
#include "board_json.h"
#include "commands.h"
#include "number_format.h"

namespace axitool {

namespace {

// Written as "format" at the top of the JSON, so that a reader can tell which layout it has.
constexpr int kInfoFormatVersion = 1;

std::string RangeText(const std::pair<double, double>& range) {
  return Number(range.first) + ".." + Number(range.second) + " V";
}

// Shared by the text listing and the JSON, so both use the same words in the same order. Renaming
// one changes the JSON that scripts read.
std::vector<std::string> TriggerNames(const TriggerDescription& t) {
  std::vector<std::string> names;
  if (t.software) names.push_back("software");
  if (t.externalRising) names.push_back("external-rising");
  if (t.externalFalling) names.push_back("external-falling");
  if (t.thresholdRising) names.push_back("threshold-rising");
  if (t.thresholdFalling) names.push_back("threshold-falling");
  return names;
}

std::vector<std::string> InputNames(const SubsystemDescription& d) {
  std::vector<std::string> names;
  // Other subsystem types get an empty list, which drops the inputs line from the text and becomes
  // an empty array in the JSON.
  if (d.type != AXI_SS_ANALOG_INPUT) return names;
  if (d.singleEnded) names.push_back("single-ended");
  if (d.differential) names.push_back("differential");
  return names;
}

std::string Joined(const std::vector<std::string>& items, const char* separator = ", ") {
  std::string text;
  // The separator goes in front of an item once there is text before it, so none trails: 1, 2 and
  // 4 joined with a space give "1 2 4".
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

std::string SizeText(const SubsystemDescription& d) {
  std::string text;
  const bool port = d.type == AXI_SS_DIGITAL_INPUT || d.type == AXI_SS_DIGITAL_OUTPUT;
  // For a digital port the resolution is its number of lines, so 8 reads "8 lines" and the bit
  // width, encoding and channel count are left out.
  if (port) return std::to_string(d.resolution) + " lines";
  // The channel count appears for analog subsystems only. One with 16 channels and 12 bits starts
  // "16 channels, 12-bit"; a counter starts directly with its bit width.
  if (d.channels > 0 && (d.type == AXI_SS_ANALOG_INPUT || d.type == AXI_SS_ANALOG_OUTPUT)) {
    text = std::to_string(d.channels) + (d.channels == 1 ? " channel, " : " channels, ");
  }
  text += std::to_string(d.resolution) + "-bit";
  // Zero means that no encoding is known for the subsystem; the JSON shows it as null.
  if (d.encoding != 0) text += std::string(" ") + EncodingName(d.encoding);
  if (d.floatData) text += ", values as floats";
  return text;
}

// Prints one heading line and then a line for each property group that has something to show, so a
// missing line means the subsystem does not offer it. Gains share the line of the ranges and
// appear only when there are ranges.
void PrintSubsystem(const SubsystemDescription& d) {
  std::printf("  %s %d", TypeName(d.type), d.element);
  // A quadrature decoder is listed under its own element number, so the counter/timer element that
  // the driver uses is given beside it.
  if (d.type == AXI_SS_QUADRATURE_DECODER) std::printf(" (counter/timer %d)", d.driverElement);
  std::printf(": %s\n", SizeText(d).c_str());
  if (!d.ranges.empty()) {
    std::vector<std::string> ranges;
    for (const auto& range : d.ranges) ranges.push_back(RangeText(range));
    std::printf("    ranges: %s", Joined(ranges).c_str());
    if (!d.gains.empty()) {
      std::vector<std::string> gains;
      for (double gain : d.gains) gains.push_back(Number(gain));
      std::printf("; gains: %s", Joined(gains, " ").c_str());
    }
    std::printf("\n");
  }
  const std::vector<std::string> inputs = InputNames(d);
  if (!inputs.empty()) {
    std::printf("    inputs: %s; channel list up to %d entries\n", Joined(inputs).c_str(),
                d.channelListSize);
  }
  if (d.clock.present) {
    std::printf("    clock: %s Hz to %s Hz (base %s Hz)\n", Number(d.clock.min).c_str(),
                Number(d.clock.max).c_str(), Number(d.clock.base).c_str());
  }
  const std::vector<std::string> triggers = TriggerNames(d.triggers);
  if (!triggers.empty()) {
    std::printf("    triggers: %s", Joined(triggers).c_str());
    if (d.triggers.thresholdRising || d.triggers.thresholdFalling) {
      // A missing list of threshold channels is a case of its own, not an empty list: the
      // threshold then applies to channel 0 through the board's DAC. The JSON keeps the
      // distinction by writing null.
      if (d.thresholdChannels) {
        std::vector<std::string> channels;
        for (int c : *d.thresholdChannels) channels.push_back(std::to_string(c));
        std::printf(" (threshold on channels %s)", Joined(channels, " ").c_str());
      } else {
        std::printf(" (threshold on channel 0 through the board's DAC)");
      }
    }
    std::printf("\n");
  }
  std::vector<std::string> runs;
  if (d.continuous) runs.push_back("clocked");
  if (d.singleValue) runs.push_back("single values");
  if (d.simultaneousStart) runs.push_back("simultaneous start");
  if (d.triggeredScan) {
    runs.push_back("triggered scan (up to " + std::to_string(d.largestTriggeredScanCount) +
                   " scans)");
  }
  if (!runs.empty()) std::printf("    runs: %s\n", Joined(runs).c_str());
}

void PrintBoard(const BoardDescription& board) {
  std::printf("%s: %s, %s", board.name.c_str(), board.model.c_str(), board.text.c_str());
  if (!board.text2.empty()) std::printf(" (%s)", board.text2.c_str());
  std::printf(", serial %lld\n", board.serial);
  for (const SubsystemDescription& d : board.subsystems) PrintSubsystem(d);
}

}  // namespace

// Builds the object with a fixed set of keys: what a subsystem lacks is mostly null or an empty
// array instead of a missing key, so a reader can look keys up without testing first. The
// exceptions are counterElement and measureEdges, which are present for quadrature decoders and
// counter/timers respectively.
nlohmann::json SubsystemJson(const SubsystemDescription& d) {
  using nlohmann::json;
  json s;
  s["type"] = TypeJsonName(d.type);
  s["element"] = d.element;
  if (d.type == AXI_SS_QUADRATURE_DECODER) s["counterElement"] = d.driverElement;
  s["channels"] = d.channels;
  s["resolution"] = d.resolution;
  // Both arms are wrapped in json because a conditional expression needs one common type, and a
  // string and null have none that fits.
  s["encoding"] = d.encoding != 0 ? json(EncodingName(d.encoding)) : json(nullptr);
  // Created as an array explicitly, since a default json value is null and a subsystem without
  // ranges would then print null instead of []. Each range becomes a pair such as [-10.0, 10.0].
  json ranges = json::array();
  for (const auto& [low, high] : d.ranges) ranges.push_back({low, high});
  s["ranges"] = ranges;
  s["gains"] = d.gains.empty() ? json(nullptr) : json(d.gains);
  s["inputs"] = InputNames(d);
  s["channelListSize"] = d.channelListSize;
  if (d.clock.present) {
    // The library turns a list of pairs that each start with a string into an object, so this
    // yields named members and a nested flags object.
    s["clock"] = {
        {"min", d.clock.min},
        {"max", d.clock.max},
        {"base", d.clock.base},
        {"dividerMin", d.clock.dividerMin},
        {"dividerMax", d.clock.dividerMax},
        {"flags", {{"24", d.clock.flag24}, {"25", d.clock.flag25}, {"99", d.clock.flag99}}}};
  } else {
    s["clock"] = nullptr;
  }
  s["triggers"] = TriggerNames(d.triggers);
  s["triggerFlags"] = {
      {"21", d.triggers.flag21}, {"119", d.triggers.flag119}, {"120", d.triggers.flag120}};
  s["thresholdChannels"] = d.thresholdChannels ? json(*d.thresholdChannels) : json(nullptr);
  s["clocked"] = d.continuous;
  s["singleValues"] = d.singleValue;
  s["buffering"] = d.buffering;
  s["simultaneousStart"] = d.simultaneousStart;
  // One key carries two facts: null means no triggered scan, and a number means it is offered with
  // up to that many scans.
  s["triggeredScan"] = d.triggeredScan ? json(d.largestTriggeredScanCount) : json(nullptr);
  s["floatData"] = d.floatData;
  if (d.type == AXI_SS_COUNTER_TIMER) s["measureEdges"] = d.measureEdges;
  return s;
}

nlohmann::json BoardJson(const BoardDescription& board) {
  nlohmann::json b;
  b["name"] = board.name;
  b["model"] = board.model;
  b["text"] = board.text;
  b["text2"] = board.text2;
  b["serial"] = board.serial;
  b["subsystems"] = nlohmann::json::array();
  for (const SubsystemDescription& d : board.subsystems)
    b["subsystems"].push_back(SubsystemJson(d));
  return b;
}

void AddBoardsCommand(CLI::App& app) {
  auto* command = app.add_subcommand("boards", "List the installed boards (name, model, text)");
  command->callback([] {
    const std::vector<std::string> names = BoardNames();
    std::printf("%zu board%s\n", names.size(), names.size() == 1 ? "" : "s");
    for (const std::string& name : names) {
      const BoardDescription board = DescribeBoardTexts(name);
      // The widths are minimums: a name longer than 8 characters is printed whole and pushes the
      // later columns to the right.
      std::printf("  %-8s %-8s %s\n", board.name.c_str(), board.model.c_str(), board.text.c_str());
    }
  });
}

void AddInfoCommand(CLI::App& app) {
  struct Options {
    std::string board;
    bool json = false;
  };
  // The callback runs during parsing, after this function has returned, so the options must be
  // static; that is also why the lambda can use them without a capture.
  static Options options;
  auto* command = app.add_subcommand(
      "info",
      "Show what a board offers: model, serial and, per subsystem, channels, resolution, "
      "ranges, gains, clock limits and triggers");
  command->add_option("board", options.board, "Board name (default: every board)");
  command->add_flag("--json", options.json, "Print JSON (format: docs/tool.md)");
  command->callback([] {
    // Every requested board is described before anything is printed, so an error in a later board
    // does not leave half a listing or broken JSON on standard output.
    std::vector<BoardDescription> boards;
    if (options.board.empty()) {
      for (const std::string& name : BoardNames()) boards.push_back(DescribeBoard(name));
    } else {
      boards.push_back(DescribeBoard(options.board));
    }
    if (options.json) {
      nlohmann::json root;
      root["format"] = kInfoFormatVersion;
      // Set up as an array first, so that with no boards the output still holds "boards": []
      // rather than lacking the key.
      root["boards"] = nlohmann::json::array();
      for (const BoardDescription& board : boards) root["boards"].push_back(BoardJson(board));
      std::printf("%s\n", root.dump(2).c_str());
      return;
    }
    for (std::size_t i = 0; i < boards.size(); ++i) {
      // The blank line goes between boards, not after the last one.
      if (i > 0) std::printf("\n");
      PrintBoard(boards[i]);
    }
  });
}

}  // namespace axitool
