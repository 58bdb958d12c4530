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

struct AcquireOptions {
  DeviceOptions device;
  std::string channels = "0";
  std::string range;
  double gain = 1;
  bool differential = false;
  double rate = 1000.0;
  unsigned long long samples = 0;
  double duration = 0.0;
  bool continuous = false;
  TriggerChoice trigger;
  double timeout = 0.0;
  RecordSettings record;
  std::string plot;
  SensorChoice sensor;
};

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
    std::string names;
    if (offered.software) names += "software ";
    if (offered.externalRising) names += "external-rising ";
    if (offered.externalFalling) names += "external-falling ";
    if (offered.thresholdRising) names += "threshold-rising ";
    if (offered.thresholdFalling) names += "threshold-falling ";
    ThrowUsage("--trigger " + t.name + " is not offered by " + name + "; it offers " +
               (names.empty() ? std::string("none") : names.substr(0, names.size() - 1)));
  }
  if (t.name.rfind("threshold", 0) != 0) return;
  // Without a list of threshold channels the board compares on channel 0 through its DAC.
  const int channel = d.thresholdChannels ? t.channel : 0;
  if (d.thresholdChannels && std::find(d.thresholdChannels->begin(), d.thresholdChannels->end(),
                                       channel) == d.thresholdChannels->end()) {
    ThrowUsage("--trigger-channel " + std::to_string(channel) + " cannot compare levels on " +
               name + "; its threshold channels are " + ChannelString(*d.thresholdChannels));
  }
  if (std::find(channels.begin(), channels.end(), channel) == channels.end()) {
    ThrowUsage("the threshold trigger of " + name + " compares channel " + std::to_string(channel) +
               ", which is not in --channels " + ChannelString(channels));
  }
  if (t.level < range.first || t.level > range.second) {
    ThrowUsage("--trigger-level " + Number(t.level) + " V is outside the range " +
               Number(range.first) + ".." + Number(range.second) + " V");
  }
}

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
  const bool severalBoards = lists.size() > 1;
  const std::string board = lists.front().board;

  AnalogInputSettings settings;
  settings.board = board;
  settings.element = options.device.element;
  settings.differential = options.differential;
  settings.rate = options.rate;
  int resolution = 0;
  std::vector<BoardChannels> groups;
  for (const BoardChannelText& list : lists) {
    const SubsystemDescription d =
        DescribeSubsystem(list.board, AXI_SS_ANALOG_INPUT, options.device.element);
    const std::string name = SubsystemName(list.board, AXI_SS_ANALOG_INPUT, options.device.element);
    groups.push_back(
        {list.board, ParseChannelList(list.channels, {d.channels, d.channelListSize, name})});
    if (options.differential && !d.differential) {
      ThrowUsage(name + " has no differential inputs; it offers single-ended inputs");
    }
    if (!options.differential && !d.singleEnded && d.differential) {
      ThrowUsage(name + " has no single-ended inputs; give --differential");
    }
    const auto range = ChosenRange(options.range, d, name);
    if (groups.size() == 1) {
      settings.rangeMin = range.first;
      settings.rangeMax = range.second;
      resolution = d.resolution;
    } else if (range.first != settings.rangeMin || range.second != settings.rangeMax) {
      ThrowUsage("the boards' first ranges differ; give --range for all of them");
    }
    settings.gain = CheckedGain(options.gain, d, name);
    CheckRate(options.rate, d, name);
    CheckTrigger(options.trigger, d, groups.back().channels, range, name);
  }
  settings.channels = groups.front().channels;
  settings.moreBoards.assign(groups.begin() + 1, groups.end());
  if (options.timeout < 0.0)
    ThrowUsage("--timeout " + Number(options.timeout) + ": must be above 0 s");
  settings.timeout = options.timeout;
  settings.scans =
      ChosenScans(options.samples, options.duration, options.rate, options.continuous ? 0.0 : 1.0);
  settings.continuous = options.continuous;
  settings.trigger = options.trigger;
  settings.sensor = options.sensor;

  // The outputs, checked together; none is opened before the boards were set up.
  if (!options.plot.empty()) CheckPlotPath(options.plot);
  std::vector<NamedOutput> others;
  if (!options.plot.empty()) others.push_back({"--plot", options.plot});
  Recorder recorder(options.record, others);
  const std::string name = SubsystemName(board, AXI_SS_ANALOG_INPUT, options.device.element) +
                           (severalBoards ? " and " + std::to_string(groups.size() - 1) +
                                                " more board" + (groups.size() > 2 ? "s" : "")
                                          : "");

  AnalogInputRun run(settings);
  if (run.Rate() != options.rate) {
    std::fprintf(stderr, "axi: the clock of %s runs at %s Hz, the nearest it can make to %s Hz\n",
                 name.c_str(), Number(run.Rate()).c_str(), Number(options.rate).c_str());
  }

  RunInfo info;
  for (const BoardChannels& g : groups) {
    info.board += (info.board.empty() ? "" : ",") + g.board;
    const std::string model = DescribeBoardTexts(g.board).model;
    if (info.model.find(model) == std::string::npos) {
      info.model += (info.model.empty() ? "" : ",") + model;
    }
    for (int c : g.channels) {
      info.channels.push_back(c);
      info.channelBoards.push_back(g.board);
      info.channelNames.push_back((severalBoards ? g.board + "/" : std::string()) + "ai" +
                                  std::to_string(c));
    }
  }
  UniqueChannelNames(info.channelNames);
  info.subsystem =
      std::string(TypeName(AXI_SS_ANALOG_INPUT)) + " " + std::to_string(settings.element);
  info.rate = run.Rate();
  info.rangeMin = settings.rangeMin;
  info.rangeMax = settings.rangeMax;
  info.gain = settings.gain;
  info.inputConfiguration = settings.differential ? "differential" : "single-ended";
  info.resolution = resolution;
  info.units = SensorUnits(options.sensor);
  info.startSeconds = UnixSecondsNow();
  info.startTime = UtcTimestamp(info.startSeconds);

  // Only now, every check passed, are files opened.
  recorder.Begin(info);
  std::unique_ptr<SvgPlot> plot;
  if (!options.plot.empty()) plot = std::make_unique<SvgPlot>(options.plot);
  ChannelSummary summary;
  SinkSet sinks;
  sinks.Add(&summary);
  if (plot) sinks.Add(plot.get());
  sinks.Begin(info);

  if (settings.scans == 0) {
    std::string channels;
    for (const std::string& n : info.channelNames) channels += (channels.empty() ? "" : ",") + n;
    std::fprintf(stderr, "axi: acquiring %s channels %s at %s Hz until Ctrl-C\n", name.c_str(),
                 severalBoards ? channels.c_str() : ChannelString(settings.channels).c_str(),
                 Number(run.Rate()).c_str());
  }
  // The summary goes where the data does not.
  const bool dataOnStdout = IsStandardOutput(options.record.output);
  std::FILE* report = dataOnStdout ? stderr : stdout;
  ProgressLine progress(run.Rate());
  const auto finish = [&](const AnalogInputResult& result) {
    progress.Finish();
    // The recording ends in order first: nothing read may wait on the plot or the summary.
    std::string failure;
    try {
      recorder.End();
    } catch (const ToolError& e) {
      failure = e.what();
    }
    sinks.EndQuietly();
    summary.Print(report, result.elapsed, result.overruns,
                  result.interrupted && Interrupted() ? InterruptName() : nullptr);
    if (!dataOnStdout) {
      std::fprintf(report, "wrote %llu samples per channel to %s%s\n",
                   static_cast<unsigned long long>(recorder.Scans()), recorder.Where().c_str(),
                   failure.empty() ? "" : " before the write failed");
    }
    return failure;
  };
  AnalogInputResult result;
  try {
    result = run.Run(
        [&](const SampleBlock& block) {
          recorder.Write(block);
          sinks.Write(block);
        },
        [&](uint64_t scans, double elapsed, unsigned overruns) {
          recorder.Poll();
          progress.Update(scans, elapsed, overruns);
        },
        [&] { return Interrupted() || recorder.Failed(); });
  } catch (const ToolError& e) {
    const std::string failure = finish(run.Progress());
    if (!failure.empty()) std::fprintf(stderr, "axi: %s\n", failure.c_str());
    throw;
  }
  const std::string failure = finish(result);
  if (!failure.empty()) ThrowRunTime(failure);
  if (result.interrupted && !options.continuous) exit = ExitClass::kInterrupted;
}

}  // namespace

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
  AddScansOption(command, options.samples, "Samples per channel");
  AddRealOption(command, "-d,--duration", options.duration,
                "Seconds of data (default: 1 s when neither --samples nor --duration is given)",
                Above(0.0, "s"), ShowDefault::kNo);
  command->add_flag("--continuous", options.continuous,
                    "Run until Ctrl-C (or until --samples/--duration, when given)");
  command->add_option("--trigger", options.trigger.name, "Start trigger")
      ->check(CLI::IsMember(TriggerChoiceNames()))
      ->capture_default_str();
  AddRealOption(command, "--trigger-level", options.trigger.level,
                "Threshold trigger level in volts", AnyReal("V"));
  AddWholeOption(command, "--trigger-channel", options.trigger.channel,
                 "Channel a threshold trigger compares (boards without a threshold list "
                 "compare channel 0)",
                 0, kMaxChannelNumber);
  AddRealOption(command, "--timeout", options.timeout,
                "Longest wait for data in seconds, fractions allowed (default: the run's "
                "length, or one buffer's for --continuous, plus 2 s; a trigger that comes "
                "late needs more)",
                Above(0.0, "s"), ShowDefault::kNo);
  AddRecordOptions(command, options.record);
  command->add_option("--plot", options.plot, "Also draw the waveforms into this SVG file");
  AddSensorOptions(command, options.sensor);
  command->callback([&exit] { RunAcquire(options, exit); });
}

}  // namespace axitool
