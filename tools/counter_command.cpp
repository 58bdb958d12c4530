// `axi counter count|frequency|period|pulse|position`: counter/timers and quadrature
// decoders through the library's counter modes.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "axi/axi.h"
#include "axi_numbers.h"
#include "board_catalogue.h"
#include "commands.h"
#include "common_options.h"
#include "interrupt.h"
#include "number_format.h"
#include "strict_numbers.h"
#include "task.h"
#include "tool_error.h"

namespace axitool {

namespace {

constexpr double kReadTimeout = 1.0;  // plain counter reads do not wait
// The largest value of a 32-bit unsigned, the type in which CounterOptions keeps the number of
// readings.
constexpr long long kMaxReads = 0xFFFFFFFFll;
constexpr long long kMaxSetting = 0xFFFFFFFFll;  // decoder settings are passed on unchanged

// One set of values serves all the counter subcommands: `gate` is shared by count and pulse,
// `reads` and `interval` by the ones that take readings. The initial values are the defaults when
// an option is left out.
struct CounterOptions {
  DeviceOptions device;
  std::string gate = "none";
  std::string edges = "gate";
  double interval = 1.0;
  unsigned reads = 1;
  double timeout = 2.0;
  double frequency = 1000.0;
  double duty = 50.0;
  double duration = 0.0;
  unsigned prescale = AXI_QUAD_PRESCALE_NONE;
  unsigned scaleMode = AXI_QUAD_SCALE_MODE_DEFAULT;
  bool index = false;
};

// The options admit just none, high and low, so the last return stands for "none". A new gate word
// needs its own case here, or it would silently leave the counter ungated.
int GateSelector(const std::string& gate) {
  if (gate == "low") return AXI_GATE_LOW_LEVEL;
  if (gate == "high") return AXI_GATE_HIGH_LEVEL;
  return AXI_GATE_NONE;
}

// Waits `seconds`, in short steps so Ctrl-C ends the wait; false when interrupted.
bool Wait(double seconds) {
  // The sum is a floating-point time point, so even the 1e300 s that pulse passes for an endless
  // run gives a deadline that is not reached, instead of overflowing an integer tick count.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (Interrupted()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // With 0 seconds the loop above is skipped, and this last look is what lets Ctrl-C end a run of
  // readings without an interval.
  return !Interrupted();
}

void CheckInterval(double interval) {
  // The comparison is negated so that NaN is refused too; infinity needs the second test.
  if (!(interval >= 0.0) || !std::isfinite(interval)) {
    ThrowUsage("--interval " + Number(interval) + ": must be 0 s or more");
  }
}

// Reads the counter `reads` times (0: until Ctrl-C), printing the time and the value times
// `scale`; counts wait an interval before their first reading, measurements do not.
void ReadRepeatedly(Task& task, const CounterOptions& o, const char* header, double scale,
                    double timeout, bool waitFirst, ExitClass& exit) {
  CatchInterrupts();
  std::printf("time (s),%s\n", header);
  const auto start = std::chrono::steady_clock::now();
  for (unsigned i = 0; o.reads == 0 || i < o.reads; ++i) {
    // With 3 reads and an interval of 1 s, a count prints rows at about 1, 2 and 3 s, whereas a
    // measurement starts at once and pauses before its second and third. The pause begins when the
    // previous row is out, so the time spent reading adds to the spacing.
    if (i > 0 || waitFirst) {
      if (!Wait(o.interval)) break;
    }
    double value = 0.0;
    Check(AxiReadDblDataPt(&value, task.Handle(), timeout), ExitClass::kRunTime,
          "cannot read " + task.Name());
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string line;
    AppendFixed(line, elapsed, 3);
    line += ',' + Number(value * scale);
    std::printf("%s\n", line.c_str());
    // Stdout is usually buffered in blocks when it goes to a pipe or file, so without the flush a
    // reader would get the rows late.
    std::fflush(stdout);
  }
  // With --reads 0 Ctrl-C is the expected end and `exit` stays as it was; with a set number it
  // marks a run cut short.
  if (Interrupted() && o.reads != 0) exit = ExitClass::kInterrupted;
}

}  // namespace

void AddCounterCommand(CLI::App& app, ExitClass& exit) {
  // Static because CLI11 keeps references to these fields and runs the callbacks during the parse,
  // after this function has returned. The callbacks capture `exit` by reference, so the caller's
  // variable must outlive the parse as well.
  static CounterOptions o;
  auto* counter = app.add_subcommand(
      "counter",
      "Count events, measure frequency or period, generate pulses (counter/timers) "
      "or read positions (quadrature decoders)");
  counter->require_subcommand(1);
  const auto addReads = [](CLI::App* c) {
    AddWholeOption(c, "--reads", o.reads, "Readings to take (0: until Ctrl-C)", 0, kMaxReads);
    AddRealOption(c, "--interval", o.interval, "Seconds between readings", AtLeast(0.0, "s"));
  };

  auto* count = counter->add_subcommand(
      "count", "Count events: the count after --interval seconds, --reads times");
  AddDeviceOptions(count, o.device);
  count->add_option("--gate", o.gate, "Gate: count only while it is high or low")
      ->check(CLI::IsMember({"none", "high", "low"}))
      ->capture_default_str();
  addReads(count);
  count->callback([&exit] {
    CheckInterval(o.interval);
    Task task(ResolveBoard(o.device.board), AXI_SS_COUNTER_TIMER, o.device.element);
    Check(AxiSubsystemSetCtrCountMode(task.Handle(), GateSelector(o.gate)), ExitClass::kDevice,
          task.Name() + " refused event counting");
    // Waiting first gives the counter one interval to gather events before the first row.
    ReadRepeatedly(task, o, "count", 1.0, kReadTimeout, true, exit);
  });

  // Frequency and period: edge-to-edge measurements in milliseconds, here in Hz and s.
  for (const bool frequency : {true, false}) {
    auto* measure = counter->add_subcommand(frequency ? "frequency" : "period",
                                            frequency ? "Measure the frequency of the input (Hz)"
                                                      : "Measure the period of the input (s)");
    AddDeviceOptions(measure, o.device);
    measure
        ->add_option("--edges", o.edges,
                     "Measure between rising edges of the gate input or of the clock input")
        ->check(CLI::IsMember({"gate", "clock"}))
        ->capture_default_str();
    AddRealOption(
        measure, "--timeout", o.timeout,
        std::string("Longest wait for one measurement in seconds (") + TimeoutHelpNote() + ")",
        Above(0.0, "s"));
    addReads(measure);
    // `frequency` is captured by value, since the loop variable is gone by the time the callback
    // runs.
    measure->callback([frequency, &exit] {
      CheckInterval(o.interval);
      // Done before the task is created, so a bad time-out is refused early, and once per run, so
      // the rounding notice is not repeated for each reading.
      const double timeout = WholeSecondsTimeout(o.timeout);
      Task task(ResolveBoard(o.device.board), AXI_SS_COUNTER_TIMER, o.device.element);
      const int gateEdges = o.edges == "gate" ? AXI_MEASURE_GATE_EDGES : AXI_MEASURE_CLOCK_EDGES;
      const int result = frequency ? AxiSubsystemSetCtrFreqMode(task.Handle(), gateEdges)
                                   : AxiSubsystemSetCtrPeriodMode(task.Handle(), gateEdges);
      Check(result, ExitClass::kDevice,
            task.Name() + " refused " + (frequency ? "frequency" : "period") +
                " measurement between " + o.edges + " edges");
      // The scale converts from milliseconds to the printed unit: a period reading of 2 becomes
      // 0.002 s, a frequency reading of 0.5 becomes 500 Hz.
      ReadRepeatedly(task, o, frequency ? "frequency (Hz)" : "period (s)",
                     frequency ? 1000.0 : 0.001, timeout, false, exit);
    });
  }

  auto* pulse = counter->add_subcommand(
      "pulse", "Generate a pulse train for --duration seconds (default: until Ctrl-C)");
  AddDeviceOptions(pulse, o.device);
  AddRealOption(pulse, "-f,--frequency", o.frequency, "Pulse frequency in Hz", AnyReal("Hz"));
  AddRealOption(pulse, "--duty", o.duty, "Duty cycle in percent (above 0, at most 100)",
                AboveUpTo(0.0, 100.0, "%"));
  pulse->add_option("--gate", o.gate, "Gate: run only while it is high or low")
      ->check(CLI::IsMember({"none", "high", "low"}))
      ->capture_default_str();
  AddRealOption(pulse, "-d,--duration", o.duration, "Seconds to run (0: until Ctrl-C)",
                AtLeast(0.0, "s"));
  pulse->callback([&exit] {
    CatchInterrupts();
    const std::string board = ResolveBoard(o.device.board);
    const SubsystemDescription d = DescribeSubsystem(board, AXI_SS_COUNTER_TIMER, o.device.element);
    const std::string name = SubsystemName(board, AXI_SS_COUNTER_TIMER, o.device.element);
    // The option takes any real number because the limits depend on the chosen board, which is
    // described only now. NaN and 0 fail the first test; the clock range applies when the
    // subsystem has one.
    if (!(o.frequency > 0.0) ||
        (d.clock.present && (o.frequency < d.clock.min || o.frequency > d.clock.max))) {
      ThrowUsage("--frequency " + Number(o.frequency) + " Hz: " + name + " makes " +
                 Number(d.clock.min) + " Hz to " + Number(d.clock.max) + " Hz");
    }
    if (!(o.duty > 0.0 && o.duty <= 100.0)) {
      ThrowUsage("--duty " + Number(o.duty) + ": the duty cycle is above 0 and at most 100 %");
    }
    if (!(o.duration >= 0.0))
      ThrowUsage("--duration " + Number(o.duration) + ": must be 0 s or more");
    Task task(board, AXI_SS_COUNTER_TIMER, o.device.element);
    // Filled in by the call below; the message prints this rate and not the requested one, as the
    // two may differ.
    double actual = 0.0;
    Check(AxiSubsystemSetCtrRateMode(&actual, task.Handle(), o.frequency, o.duty,
                                     GateSelector(o.gate)),
          ExitClass::kDevice, task.Name() + " refused a pulse train");
    Check(AxiSubsystemStart(task.Handle()), ExitClass::kDevice, task.Name() + " did not start");
    std::printf("%s: pulse train at %s Hz, duty %s %%, %s\n", task.Name().c_str(),
                Number(actual).c_str(), Number(o.duty).c_str(),
                o.duration > 0.0 ? ("for " + Number(o.duration) + " s").c_str() : "until Ctrl-C");
    std::fflush(stdout);
    const bool completed = Wait(o.duration > 0.0 ? o.duration : 1e300);
    // Reached after a full wait and after Ctrl-C alike, so the train is stopped before the exit
    // class is decided.
    Check(AxiSubsystemStop(task.Handle(), AXI_STOP_ABORT), ExitClass::kRunTime,
          task.Name() + " did not stop");
    if (!completed && o.duration > 0.0) exit = ExitClass::kInterrupted;
  });

  auto* position = counter->add_subcommand(
      "position", "Read the signed position of a quadrature decoder (see axi info)");
  AddDeviceOptions(position, o.device);
  AddWholeOption(position, "--prescale", o.prescale, "Decoder prescale setting", 0, kMaxSetting);
  AddWholeOption(position, "--scale-mode", o.scaleMode, "Decoder scale setting", 0, kMaxSetting);
  position->add_flag("--index", o.index, "Enable the index input");
  addReads(position);
  position->callback([&exit] {
    CheckInterval(o.interval);
    Task task(ResolveBoard(o.device.board), AXI_SS_QUADRATURE_DECODER, o.device.element);
    Check(AxiSubsystemSetQuadEncoder(task.Handle(), o.prescale, o.scaleMode,
                                     o.index ? AXI_QUAD_INDEX_ON : AXI_QUAD_INDEX_OFF),
          ExitClass::kDevice, task.Name() + " refused the decoder settings");
    // A position can be read at once, so there is no wait before the first row, and the scale of
    // 1.0 prints it unchanged.
    ReadRepeatedly(task, o, "position", 1.0, kReadTimeout, false, exit);
  });
}

}  // namespace axitool
