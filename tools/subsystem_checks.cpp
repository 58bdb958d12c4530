/*
 * Compares what the user asked for with what a subsystem reports and settles the values a run will
 * use. ChooseClockedRun fetches the description and derives the channels and range from it;
 * CheckRate, CheckedGain and ChosenScans are separate steps for the caller. Refusals go through
 * ThrowUsage, which does not return, so some functions end on it without a return statement.
 */
#include "subsystem_checks.h"

#include <cmath>
#include <cstdio>

#include "channel_list.h"
#include "common_options.h"
#include "number_format.h"
#include "strict_numbers.h"
#include "tool_error.h"

namespace axitool {

void CheckRate(double rate, const SubsystemDescription& d, const std::string& name) {
  if (!d.clock.present || !d.continuous) {
    ThrowUsage(name + " has no sample clock: it offers no clocked runs");
  }
  const std::string limits =
      name + " runs at " + Number(d.clock.min) + " Hz to " + Number(d.clock.max) + " Hz";
  // Written as a negation so that NaN, for which every comparison is false, is refused too.
  if (!(rate > 0.0) || !std::isfinite(rate)) {
    ThrowUsage("--rate " + Number(rate) + ": the rate must be above 0 Hz; " + limits);
  }
  if (rate < d.clock.min || rate > d.clock.max) {
    ThrowUsage("--rate " + Number(rate) + " Hz is outside the clock's limits: " + limits);
  }
}

std::pair<double, double> ChosenRange(const std::string& text, const SubsystemDescription& d,
                                      const std::string& name) {
  // With no text and no reported ranges, -10 to 10 V is assumed.
  if (text.empty()) return d.ranges.empty() ? std::make_pair(-10.0, 10.0) : d.ranges.front();
  const std::pair<double, double> range = ParseRange(text);
  if (d.ranges.empty()) return range;
  std::string offered;
  for (const auto& r : d.ranges) {
    // Both ends must match exactly; a narrower range inside an offered one is refused. The list
    // for the message is built on the way and used only if nothing matches.
    if (r == range) return range;
    offered += (offered.empty() ? "" : ", ") + Number(r.first) + ":" + Number(r.second);
  }
  ThrowUsage("--range " + text + " is not a range of " + name + "; its ranges are " + offered +
             " (volts)");
}

int CheckedGain(double gain, const SubsystemDescription& d, const std::string& name) {
  // The negated test also catches NaN, and the upper bound keeps the conversion to int below in
  // range.
  if (!(gain >= 1.0) || gain != std::floor(gain) || gain > 1e6) {
    ThrowUsage("--gain " + Number(gain) + ": the gain must be a whole number of 1 or more");
  }
  if (d.gains.empty()) return static_cast<int>(gain);
  std::string offered;
  for (double g : d.gains) {
    if (g == gain) return static_cast<int>(gain);
    offered += (offered.empty() ? "" : ", ") + Number(g);
  }
  ThrowUsage("--gain " + Number(gain) + " is not a gain of " + name + "; its gains are " + offered);
}

unsigned long long ChosenScans(unsigned long long samples, double duration, double rate,
                               double defaultSeconds) {
  // The options' parsers refused 0, negative and non-finite values already.
  if (samples > 0 && duration > 0.0) ThrowUsage("give --samples or --duration, not both");
  if (samples > 0) return samples;
  const double seconds = duration > 0.0 ? duration : defaultSeconds;
  if (seconds == 0.0) return 0;
  // Rounded to the nearest whole scan: 0.5 s at 1000 Hz gives 500, while 0.0004 s gives 0.4, which
  // rounds to 0 and is refused.
  const double scans = std::round(seconds * rate);
  if (scans < 1.0) {
    ThrowUsage("--duration " + Number(seconds) + " s holds no sample at " + Number(rate) + " Hz");
  }
  // Compared as doubles: a product this large does not fit the integer it would become.
  if (!(scans <= static_cast<double>(kMaxScans))) {
    ThrowUsage("--duration " + Number(seconds) + " s at " + Number(rate) + " Hz is " +
               Number(scans) + " samples per channel; a run holds at most " +
               std::to_string(kMaxScans) + " (use --continuous for a run without end)");
  }
  return static_cast<unsigned long long>(scans);
}

ClockedRunChoice ChooseClockedRun(const std::string& board, int type, int element,
                                  const std::string& channels, const std::string& range,
                                  double rate) {
  ClockedRunChoice c;
  c.board = board;
  c.element = element;
  c.rate = rate;
  // The description and name must come first: the channel list is parsed against the subsystem's
  // channel count and list size, and refusals quote the name.
  c.d = DescribeSubsystem(board, type, element);
  c.name = SubsystemName(board, type, element);
  c.channels = ParseChannelList(channels, {c.d.channels, c.d.channelListSize, c.name});
  c.range = ChosenRange(range, c.d, c.name);
  return c;
}

void NoteNearestRate(const std::string& name, double made, double requested) {
  // The note goes to stderr so that it cannot mix with samples written to standard output.
  if (made == requested) return;
  std::fprintf(stderr, "axi: the clock of %s runs at %s Hz, the nearest it can make to %s Hz\n",
               name.c_str(), Number(made).c_str(), Number(requested).c_str());
}

}  // namespace axitool
