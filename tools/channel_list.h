// Channel lists as the user writes them ("0:3,8"): checked strictly here, so a typing
// mistake is refused with a message instead of selecting unexpected channels.
#ifndef AXI_TOOL_CHANNEL_LIST_H
#define AXI_TOOL_CHANNEL_LIST_H

#include <string>
#include <vector>

namespace axitool {

// The largest channel number a list may name (six digits).
constexpr int kMaxChannelNumber = 999999;

// What a list is checked against while it is read, before any range is expanded, so a
// long or wide list is refused without the memory its expansion would take.
struct ChannelLimits {
  int channelCount = 0;       // channels of the subsystem (0: not known)
  int listSize = 0;           // longest list it takes (0: not known, then kMaxListSize)
  std::string subsystemName;  // for messages
};

// The longest list the tool reads when the subsystem does not say.
constexpr int kMaxListSize = 4096;

// Channel numbers in the order given; items are N or LOW:HIGH with LOW <= HIGH, joined by
// commas. Throws a usage error naming the item that is wrong, a channel the subsystem does
// not have, or the list size that a list goes past.
std::vector<int> ParseChannelList(const std::string& text, const ChannelLimits& limits = {});

// The list in the library's channel-string form ("0,1,2,3,8").
std::string ChannelString(const std::vector<int>& channels);

// Throws a usage error when a channel is not below `channelCount` (0: not known).
void CheckChannelsExist(const std::vector<int>& channels, int channelCount,
                        const std::string& subsystemName);

}  // namespace axitool

#endif
