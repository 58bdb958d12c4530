#include "board_channel_list.h"

#include "channel_list.h"
#include "tool_error.h"

namespace axitool {

bool NamesBoards(const std::string& text) {
  return text.find('/') != std::string::npos;
}

std::vector<BoardChannels> ParseBoardChannelList(const std::string& text,
                                                 const std::string& defaultBoard) {
  std::vector<BoardChannels> boards;
  std::string board = defaultBoard;
  std::string items;   // the current board's items, joined again for ParseChannelList
  bool named = false;  // a board was named for them (so they may not be missing)
  const auto flush = [&] {
    if (items.empty() && !named) return;
    const std::vector<int> channels = ParseChannelList(items);
    BoardChannels* entry = nullptr;
    for (BoardChannels& b : boards) {
      if (b.board == board) entry = &b;
    }
    if (entry == nullptr) {
      boards.push_back({board, {}});
      entry = &boards.back();
    }
    entry->channels.insert(entry->channels.end(), channels.begin(), channels.end());
    items.clear();
  };
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t slash = item.find('/');
    if (slash != std::string::npos) {
      flush();
      board = item.substr(0, slash);
      named = true;
      item = item.substr(slash + 1);
      if (board.empty() || item.find('/') != std::string::npos) {
        ThrowUsage("channel list \"" + text + "\": write BOARD/CHANNELS, e.g. SIM0/0:3,SIM1/0:1");
      }
    }
    items += (items.empty() ? "" : ",") + item;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  flush();
  return boards;
}

}  // namespace axitool
