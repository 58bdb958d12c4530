// Data-type adapters: every read and write other than ReadDblData2D and WriteDblData2D is
// built on those two (or on the point forms a kind overrides), always through the virtual
// operations, so a kind gets every integer form of what it implements.
#include <cstdint>
#include <limits>
#include <vector>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "subsystem/subsystem.h"
#include "subsystem/truncation.h"

namespace axi {

namespace {

template <typename Integer>
void StoreTruncated(const double* values, Integer* out, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) out[i] = static_cast<Integer>(TruncatedBits(values[i]));
}

void RequireCount(int count) {
  if (count < 0) throw AxException(AXI_E_INVALID_NUMBER_OF_POINTS);
}

// Element count of a two-dimensional array; it must fit the scratch array's count.
int ElementCount(unsigned samplesPerChannel, unsigned channelCount) {
  const uint64_t count = static_cast<uint64_t>(samplesPerChannel) * channelCount;
  if (count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    throw AxException(AXI_E_READ_BUFFER_TOO_SMALL);
  }
  return static_cast<int>(count);
}

// The integer forms of a two-dimensional read: the values the double read delivered
// (never more than were asked for), truncated, and its counts. The arrays are
// channel-major, so a read of fewer samples than asked leaves a hole after each channel.
template <typename Integer>
void StoreRead2D(const double* values, unsigned samplesPerChannel, unsigned channelCount,
                 Integer* out, unsigned channels, unsigned samples, unsigned* channelsRead,
                 unsigned* samplesPerChannelRead) {
  const unsigned storedChannels = channels < channelCount ? channels : channelCount;
  const unsigned storedSamples = samples < samplesPerChannel ? samples : samplesPerChannel;
  for (unsigned c = 0; c < storedChannels; ++c) {
    const uint64_t first = static_cast<uint64_t>(c) * samplesPerChannel;
    StoreTruncated(values + first, out + first, storedSamples);
  }
  if (channelsRead != nullptr) *channelsRead = channels;
  if (samplesPerChannelRead != nullptr) *samplesPerChannelRead = samples;
}

// The integer forms of a one-dimensional read; `read` is -1 when the double read reported
// no count (it failed before reading).
template <typename Integer>
void StoreRead1D(const double* values, int asked, Integer* out, int read, int* countRead) {
  if (read < 0) return;
  if (read > asked) read = asked;
  if (read > 0) StoreTruncated(values, out, static_cast<uint64_t>(read));
  if (countRead != nullptr) *countRead = read;
}

// An integer two-dimensional read: the double read into the scratch array, then the
// integer store, which also runs when the read ends with a code after copying.
template <typename Integer>
void ReadInteger2D(AxSubsystem& subsystem, double* scratch, Integer* data,
                   unsigned samplesPerChannel, unsigned channelCount, double timeout,
                   unsigned char noWait, unsigned* channelsRead, unsigned* samplesPerChannelRead) {
  unsigned channels = 0;
  unsigned samples = 0;
  try {
    subsystem.ReadDblData2D(scratch, samplesPerChannel, channelCount, timeout, noWait, &channels,
                            &samples);
  } catch (const AxException&) {
    if (channels != 0) {
      StoreRead2D(scratch, samplesPerChannel, channelCount, data, channels, samples, channelsRead,
                  samplesPerChannelRead);
    }
    throw;
  }
  StoreRead2D(scratch, samplesPerChannel, channelCount, data, channels, samples, channelsRead,
              samplesPerChannelRead);
}

// The one-dimensional form of the same.
template <typename Integer>
void ReadInteger1D(AxSubsystem& subsystem, double* scratch, Integer* data, int count,
                   double timeout, unsigned char noWait, int* countRead) {
  int read = -1;
  try {
    subsystem.ReadDblData1D(scratch, count, timeout, noWait, &read);
  } catch (const AxException&) {
    StoreRead1D(scratch, count, data, read, countRead);
    throw;
  }
  StoreRead1D(scratch, count, data, read, countRead);
}

}  // namespace

void AxSubsystem::RequireOneChannel() const {
  if (m_ChannelList.Count() != 1) throw AxException(AXI_E_INVALID_NUMBER_OF_CHANNELS);
}

void AxSubsystem::RequireNarrowSamples() const {
  if (m_Resolution > 16) throw AxException(AXI_E_SAMPLES_WIDER_THAN_16_BITS);
}

double* AxSubsystem::GetScratch(int count) {
  if (count < 0) throw AxException(AXI_E_SCRATCH_BUFFER_INVALID);
  if (count != m_ScratchCount) {
    // Allocated before the old one goes, so a failed allocation leaves a usable state.
    std::unique_ptr<double[]> scratch(new double[static_cast<size_t>(count)]());
    m_Scratch = std::move(scratch);
    m_ScratchCount = count;
  } else if (!m_Scratch) {
    throw AxException(AXI_E_SCRATCH_BUFFER_INVALID);
  }
  return m_Scratch.get();
}

// ---- Reads ----

void AxSubsystem::ReadDblDataPt(double* value, double timeout) {
  RequireOneChannel();
  unsigned channels = 0;
  unsigned samples = 0;
  ReadDblData2D(value, 1, 1, timeout, 0, &channels, &samples);
}

void AxSubsystem::ReadDblData1D(double* data, int count, double timeout, unsigned char noWait,
                                int* countRead) {
  RequireOneChannel();
  RequireCount(count);
  unsigned channels = 0;
  unsigned samples = 0;
  const auto report = [&] {
    if (countRead != nullptr) *countRead = channels == 1 ? static_cast<int>(samples) : 0;
  };
  try {
    ReadDblData2D(data, static_cast<unsigned>(count), 1, timeout, noWait, &channels, &samples);
  } catch (const AxException&) {
    // A read that ends with a code after copying (a time-out, a gap) still says how much
    // it copied; one that failed before reading leaves the count alone.
    if (channels != 0) report();
    throw;
  }
  report();
}

void AxSubsystem::ReadU32DataPt(unsigned* value, double timeout) {
  RequireOneChannel();
  double* scratch = GetScratch(1);
  ReadDblDataPt(scratch, timeout);
  StoreTruncated(scratch, value, 1);
}

void AxSubsystem::ReadU32Data1D(unsigned* data, int count, double timeout, unsigned char noWait,
                                int* countRead) {
  RequireOneChannel();
  RequireCount(count);
  ReadInteger1D(*this, GetScratch(count), data, count, timeout, noWait, countRead);
}

void AxSubsystem::ReadU32Data2D(unsigned* data, unsigned samplesPerChannel, unsigned channelCount,
                                double timeout, unsigned char noWait, unsigned* channelsRead,
                                unsigned* samplesPerChannelRead) {
  double* scratch = GetScratch(ElementCount(samplesPerChannel, channelCount));
  ReadInteger2D(*this, scratch, data, samplesPerChannel, channelCount, timeout, noWait,
                channelsRead, samplesPerChannelRead);
}

void AxSubsystem::ReadU16DataPt(unsigned short* value, double timeout) {
  RequireOneChannel();
  RequireNarrowSamples();
  double* scratch = GetScratch(1);
  ReadDblDataPt(scratch, timeout);
  StoreTruncated(scratch, value, 1);
}

void AxSubsystem::ReadU16Data1D(unsigned short* data, int count, double timeout,
                                unsigned char noWait, int* countRead) {
  RequireOneChannel();
  RequireNarrowSamples();
  RequireCount(count);
  ReadInteger1D(*this, GetScratch(count), data, count, timeout, noWait, countRead);
}

void AxSubsystem::ReadU16Data2D(unsigned short* data, unsigned samplesPerChannel,
                                unsigned channelCount, double timeout, unsigned char noWait,
                                unsigned* channelsRead, unsigned* samplesPerChannelRead) {
  RequireNarrowSamples();
  double* scratch = GetScratch(ElementCount(samplesPerChannel, channelCount));
  ReadInteger2D(*this, scratch, data, samplesPerChannel, channelCount, timeout, noWait,
                channelsRead, samplesPerChannelRead);
}

// ---- Writes ----

void AxSubsystem::WriteDblDataPt(double timeout, double value) {
  RequireOneChannel();
  int discarded = 0;
  WriteDblData2D(timeout, &value, 1, 1, 0, &discarded);
}

void AxSubsystem::WriteDblData1D(double timeout, const double* data, unsigned count,
                                 int* queuedBuffers) {
  RequireOneChannel();
  WriteDblData2D(timeout, data, 1, count, 0, queuedBuffers);
}

namespace {

template <typename Integer>
std::vector<double> AsDoubles(const Integer* data, uint64_t count) {
  std::vector<double> values(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) values[i] = static_cast<double>(data[i]);
  return values;
}

}  // namespace

void AxSubsystem::WriteU32DataPt(double timeout, unsigned value) {
  RequireOneChannel();
  const double asDouble = static_cast<double>(value);
  int discarded = 0;
  WriteDblData2D(timeout, &asDouble, 1, 1, 0, &discarded);
}

void AxSubsystem::WriteU32Data1D(double timeout, const unsigned* data, unsigned count,
                                 int* queuedBuffers) {
  RequireOneChannel();
  const std::vector<double> values = AsDoubles(data, count);
  WriteDblData2D(timeout, values.data(), 1, count, 0, queuedBuffers);
}

void AxSubsystem::WriteU32Data2D(double timeout, const unsigned* data, unsigned channelCount,
                                 unsigned samplesPerChannel, unsigned char start,
                                 int* queuedBuffers) {
  const std::vector<double> values =
      AsDoubles(data, static_cast<uint64_t>(channelCount) * samplesPerChannel);
  WriteDblData2D(timeout, values.data(), channelCount, samplesPerChannel, start, queuedBuffers);
}

void AxSubsystem::WriteU16DataPt(double timeout, unsigned short value) {
  RequireOneChannel();
  RequireNarrowSamples();
  const double asDouble = static_cast<double>(value);
  int discarded = 0;
  WriteDblData2D(timeout, &asDouble, 1, 1, 0, &discarded);
}

void AxSubsystem::WriteU16Data1D(double timeout, const unsigned short* data, unsigned count,
                                 int* queuedBuffers) {
  RequireOneChannel();
  RequireNarrowSamples();
  const std::vector<double> values = AsDoubles(data, count);
  WriteDblData2D(timeout, values.data(), 1, count, 0, queuedBuffers);
}

void AxSubsystem::WriteU16Data2D(double timeout, const unsigned short* data, unsigned channelCount,
                                 unsigned samplesPerChannel, unsigned char start,
                                 int* queuedBuffers) {
  RequireNarrowSamples();
  const std::vector<double> values =
      AsDoubles(data, static_cast<uint64_t>(channelCount) * samplesPerChannel);
  WriteDblData2D(timeout, values.data(), channelCount, samplesPerChannel, start, queuedBuffers);
}

}  // namespace axi
