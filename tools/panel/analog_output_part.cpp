/*
 * Drives the channels of one analog-output element with a steady level or a repeating waveform.
 * The public methods check their arguments on the caller's thread, raise the generation number and
 * post the work; a waveform in play sees the new number and returns, which frees the thread for
 * the job just posted. Board access and the set of driven channels belong to that thread, so they
 * need no lock.
 */
#include "analog_output_part.h"

#include <algorithm>
#include <utility>

#include "analog_output_run.h"
#include "axi/axi.h"
#include "number_format.h"
#include "task.h"
#include "tool_error.h"
#include "waveform.h"

namespace axitool::panel {

namespace {

constexpr double kWriteTimeout = 1.0;
constexpr double kPointsPerPeriod = 1000.0;
constexpr double kLowestRate = 1000.0, kHighestRate = 100000.0;
constexpr double kFewestPointsPerPeriod = 10.0;

}  // namespace

AnalogOutputPart::AnalogOutputPart(Outbox& outbox, std::string board, SubsystemDescription d)
    : outbox_(outbox),
      board_(std::move(board)),
      d_(std::move(d)),
      name_(SubsystemName(board_, AXI_SS_ANALOG_OUTPUT, d_.element)) {
  // The first listed range serves both the checks and the channel selection; with none listed,
  // -10..10 V stays.
  if (!d_.ranges.empty()) {
    rangeMin_ = d_.ranges.front().first;
    rangeMax_ = d_.ranges.front().second;
  }
}

AnalogOutputPart::~AnalogOutputPart() {
  ++generation_;
  thread_.Post([this] {
    for (int channel : std::set<int>(driven_)) WriteDc(channel, 0.0);
  });
}

void AnalogOutputPart::CheckChannel(int channel) const {
  // With a channel count of 0 only negative numbers are refused here; with 2, channels 0 and 1
  // pass.
  if (channel < 0 || (d_.channels > 0 && channel >= d_.channels)) {
    ThrowUsage(name_ + " has no channel " + std::to_string(channel) + "; its channels are 0.." +
               std::to_string(d_.channels - 1));
  }
}

void AnalogOutputPart::Report(const std::string& state, int channel, double value) {
  outbox_.SendText(nlohmann::json{
      {"type", "ao"},
      {"element", d_.element},
      {"state", state},
      {"channel", channel},
      {"value", value}}.dump());
}

void AnalogOutputPart::SetDc(int channel, double volts) {
  CheckChannel(channel);
  if (volts < rangeMin_ || volts > rangeMax_) {
    ThrowUsage(Number(volts) + " V is outside the range of " + name_ + ", " + Number(rangeMin_) +
               ".." + Number(rangeMax_) + " V");
  }
  // Raised only after the checks, so a refused level leaves a waveform playing.
  ++generation_;
  thread_.Post([this, channel, volts] {
    try {
      WriteDc(channel, volts);
      Report("dc", channel, volts);
    } catch (const ToolError& e) {
      outbox_.SendText(ErrorMessage(name_, e.what()));
    }
  });
}

void AnalogOutputPart::StartWave(int channel, const WaveSettings& wave) {
  CheckChannel(channel);
  if (!d_.clock.present) {
    ThrowUsage(name_ + " has no clock: it sets DC levels only");
  }
  if (wave.shape != "sine" && wave.shape != "square" && wave.shape != "triangle") {
    ThrowUsage("a waveform is a sine, square or triangle, not \"" + wave.shape + "\"");
  }
  // Written as negated comparisons so that NaN, which compares false, is refused too.
  if (!(wave.amplitude >= 0.0) || !(wave.frequency > 0.0)) {
    ThrowUsage("a waveform needs an amplitude of 0 V or more and a frequency above 0 Hz");
  }
  // A clock that reaches 100000 Hz or more allows waveforms up to 10000 Hz, at 10 points a period.
  const double highest = std::min(kHighestRate, d_.clock.max) / kFewestPointsPerPeriod;
  if (wave.frequency > highest) {
    ThrowUsage(Number(wave.frequency) + " Hz is above the " + Number(highest) + " Hz that " +
               name_ + " plays with " + Number(kFewestPointsPerPeriod) + " points a period");
  }
  // Offset 1 with amplitude 2 swings -1..3 V, and both ends must lie in the range.
  if (wave.offset - wave.amplitude < rangeMin_ || wave.offset + wave.amplitude > rangeMax_) {
    ThrowUsage("the waveform swings " + Number(wave.offset - wave.amplitude) + ".." +
               Number(wave.offset + wave.amplitude) + " V, outside the range of " + name_ + ", " +
               Number(rangeMin_) + ".." + Number(rangeMax_) + " V");
  }
  const uint64_t generation = ++generation_;
  thread_.Post([this, channel, wave, generation] { PlayWave(channel, wave, generation); });
}

void AnalogOutputPart::Stop() {
  ++generation_;
  thread_.Post([this] {
    try {
      // Loops over a copy because WriteDc inserts into driven_. Channels are not removed from the
      // set, so a later stop sets them to 0 V again.
      for (int channel : std::set<int>(driven_)) WriteDc(channel, 0.0);
      // Channel -1 stands for the element as a whole.
      Report("stopped", -1, 0.0);
    } catch (const ToolError& e) {
      outbox_.SendText(ErrorMessage(name_, e.what()));
    }
  });
}

// Opens a task for this single write and releases it on return. The channel counts as driven only
// once the write has succeeded.
void AnalogOutputPart::WriteDc(int channel, double volts) {
  Task task(board_, AXI_SS_ANALOG_OUTPUT, d_.element);
  int selected = 0;
  Check(AxiSelectChannels(&selected, task.Handle(), std::to_string(channel).c_str(), 1, rangeMin_,
                          rangeMax_),
        ExitClass::kDevice, task.Name() + " refused channel " + std::to_string(channel));
  Check(AxiWriteDblDataPt(task.Handle(), kWriteTimeout, &volts), ExitClass::kDevice,
        task.Name() + " refused " + Number(volts) + " V");
  driven_.insert(channel);
}

void AnalogOutputPart::PlayWave(int channel, WaveSettings wave, uint64_t generation) {
  if (generation_ != generation) return;  // replaced before it began
  try {
    AnalogOutputSettings settings;
    settings.board = board_;
    settings.element = d_.element;
    settings.channels = {channel};
    settings.rangeMin = rangeMin_;
    settings.rangeMax = rangeMax_;
    // Aims at 1000 points a period within the clock's limits: 10 Hz plays at 10000 points a
    // second, 0.1 Hz is raised from 100 to 1000, and 10000 Hz is cut to 100000, which leaves 10
    // points.
    settings.rate =
        std::clamp(wave.frequency * kPointsPerPeriod, std::max(kLowestRate, d_.clock.min),
                   std::min(kHighestRate, d_.clock.max));
    AnalogOutputRun run(settings);
    // Noted before playing, so a later Stop returns the channel to 0 V even if the run fails
    // midway.
    driven_.insert(channel);
    Report(wave.shape, channel, wave.frequency);
    // The callback is how a newer request ends the waveform. Nothing is reported then, since the
    // job that replaced it sends its own state.
    run.Run(Waveform::Shape(wave.shape, wave.amplitude, wave.offset, wave.frequency),
            [&] { return generation_ != generation; });
  } catch (const ToolError& e) {
    outbox_.SendText(ErrorMessage(name_, e.what()));
    Report("stopped", -1, 0.0);
  }
}

}  // namespace axitool::panel
