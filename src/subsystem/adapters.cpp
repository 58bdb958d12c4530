// Data-type adapters: every read and write other than ReadDblData2D and WriteDblData2D is
// built on those two (or on the point forms a kind overrides), always through the virtual
// operations, so a kind gets every integer form of what it implements.
#include <cstdint>
#include <limits>
#include <vector>

#include "axi/axi.h"
#include "subsystem/subsystem.h"
#include "subsystem/truncation.h"
#include "task/ax_exception.h"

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
// (never more than were asked for), truncated, and its counts.
template <typename Integer>
void StoreRead2D(const double* values, int asked, Integer* out, unsigned channels, unsigned samples,
                 unsigned* channelsRead, unsigned* samplesPerChannelRead) {
  uint64_t read = static_cast<uint64_t>(channels) * samples;
  if (read > static_cast<uint64_t>(asked)) read = static_cast<uint64_t>(asked);
  StoreTruncated(values, out, read);
  if (channelsRead != nullptr) *channelsRead = channels;
  if (samplesPerChannelRead != nullptr) *samplesPerChannelRead = samples;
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
  ReadDblData2D(data, static_cast<unsigned>(count), 1, timeout, noWait, &channels, &samples);
  if (countRead != nullptr) *countRead = channels == 1 ? static_cast<int>(samples) : 0;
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
  double* scratch = GetScratch(count);
  int read = 0;
  ReadDblData1D(scratch, count, timeout, noWait, &read);
  if (read > count) read = count;
  if (read > 0) StoreTruncated(scratch, data, static_cast<uint64_t>(read));
  if (countRead != nullptr) *countRead = read;
}

void AxSubsystem::ReadU32Data2D(unsigned* data, unsigned samplesPerChannel, unsigned channelCount,
                                double timeout, unsigned char noWait, unsigned* channelsRead,
                                unsigned* samplesPerChannelRead) {
  const int count = ElementCount(samplesPerChannel, channelCount);
  double* scratch = GetScratch(count);
  unsigned channels = 0;
  unsigned samples = 0;
  ReadDblData2D(scratch, samplesPerChannel, channelCount, timeout, noWait, &channels, &samples);
  StoreRead2D(scratch, count, data, channels, samples, channelsRead, samplesPerChannelRead);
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
  double* scratch = GetScratch(count);
  int read = 0;
  ReadDblData1D(scratch, count, timeout, noWait, &read);
  if (read > count) read = count;
  if (read > 0) StoreTruncated(scratch, data, static_cast<uint64_t>(read));
  if (countRead != nullptr) *countRead = read;
}

void AxSubsystem::ReadU16Data2D(unsigned short* data, unsigned samplesPerChannel,
                                unsigned channelCount, double timeout, unsigned char noWait,
                                unsigned* channelsRead, unsigned* samplesPerChannelRead) {
  RequireNarrowSamples();
  const int count = ElementCount(samplesPerChannel, channelCount);
  double* scratch = GetScratch(count);
  unsigned channels = 0;
  unsigned samples = 0;
  ReadDblData2D(scratch, samplesPerChannel, channelCount, timeout, noWait, &channels, &samples);
  StoreRead2D(scratch, count, data, channels, samples, channelsRead, samplesPerChannelRead);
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
