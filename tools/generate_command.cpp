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

// One static instance holds these values while the command line is parsed, and the initial values
// double as the defaults shown by the help. An empty file or record means the option was not
// given. Channels and range stay text because they can be resolved only once the board's subsystem
// is known.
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
  LengthOptions length;
  std::string record;
  int recordElement = 0;
  OutputOptions out;
  RecordSettings recording;  // --overwrite, --flush, --split
};

// Looks the input up before any task of the run is open (opening a subsystem's task again
// would close the earlier one).
AnalogInputSettings InputSettings(const GenerateOptions& options, const std::string& board,
                                  uint64_t scans, int& resolution) {
  RefuseUnpacedSimulatedInput("generate --record");
  // The record channels go through the same choice as the outputs, but with an empty range and the
  // output's rate, so both sides are asked for one clock rate.
  const ClockedRunChoice choice = ChooseClockedRun(
      board, AXI_SS_ANALOG_INPUT, options.recordElement, options.record, "", options.rate);
  // The input has its own clock limits, so a rate that suits the output can still be refused here,
  // before either run exists.
  CheckRate(options.rate, choice.d, choice.name);
  resolution = choice.d.resolution;
  AnalogInputSettings s;
  choice.Fill(s);
  // The input is given the output's own count: 10000 samples per output channel also means 10000
  // scans read.
  s.scans = scans;
  s.continuous = options.length.continuous;
  return s;
}

// An output without a sample clock takes single values: --shape dc sets its channels to the
// level, which they keep after the tool ends.
void SetLevel(const GenerateOptions& options, const SubsystemDescription& d,
              const AnalogOutputSettings& settings, const std::string& name) {
  // Two outputs end here: one asked for a shape other than dc, and one that takes no single
  // values. The hint about --shape dc is added just for the first kind, since the second could not
  // follow it.
  if (options.shape != "dc" || !d.singleValue) {
    ThrowUsage(name + " has no sample clock: it offers no clocked runs" +
               (d.singleValue ? "; it takes single values, set with --shape dc --offset VOLTS"
                              : std::string()));
  }
  // Options that need a clock are refused rather than ignored, so a user does not wait for a
  // recording or a duration that this path cannot deliver.
  if (!options.record.empty() || options.length.continuous || options.length.samples > 0 ||
      options.length.duration > 0.0 || !options.out.output.empty() || !options.out.plot.empty()) {
    ThrowUsage(name +
               " takes single values: --shape dc sets the level, which stays; --record, -o, "
               "--plot, --continuous, --samples and --duration need a clocked output");
  }
  // Both limits are allowed: on a -10..10 V range, 10 passes and 10.5 is refused. The test comes
  // before the task is opened, so a bad level does not touch the board.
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
  // Each selected channel gets one entry of levels, all equal to the offset. A failure here counts
  // as a device error, not a run-time one, because no clocked run was started.
  int queued = 0;
  Check(AxiWriteDblData2D(static_cast<unsigned>(levels.size()), task.Handle(), 1.0, levels.data(),
                          static_cast<unsigned>(levels.size()), AXI_WRITE_START, &queued),
        ExitClass::kDevice, "cannot set " + task.Name());
  std::fprintf(stderr, "axi: %s channels %s set to %s V\n", name.c_str(),
               ChannelString(settings.channels).c_str(), Number(options.offset).c_str());
}

// Works in three stages: settle and check all settings, open the input and output runs, then play
// the waveform on a second thread while this thread records. Settings come first so that a
// mistyped command fails before a file or run is opened. The exit argument is changed just for an
// interrupted finite run; errors leave as exceptions.
void RunGenerate(const GenerateOptions& options, ExitClass& exit) {
  CatchInterrupts();
  const std::string board = ResolveBoard(options.device.board);
  const ClockedRunChoice choice =
      ChooseClockedRun(board, AXI_SS_ANALOG_OUTPUT, options.device.element, options.channels,
                       options.range, options.rate);
  const SubsystemDescription& d = choice.d;
  const std::string& name = choice.name;
  const auto range = choice.range;

  AnalogOutputSettings settings;
  choice.Fill(settings);
  // Without a clock there is no rate to check and no waveform to play, so this branch leaves
  // before both and SetLevel does the whole job.
  if (!d.clock.present || !d.continuous) {
    SetLevel(options, d, settings, name);
    return;
  }
  CheckRate(options.rate, d, name);

  Waveform waveform =
      options.shape == "file"
          ? Waveform::FromCsv(options.file, static_cast<unsigned>(settings.channels.size()))
          : Waveform::Shape(options.shape, options.amplitude, options.offset, options.frequency);
  if (options.shape != "file" && !options.file.empty()) {
    ThrowUsage("--file needs --shape file");
  }
  // Compares the extremes of the whole waveform with the selected range. One spanning -5..11 V is
  // refused on a -10..10 V output because 11 exceeds the upper limit, while touching a limit
  // exactly is allowed.
  if (waveform.Lowest() < range.first || waveform.Highest() > range.second) {
    ThrowUsage("the waveform spans " + Number(waveform.Lowest()) + ".." +
               Number(waveform.Highest()) + " V, outside the range " + Number(range.first) + ".." +
               Number(range.second) + " V of " + name);
  }
  // A file plays once unless the run is continuous or given a length.
  const double defaultSeconds = options.length.continuous ? 0.0 : 1.0;
  // Zero scans stands for a run until Ctrl-C, as the length message below shows. A file with
  // neither --continuous nor a length takes its own row count. A shape without a length gets one
  // second, which is 10000 samples at the default 10000 Hz.
  settings.scans = options.shape == "file" && !options.length.continuous &&
                           options.length.samples == 0 && options.length.duration == 0.0
                       ? waveform.Length()
                       : ChosenScans(options.length.samples, options.length.duration, options.rate,
                                     defaultSeconds);

  std::unique_ptr<AnalogInputRun> recorder;
  std::unique_ptr<Recorder> data;
  std::unique_ptr<SvgPlot> plot;
  AnalogInputSettings recordSettings;
  int recordResolution = 0;
  if (!options.record.empty()) {
    recordSettings = InputSettings(options, board, settings.scans, recordResolution);
    // The outputs are checked before the input is opened; files open once both were.
    if (!options.out.plot.empty()) CheckPlotPath(options.out.plot);
    std::vector<NamedOutput> others;
    if (!options.out.plot.empty()) others.push_back({"--plot", options.out.plot});
    data = std::make_unique<Recorder>(
        WithOutput(options.recording, options.out.output, options.out.format), others);
    // The input run is opened before the output run, so an input that the board refuses ends the
    // command before the output is set up.
    recorder = std::make_unique<AnalogInputRun>(recordSettings);
  } else if (!options.out.output.empty() || !options.out.plot.empty()) {
    ThrowUsage("-o and --plot write what --record acquires: give --record CHANNELS");
  }

  AnalogOutputRun output(settings);
  NoteNearestRate(name, output.Rate(), options.rate);
  const bool periodic =
      options.shape == "sine" || options.shape == "square" || options.shape == "triangle";
  // Uses the rate the output run reports, not the one requested, and only warns. At 10000 Hz the
  // limit is 5000 Hz: a 5000 Hz sine passes silently, while a 6000 Hz one is announced as an alias
  // and would appear at 4000 Hz.
  if (periodic && options.frequency > output.Rate() / 2.0) {
    std::fprintf(stderr,
                 "axi: warning: --frequency %s Hz is above half the rate (%s Hz): the output "
                 "takes fewer than two samples a period and shows an alias, not the %s\n",
                 Number(options.frequency).c_str(), Number(output.Rate() / 2.0).c_str(),
                 options.shape.c_str());
  }
  const std::string length =
      settings.scans > 0 ? std::to_string(settings.scans) + " samples per channel" : "until Ctrl-C";
  // Progress goes to stderr because standard output may be carrying the recorded CSV.
  std::fprintf(stderr, "axi: generating %s on %s channels %s at %s Hz, %s\n", options.shape.c_str(),
               name.c_str(), ChannelString(settings.channels).c_str(),
               Number(output.Rate()).c_str(), length.c_str());

  // outputDone is set after outputFailure has been written, so a thread that sees it true may read
  // the exception pointer. The plain result has no such flag and is read after the join.
  std::atomic<bool> outputDone{false};
  std::atomic<bool> stopOutput{false};
  std::exception_ptr outputFailure;
  AnalogOutputResult result;
  // An exception that leaves a thread function ends the whole program, so everything is caught
  // here and kept for the main thread to rethrow.
  std::thread player([&] {
    try {
      result = output.Run(waveform, [&] { return Interrupted() || stopOutput.load(); });
    } catch (...) {
      outputFailure = std::current_exception();
    }
    outputDone = true;
  });
  // Destroying a thread that is still joinable terminates the program, so each exit by exception
  // has to stop and join the player. The stop flag is set first, or the join could wait for a
  // continuous output without end. This guard is declared after everything the thread refers to
  // and is therefore destroyed before it. On the normal path the thread is already joined and the
  // guard has nothing left to wait for.
  struct JoinOnExit {
    std::thread& thread;
    std::atomic<bool>& stop;
    ~JoinOnExit() {
      stop = true;
      if (thread.joinable()) thread.join();
    }
  } join{player, stopOutput};

  if (recorder) {
    const RunInfo info = InputRunInfo(recordSettings, recorder->Rate(), recordResolution);
    data->Begin(info);
    if (!options.out.plot.empty()) plot = std::make_unique<SvgPlot>(options.out.plot);
    ChannelSummary summary;
    SinkSet sinks{&summary, plot.get()};
    sinks.Begin(info);
    std::FILE* report = SummaryStream(options.out.output);
    AnalogInputResult recorded;
    try {
      recorded = recorder->Run(
          [&](const SampleBlock& block) {
            data->Write(block);
            sinks.Write(block);
          },
          [&](uint64_t, double, unsigned) { data->Poll(); },
          [&] {
            // An output that finishes normally does not stop the recording, which reads on to its
            // own scan count. Ctrl-C, a failed output file or a failed player does.
            return Interrupted() || data->Failed() ||
                   (outputDone.load() && outputFailure != nullptr);
          });
    } catch (const ToolError&) {
      // The scans read before the error are still finished off, using the run's progress as the
      // result. A second failure while doing so is just printed, so the original error decides the
      // exit code.
      const std::string failure = EndRecording(*data, sinks, summary, report, recorder->Progress());
      if (!failure.empty()) std::fprintf(stderr, "axi: %s\n", failure.c_str());
      throw;
    }
    const std::string failure = EndRecording(*data, sinks, summary, report, recorded);
    if (!failure.empty()) ThrowRunTime(failure);
  }
  // From here the player thread is gone, so result and outputFailure can be read without locking.
  player.join();
  if (outputFailure) std::rethrow_exception(outputFailure);
  std::fprintf(stderr, "axi: %llu samples per channel generated%s\n",
               static_cast<unsigned long long>(result.scans),
               result.interrupted ? (std::string(", stopped by ") + InterruptName()).c_str() : "");
  // Ctrl-C is the normal end of a continuous run, so that keeps its exit code; a finite run cut
  // short reports 130.
  if (result.interrupted && !options.length.continuous) exit = ExitClass::kInterrupted;
}

}  // namespace

void AddGenerateCommand(CLI::App& app, ExitClass& exit) {
  // Static because the option bindings and the callback use it during parsing, after this function
  // has returned. For the same reason the caller's exit variable must outlive the parse.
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
  // Any real number is accepted at this point because the limits depend on the board; CheckRate
  // applies them when the command runs.
  AddRealOption(command, "-r,--rate", options.rate,
                "Output clock in Hz (within the board's limits)", AnyReal("Hz"));
  command->add_option("--range", options.range,
                      "Output range MIN:MAX in volts (default: the board's first range)");
  AddLengthOptions(command, options.length, "output");
  command->add_option("--record", options.record,
                      "Also acquire these analog-input channels of the same board at the same "
                      "rate while the output plays (e.g. to check a loopback)");
  AddWholeOption(command, "--record-element", options.recordElement,
                 "Analog-input element for --record", 0, kMaxElement);
  AddOutputOptions(command, options.out,
                   "File for --record: .csv, .h5 or .f64 (default: CSV to standard output); an "
                   "existing file is refused unless --overwrite is given",
                   "Format for --record's output", "SVG plot of what --record acquires");
  AddRecordOptions(command, options.recording);
  command->callback([&exit] { RunGenerate(options, exit); });
}

}  // namespace axitool
