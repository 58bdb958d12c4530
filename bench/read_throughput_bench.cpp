// Reading a continuous analog-input run through the C interface on the simulated
// driver's manual clock, block by block out of the library's data queue. The reference
// for the Python layer's read() (bench/python_read_bench.py), which makes the same calls
// on the same shared library in the same way.
//
// Only the reads are timed: between them, untimed, the clock fills every driver buffer
// and the benchmark waits until the library has queued them all, so a read never waits
// for the notification thread.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "axi/axi.h"
#include "vxsim.h"

namespace {

constexpr double kRate = 100000.0;
constexpr unsigned kChannels = 4;
constexpr unsigned kBuffers = 8;

const char* const kBoard = R"({
  "clock": "manual",
  "boards": [ { "name": "B0", "subsystems": [
    { "type": 0, "element": 0, "channels": 4,
      "signals": { "default": { "shape": "ramp", "start": 0, "step": 1 } } } ] } ]
})";

unsigned CountOf(const std::string& text, const std::string& what) {
  unsigned count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// Fills every driver buffer and waits until the library has queued each: it gives a
// buffer back to the driver right after queuing its data.
void FillQueue(unsigned samples) {
  vxSimClearLog();
  vxSimAdvance(kBuffers * samples / kRate);
  std::string log;
  while (CountOf(log, "vxDaPutBuffer(") < kBuffers) {
    log.resize(vxSimCallLog(nullptr, 0) + 1);
    log.resize(vxSimCallLog(&log[0], log.size()));
  }
}

void ReadBlocks(benchmark::State& state) {
  const unsigned samples = static_cast<unsigned>(state.range(0));
  if (vxSimLoadConfig(kBoard) != 0) {
    state.SkipWithError(vxSimLastError());
    return;
  }
  int task = 0;
  int count = 0;
  double rate = 0.0;
  int result = AxiCreateTask(&task, "B0", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED);
  if (result == AXI_OK) result = AxiSelectChannels(&count, &task, "0:3", 1, -10.0, 10.0);
  if (result == AXI_OK) result = AxiSetTiming(&rate, &task, 1, samples, kRate, 0, kBuffers, 0);
  if (result == AXI_OK) result = AxiSubsystemStart(&task);
  std::vector<double> data(static_cast<size_t>(samples) * kChannels);
  unsigned queued = 0;
  for (auto _ : state) {
    if (result != AXI_OK) break;
    if (queued == 0) {
      state.PauseTiming();
      FillQueue(samples);
      queued = kBuffers;
      state.ResumeTiming();
    }
    unsigned size = static_cast<unsigned>(data.size());
    unsigned wanted = samples;
    unsigned channels = kChannels;
    result = AxiReadDblData2D(&size, data.data(), &task, &wanted, &channels, 10.0, 0);
    benchmark::DoNotOptimize(data.data());
    --queued;
  }
  if (result != AXI_OK) state.SkipWithError(("result " + std::to_string(result)).c_str());
  state.SetItemsProcessed(state.iterations() * samples * kChannels);
  AxiSubsystemStop(&task, 0);
  AxiCloseTask(&task);
}
// Reads of about two million samples per block size (at least four fills, at most 200),
// as bench/python_read_bench.py makes them.
int64_t ReadsFor(int64_t samples) {
  int64_t fills = 2000000 / (kBuffers * samples * kChannels);
  if (fills < 4) fills = 4;
  if (fills > 200) fills = 200;
  return fills * kBuffers;
}

}  // namespace

int main(int argc, char** argv) {
  for (int64_t samples : {100, 1000, 10000, 100000}) {
    benchmark::RegisterBenchmark("ReadBlocks", ReadBlocks)
        ->Arg(samples)
        ->Iterations(ReadsFor(samples));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
