// `axi acquire`: a clocked analog-input run written as it arrives (CSV or HDF5), with a
// progress line, a per-channel summary and an optional SVG plot.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "analog_input_run.h"
#include "board_channel_list.h"
#include "channel_list.h"
#include "channel_summary.h"
#include "commands.h"
#include "common_options.h"
#include "driver_diagnostics.h"
#include "interrupt.h"
#include "number_format.h"
#include "progress_line.h"
#include "record_options.h"
#include "recorder.h"
#include "run_support.h"
#include "strict_numbers.h"
#include "subsystem_checks.h"
#include "svg_plot.h"
#include "tool_error.h"

namespace axitool {

namespace {

// Filled by the command-line parser and read by RunAcquire. The initial values are the defaults:
// an empty range leaves the choice to the board, and a timeout of 0 lets AnalogInputRun derive the
// wait from the run's length.
struct AcquireOptions {
  DeviceOptions device;
  std::string channels = "0";
  std::string range;
  double gain = 1;
  bool differential = false;
  double rate = 1000.0;
  LengthOptions length;
  TriggerChoice trigger;
  double timeout = 0.0;
  OutputOptions out;
  RecordSettings record;  // --overwrite, --flush, --split
  SensorChoice sensor;
};

// Throws a usage error if the board cannot start the run as asked, and returns silently otherwise.
// The checks go from general to specific: the trigger must be offered, then for a threshold
// trigger the channel must be able to compare, must be among those acquired, and the level must
// lie within the input range.
void CheckTrigger(const TriggerChoice& t, const SubsystemDescription& d,
                  const std::vector<int>& channels, const std::pair<double, double>& range,
                  const std::string& name) {
  const TriggerDescription& offered = d.triggers;
  const bool available = (t.name == "software" && offered.software) ||
                         (t.name == "external-rising" && offered.externalRising) ||
                         (t.name == "external-falling" && offered.externalFalling) ||
                         (t.name == "threshold-rising" && offered.thresholdRising) ||
                         (t.name == "threshold-falling" && offered.thresholdFalling);
  // A board that reports no start triggers at all still starts by software.
  const bool reportsNone = !offered.software && !offered.externalRising &&
                           !offered.externalFalling && !offered.thresholdRising &&
                           !offered.thresholdFalling;
  if (!available && !(reportsNone && t.name == "software")) {
    // Each name is added with a trailing space; the substr below cuts the last one, and an empty
    // list reads "none".
    std::string names;
    if (offered.software) names += "software ";
    if (offered.externalRising) names += "external-rising ";
    if (offered.externalFalling) names += "external-falling ";
    if (offered.thresholdRising) names += "threshold-rising ";
    if (offered.thresholdFalling) names += "threshold-falling ";
    ThrowUsage("--trigger " + t.name + " is not offered by " + name + "; it offers " +
               (names.empty() ? std::string("none") : names.substr(0, names.size() - 1)));
  }
  // The prefix test matches at position 0 only. Software and external triggers need neither a
  // channel nor a level, so they are finished here.
  if (t.name.rfind("threshold", 0) != 0) return;
  // Without a list of threshold channels the board compares on channel 0 through its DAC.
  const int channel = d.thresholdChannels ? t.channel : 0;
  if (d.thresholdChannels && std::find(d.thresholdChannels->begin(), d.thresholdChannels->end(),
                                       channel) == d.thresholdChannels->end()) {
    ThrowUsage("--trigger-channel " + std::to_string(channel) + " cannot compare levels on " +
               name + "; its threshold channels are " + ChannelString(*d.thresholdChannels));
  }
  // With channels 0 to 3, a threshold on channel 5 is refused here even if the board could compare
  // it.
  if (std::find(channels.begin(), channels.end(), channel) == channels.end()) {
    ThrowUsage("the threshold trigger of " + name + " compares channel " + std::to_string(channel) +
               ", which is not in --channels " + ChannelString(channels));
  }
  // Both ends of the range are allowed: on -10..10 V a level of 10 passes and 10.5 is refused.
  if (t.level < range.first || t.level > range.second) {
    ThrowUsage("--trigger-level " + Number(t.level) + " V is outside the range " +
               Number(range.first) + ".." + Number(range.second) + " V");
  }
}

// Goes through fixed stages: check the options against each board, set the boards up, open the
// outputs, run, then finish the recording. A refusal in the first two stages therefore leaves no
// output file opened. Failures leave as exceptions; exit is changed only when a run that should
// have ended by itself was interrupted.
void RunAcquire(const AcquireOptions& options, ExitClass& exit) {
  CatchInterrupts();
  CheckSensorChoice(options.sensor);
  // Every option and the boards are checked before any file is opened.
  if (NamesBoards(options.channels) && !options.device.board.empty()) {
    ThrowUsage("-c " + Shown(options.channels) + " names its boards; leave out -b");
  }
  std::vector<BoardChannelText> lists =
      SplitBoardChannelList(options.channels, options.device.board);
  for (BoardChannelText& list : lists) list.board = ResolveBoard(list.board);
  RefuseUnpacedSimulatedInput("acquire");

  AnalogInputSettings settings;
  int resolution = 0;
  // The first board fills the settings shared by the run, and later ones add just their name and
  // channels. The checks below are repeated for each board, since boards may offer different
  // inputs, gains, rates and triggers.
  for (const BoardChannelText& list : lists) {
    const ClockedRunChoice choice =
        ChooseClockedRun(list.board, AXI_SS_ANALOG_INPUT, options.device.element, list.channels,
                         options.range, options.rate);
    const SubsystemDescription& d = choice.d;
    const std::string& name = choice.name;
    // Comparing addresses identifies the first entry, which works because the loop variable is a
    // reference into lists.
    if (&list == &lists.front()) {
      choice.Fill(settings);
      resolution = d.resolution;
    } else {
      // The settings hold one range for all boards. If no range was given and one board starts
      // with -10..10 and another with -5..5, neither can be picked for both.
      if (choice.range.first != settings.rangeMin || choice.range.second != settings.rangeMax) {
        ThrowUsage("the boards' first ranges differ; give --range for all of them");
      }
      settings.moreBoards.push_back({choice.board, choice.channels});
    }
    if (options.differential && !d.differential) {
      ThrowUsage(name + " has no differential inputs; it offers single-ended inputs");
    }
    // A board that reports neither kind of input passes this check and is used as single-ended.
    if (!options.differential && !d.singleEnded && d.differential) {
      ThrowUsage(name + " has no single-ended inputs; give --differential");
    }
    settings.gain = CheckedGain(options.gain, d, name);
    CheckRate(options.rate, d, name);
    CheckTrigger(options.trigger, d, choice.channels, choice.range, name);
  }
  settings.differential = options.differential;
  // 0 is what remains when the option is not given, so it must pass here; it makes the run work
  // out its own wait.
  if (options.timeout < 0.0)
    ThrowUsage("--timeout " + Number(options.timeout) + ": must be above 0 s");
  settings.timeout = options.timeout;
  // A count of 0 means a run without an end, both in the message below and in the loop of
  // AnalogInputRun::Run.
  settings.scans = ChosenScans(options.length.samples, options.length.duration, options.rate,
                               options.length.continuous ? 0.0 : 1.0);
  settings.continuous = options.length.continuous;
  settings.trigger = options.trigger;
  settings.sensor = options.sensor;

  // The outputs, checked together; none is opened before the boards were set up.
  if (!options.out.plot.empty()) CheckPlotPath(options.out.plot);
  std::vector<NamedOutput> others;
  if (!options.out.plot.empty()) others.push_back({"--plot", options.out.plot});
  Recorder recorder(WithOutput(options.record, options.out.output, options.out.format), others);
  const bool severalBoards = !settings.moreBoards.empty();
  // Used in messages: with one further board the name ends in " and 1 more board", with two in "
  // and 2 more boards".
  const std::string name =
      SubsystemName(settings.board, AXI_SS_ANALOG_INPUT, options.device.element) +
      (severalBoards ? " and " + std::to_string(settings.moreBoards.size()) + " more board" +
                           (settings.moreBoards.size() > 1 ? "s" : "")
                     : "");

  // The constructor programs the boards and can still refuse the run. The real clock rate is known
  // only afterwards, so the run description and the progress line use run.Rate() rather than the
  // rate asked for.
  AnalogInputRun run(settings);
  NoteNearestRate(name, run.Rate(), options.rate);
  const RunInfo info = InputRunInfo(settings, run.Rate(), resolution);

  // Only now, every check passed, are files opened.
  recorder.Begin(info);
  std::unique_ptr<SvgPlot> plot;
  if (!options.out.plot.empty()) plot = std::make_unique<SvgPlot>(options.out.plot);
  ChannelSummary summary;
  // The set is given plain pointers, so summary and plot are declared first and outlive it.
  // Without --plot the second pointer is null.
  SinkSet sinks{&summary, plot.get()};
  sinks.Begin(info);

  if (settings.scans == 0) {
    std::string channels = ChannelString(settings.channels);
    // Channel numbers alone would be ambiguous across boards, so the names prepared for the
    // recording are joined with commas instead.
    if (severalBoards) {
      channels.clear();
      for (const std::string& n : info.channelNames) channels += (channels.empty() ? "" : ",") + n;
    }
    // Goes to stderr because standard output may be carrying the data.
    std::fprintf(stderr, "axi: acquiring %s channels %s at %s Hz until Ctrl-C\n", name.c_str(),
                 channels.c_str(), Number(run.Rate()).c_str());
  }
  // The summary goes where the data does not.
  std::FILE* report = SummaryStream(options.out.output);
  ProgressLine progress(run.Rate());
  // Shared by the normal and the failing path. The progress line is ended first so that the
  // summary does not land in the middle of it. The returned text is empty when the recording ended
  // well.
  const auto finish = [&](const AnalogInputResult& result) {
    progress.Finish();
    return EndRecording(recorder, sinks, summary, report, result);
  };
  AnalogInputResult result;
  try {
    // The handlers are called from within Run on this thread. The last one stops the run for
    // Ctrl-C and for a recorder failure alike, so result.interrupted can be set in either case.
    result = run.Run(
        [&](const SampleBlock& block) {
          // Both calls must be done with the block's data when they return, because Run reads the
          // next block into the same memory.
          recorder.Write(block);
          sinks.Write(block);
        },
        [&](uint64_t scans, double elapsed, unsigned overruns) {
          // Run calls this on each pass, even when no data came, so the recorder is polled during
          // a long wait for a trigger too.
          recorder.Poll();
          progress.Update(scans, elapsed, overruns);
        },
        [&] { return Interrupted() || recorder.Failed(); });
  } catch (const ToolError&) {
    // What arrived before the failure is still recorded and summarised. A second failure while
    // finishing is just printed, so that the first error is the one passed on.
    const std::string failure = finish(run.Progress());
    if (!failure.empty()) std::fprintf(stderr, "axi: %s\n", failure.c_str());
    throw;
  }
  const std::string failure = finish(result);
  // Comes before the interrupted check, so a run stopped by a failed recording is reported as that
  // failure and not as an interruption.
  if (!failure.empty()) ThrowRunTime(failure);
  // Ctrl-C is the normal way to end a continuous run, so it counts as an interruption for other
  // runs only.
  if (result.interrupted && !options.length.continuous) exit = ExitClass::kInterrupted;
}

}  // namespace

// The options are static because the parser writes into them, and the callback reads them, after
// this function has returned. exit is captured by reference for the same reason and must outlive
// the parsing.
void AddAcquireCommand(CLI::App& app, ExitClass& exit) {
  static AcquireOptions options;
  auto* command =
      app.add_subcommand("acquire",
                         "Acquire analog input at a clock rate and write it as it arrives (CSV to "
                         "stdout, or -o FILE.csv / FILE.h5), with a summary per channel");
  AddDeviceOptions(command, options.device);
  command
      ->add_option("-c,--channels", options.channels,
                   "Channels, e.g. 0:3,8; from several boards, started together: "
                   "SIM0/0:3,SIM1/0:1")
      ->capture_default_str();
  command->add_option("--range", options.range,
                      "Input range MIN:MAX in volts, or X for -X:X (default: the board's first "
                      "range; see axi info)");
  AddRealOption(command, "-g,--gain", options.gain,
                "Gain for every channel (a gain the board offers)", Above(0.0, ""));
  command->add_flag("--differential", options.differential,
                    "Differential inputs (default: single-ended)");
  AddRealOption(command, "-r,--rate", options.rate,
                "Sample clock in Hz (within the board's limits)", AnyReal("Hz"));
  AddLengthOptions(command, options.length, "data");
  // The allowed names come from the table that AnalogInputRun searches, so a name accepted here is
  // found there.
  command->add_option("--trigger", options.trigger.name, "Start trigger")
      ->check(CLI::IsMember(TriggerChoiceNames()))
      ->capture_default_str();
  AddRealOption(command, "--trigger-level", options.trigger.level,
                "Threshold trigger level in volts", AnyReal("V"));
  AddWholeOption(command, "--trigger-channel", options.trigger.channel,
                 "Channel a threshold trigger compares (boards without a threshold list "
                 "compare channel 0)",
                 0, kMaxChannelNumber);
  // The stored default of 0 is a marker and no real wait, so it is not shown, and the lower bound
  // keeps the user from typing it.
  AddRealOption(command, "--timeout", options.timeout,
                "Longest wait for data in seconds, fractions allowed (default: the run's "
                "length, or one buffer's for --continuous, plus 2 s; a trigger that comes "
                "late needs more)",
                Above(0.0, "s"), ShowDefault::kNo);
  AddOutputOptions(command, options.out,
                   "Output file: .csv, .h5 or .f64 (default: CSV to standard output); an "
                   "existing file is refused unless --overwrite is given",
                   "Output format (default: from the file name); f64: the scans as "
                   "little-endian doubles, to a file or standard output",
                   "Also draw the waveforms into this SVG file");
  AddRecordOptions(command, options.record);
  AddSensorOptions(command, options.sensor);
  command->callback([&exit] { RunAcquire(options, exit); });
}

}  // namespace axitool
