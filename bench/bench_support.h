// Pieces the benchmark programs share: the bare reference loop every data-path figure is
// compared with, CPU time per thread of this process, medians and percentiles, simulated
// board descriptions and the library's settings file. Linux only, like the benchmarks.
#pragma once

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "axi/axi.h"
#include "interface/library.h"
#include "vxsim.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// A benchmark that cannot measure stops the program with its reason. Only skipping it
// would not do: when one repetition is skipped and a later one is not, the installed
// benchmark library crashes computing the repetitions' statistics.
[[noreturn]] inline void Fail(benchmark::State& state, const std::string& reason) {
  std::fflush(stdout);
  state.SkipWithError(reason.c_str());
  std::fprintf(stderr, "benchmark failed: %s\n", reason.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

inline double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? T{} : values[values.size() / 2];
}

// The value below which `fraction` of the values lie (nearest rank).
inline double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[rank];
}

// ---- The bare loop ----------------------------------------------------------------

// The least any library must do with a buffer of interleaved 16-bit binary codes: turn
// each code into volts (-10..10 V) and put the values channel-major into the host's
// array. No checks, no queue, no threads.
inline void BareConvertCopy(const uint16_t* codes, std::size_t count, unsigned channels,
                            double* scratch, double* host) {
  const double step = 20.0 / 65536.0;
  for (std::size_t i = 0; i < count; ++i) scratch[i] = codes[i] * step - 10.0;
  const std::size_t scans = count / channels;
  for (unsigned c = 0; c < channels; ++c) {
    double* to = host + c * scans;
    for (std::size_t s = 0; s < scans; ++s) to[s] = scratch[s * channels + c];
  }
}

// Nanoseconds per sample of the bare loop over buffers of `samples` codes: the median
// of several passes over at least 16 M samples each (buffers reused, as a pool does).
inline double BareNanosPerSample(std::size_t samples, unsigned channels) {
  std::vector<uint16_t> codes(samples);
  for (std::size_t i = 0; i < samples; ++i) codes[i] = static_cast<uint16_t>(i * 7919u);
  std::vector<double> scratch(samples);
  std::vector<double> host(samples);
  const std::size_t rounds = std::max<std::size_t>(1, (std::size_t{16} << 20) / samples);
  std::vector<double> passes;
  for (int pass = 0; pass < 5; ++pass) {
    const auto begun = Clock::now();
    for (std::size_t r = 0; r < rounds; ++r) {
      BareConvertCopy(codes.data(), samples, channels, scratch.data(), host.data());
      benchmark::ClobberMemory();
    }
    passes.push_back(Seconds(Clock::now() - begun) * 1e9 / static_cast<double>(rounds * samples));
  }
  return Median(passes);
}

inline double ThreadCpuNanos() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// The least any two-thread pipeline must do: one thread converts each buffer (as the bare
// loop does) into an array from a small pool and queues it, the other waits for it,
// copies it out channel-major and gives the array back; both sleep on condition
// variables when there is nothing to do. CPU nanoseconds per sample of both threads.
inline double BarePipelineNanosPerSample(std::size_t samples, unsigned channels) {
  constexpr std::size_t kArrays = 8;
  const std::size_t buffers = std::max<std::size_t>(64, (std::size_t{32} << 20) / samples);
  std::vector<uint16_t> codes(samples);
  for (std::size_t i = 0; i < samples; ++i) codes[i] = static_cast<uint16_t>(i * 7919u);
  std::vector<std::vector<double>> arrays(kArrays, std::vector<double>(samples));
  std::vector<double> host(samples);
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::size_t> full;
  std::deque<std::size_t> free;
  for (std::size_t a = 0; a < kArrays; ++a) free.push_back(a);
  double producerCpu = 0.0;
  std::thread producer([&] {
    const double begun = ThreadCpuNanos();
    const double step = 20.0 / 65536.0;
    for (std::size_t b = 0; b < buffers; ++b) {
      std::size_t a = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return !free.empty(); });
        a = free.front();
        free.pop_front();
      }
      double* to = arrays[a].data();
      for (std::size_t i = 0; i < samples; ++i) to[i] = codes[i] * step - 10.0;
      std::lock_guard<std::mutex> lock(mutex);
      full.push_back(a);
      changed.notify_all();
    }
    producerCpu = ThreadCpuNanos() - begun;
  });
  const double begun = ThreadCpuNanos();
  const std::size_t scans = samples / channels;
  for (std::size_t b = 0; b < buffers; ++b) {
    std::size_t a = 0;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return !full.empty(); });
      a = full.front();
      full.pop_front();
    }
    const double* from = arrays[a].data();
    for (unsigned c = 0; c < channels; ++c) {
      for (std::size_t s = 0; s < scans; ++s) host[c * scans + s] = from[s * channels + c];
    }
    benchmark::ClobberMemory();
    std::lock_guard<std::mutex> lock(mutex);
    free.push_back(a);
    changed.notify_all();
  }
  const double consumerCpu = ThreadCpuNanos() - begun;
  producer.join();
  return (producerCpu + consumerCpu) / static_cast<double>(buffers * samples);
}

// ---- CPU per thread ---------------------------------------------------------------

inline long ThisThreadId() {
  return static_cast<long>(::syscall(SYS_gettid));
}

// Every thread of the process and the CPU it has used so far, in nanoseconds.
inline std::map<long, uint64_t> ThreadCpu() {
  std::map<long, uint64_t> cpu;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return cpu;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + entry->d_name + "/schedstat";
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
      unsigned long long ns = 0;
      if (std::fscanf(file, "%llu", &ns) == 1) cpu[std::atol(entry->d_name)] = ns;
      std::fclose(file);
    }
  }
  ::closedir(tasks);
  return cpu;
}

// Voluntary context switches (waits that slept) of a thread of this process so far.
inline uint64_t ThreadSleeps(long id) {
  const std::string path = "/proc/self/task/" + std::to_string(id) + "/status";
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return 0;
  char line[256];
  unsigned long long count = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::sscanf(line, "voluntary_ctxt_switches: %llu", &count) == 1) break;
  }
  std::fclose(file);
  return count;
}

inline uint64_t ThreadSleeps(const std::vector<long>& ids) {
  uint64_t total = 0;
  for (long id : ids) total += ThreadSleeps(id);
  return total;
}

// CPU used between two snapshots by the threads of `ids` (all when empty), in ns.
inline uint64_t CpuBetween(const std::map<long, uint64_t>& before,
                           const std::map<long, uint64_t>& after, const std::vector<long>& ids) {
  uint64_t total = 0;
  for (const auto& [id, ns] : after) {
    if (!ids.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
    const auto was = before.find(id);
    total += ns - (was == before.end() ? 0 : was->second);
  }
  return total;
}

// Threads in `now` that were not in `earlier`.
inline std::vector<long> NewThreads(const std::map<long, uint64_t>& earlier,
                                    const std::map<long, uint64_t>& now) {
  std::vector<long> ids;
  for (const auto& entry : now) {
    if (earlier.count(entry.first) == 0) ids.push_back(entry.first);
  }
  return ids;
}

// ---- Boards and settings -----------------------------------------------------------

// A 16-channel 16-bit binary -10..10 V input on board SIM0 (and an identical SIM2 when
// `twin`), every channel carrying `signal` (JSON; "%d" in it becomes the channel number).
inline std::string InputBoard(double speed, const std::string& signal, bool twin = false) {
  std::string signals;
  for (int c = 0; c < 16; ++c) {
    std::string s = signal;
    const auto at = s.find("%d");
    if (at != std::string::npos) s.replace(at, 2, std::to_string(c));
    signals += (c ? ", \"" : "\"") + std::to_string(c) + "\": " + s;
  }
  const std::string input = R"({"type": 0, "element": 0, "channels": 16, "resolution": 16,
      "encoding": 200, "range": [-10, 10], "signals": {)" +
                            signals + "}}";
  std::string boards = R"({"name": "SIM0", "subsystems": [)" + input + "]}";
  if (twin) boards += R"(, {"name": "SIM2", "subsystems": [)" + input + "]}";
  char speedText[32];
  std::snprintf(speedText, sizeof speedText, "%g", speed);
  return std::string(R"({"clock": "realtime", "speed": )") + speedText + R"(, "boards": [)" +
         boards + "]}";
}

// Creates an analog-input task with "MaxQueueSize" set to `maxQueue` (the library reads
// it from AXI_REGISTRY_FILE when the task is made). 0 handle on failure.
inline int CreateInputTask(unsigned maxQueue) {
  char path[] = "/tmp/axi_bench_settings_XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return 0;
  const std::string text = "MaxQueueSize=" + std::to_string(maxQueue) + "\n";
  const ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
  ::setenv("AXI_REGISTRY_FILE", path, 1);
  int task = 0;
  const int result =
      written > 0 ? AxiCreateTask(&task, "SIM0", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED)
                  : -1;
  ::unsetenv("AXI_REGISTRY_FILE");
  ::unlink(path);
  return result == AXI_OK ? task : 0;
}

inline int CountCalls(const std::string& name) {
  std::string text(vxSimCallLog(nullptr, 0) + 1, '\0');
  text.resize(vxSimCallLog(&text[0], text.size()));
  int count = 0;
  const std::string prefix = name + "(";
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, prefix.size(), prefix) == 0) ++count;
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count;
}

// main() of every benchmark program: medians of five repetitions unless told otherwise.
inline int Main(int argc, char** argv) {
  if (!axi::LibraryAttach()) return 2;
  std::vector<char*> args(argv, argv + argc);
  bool repetitions = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0) repetitions = true;
  }
  static char kRepetitions[] = "--benchmark_repetitions=5";
  static char kAggregates[] = "--benchmark_report_aggregates_only=true";
  if (!repetitions) {
    args.push_back(kRepetitions);
    args.push_back(kAggregates);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  axi::LibraryDetach();
  return 0;
}

}  // namespace bench
