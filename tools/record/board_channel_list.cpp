/*
 * Splits a channel list at its commas and regroups the items by board, leaving the channel text
 * itself unparsed.
 */
#include "board_channel_list.h"

#include "tool_error.h"

namespace axitool {

bool NamesBoards(const std::string& text) {
  return text.find('/') != std::string::npos;
}

std::vector<BoardChannelText> SplitBoardChannelList(const std::string& text,
                                                    const std::string& defaultBoard) {
  std::vector<BoardChannelText> boards;
  std::string board = defaultBoard;
  // Joins the item to the current board's entry, or starts one at the end, which keeps the boards
  // in the order first named.
  const auto add = [&](const std::string& item) {
    for (BoardChannelText& b : boards) {
      if (b.board == board) {
        b.channels += "," + item;
        return;
      }
    }
    boards.push_back({board, item});
  };
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t slash = item.find('/');
    if (slash != std::string::npos) {
      // Stays set for the items that follow: "SIM0/0:3,8,SIM1/0:1" gives SIM0 "0:3,8" and SIM1
      // "0:1".
      board = item.substr(0, slash);
      item = item.substr(slash + 1);
      if (board.empty() || item.empty() || item.find('/') != std::string::npos) {
        ThrowUsage("channel list \"" + text + "\": write BOARD/CHANNELS, e.g. SIM0/0:3,SIM1/0:1");
      }
    }
    add(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return boards;
}

}  // namespace axitool
