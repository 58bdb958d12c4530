// Channel lists as the user writes them ("0:3,8"): checked strictly here, so a typing
// mistake is refused with a message instead of selecting unexpected channels.
#ifndef AXI_TOOL_CHANNEL_LIST_H
#define AXI_TOOL_CHANNEL_LIST_H

#include <string>
#include <vector>

namespace axitool {

// Channel numbers in the order given; items are N or LOW:HIGH with LOW <= HIGH, joined by
// commas. Throws a usage error naming the item that is wrong.
std::vector<int> ParseChannelList(const std::string& text);

// The list in the library's channel-string form ("0,1,2,3,8").
std::string ChannelString(const std::vector<int>& channels);

// Throws a usage error when a channel is not below `channelCount` (0: not known).
void CheckChannelsExist(const std::vector<int>& channels, int channelCount,
                        const std::string& subsystemName);

}  // namespace axitool

#endif
