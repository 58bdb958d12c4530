// AxTask::SelectChannels: turns a channel string such as "0:3,8" into the subsystem's
// channel list. Items are separated by "," or ":"; a token followed by ":" is the low end
// of a range whose high end is the next token, and the separator after a range's high
// end only starts the next item. The subsystem turns each token into a channel number.
#include <cstdint>
#include <string>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "subsystem/subsystem.h"
#include "task/task.h"

namespace axi {

namespace {

struct Token {
  std::string text;
  size_t separator;  // position of the "," or ":" that ends it; npos at the end of the text
};

// The token at position: leading spaces and tabs skipped, trailing blanks kept.
Token TokenAt(const std::string& text, size_t position) {
  Token token;
  token.separator = position < text.size() ? text.find_first_of(",:", position) : std::string::npos;
  const size_t end = token.separator == std::string::npos ? text.size() : token.separator;
  size_t start = position;
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  if (start < end) token.text = text.substr(start, end - start);
  return token;
}

// A range may not take the selection beyond the driver's channel-list size, so a range
// such as 0:2147483647 is refused (AXI_E_INVALID_NUMBER_OF_CHANNELS) before it is added instead of
// exhausting memory. Single channels are not limited here: each needs a token of the host's text.
class EntryBudget {
 public:
  explicit EntryBudget(AxSubsystem& subsystem) : m_Subsystem(subsystem) {}

  void CheckRange(int64_t entries) {
    if (m_Limit < 0) {
      int largest = 0;
      ThrowOnVxError(vxDaGetCapability(m_Subsystem.Handle(), VX_CAP_CHANNEL_LIST_SIZE, &largest));
      m_Limit = largest < 0 ? 0 : largest;
    }
    if (m_Added + entries > m_Limit) throw AxException(AXI_E_INVALID_NUMBER_OF_CHANNELS);
  }
  void Added(int64_t entries) { m_Added += entries; }

 private:
  AxSubsystem& m_Subsystem;
  int64_t m_Limit = -1;  // VX_CAP_CHANNEL_LIST_SIZE, read at the first range
  int64_t m_Added = 0;
};

void AddChannels(AxSubsystem& subsystem, const std::string& text, int gain) {
  EntryBudget budget(subsystem);
  size_t position = 0;
  bool last = false;
  while (!last) {
    const Token lowToken = TokenAt(text, position);
    Trace("    CurChanStr = " + lowToken.text);
    const int low = subsystem.ParseChannelNumber(lowToken.text);
    Trace("    LowChan = ", low);
    int high = low;
    bool range = false;
    if (lowToken.separator == std::string::npos) {
      last = true;
    } else if (text[lowToken.separator] == ',') {
      position = lowToken.separator + 1;
    } else {
      range = true;
      const Token highToken = TokenAt(text, lowToken.separator + 1);
      Trace("    CurChanStr = " + highToken.text);
      high = subsystem.ParseChannelNumber(highToken.text);
      Trace("    HighChan = ", high);
      if (highToken.separator == std::string::npos) {
        last = true;
      } else {
        position = highToken.separator + 1;
      }
    }

    Trace("    AddChannel Loop");
    Trace("      LowChan = ", low);
    Trace("      HighChan = ", high);
    if (high < low) continue;  // an empty range is not an error
    const int64_t entries = static_cast<int64_t>(high) - low + 1;
    if (range) budget.CheckRange(entries);
    // A 64-bit counter, so a range ending at the largest channel number ends there.
    for (int64_t channel = low; channel <= high; ++channel) {
      Trace("        Adding Chan ", static_cast<int>(channel));
      subsystem.AddChannel(static_cast<int>(channel), static_cast<unsigned>(gain), false);
    }
    budget.Added(entries);
  }
}

}  // namespace

int AxTask::SelectChannels(int* channelCount, const char* channels, int gain, double rangeMin,
                           double rangeMax) {
  std::string text;
  try {
    if (channels == nullptr || channelCount == nullptr) {
      Trace("Entering AxTask::SelectChannels()");
      return AXI_E_INVALID_RESULT_POINTER;
    }
    text = channels;
  } catch (...) {
    return AXI_E_NO_MEMORY;
  }
  AxSubsystem* subsystem = m_AxSS.get();
  if (subsystem != nullptr) subsystem->ClearChannelList();
  try {
    Trace("Entering AxTask::SelectChannels()");
    Trace("    ChanStr = " + text);
    if (subsystem == nullptr) return AXI_E_SUBSYSTEM_NOT_OPEN;
    // Entries added before a failure stay in the list; the count is then not written.
    AddChannels(*subsystem, text, gain);
    subsystem->SetRange(rangeMin, rangeMax);
    *channelCount = subsystem->GetChannelCount();
    return 0;
  } catch (const AxException& exception) {
    return exception.Code();
  } catch (...) {
    return AXI_E_UNKNOWN;
  }
}

}  // namespace axi
