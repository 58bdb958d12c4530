#include "envelope.h"

#include <algorithm>
#include <cstring>

namespace axitool::panel {

namespace {

// Frame layout, little-endian:
//   u32 magic, u32 channels, u32 bins, u32 scans per bin,
//   f64 index of the first bin, f64 rate (Hz), f64 scans acquired so far,
//   f64 latest value per channel,
//   per bin, per channel: f32 min, f32 max, f64 sum, f64 sum of squares.
template <typename T>
unsigned char* Put(unsigned char* at, T value) {
  std::memcpy(at, &value, sizeof value);
  return at + sizeof value;
}

struct Segment {
  double min, max, sum, sumOfSquares;
};

// Four independent lanes so the compiler can keep several samples in flight (and use
// vector instructions) without reassociating a single running sum.
Segment SegmentStats(const double* x, unsigned n) {
  constexpr unsigned kLanes = 4;
  double mn[kLanes], mx[kLanes], s[kLanes] = {}, q[kLanes] = {};
  for (unsigned l = 0; l < kLanes; ++l) mn[l] = mx[l] = x[0];
  unsigned i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (unsigned l = 0; l < kLanes; ++l) {
      const double v = x[i + l];
      mn[l] = v < mn[l] ? v : mn[l];
      mx[l] = v > mx[l] ? v : mx[l];
      s[l] += v;
      q[l] += v * v;
    }
  }
  for (; i < n; ++i) {
    const double v = x[i];
    mn[0] = v < mn[0] ? v : mn[0];
    mx[0] = v > mx[0] ? v : mx[0];
    s[0] += v;
    q[0] += v * v;
  }
  Segment r{mn[0], mx[0], s[0], q[0]};
  for (unsigned l = 1; l < kLanes; ++l) {
    r.min = std::min(r.min, mn[l]);
    r.max = std::max(r.max, mx[l]);
    r.sum += s[l];
    r.sumOfSquares += q[l];
  }
  return r;
}

}  // namespace

Envelope::Envelope(unsigned channels, unsigned scansPerBin, std::size_t maxPendingBins)
    : channels_(std::max(1u, channels)),
      scansPerBin_(std::max(1u, scansPerBin)),
      maxPendingBins_(std::max<std::size_t>(1, maxPendingBins)),
      partial_(channels_),
      last_(channels_, 0.0) {
  pending_.reserve(maxPendingBins_ * channels_);
}

void Envelope::Reset() {
  pending_.clear();
  partialScans_ = 0;
  completedBins_ = 0;
}

void Envelope::SetScansPerBin(unsigned scansPerBin) {
  scansPerBin_ = std::max(1u, scansPerBin);
  Reset();
}

void Envelope::Add(const SampleBlock& block) {
  unsigned done = 0;
  while (done < block.scans) {
    const unsigned take = std::min(block.scans - done, scansPerBin_ - partialScans_);
    for (unsigned c = 0; c < channels_ && c < block.channels; ++c) {
      const Segment s =
          SegmentStats(block.data + static_cast<std::size_t>(c) * block.stride + done, take);
      BinStats& p = partial_[c];
      if (partialScans_ == 0) {
        p.min = static_cast<float>(s.min);
        p.max = static_cast<float>(s.max);
        p.sum = s.sum;
        p.sumOfSquares = s.sumOfSquares;
      } else {
        p.min = std::min(p.min, static_cast<float>(s.min));
        p.max = std::max(p.max, static_cast<float>(s.max));
        p.sum += s.sum;
        p.sumOfSquares += s.sumOfSquares;
      }
    }
    partialScans_ += take;
    done += take;
    if (partialScans_ == scansPerBin_) {
      if (pending_.size() >= maxPendingBins_ * channels_) {
        // Nobody took frames for a while: the older half goes at once, so dropping costs
        // nothing per bin.
        const std::size_t keep = (maxPendingBins_ / 2) * channels_;
        pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(keep));
      }
      pending_.insert(pending_.end(), partial_.begin(), partial_.end());
      ++completedBins_;
      partialScans_ = 0;
    }
  }
  if (block.scans > 0) {
    for (unsigned c = 0; c < channels_ && c < block.channels; ++c) {
      last_[c] = block.Value(c, block.scans - 1);
    }
  }
  scans_ += block.scans;
}

void Envelope::TakeFrame(double rate, std::vector<unsigned char>& frame) {
  const std::size_t bins = PendingBins();
  frame.resize(kFrameHeaderBytes + channels_ * sizeof(double) + bins * channels_ * kFrameBinBytes);
  unsigned char* at = frame.data();
  at = Put<uint32_t>(at, kFrameMagic);
  at = Put<uint32_t>(at, channels_);
  at = Put<uint32_t>(at, static_cast<uint32_t>(bins));
  at = Put<uint32_t>(at, scansPerBin_);
  at = Put<double>(at, static_cast<double>(FirstPendingBin()));
  at = Put<double>(at, rate);
  at = Put<double>(at, static_cast<double>(scans_));
  for (double v : last_) at = Put<double>(at, v);
  for (const BinStats& b : pending_) {
    at = Put<float>(at, b.min);
    at = Put<float>(at, b.max);
    at = Put<double>(at, b.sum);
    at = Put<double>(at, b.sumOfSquares);
  }
  pending_.clear();
}

}  // namespace axitool::panel
