// The simulator's own sample rate per signal shape: a 16-channel clocked input on the
// manual clock, one 64k-sample buffer filled per vxSimAdvance, taken back and queued
// again through the driver API (no library). Beside it, the bare convert+copy loop over
// the same buffer size, measured in the same run.
//
// Counters: MS/s (samples made per second), bare_MS/s, x_bare (their ratio).
#include <string>

#include "bench_support.h"
#include "vxdaapi.h"
#include "vxmem.h"

namespace {

constexpr unsigned kSamples = 65536;
constexpr unsigned kChannels = 16;
constexpr double kRate = 100000.0;

const char* const kShapes[] = {
    R"({"shape": "ramp", "start": %d, "step": 3})",
    R"({"shape": "dc", "value": 1.25})",
    R"({"shape": "loopback", "board": "SIM0", "type": 1, "element": 0, "channel": 0})",
    R"({"shape": "sine", "amplitude": 9, "frequency": 1%d7.5})",
    R"({"shape": "square", "amplitude": 4, "frequency": 1%d3})",
    R"({"shape": "triangle", "amplitude": 4, "frequency": 1%d3})",
    R"({"shape": "noise", "amplitude": 4, "seed": 1%d})",
};
const char* const kShapeNames[] = {"ramp", "dc", "loopback", "sine", "square", "triangle", "noise"};

// The input board with an output for the loopback to follow, on the manual clock.
std::string Board(int shape) {
  std::string json = bench::InputBoard(1.0, kShapes[shape]);
  json.replace(json.find("\"realtime\""), 10, "\"manual\"");
  const std::string output = R"(, {"type": 1, "element": 0, "channels": 2})";
  json.insert(json.rfind("]}", json.rfind("]}") - 1), output);  // into the subsystems
  return json;
}

void Sampling(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  state.SetLabel(kShapeNames[shape]);
  const double bare = bench::BareNanosPerSample(kSamples, kChannels);
  if (vxSimLoadConfig(Board(shape).c_str()) != 0) {
    bench::Fail(state, vxSimLastError());
  }
  VxBoardHandle board = 0;
  VxSubsystemHandle ss = 0;
  VxBufferHandle buffer = 0;
  bool ok = vxDaOpenBoard("SIM0", &board) == 0 && vxDaGetDASS(board, VX_SS_AI, 0, &ss) == 0 &&
            vxDaSetChannelListSize(ss, kChannels) == 0 && vxDaSetClockFrequency(ss, kRate) == 0 &&
            vxMemAllocBuffer(0, 0, kSamples, 2, &buffer) == 0;
  for (unsigned i = 0; ok && i < kChannels; ++i) ok = vxDaSetChannelListEntry(ss, i, i) == 0;
  ok = ok && vxDaPutBuffer(ss, buffer) == 0 && vxDaConfig(ss) == 0 && vxDaStart(ss) == 0;
  if (!ok) {
    bench::Fail(state, vxSimLastError());
  }
  const double perBuffer = kSamples / kChannels / kRate;
  for (auto _ : state) {
    VxBufferHandle done = 0;
    if (vxSimAdvance(perBuffer) != 0 || vxDaGetBuffer(ss, &done) != 0 || done != buffer ||
        vxDaPutBuffer(ss, buffer) != 0) {
      bench::Fail(state, "the buffer did not come back");
    }
  }
  vxDaAbort(ss);
  vxDaReleaseDASS(ss);
  vxDaCloseBoard(board);
  vxMemFreeBuffer(buffer);
  vxSimClearLog();
  const double samples = static_cast<double>(state.iterations()) * kSamples;
  state.SetItemsProcessed(static_cast<int64_t>(samples));
  state.counters["MS/s"] = benchmark::Counter(samples / 1e6, benchmark::Counter::kIsRate);
  state.counters["bare_MS/s"] = 1e3 / bare;
  state.counters["x_bare"] =
      benchmark::Counter(samples / 1e6 / (1e3 / bare), benchmark::Counter::kIsRate);
}
BENCHMARK(Sampling)->DenseRange(0, 6)->ArgName("shape")->UseRealTime()->Unit(
    benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv);
}
