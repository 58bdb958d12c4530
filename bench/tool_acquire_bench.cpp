// `axi acquire` at the board's top rate (16 channels at the clock's highest frequency, in
// real time): samples per second written as CSV and as HDF5, each beside the rate at which
// the library delivers the same run to a reader that discards it (measured first, in the
// same process). A ratio of 1 means the format keeps up with the board.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "analog_input_run.h"
#include "board_catalogue.h"
#include "recorder.h"
#include "tool_error.h"
#include "vxsim.h"

namespace {

using namespace axitool;

// RunOnce finds this board by the name "TOP", and the 16 channels here must cover the kChannels it
// selects.
constexpr const char* kDescription = R"({
  "clock": "realtime", "speed": 1,
  "boards": [ { "name": "TOP", "subsystems": [
    { "type": 0, "element": 0, "channels": 16,
      "signals": { "default": { "shape": "ramp", "start": 0, "step": 7 } } } ] } ]
})";
constexpr double kSeconds = 2.0;
constexpr int kChannels = 16;

// Set by LibraryRead and read by Report. It stays 0 when a benchmark filter leaves LibraryRead
// out, and vs_library is then reported as 0.
double gReferenceRate = 0.0;  // samples per second the library delivered to a plain reader

// samples counts single values over all channels, not scans. After an error it holds what was
// delivered up to then.
struct Measured {
  double seconds = 0.0;
  double samples = 0.0;
  bool fellBehind = false;
};

// Makes one run of kSeconds at the highest clock rate; a null sink discards the blocks. The run is
// built before Begin because the sink is told the rate the run reports, and both happen before the
// clock starts, so set-up is not timed.
Measured RunOnce(SampleSink* sink) {
  const SubsystemDescription d = DescribeSubsystem("TOP", AXI_SS_ANALOG_INPUT, 0);
  AnalogInputSettings settings;
  settings.board = "TOP";
  for (int c = 0; c < kChannels; ++c) settings.channels.push_back(c);
  settings.rate = d.clock.max;
  // At a top rate of 100 kHz this would be 200000 scans, or 3.2 million samples over 16 channels.
  settings.scans = static_cast<uint64_t>(kSeconds * d.clock.max);
  AnalogInputRun run(settings);
  RunInfo info;
  info.board = "TOP";
  info.subsystem = "analog input 0";
  info.channels = settings.channels;
  for (int c : settings.channels) info.channelNames.push_back("ai" + std::to_string(c));
  info.rate = run.Rate();
  info.rangeMin = -10.0;
  info.rangeMax = 10.0;
  info.resolution = d.resolution;
  if (sink != nullptr) sink->Begin(info);
  Measured m;
  const auto start = std::chrono::steady_clock::now();
  try {
    const AnalogInputResult result = run.Run(
        [&](const SampleBlock& block) {
          // Written before it is counted, so a block whose write throws adds nothing to the total.
          if (sink != nullptr) sink->Write(block);
          m.samples += static_cast<double>(block.scans) * block.channels;
        },
        nullptr, [] { return false; });
    (void)result;
    // Inside the timed part, so whatever the sink still has to finish counts against its format.
    if (sink != nullptr) sink->End();
  } catch (const ToolError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    m.fellBehind = true;
  }
  // Taken after the catch, so a run cut short is divided by its real duration.
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return m;
}

void Report(benchmark::State& state, const Measured& m) {
  state.SetIterationTime(m.seconds);
  const double rate = m.samples / m.seconds;
  state.counters["samples_per_s"] = rate;
  state.counters["library_read_per_s"] = gReferenceRate;
  // With 1.6 million samples/s as reference, a format reaching 1.2 million gives 0.75.
  state.counters["vs_library"] = gReferenceRate > 0.0 ? rate / gReferenceRate : 0.0;
  state.counters["fell_behind"] = m.fellBehind ? 1 : 0;
}

void LibraryRead(benchmark::State& state) {
  for (auto _ : state) {
    const Measured m = RunOnce(nullptr);
    // Stored before Report, so this benchmark's own ratio is 1.
    gReferenceRate = m.samples / m.seconds;
    Report(state, m);
  }
}
// Registered first because benchmarks run in registration order by default and the others need its
// rate. Manual time takes the seconds passed to SetIterationTime.
BENCHMARK(LibraryRead)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void AcquireCsv(benchmark::State& state) {
  const std::string path = "/tmp/axi-bench-acquire.csv";
  for (auto _ : state) {
    RecordSettings settings;
    settings.output = path;
    settings.overwrite = true;
    Recorder recorder(settings, {});
    Report(state, RunOnce(&recorder));
  }
  std::remove(path.c_str());
}
BENCHMARK(AcquireCsv)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void AcquireHdf5(benchmark::State& state) {
  if (!Hdf5Available()) {
    state.SkipWithError("built without HDF5");
    return;
  }
  const std::string path = "/tmp/axi-bench-acquire.h5";
  for (auto _ : state) {
    RecordSettings settings;
    settings.output = path;
    settings.overwrite = true;
    Recorder recorder(settings, {});
    Report(state, RunOnce(&recorder));
  }
  std::remove(path.c_str());
}
BENCHMARK(AcquireHdf5)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the benchmarks run, since each one looks up the board described here.
  if (vxSimLoadConfig(kDescription) != 0) {
    std::fprintf(stderr, "description refused: %s\n", vxSimLastError());
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
