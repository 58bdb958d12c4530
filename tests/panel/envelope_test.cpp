// The envelope's bins, whatever the block sizes, and the frame that carries them.
#include "envelope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace axitool::panel {
namespace {

template <typename T>
T At(const std::vector<unsigned char>& frame, std::size_t offset) {
  T value;
  std::memcpy(&value, frame.data() + offset, sizeof value);
  return value;
}

// Feeds `values` (two channels: channel 1 is channel 0 negated) in blocks of `block` scans.
std::vector<unsigned char> Decimate(const std::vector<double>& values, unsigned scansPerBin,
                                    unsigned block) {
  Envelope envelope(2, scansPerBin, 64);
  for (std::size_t start = 0; start < values.size(); start += block) {
    const unsigned scans =
        static_cast<unsigned>(std::min<std::size_t>(block, values.size() - start));
    std::vector<double> data(2 * scans);
    for (unsigned i = 0; i < scans; ++i) {
      data[i] = values[start + i];
      data[scans + i] = -values[start + i];
    }
    SampleBlock b;
    b.data = data.data();
    b.channels = 2;
    b.scans = scans;
    b.stride = scans;
    envelope.Add(b);
  }
  std::vector<unsigned char> frame;
  envelope.TakeFrame(1000.0, frame);
  return frame;
}

TEST(EnvelopeTest, BinsDoNotDependOnHowTheBlocksCutTheStream) {
  // 10 scans, a one-sample glitch at 6; bins of 4 scans: two complete, two scans pending.
  const std::vector<double> values = {1, 2, 3, 4, 5, 6, 100, 8, 9, 10};
  for (unsigned block : {1u, 3u, 4u, 7u, 10u}) {
    SCOPED_TRACE(block);
    const std::vector<unsigned char> f = Decimate(values, 4, block);
    ASSERT_EQ(f.size(), kFrameHeaderBytes + 2 * 8 + 2 * 2 * kFrameBinBytes);
    EXPECT_EQ(At<uint32_t>(f, 0), kFrameMagic);
    EXPECT_EQ(At<uint32_t>(f, 4), 2u);   // channels
    EXPECT_EQ(At<uint32_t>(f, 8), 2u);   // bins
    EXPECT_EQ(At<uint32_t>(f, 12), 4u);  // scans per bin
    EXPECT_EQ(At<double>(f, 16), 0.0);   // first bin
    EXPECT_EQ(At<double>(f, 32), 10.0);  // scans so far
    EXPECT_EQ(At<double>(f, 40), 10.0);  // last of channel 0
    EXPECT_EQ(At<double>(f, 48), -10.0);
    const std::size_t bins = kFrameHeaderBytes + 16;
    struct Expected {
      float min, max;
      double sum, squares;
    };
    const Expected expected[2][2] = {
        {{1, 4, 10, 30}, {-4, -1, -10, 30}},
        {{5, 100, 119, 25 + 36 + 10000 + 64}, {-100, -5, -119, 10125}}};
    for (int bin = 0; bin < 2; ++bin) {
      for (int c = 0; c < 2; ++c) {
        const std::size_t at = bins + (bin * 2 + c) * kFrameBinBytes;
        EXPECT_EQ(At<float>(f, at), expected[bin][c].min) << bin << c;
        EXPECT_EQ(At<float>(f, at + 4), expected[bin][c].max) << bin << c;
        EXPECT_EQ(At<double>(f, at + 8), expected[bin][c].sum) << bin << c;
        EXPECT_EQ(At<double>(f, at + 16), expected[bin][c].squares) << bin << c;
      }
    }
  }
}

TEST(EnvelopeTest, BinsNotTakenAreBoundedAndTheNewestKept) {
  Envelope envelope(1, 1, 8);
  std::vector<double> data(100);
  for (int i = 0; i < 100; ++i) data[i] = i;
  SampleBlock b;
  b.data = data.data();
  b.channels = 1;
  b.scans = 100;
  b.stride = 100;
  envelope.Add(b);
  EXPECT_LE(envelope.PendingBins(), 8u);
  std::vector<unsigned char> f;
  const uint64_t first = envelope.FirstPendingBin();
  const std::size_t bins = envelope.PendingBins();
  envelope.TakeFrame(1.0, f);
  EXPECT_EQ(At<double>(f, 16), static_cast<double>(first));
  EXPECT_EQ(first + bins, 100u);  // the last bin is the last scan
  EXPECT_EQ(At<float>(f, kFrameHeaderBytes + 8 + (bins - 1) * kFrameBinBytes), 99.0f);
  envelope.TakeFrame(1.0, f);
  EXPECT_EQ(At<uint32_t>(f, 8), 0u);  // taken once

  // A frame of at most 3 bins carries the newest 3, numbered as they are.
  envelope.Add(b);
  envelope.TakeFrame(1.0, f, 3);
  EXPECT_EQ(At<uint32_t>(f, 8), 3u);
  EXPECT_EQ(At<double>(f, 16), 197.0);
  EXPECT_EQ(At<float>(f, kFrameHeaderBytes + 8 + 2 * kFrameBinBytes), 99.0f);
}

}  // namespace
}  // namespace axitool::panel
