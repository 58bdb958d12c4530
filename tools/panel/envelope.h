// Decimation of an analog-input stream into min/max envelope bins: each bin covers a fixed
// number of scans and keeps, per channel, the minimum, maximum, sum and sum of squares, so
// a one-sample glitch still shows and the page can give mean and RMS over any run of bins.
#ifndef AXI_TOOL_PANEL_ENVELOPE_H
#define AXI_TOOL_PANEL_ENVELOPE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sample_block.h"

namespace axitool::panel {

struct BinStats {
  float min = 0.0f;
  float max = 0.0f;
  double sum = 0.0;
  double sumOfSquares = 0.0;
};

class Envelope {
 public:
  // `maxPendingBins` bounds the memory when frames are not taken: the oldest bins go first.
  Envelope(unsigned channels, unsigned scansPerBin, std::size_t maxPendingBins);

  unsigned Channels() const { return channels_; }
  unsigned ScansPerBin() const { return scansPerBin_; }
  // Starts again with another bin width; the bins not yet taken are dropped.
  void SetScansPerBin(unsigned scansPerBin);

  void Add(const SampleBlock& block);

  std::size_t PendingBins() const { return pending_.size() / channels_; }
  uint64_t FirstPendingBin() const { return completedBins_ - PendingBins(); }
  uint64_t Scans() const { return scans_; }

  // The binary frame of the bins completed since the last one, at most the newest
  // `maxBins` of them (see the layout in envelope.cpp and the page's reader); then all
  // pending bins are forgotten.
  void TakeFrame(double rate, std::vector<unsigned char>& frame,
                 std::size_t maxBins = static_cast<std::size_t>(-1));

 private:
  void Reset();

  unsigned channels_;
  unsigned scansPerBin_;
  std::size_t maxPendingBins_;
  std::vector<BinStats> partial_;  // the bin being filled, one per channel
  unsigned partialScans_ = 0;
  std::vector<BinStats> pending_;  // completed bins, bin-major
  std::vector<double> last_;       // each channel's latest value
  uint64_t completedBins_ = 0;     // since the last reset
  uint64_t scans_ = 0;             // since the start
};

// Frame header fields, for the page and the tests.
constexpr uint32_t kFrameMagic = 0x31584541;  // "AEX1"
constexpr std::size_t kFrameHeaderBytes = 40;
constexpr std::size_t kFrameBinBytes = 24;  // per channel per bin

}  // namespace axitool::panel

#endif
