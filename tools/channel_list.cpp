/*
 * Turns the text of a channel list into numbers and back, and refuses bad input by throwing a
 * usage error. ParseChannelList cuts the text at commas and an item at its first colon, then hands
 * the pieces to ChannelNumber, which trims and checks them. The limits are tested before a range
 * is expanded, so the result never outgrows the list size. CheckChannelsExist makes the same
 * upper-bound test on a finished list.
 */
#include "channel_list.h"

#include <cctype>
#include <cstdlib>

#include "strict_numbers.h"
#include "tool_error.h"

namespace axitool {

namespace {

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// At most six digits keep the value within int, so atoi cannot overflow. A sign, an inner space or
// an empty piece is refused: "0,,3" fails on its middle item. `list` serves the message alone.
int ChannelNumber(const std::string& token, const std::string& list) {
  const std::string number = Trimmed(token);
  bool digits = !number.empty() && number.size() <= 6;
  for (char c : number) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits) {
    ThrowUsage("channel list \"" + Shown(list) + "\": \"" + Shown(number) +
               "\" is not a channel number (write channels as 0:3,8)");
  }
  return std::atoi(number.c_str());
}

void CheckExists(int channel, const ChannelLimits& limits) {
  if (limits.channelCount > 0 && channel >= limits.channelCount) {
    ThrowUsage("channel " + std::to_string(channel) + " is not on " + limits.subsystemName +
               ", which has " +
               (limits.channelCount == 1
                    ? std::string("only channel 0")
                    : "channels 0.." + std::to_string(limits.channelCount - 1)));
  }
}

}  // namespace

std::vector<int> ParseChannelList(const std::string& text, const ChannelLimits& limits) {
  const int listSize = limits.listSize > 0 ? limits.listSize : kMaxListSize;
  // Counted up to the first channel past the size, so the message says "more than".
  const auto checkSize = [&](long long count) {
    if (count <= listSize) return;
    ThrowUsage("channel list \"" + Shown(text) + "\" holds more than " + std::to_string(listSize) +
               " channels; " +
               (limits.listSize > 0 ? limits.subsystemName + " takes at most "
                                    : std::string("the tool takes at most ")) +
               std::to_string(listSize) + " in one list");
  };

  std::vector<int> channels;
  long long count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) {
      const int channel = ChannelNumber(item, text);
      CheckExists(channel, limits);
      checkSize(++count);
      channels.push_back(channel);
    } else {
      const int low = ChannelNumber(item.substr(0, colon), text);
      // The second piece runs to the end of the item, so "1:2:3" leaves "2:3" here and is refused
      // as not a number.
      const int high = ChannelNumber(item.substr(colon + 1), text);
      if (high < low) {
        ThrowUsage("channel list \"" + Shown(text) + "\": the range " + Shown(Trimmed(item)) +
                   " runs backwards (write LOW:HIGH)");
      }
      // `low` is not above `high` at this point, so testing `high` covers the whole range.
      CheckExists(high, limits);
      // In "0:3,8" the range adds 3 - 0 + 1 = 4 and the 8 makes it 5. The test has to come before
      // the loop: "0:999999" would otherwise append a million numbers first.
      count += high - low + 1;
      checkSize(count);
      for (int c = low; c <= high; ++c) channels.push_back(c);
    }
    // Tested after the item is read, so a trailing comma yields one more, empty item, which is
    // refused.
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return channels;
}

std::string ChannelString(const std::vector<int>& channels) {
  std::string text;
  for (int c : channels) {
    if (!text.empty()) text += ',';
    text += std::to_string(c);
  }
  return text;
}

void CheckChannelsExist(const std::vector<int>& channels, int channelCount,
                        const std::string& subsystemName) {
  if (channelCount <= 0) return;
  for (int c : channels) {
    if (c >= channelCount) {
      ThrowUsage("channel " + std::to_string(c) + " is not on " + subsystemName + ", which has " +
                 (channelCount == 1 ? std::string("only channel 0")
                                    : "channels 0.." + std::to_string(channelCount - 1)));
    }
  }
}

}  // namespace axitool
