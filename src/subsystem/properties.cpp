// Channel-list loading, gain changes and the property queries of AxSubsystem.
#include "axi/axi.h"
#include "base/ax_exception.h"
#include "subsystem/subsystem.h"

namespace axi {

// Copies the whole list to the driver in list order. The length is checked before anything is
// sent, so a list that is too long leaves the driver's list as it was.
void AxSubsystem::SetChannelList() {
  const int count = m_ChannelList.Count();
  const int largest = Capability(VX_CAP_CHANNEL_LIST_SIZE);
  const bool settableGains = Capability(VX_CAP_CHANNEL_LIST_GAIN) != 0;
  const bool settableFlags = Capability(VX_CAP_CHANNEL_LIST_FLAG) != 0;
  if (count > largest) throw AxException(AXI_E_INVALID_NUMBER_OF_CHANNELS);

  ThrowOnVxError(vxDaSetChannelListSize(m_Handle, static_cast<unsigned>(count)));
  for (int i = 0; i < count; ++i) {
    const ChannelEntry& entry = m_ChannelList.At(i);
    const unsigned position = static_cast<unsigned>(i);
    ThrowOnVxError(vxDaSetChannelListEntry(m_Handle, position, entry.Channel));
    // Gains and flags are sent only where the driver reports them settable; otherwise the entry's
    // values stay on this side and no error is raised.
    if (settableGains) ThrowOnVxError(vxDaSetChannelListGain(m_Handle, position, entry.Gain));
    if (settableFlags) {
      ThrowOnVxError(vxDaSetChannelListFlag(m_Handle, position, entry.Flag ? 1 : 0));
    }
  }
  // Forces a new vxDaConfig before the next single-value access; left Configured, the IfIdle
  // helpers would return early.
  m_State = SubsystemState::Idle;
}

// Does not stop at the first match, because a channel may stand in the list more than once. Each
// match gets the gain, and actualGain ends up with the last one's result. For a channel not in the
// list nothing is sent and actualGain is not written.
void AxSubsystem::SetChannelGain(int channel, double gain, double* actualGain) {
  const int count = m_ChannelList.Count();
  for (int i = 0; i < count; ++i) {
    ChannelEntry& entry = m_ChannelList.At(i);
    if (entry.Channel != channel) continue;
    const unsigned position = static_cast<unsigned>(i);
    double actual = 0.0;
    ThrowOnVxError(vxDaSetChannelListGain(m_Handle, position, gain));
    ThrowOnVxError(vxDaGetChannelListGain(m_Handle, position, &actual));
    // Keeps the gain the driver reports, not the requested one, so later uses of the entry work
    // with the value in effect.
    entry.Gain = actual;
    m_State = SubsystemState::Idle;
    if (actualGain != nullptr) *actualGain = actual;
  }
}

void AxSubsystem::ChannelListProperties(int* maxChannelListSize, int* channelCount) {
  int unused = 0;
  // A null pointer is replaced by a local, so the query still runs and its errors are still
  // thrown.
  ThrowOnVxError(vxDaGetCapability(m_Handle, VX_CAP_CHANNEL_LIST_SIZE,
                                   maxChannelListSize != nullptr ? maxChannelListSize : &unused));
  if (channelCount != nullptr) *channelCount = m_ChannelList.Count();
}

namespace {

// Belongs to one SubsystemProperties call; the driver calls back synchronously.
struct ValueEnumeration {
  int count = 0;
  unsigned index = 0;
  double first = 0.0;
  double second = 0.0;
};

// Called once per value. The index is one-based: with index 2 and three values, count goes 1, 2, 3
// and the second pair is kept.
int CollectValue(double first, double second, int64_t userValue) {
  auto* enumeration = reinterpret_cast<ValueEnumeration*>(static_cast<intptr_t>(userValue));
  ++enumeration->count;
  // Index 0 only counts. An index past the last value matches nothing, so the pair stays 0.0.
  if (enumeration->index != 0 && enumeration->index == static_cast<unsigned>(enumeration->count)) {
    enumeration->first = first;
    enumeration->second = second;
  }
  return 1;  // continue
}

}  // namespace

// Counts a capability's values and fetches one of them in a single pass, so a caller can ask for
// the count with index 0 and then for the values from 1 to count.
void AxSubsystem::SubsystemProperties(int capability, int* count, unsigned index, double* first,
                                      double* second) {
  ValueEnumeration enumeration;
  enumeration.index = index;
  ThrowOnVxError(
      vxDaEnumCapabilityValues(m_Handle, capability, &CollectValue,
                               static_cast<int64_t>(reinterpret_cast<intptr_t>(&enumeration))));
  if (count != nullptr) *count = enumeration.count;
  if (first != nullptr) *first = enumeration.first;
  if (second != nullptr) *second = enumeration.second;
}

}  // namespace axi
