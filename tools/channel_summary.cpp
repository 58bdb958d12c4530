/*
 * Gathers running figures per channel while a run is going on and prints them as a table at the
 * end. Begin must come first, as it sizes the channel array that Write indexes; Write folds each
 * block into the minimum, maximum and sums without keeping samples. Print derives mean and RMS
 * from those sums and the scan count.
 */
#include "channel_summary.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "number_format.h"

namespace axitool {

void ChannelSummary::Begin(const RunInfo& run) {
  run_ = run;
  channels_.assign(run.channels.size(), Channel{});
  scans_ = 0;
}

void ChannelSummary::Write(const SampleBlock& block) {
  for (unsigned c = 0; c < block.channels; ++c) {
    Channel& channel = channels_[c];
    // The samples of one channel lie together, and `stride` is the distance from one channel's
    // first sample to the next channel's.
    const double* values = block.data + static_cast<std::size_t>(c) * block.stride;
    for (unsigned s = 0; s < block.scans; ++s) {
      const double v = values[s];
      // The first sample of the run seeds both extremes; starting from 0.0 would report a minimum
      // of 0 for a signal that stays positive.
      if (scans_ == 0 && s == 0) channel.min = channel.max = v;
      channel.min = std::min(channel.min, v);
      channel.max = std::max(channel.max, v);
      channel.sum += v;
      channel.sumOfSquares += v * v;
    }
  }
  // Advanced after the channel loop, so that every channel still sees 0 in the first block and
  // gets seeded.
  scans_ += block.scans;
}

void ChannelSummary::Print(std::FILE* out, double elapsed, unsigned overruns,
                           const char* stoppedBy) const {
  const std::string stopped = stoppedBy != nullptr ? std::string(", stopped by ") + stoppedBy : "";
  std::fprintf(out,
               "acquired %llu samples per channel from %zu channel%s of %s %s at %s Hz "
               "(%s s of data, %s s elapsed), %u overrun%s%s\n",
               static_cast<unsigned long long>(scans_), channels_.size(),
               channels_.size() == 1 ? "" : "s", run_.board.c_str(), run_.subsystem.c_str(),
               Number(run_.rate).c_str(), Number(scans_ / run_.rate).c_str(),
               Number(std::round(elapsed * 1000.0) / 1000.0).c_str(), overruns,
               overruns == 1 ? "" : "s", stopped.c_str());
  // Without scans the mean and RMS would divide by zero, so the table is left out.
  if (scans_ == 0) return;
  const int decimals = std::min(DecimalsFor(run_.Step()) + 1, 9);
  const std::string unit = " (" + run_.units + ")";
  std::fprintf(out, "%-10s %14s %14s %14s %14s\n", "channel", ("min" + unit).c_str(),
               ("max" + unit).c_str(), ("mean" + unit).c_str(), ("RMS" + unit).c_str());
  for (std::size_t c = 0; c < channels_.size(); ++c) {
    const Channel& channel = channels_[c];
    const double mean = channel.sum / static_cast<double>(scans_);
    const double rms = std::sqrt(channel.sumOfSquares / static_cast<double>(scans_));
    std::string line;
    for (double v : {channel.min, channel.max, mean, rms}) {
      std::string number;
      AppendFixed(number, v, decimals);
      // Pads to 15 columns, the header's space plus its 14-wide field: a 6-character number gets 9
      // spaces. Longer numbers keep one space as separator.
      line += std::string(number.size() < 14 ? 15 - number.size() : 1, ' ') + number;
    }
    std::fprintf(out, "%-10s%s\n", run_.channelNames[c].c_str(), line.c_str());
  }
}

}  // namespace axitool
