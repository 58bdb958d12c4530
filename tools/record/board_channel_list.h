// Channel lists over several boards ("SIM0/0:3,SIM1/0:1"): an item "BOARD/CHANNELS" names
// its board, and items without one belong to the board named before them (or to the
// command's board when none was named yet).
#ifndef AXI_TOOL_RECORD_BOARD_CHANNEL_LIST_H
#define AXI_TOOL_RECORD_BOARD_CHANNEL_LIST_H

#include <string>
#include <vector>

#include "analog_input_run.h"

namespace axitool {

// Whether the list names a board anywhere.
bool NamesBoards(const std::string& text);

// The boards in the order first named, each with its channels in the order given; a
// board named twice keeps one entry. Throws usage errors as ParseChannelList does.
std::vector<BoardChannels> ParseBoardChannelList(const std::string& text,
                                                 const std::string& defaultBoard);

}  // namespace axitool

#endif
