// Channel lists over several boards ("SIM0/0:3,SIM1/0:1"): an item "BOARD/CHANNELS" names
// its board, and items without one belong to the board named before them (or to the
// command's board when none was named yet).
#ifndef AXI_TOOL_RECORD_BOARD_CHANNEL_LIST_H
#define AXI_TOOL_RECORD_BOARD_CHANNEL_LIST_H

#include <string>
#include <vector>

namespace axitool {

// One board's part of the list, its channels as text ("0:3,8") for ParseChannelList
// with that board's limits.
struct BoardChannelText {
  std::string board;
  std::string channels;
};

// Whether the list names a board anywhere.
bool NamesBoards(const std::string& text);

// The boards in the order first named; a board named twice keeps one entry, its items in
// the order given. A usage error for a board named without channels.
std::vector<BoardChannelText> SplitBoardChannelList(const std::string& text,
                                                    const std::string& defaultBoard);

}  // namespace axitool

#endif
