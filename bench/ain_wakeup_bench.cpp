// How quickly a blocked read returns once its buffer is done, and what a read costs
// while it waits for data that does not come; each beside the bare thread hand-off it
// rests on, measured in the same run.
//
// Latency: the reader blocks in AxiReadDblData2D for one 64-sample buffer; the clock is
// manual, and vxSimAdvance completes the buffer (the driver posts its notification
// before it returns). Measured from just before vxSimAdvance to the read's return. The
// reference hands a flag from one thread to another blocked on a condition variable;
// `two_hops` is a chain of two such hand-offs, the path of a platform where the
// notification thread hands each buffer on to the reader. `adv_*` is how long
// vxSimAdvance itself takes (the driver's side, which posts before it returns).
//
// Each figure is of a run in its steady state: the first kWarmUpRounds rounds of the
// library's run and of each bare chain are left out of it and reported apart
// (`cold_*`). On the virtual machine measured, the first few hundred wake-ups of a new
// run are slower (the wake-up itself, before any of the read's work), and so are those
// of a bare hand-off in a new process.
//
// Blocked read: a read with a 2 s time-out on a running acquisition whose clock never
// moves. CPU of the reading thread (and of the whole process) per second blocked,
// against a thread waiting on a condition variable in 100 ms steps for as long.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kSamples = 64;
constexpr double kRate = 1000.0;
constexpr int kWarmUpRounds = 500;  // left out of the steady figures
constexpr int kRounds = 2000;
constexpr auto kSettle = std::chrono::microseconds(300);  // the waiter is surely asleep

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Latencies in microseconds, warm-up rounds first.
struct Rounds {
  std::vector<double> all;
  std::vector<double> Cold() const {
    return {all.begin(), all.begin() + std::min<std::ptrdiff_t>(kWarmUpRounds, all.size())};
  }
  std::vector<double> Steady() const {
    return {all.begin() + std::min<std::ptrdiff_t>(kWarmUpRounds, all.size()), all.end()};
  }
};

// A chain of `hops` threads, each waiting on a condition variable for the one before;
// microseconds from the first notify to the last thread's wake-up, per round.
Rounds BareHandOff(int hops) {
  struct Stage {
    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false;
  };
  std::vector<Stage> stages(static_cast<std::size_t>(hops));
  Rounds latencies;
  std::atomic<bool> quit{false};
  bench::Clock::time_point begun;
  std::atomic<int64_t> arrived{0};
  std::vector<std::thread> threads;
  for (int h = 0; h < hops; ++h) {
    threads.emplace_back([&, h] {
      while (true) {
        Stage& in = stages[static_cast<std::size_t>(h)];
        {
          std::unique_lock<std::mutex> lock(in.mutex);
          in.cv.wait(lock, [&] { return in.ready || quit; });
          if (quit) return;
          in.ready = false;
        }
        if (h + 1 < hops) {
          Stage& out = stages[static_cast<std::size_t>(h + 1)];
          std::lock_guard<std::mutex> lock(out.mutex);
          out.ready = true;
          out.cv.notify_one();
        } else {
          arrived.store(
              std::chrono::duration_cast<std::chrono::nanoseconds>(bench::Clock::now() - begun)
                  .count());
        }
      }
    });
  }
  for (int round = 0; round < kWarmUpRounds + kRounds; ++round) {
    arrived = -1;
    std::this_thread::sleep_for(kSettle);
    begun = bench::Clock::now();
    {
      std::lock_guard<std::mutex> lock(stages[0].mutex);
      stages[0].ready = true;
      stages[0].cv.notify_one();
    }
    while (arrived.load() < 0) std::this_thread::yield();
    latencies.all.push_back(static_cast<double>(arrived.load()) / 1e3);
  }
  quit = true;
  for (Stage& s : stages) {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cv.notify_all();
  }
  for (std::thread& t : threads) t.join();
  return latencies;
}

int ClockedTask() {
  if (vxSimLoadConfig(bench::InputBoard(1.0, R"({"shape": "ramp"})").c_str()) != 0) return 0;
  vxSimSetClock(1);
  int task = 0;
  int count = 0;
  double rate = 0.0;
  if (AxiCreateTask(&task, "SIM0", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED) != AXI_OK)
    return 0;
  if (AxiSelectChannels(&count, &task, "0", 1, -10.0, 10.0) != AXI_OK ||
      AxiSetTiming(&rate, &task, 1, kSamples, kRate, 0, 4, 0) != AXI_OK) {
    AxiCloseTask(&task);
    return 0;
  }
  return task;
}

void WakeUp(benchmark::State& state) {
  int task = ClockedTask();
  if (task == 0) {
    bench::Fail(state, "set-up failed");
  }
  {
    // The run is started here, before any round: a read that fails at once (time-out 0,
    // nothing there yet). Were the first round's read to start it, a reader thread slow
    // to get going would miss the round's advance and wait for a clock that never moves.
    std::vector<double> data(kSamples);
    unsigned size = kSamples;
    unsigned samples = kSamples;
    unsigned channels = 1;
    const int first = AxiReadDblData2D(&size, data.data(), &task, &samples, &channels, 0.0, 0);
    if (first != AXI_E_TIMEOUT)
      bench::Fail(state, "the run did not start: " + std::to_string(first));
  }
  Rounds latencies;
  Rounds advances;
  std::atomic<int> want{0};  // reads the reader should make
  std::atomic<int> done{0};
  std::atomic<int64_t> returnedAt{0};
  std::atomic<int64_t> begun{0};  // steady-clock nanoseconds
  auto now = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               bench::Clock::now().time_since_epoch())
        .count();
  };
  std::atomic<bool> failed{false};
  std::thread reader([&] {
    std::vector<double> data(kSamples);
    for (int r = 0; r < kWarmUpRounds + kRounds; ++r) {
      while (want.load() <= r) std::this_thread::yield();
      unsigned size = kSamples;
      unsigned samples = kSamples;
      unsigned channels = 1;
      if (AxiReadDblData2D(&size, data.data(), &task, &samples, &channels, 5.0, 0) != AXI_OK) {
        failed = true;
      }
      returnedAt = now() - begun.load();
      done = r + 1;
    }
  });
  for (auto _ : state) {
    for (int r = 0; r < kWarmUpRounds + kRounds; ++r) {
      want = r + 1;
      std::this_thread::sleep_for(kSettle);  // the read is waiting for its buffer
      begun = now();
      vxSimAdvance(kSamples / kRate);
      const int64_t advanced = now() - begun.load();
      while (done.load() <= r) std::this_thread::yield();
      latencies.all.push_back(static_cast<double>(returnedAt.load()) / 1e3);
      advances.all.push_back(static_cast<double>(advanced) / 1e3);
    }
  }
  reader.join();
  AxiCloseTask(&task);
  vxSimSetClock(0);
  if (failed) bench::Fail(state, "a read failed");
  const Rounds bare = BareHandOff(1);
  const Rounds twoHops = BareHandOff(2);
  const std::vector<double> ours = latencies.Steady();
  const std::vector<double> bareSteady = bare.Steady();
  state.counters["adv_p50_us"] = bench::Percentile(advances.Steady(), 0.5);
  state.counters["adv_p99_us"] = bench::Percentile(advances.Steady(), 0.99);
  state.counters["p50_us"] = bench::Percentile(ours, 0.5);
  state.counters["p99_us"] = bench::Percentile(ours, 0.99);
  state.counters["bare_p50_us"] = bench::Percentile(bareSteady, 0.5);
  state.counters["bare_p99_us"] = bench::Percentile(bareSteady, 0.99);
  state.counters["two_hops_p50_us"] = bench::Percentile(twoHops.Steady(), 0.5);
  state.counters["two_hops_p99_us"] = bench::Percentile(twoHops.Steady(), 0.99);
  state.counters["x_bare_p99"] =
      bench::Percentile(ours, 0.99) / bench::Percentile(bareSteady, 0.99);
  state.counters["cold_p99_us"] = bench::Percentile(latencies.Cold(), 0.99);
  state.counters["bare_cold_p99_us"] = bench::Percentile(bare.Cold(), 0.99);
}
BENCHMARK(WakeUp)->Iterations(1)->Unit(benchmark::kMillisecond);

void BlockedRead(benchmark::State& state) {
  int task = ClockedTask();
  if (task == 0) {
    bench::Fail(state, "set-up failed");
  }
  constexpr double kTimeout = 2.0;
  std::vector<double> data(kSamples);
  double readerCpu = 0.0;
  double processCpu = 0.0;
  double wall = 0.0;
  for (auto _ : state) {
    unsigned size = kSamples;
    unsigned samples = kSamples;
    unsigned channels = 1;
    // A first read starts the run (and fails at once: time-out 0, nothing there); the
    // second waits out its time-out, as nothing ever arrives.
    AxiReadDblData2D(&size, data.data(), &task, &samples, &channels, 0.0, 0);
    samples = kSamples;
    channels = 1;
    const auto before = bench::ThreadCpu();
    const double cpu = ThreadCpuSeconds();
    const auto begun = bench::Clock::now();
    const int result =
        AxiReadDblData2D(&size, data.data(), &task, &samples, &channels, kTimeout, 0);
    wall = bench::Seconds(bench::Clock::now() - begun);
    readerCpu = ThreadCpuSeconds() - cpu;
    processCpu = static_cast<double>(bench::CpuBetween(before, bench::ThreadCpu(), {})) * 1e-9;
    if (result != AXI_E_TIMEOUT) {
      bench::Fail(state, "the read did not time out: " + std::to_string(result));
    }
  }
  AxiCloseTask(&task);
  vxSimSetClock(0);
  // The reference: 100 ms waits on a condition variable nobody signals, as long, on the
  // same thread.
  std::mutex mutex;
  std::condition_variable cv;
  const double cpu = ThreadCpuSeconds();
  {
    std::unique_lock<std::mutex> lock(mutex);
    const auto end = bench::Clock::now() + std::chrono::duration<double>(kTimeout);
    while (bench::Clock::now() < end) cv.wait_for(lock, std::chrono::milliseconds(100));
  }
  const double bareCpu = ThreadCpuSeconds() - cpu;
  state.counters["reader_us_per_s"] = readerCpu * 1e6 / wall;
  state.counters["process_us_per_s"] = processCpu * 1e6 / wall;
  state.counters["bare_us_per_s"] = bareCpu * 1e6 / kTimeout;
}
BENCHMARK(BlockedRead)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv);
}
