#include "envelope.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace axitool::panel {

namespace {

// Frame layout, little-endian:
//   u32 magic, u32 channels, u32 bins, u32 scans per bin,
//   f64 index of the first bin, f64 rate (Hz), f64 scans acquired so far,
//   f64 latest value per channel,
//   per bin, per channel: f32 min, f32 max, f64 sum, f64 sum of squares.
// Bins are numbered from the start (or the last change of width); a frame may leave out
// bins older than the page's window, so the next frame's first bin can lie further on.
template <typename T>
unsigned char* Put(unsigned char* at, T value) {
  std::memcpy(at, &value, sizeof value);
  return at + sizeof value;
}

struct Segment {
  double min, max, sum, sumOfSquares;
};

// Samples from..n-1 added one at a time: the whole segment without vectors, or the tail
// the vectors leave.
void AddSamples(Segment& r, const double* x, unsigned from, unsigned n) {
  for (unsigned i = from; i < n; ++i) {
    const double v = x[i];
    r.min = std::min(r.min, v);
    r.max = std::max(r.max, v);
    r.sum += v;
    r.sumOfSquares += v * v;
  }
}

#if defined(__SSE2__)
// Two vectors of two samples each, so four samples are in flight a step; the order of
// the additions is fixed, so the result does not depend on the compiler's choices.
Segment SegmentStats(const double* x, unsigned n) {
  __m128d mn0 = _mm_set1_pd(x[0]), mn1 = mn0, mx0 = mn0, mx1 = mn0;
  __m128d s0 = _mm_setzero_pd(), s1 = s0, q0 = s0, q1 = s0;
  unsigned i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128d a = _mm_loadu_pd(x + i), b = _mm_loadu_pd(x + i + 2);
    mn0 = _mm_min_pd(mn0, a);
    mn1 = _mm_min_pd(mn1, b);
    mx0 = _mm_max_pd(mx0, a);
    mx1 = _mm_max_pd(mx1, b);
    s0 = _mm_add_pd(s0, a);
    s1 = _mm_add_pd(s1, b);
    q0 = _mm_add_pd(q0, _mm_mul_pd(a, a));
    q1 = _mm_add_pd(q1, _mm_mul_pd(b, b));
  }
  double lanes[2];
  Segment r;
  _mm_storeu_pd(lanes, _mm_min_pd(mn0, mn1));
  r.min = std::min(lanes[0], lanes[1]);
  _mm_storeu_pd(lanes, _mm_max_pd(mx0, mx1));
  r.max = std::max(lanes[0], lanes[1]);
  _mm_storeu_pd(lanes, _mm_add_pd(s0, s1));
  r.sum = lanes[0] + lanes[1];
  _mm_storeu_pd(lanes, _mm_add_pd(q0, q1));
  r.sumOfSquares = lanes[0] + lanes[1];
  AddSamples(r, x, i, n);
  return r;
}
#else
Segment SegmentStats(const double* x, unsigned n) {
  Segment r{x[0], x[0], 0.0, 0.0};
  AddSamples(r, x, 0, n);
  return r;
}
#endif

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

void Envelope::TakeFrame(double rate, std::vector<unsigned char>& frame, std::size_t maxBins) {
  const std::size_t skipped = PendingBins() > maxBins ? PendingBins() - maxBins : 0;
  const std::size_t bins = PendingBins() - skipped;
  frame.resize(kFrameHeaderBytes + channels_ * sizeof(double) + bins * channels_ * kFrameBinBytes);
  unsigned char* at = frame.data();
  at = Put<uint32_t>(at, kFrameMagic);
  at = Put<uint32_t>(at, channels_);
  at = Put<uint32_t>(at, static_cast<uint32_t>(bins));
  at = Put<uint32_t>(at, scansPerBin_);
  at = Put<double>(at, static_cast<double>(FirstPendingBin() + skipped));
  at = Put<double>(at, rate);
  at = Put<double>(at, static_cast<double>(scans_));
  for (double v : last_) at = Put<double>(at, v);
  for (auto b = pending_.begin() + static_cast<std::ptrdiff_t>(skipped * channels_);
       b != pending_.end(); ++b) {
    at = Put<float>(at, b->min);
    at = Put<float>(at, b->max);
    at = Put<double>(at, b->sum);
    at = Put<double>(at, b->sumOfSquares);
  }
  pending_.clear();
}

}  // namespace axitool::panel
