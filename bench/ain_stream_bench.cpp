// Buffered analog input end to end: a continuous acquisition through AxiReadDblData2D
// on a simulated board running "as fast as the buffers allow" (speed 0), one buffer per
// read. Beside each figure, the bare convert+copy loop over the same buffer size,
// measured in the same run.
//
// Counters (per sample unless said otherwise):
//   MS/s, bare_MS/s, x_bare        end-to-end samples per second, the bare loop's, ratio
//   reader_ns, notify_ns, lib_ns   CPU of the reading thread, of the library's notification
//                                  thread, their sum (driver calls they make included)
//   sim_ns                         CPU of the simulator's clock thread (making samples)
//   bare_ns, lib_x_bare            the bare loop's CPU and lib_ns against it
//   pipe_ns, lib_x_pipe            CPU of a bare two-thread pipeline (convert on one thread,
//                                  copy out on another, condition variables between), and
//                                  lib_ns against it: what the threads themselves cost
//   starts, gaps                   driver starts during the timed reads, ramp breaks seen
//   reader_sleeps, notify_sleeps   times per buffer the thread slept (voluntary switches)
#include <cmath>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

enum Shape { kRamp = 0, kSine = 1 };

constexpr int kBuffers = 8;
constexpr double kRate = 100000.0;  // model time only: at speed 0 nothing waits for it

std::string Signal(int shape) {
  return shape == kRamp ? R"({"shape": "ramp", "start": %d, "step": 1})"
                        : R"({"shape": "sine", "amplitude": 9, "frequency": 1%d7.5})";
}

// Codes of ramp samples as the read returns them in volts.
uint32_t CodeOf(double volts) {
  return static_cast<uint32_t>(std::lround((volts + 10.0) / 20.0 * 65536.0));
}

void Stream(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const auto channels = static_cast<unsigned>(state.range(1));
  const auto perBuffer = static_cast<unsigned>(state.range(2));
  const unsigned perChannel = perBuffer / channels;
  const double bare = bench::BareNanosPerSample(std::size_t{perChannel} * channels, channels);
  const double pipeline =
      bench::BarePipelineNanosPerSample(std::size_t{perChannel} * channels, channels);

  if (vxSimLoadConfig(bench::InputBoard(0.0, Signal(shape)).c_str()) != 0) {
    bench::Fail(state, vxSimLastError());
  }
  const auto beforeTask = bench::ThreadCpu();
  // The host may fall behind by about 256 MB of converted data before the library stops.
  const unsigned maxQueue = std::clamp((32u << 20) / perBuffer, 16u, 1024u);
  int task = bench::CreateInputTask(maxQueue);
  if (task == 0) {
    bench::Fail(state, "no task");
  }
  const std::vector<long> notify = bench::NewThreads(beforeTask, bench::ThreadCpu());
  const std::string list = "0:" + std::to_string(channels - 1);
  int count = 0;
  double rate = 0.0;
  if (AxiSelectChannels(&count, &task, list.c_str(), 1, -10.0, 10.0) != AXI_OK ||
      AxiSetTiming(&rate, &task, 1, perChannel, kRate, 0, kBuffers, 0) != AXI_OK) {
    bench::Fail(state, "set-up failed");
  }
  std::vector<double> data(std::size_t{perChannel} * channels);
  int result = AXI_OK;
  auto read = [&]() {
    unsigned size = static_cast<unsigned>(data.size());
    unsigned samples = perChannel;
    unsigned n = channels;
    result = AxiReadDblData2D(&size, data.data(), &task, &samples, &n, 10.0, 0);
    return result == AXI_OK && samples == perChannel;
  };
  if (!read()) {  // starts the run
    bench::Fail(state, "the first read failed: " + std::to_string(result));
  }
  std::vector<uint32_t> next(channels);
  for (unsigned c = 0; c < channels; ++c)
    next[c] = CodeOf(data[c * perChannel + perChannel - 1]) + 1;
  vxSimClearLog();
  const long reader = bench::ThisThreadId();
  const auto cpuBefore = bench::ThreadCpu();
  const uint64_t readerSleeps = bench::ThreadSleeps(reader);
  const uint64_t notifySleeps = bench::ThreadSleeps(notify);
  const auto begun = bench::Clock::now();
  int64_t gaps = 0;
  bool failed = false;
  for (auto _ : state) {
    if (!read()) {
      failed = true;
      break;
    }
    if (shape == kRamp) {  // first and last sample of every channel continue the ramps
      for (unsigned c = 0; c < channels; ++c) {
        const double* block = data.data() + std::size_t{c} * perChannel;
        if ((CodeOf(block[0]) & 0xFFFF) != (next[c] & 0xFFFF) ||
            (CodeOf(block[perChannel - 1]) & 0xFFFF) != ((next[c] + perChannel - 1) & 0xFFFF)) {
          ++gaps;
        }
        next[c] = CodeOf(block[perChannel - 1]) + 1;
      }
    }
  }
  const double wall = bench::Seconds(bench::Clock::now() - begun);
  const auto cpuAfter = bench::ThreadCpu();
  const double buffers = static_cast<double>(state.iterations());
  state.counters["reader_sleeps"] = (bench::ThreadSleeps(reader) - readerSleeps) / buffers;
  state.counters["notify_sleeps"] = (bench::ThreadSleeps(notify) - notifySleeps) / buffers;
  if (failed) bench::Fail(state, "a read failed: " + std::to_string(result));
  const int starts = bench::CountCalls("vxDaStart");
  AxiCloseTask(&task);

  const double samples = static_cast<double>(state.iterations()) * perChannel * channels;
  const double readerNs = bench::CpuBetween(cpuBefore, cpuAfter, {reader}) / samples;
  const double notifyNs = bench::CpuBetween(cpuBefore, cpuAfter, notify) / samples;
  std::vector<long> others;
  for (const auto& entry : cpuAfter) {
    if (entry.first != reader &&
        std::find(notify.begin(), notify.end(), entry.first) == notify.end()) {
      others.push_back(entry.first);
    }
  }
  const double simNs = bench::CpuBetween(cpuBefore, cpuAfter, others) / samples;
  state.SetItemsProcessed(static_cast<int64_t>(samples));
  state.counters["MS/s"] = samples / wall / 1e6;
  state.counters["bare_MS/s"] = 1e3 / bare;
  state.counters["x_bare"] = samples / wall / 1e6 / (1e3 / bare);
  state.counters["reader_ns"] = readerNs;
  state.counters["notify_ns"] = notifyNs;
  state.counters["lib_ns"] = readerNs + notifyNs;
  state.counters["sim_ns"] = simNs;
  state.counters["bare_ns"] = bare;
  state.counters["lib_x_bare"] = (readerNs + notifyNs) / bare;
  state.counters["pipe_ns"] = pipeline;
  state.counters["lib_x_pipe"] = (readerNs + notifyNs) / pipeline;
  state.counters["starts"] = starts;
  state.counters["gaps"] = static_cast<double>(gaps);
}

void Configurations(benchmark::internal::Benchmark* b) {
  b->ArgNames({"sine", "ch", "per_buffer"});
  for (int shape : {kRamp, kSine}) {
    for (int channels : {1, 4, 16}) {
      for (int perBuffer : {1024, 65536, 1048576}) b->Args({shape, channels, perBuffer});
    }
  }
}
BENCHMARK(Stream)
    ->Apply(Configurations)
    ->UseRealTime()
    ->MinTime(0.3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv);
}
