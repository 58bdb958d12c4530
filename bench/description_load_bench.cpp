// Memory and time a board description takes to load (vxSimLoadConfig), for descriptions
// at the documented limits, beside the built-in description measured in the same run.
// Memory is counted by this program's operator new, which the driver's allocations use
// too: the peak over the load (the JSON text, the parsed tree and the boards, all at
// once) and what stays allocated afterwards.
//
// Counters: file_KB (the description's size), peak_MB and kept_MB (its load's memory),
// builtin_peak_MB (the built-in description's, the reference), x_file (peak over file size).
// Both memory figures start from a description without boards.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench_support.h"
#include "vxsim.h"

namespace {

std::atomic<std::size_t> gHeld{0};
std::atomic<std::size_t> gPeak{0};

// Each block carries its size in front of it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size;
  const std::size_t held = gHeld.fetch_add(size) + size;
  std::size_t peak = gPeak.load();
  while (held > peak && !gPeak.compare_exchange_weak(peak, held)) {
  }
  return block + kHeader;
}

void Release(void* pointer) {
  if (pointer == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
  gHeld.fetch_sub(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}

namespace {

// 16 boards of 4096 channels: the channels in all, from a file of about a kilobyte.
std::string WideChannels() {
  std::string boards;
  for (int i = 0; i < 16; ++i) {
    boards += (i == 0 ? "" : ", ") + std::string(R"({"name": "B)") + std::to_string(i) +
              R"(", "subsystems": [{"type": 0, "element": 0, "channels": 4096}]})";
  }
  return R"({"boards": [)" + boards + "]}";
}

// The same channels, most with a signal of their own, close to the JSON value limit.
std::string SignalPerChannel() {
  std::string boards;
  for (int i = 0; i < 16; ++i) {
    std::string signals;
    for (int c = 0; c < 3900; ++c) {
      signals += (c == 0 ? "\"" : ", \"") + std::to_string(c) +
                 R"(": {"shape": "sine", "amplitude": 1, "frequency": )" + std::to_string(c) + "}";
    }
    boards += (i == 0 ? "" : ", ") + std::string(R"({"name": "B)") + std::to_string(i) +
              R"(", "subsystems": [{"type": 0, "element": 0, "channels": 4096, "signals": {)" +
              signals + "}}]}";
  }
  return R"({"boards": [)" + boards + "]}";
}

// The most JSON values, as small as they come: one subsystem's capabilities.
std::string MostValues() {
  std::string caps;
  for (int i = 0; i < 262135; ++i) {
    caps += (i == 0 ? "\"" : ", \"") + std::to_string(1000 + i) + "\": 0";
  }
  return R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0, "capabilities": {)" +
         caps + "}}]}]}";
}

struct Memory {
  double peakMb = -1.0;
  double keptMb = -1.0;
};

// Loads `json` (the built-in description when empty) after a description without boards,
// and reports the rise of the bytes allocated: at their peak during the load, and after.
Memory Measure(const std::string& json) {
  vxSimLoadConfig("{}");
  const std::size_t before = gHeld.load();
  gPeak = before;
  const int result = json.empty() ? vxSimReset() : vxSimLoadConfig(json.c_str());
  Memory m;
  if (result == 0) {
    m.peakMb = static_cast<double>(gPeak.load() - before) / 1048576.0;
    m.keptMb = (static_cast<double>(gHeld.load()) - static_cast<double>(before)) / 1048576.0;
  }
  return m;
}

void Load(benchmark::State& state, const std::string& json) {
  const Memory builtin = Measure("");
  const Memory memory = Measure(json);
  if (memory.peakMb < 0.0 || builtin.peakMb < 0.0) bench::Fail(state, vxSimLastError());
  for (auto _ : state) {
    if (vxSimLoadConfig(json.c_str()) != 0) bench::Fail(state, vxSimLastError());
  }
  const double fileKb = static_cast<double>(json.size()) / 1024.0;
  state.counters["file_KB"] = fileKb;
  state.counters["peak_MB"] = memory.peakMb;
  state.counters["kept_MB"] = memory.keptMb;
  state.counters["builtin_peak_MB"] = builtin.peakMb;
  state.counters["x_file"] = memory.peakMb * 1024.0 / fileKb;
  vxSimReset();
}

void BuiltIn(benchmark::State& state) {
  const Memory builtin = Measure("");
  for (auto _ : state) {
    if (vxSimReset() != 0) bench::Fail(state, vxSimLastError());
  }
  state.counters["peak_MB"] = builtin.peakMb;
  state.counters["kept_MB"] = builtin.keptMb;
}

void WideChannelsLoad(benchmark::State& state) {
  Load(state, WideChannels());
}
void SignalPerChannelLoad(benchmark::State& state) {
  Load(state, SignalPerChannel());
}
void MostValuesLoad(benchmark::State& state) {
  Load(state, MostValues());
}

}  // namespace

BENCHMARK(BuiltIn)->Unit(benchmark::kMillisecond);
BENCHMARK(WideChannelsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(SignalPerChannelLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(MostValuesLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
