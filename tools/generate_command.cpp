// `axi generate`: a waveform on analog outputs (sine, square, triangle, DC or a CSV file),
// finite or until Ctrl-C; --record acquires analog inputs of the same board meanwhile.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "analog_input_run.h"
#include "analog_output_run.h"
#include "channel_list.h"
#include "channel_summary.h"
#include "commands.h"
#include "common_options.h"
#include "driver_diagnostics.h"
#include "interrupt.h"
#include "number_format.h"
#include "record_options.h"
#include "recorder.h"
#include "run_support.h"
#include "strict_numbers.h"
#include "subsystem_checks.h"
#include "svg_plot.h"
#include "task.h"
#include "tool_error.h"
#include "waveform.h"

namespace axitool {

namespace {

struct GenerateOptions {
  DeviceOptions device;
  std::string channels = "0";
  std::string shape = "sine";
  std::string file;
  double amplitude = 1.0;
  double offset = 0.0;
  double frequency = 10.0;
  double rate = 10000.0;
  std::string range;
  unsigned long long samples = 0;
  double duration = 0.0;
  bool continuous = false;
  std::string record;
  int recordElement = 0;
  RecordSettings output;
  std::string plot;
};

// Looks the input up before any task of the run is open (opening a subsystem's task again
// would close the earlier one).
AnalogInputSettings InputSettings(const GenerateOptions& options, const std::string& board,
                                  uint64_t scans, int& resolution) {
  RefuseUnpacedSimulatedInput("generate --record");
  const SubsystemDescription d =
      DescribeSubsystem(board, AXI_SS_ANALOG_INPUT, options.recordElement);
  resolution = d.resolution;
  const std::string name = SubsystemName(board, AXI_SS_ANALOG_INPUT, options.recordElement);
  AnalogInputSettings s;
  s.board = board;
  s.element = options.recordElement;
  s.channels = ParseChannelList(options.record, {d.channels, d.channelListSize, name});
  const auto range = ChosenRange("", d, name);
  s.rangeMin = range.first;
  s.rangeMax = range.second;
  CheckRate(options.rate, d, name);
  s.rate = options.rate;
  s.scans = scans;
  s.continuous = options.continuous;
  return s;
}

// An output without a sample clock takes single values: --shape dc sets its channels to the
// level, which they keep after the tool ends.
void SetLevel(const GenerateOptions& options, const SubsystemDescription& d,
              const AnalogOutputSettings& settings, const std::string& name) {
  if (options.shape != "dc" || !d.singleValue) {
    ThrowUsage(name + " has no sample clock: it offers no clocked runs" +
               (d.singleValue ? "; it takes single values, set with --shape dc --offset VOLTS"
                              : std::string()));
  }
  if (!options.record.empty() || options.continuous || options.samples > 0 ||
      options.duration > 0.0 || !options.output.output.empty() || !options.plot.empty()) {
    ThrowUsage(name +
               " takes single values: --shape dc sets the level, which stays; --record, -o, "
               "--plot, --continuous, --samples and --duration need a clocked output");
  }
  if (options.offset < settings.rangeMin || options.offset > settings.rangeMax) {
    ThrowUsage("--offset " + Number(options.offset) + " V is outside the range " +
               Number(settings.rangeMin) + ".." + Number(settings.rangeMax) + " V of " + name);
  }
  Task task(settings.board, AXI_SS_ANALOG_OUTPUT, settings.element);
  int selected = 0;
  Check(AxiSelectChannels(&selected, task.Handle(), ChannelString(settings.channels).c_str(), 1,
                          settings.rangeMin, settings.rangeMax),
        ExitClass::kDevice, task.Name() + " refused channels " + ChannelString(settings.channels));
  // Without timing a two-dimensional write sends each channel its value at once.
  const std::vector<double> levels(settings.channels.size(), options.offset);
  int queued = 0;
  Check(AxiWriteDblData2D(static_cast<unsigned>(levels.size()), task.Handle(), 1.0, levels.data(),
                          static_cast<unsigned>(levels.size()), AXI_WRITE_START, &queued),
        ExitClass::kDevice, "cannot set " + task.Name());
  std::fprintf(stderr, "axi: %s channels %s set to %s V\n", name.c_str(),
               ChannelString(settings.channels).c_str(), Number(options.offset).c_str());
}

void RunGenerate(const GenerateOptions& options, ExitClass& exit) {
  CatchInterrupts();
  const std::string board = ResolveBoard(options.device.board);
  const SubsystemDescription d =
      DescribeSubsystem(board, AXI_SS_ANALOG_OUTPUT, options.device.element);
  const std::string name = SubsystemName(board, AXI_SS_ANALOG_OUTPUT, options.device.element);

  AnalogOutputSettings settings;
  settings.board = board;
  settings.element = options.device.element;
  settings.channels = ParseChannelList(options.channels, {d.channels, d.channelListSize, name});
  const auto range = ChosenRange(options.range, d, name);
  settings.rangeMin = range.first;
  settings.rangeMax = range.second;
  if (!d.clock.present || !d.continuous) {
    SetLevel(options, d, settings, name);
    return;
  }
  CheckRate(options.rate, d, name);
  settings.rate = options.rate;

  Waveform waveform =
      options.shape == "file"
          ? Waveform::FromCsv(options.file, static_cast<unsigned>(settings.channels.size()))
          : Waveform::Shape(options.shape, options.amplitude, options.offset, options.frequency);
  if (options.shape != "file" && !options.file.empty()) {
    ThrowUsage("--file needs --shape file");
  }
  if (waveform.Lowest() < range.first || waveform.Highest() > range.second) {
    ThrowUsage("the waveform spans " + Number(waveform.Lowest()) + ".." +
               Number(waveform.Highest()) + " V, outside the range " + Number(range.first) + ".." +
               Number(range.second) + " V of " + name);
  }
  // A file plays once unless the run is continuous or given a length.
  const double defaultSeconds = options.continuous ? 0.0 : 1.0;
  settings.scans =
      options.shape == "file" && !options.continuous && options.samples == 0 &&
              options.duration == 0.0
          ? waveform.Length()
          : ChosenScans(options.samples, options.duration, options.rate, defaultSeconds);

  std::unique_ptr<AnalogInputRun> recorder;
  std::unique_ptr<Recorder> data;
  std::unique_ptr<SvgPlot> plot;
  AnalogInputSettings recordSettings;
  int recordResolution = 0;
  if (!options.record.empty()) {
    recordSettings = InputSettings(options, board, settings.scans, recordResolution);
    // The outputs are checked before the input is opened; files open once both were.
    if (!options.plot.empty()) CheckPlotPath(options.plot);
    std::vector<NamedOutput> others;
    if (!options.plot.empty()) others.push_back({"--plot", options.plot});
    data = std::make_unique<Recorder>(options.output, others);
    recorder = std::make_unique<AnalogInputRun>(recordSettings);
  } else if (!options.output.output.empty() || !options.plot.empty()) {
    ThrowUsage("-o and --plot write what --record acquires: give --record CHANNELS");
  }

  AnalogOutputRun output(settings);
  if (output.Rate() != options.rate) {
    std::fprintf(stderr, "axi: the clock of %s runs at %s Hz, the nearest it can make to %s Hz\n",
                 name.c_str(), Number(output.Rate()).c_str(), Number(options.rate).c_str());
  }
  const bool periodic =
      options.shape == "sine" || options.shape == "square" || options.shape == "triangle";
  if (periodic && options.frequency > output.Rate() / 2.0) {
    std::fprintf(stderr,
                 "axi: warning: --frequency %s Hz is above half the rate (%s Hz): the output "
                 "takes fewer than two samples a period and shows an alias, not the %s\n",
                 Number(options.frequency).c_str(), Number(output.Rate() / 2.0).c_str(),
                 options.shape.c_str());
  }
  const std::string length =
      settings.scans > 0 ? std::to_string(settings.scans) + " samples per channel" : "until Ctrl-C";
  std::fprintf(stderr, "axi: generating %s on %s channels %s at %s Hz, %s\n", options.shape.c_str(),
               name.c_str(), ChannelString(settings.channels).c_str(),
               Number(output.Rate()).c_str(), length.c_str());

  std::atomic<bool> outputDone{false};
  std::atomic<bool> stopOutput{false};
  std::exception_ptr outputFailure;
  AnalogOutputResult result;
  std::thread player([&] {
    try {
      result = output.Run(waveform, [&] { return Interrupted() || stopOutput.load(); });
    } catch (...) {
      outputFailure = std::current_exception();
    }
    outputDone = true;
  });
  struct JoinOnExit {
    std::thread& thread;
    std::atomic<bool>& stop;
    ~JoinOnExit() {
      stop = true;
      if (thread.joinable()) thread.join();
    }
  } join{player, stopOutput};

  if (recorder) {
    RunInfo info;
    info.board = board;
    info.model = DescribeBoardTexts(board).model;
    info.subsystem = "analog input " + std::to_string(options.recordElement);
    info.channels = recordSettings.channels;
    for (int c : info.channels) {
      info.channelNames.push_back("ai" + std::to_string(c));
      info.channelBoards.push_back(board);
    }
    UniqueChannelNames(info.channelNames);
    info.rate = recorder->Rate();
    info.rangeMin = recordSettings.rangeMin;
    info.rangeMax = recordSettings.rangeMax;
    info.inputConfiguration = "single-ended";
    info.resolution = recordResolution;
    info.startSeconds = UnixSecondsNow();
    info.startTime = UtcTimestamp(info.startSeconds);
    data->Begin(info);
    if (!options.plot.empty()) plot = std::make_unique<SvgPlot>(options.plot);
    ChannelSummary summary;
    SinkSet sinks;
    sinks.Add(&summary);
    if (plot) sinks.Add(plot.get());
    sinks.Begin(info);
    const bool dataOnStdout = IsStandardOutput(options.output.output);
    std::FILE* report = dataOnStdout ? stderr : stdout;
    const auto finish = [&](const AnalogInputResult& recorded) {
      std::string failure;
      try {
        data->End();
      } catch (const ToolError& e) {
        failure = e.what();
      }
      sinks.EndQuietly();
      summary.Print(report, recorded.elapsed, recorded.overruns,
                    recorded.interrupted && Interrupted() ? InterruptName() : nullptr);
      if (!dataOnStdout) {
        std::fprintf(report, "wrote %llu samples per channel to %s%s\n",
                     static_cast<unsigned long long>(data->Scans()), data->Where().c_str(),
                     failure.empty() ? "" : " before the write failed");
      }
      return failure;
    };
    AnalogInputResult recorded;
    try {
      recorded = recorder->Run(
          [&](const SampleBlock& block) {
            data->Write(block);
            sinks.Write(block);
          },
          [&](uint64_t, double, unsigned) { data->Poll(); },
          [&] {
            return Interrupted() || data->Failed() ||
                   (outputDone.load() && outputFailure != nullptr);
          });
    } catch (const ToolError&) {
      const std::string failure = finish(recorder->Progress());
      if (!failure.empty()) std::fprintf(stderr, "axi: %s\n", failure.c_str());
      throw;
    }
    const std::string failure = finish(recorded);
    if (!failure.empty()) ThrowRunTime(failure);
  }
  player.join();
  if (outputFailure) std::rethrow_exception(outputFailure);
  std::fprintf(stderr, "axi: %llu samples per channel generated%s\n",
               static_cast<unsigned long long>(result.scans),
               result.interrupted ? (std::string(", stopped by ") + InterruptName()).c_str() : "");
  if (result.interrupted && !options.continuous) exit = ExitClass::kInterrupted;
}

}  // namespace

void AddGenerateCommand(CLI::App& app, ExitClass& exit) {
  static GenerateOptions options;
  auto* command = app.add_subcommand(
      "generate", "Generate a waveform on analog outputs (finite, or until Ctrl-C)");
  AddDeviceOptions(command, options.device);
  command->add_option("-c,--channels", options.channels, "Output channels, e.g. 0:1")
      ->capture_default_str();
  command->add_option("--shape", options.shape, "Waveform")
      ->check(CLI::IsMember(ShapeNames()))
      ->capture_default_str();
  command->add_option("--file", options.file,
                      "CSV file for --shape file: one column of volts per channel, an optional "
                      "header row; played once unless --continuous or a length is given");
  AddRealOption(command, "-a,--amplitude", options.amplitude, "Amplitude in volts (peak)",
                AtLeast(0.0, "V"));
  AddRealOption(command, "--offset", options.offset, "Offset in volts (the level of --shape dc)",
                AnyReal("V"));
  AddRealOption(command, "-f,--frequency", options.frequency,
                "Frequency in Hz (at most half the rate, or the output aliases)", Above(0.0, "Hz"));
  AddRealOption(command, "-r,--rate", options.rate,
                "Output clock in Hz (within the board's limits)", AnyReal("Hz"));
  command->add_option("--range", options.range,
                      "Output range MIN:MAX in volts (default: the board's first range)");
  AddScansOption(command, options.samples, "Samples per channel");
  AddRealOption(command, "-d,--duration", options.duration,
                "Seconds of output (default: 1 s when neither --samples nor --duration is given)",
                Above(0.0, "s"), ShowDefault::kNo);
  command->add_flag("--continuous", options.continuous,
                    "Run until Ctrl-C (or until --samples/--duration, when given)");
  command->add_option("--record", options.record,
                      "Also acquire these analog-input channels of the same board at the same "
                      "rate while the output plays (e.g. to check a loopback)");
  AddWholeOption(command, "--record-element", options.recordElement,
                 "Analog-input element for --record", 0, kMaxElement);
  AddRecordOptions(command, options.output, "what --record acquires");
  command->add_option("--plot", options.plot, "SVG plot of what --record acquires");
  command->callback([&exit] { RunGenerate(options, exit); });
}

}  // namespace axitool
