// A single analog-input value through AxiReadDblDataPt, against the driver calls that
// read makes, replayed directly on an identical board in the same run. The calls are
// taken from the driver's call log of one read, so the reference follows the library.
//
// Counters: ns (per read), driver_ns (the same calls made directly), calls (driver calls
// per read), x_driver (ns / driver_ns).
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "vxdaapi.h"

namespace {

// The arguments of a logged call, as text: "vxDaGetSingleValue(S1, *, 0, 1) = 0".
std::vector<std::string> Arguments(const std::string& line) {
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  std::vector<std::string> args;
  std::stringstream list(line.substr(open + 1, close - open - 1));
  for (std::string arg; std::getline(list, arg, ',');) {
    args.push_back(arg.substr(arg.find_first_not_of(' ')));
  }
  return args;
}

// One logged call made again on `ss`; null for a call this benchmark cannot replay.
std::function<int()> Replay(const std::string& line, VxSubsystemHandle ss) {
  static int32_t code;
  static int number;
  const std::string name = line.substr(0, line.find('('));
  const std::vector<std::string> args = Arguments(line);
  if (name == "vxDaGetDataFlow") return [ss] { return vxDaGetDataFlow(ss, &number); };
  if (name == "vxDaGetRunState") return [ss] { return vxDaGetRunState(ss, &number); };
  if (name == "vxDaGetSingleValue" && args.size() == 4) {
    const int channel = std::atoi(args[2].c_str());
    const double gain = std::atof(args[3].c_str());
    return [ss, channel, gain] { return vxDaGetSingleValue(ss, &code, channel, gain); };
  }
  if (name == "vxDaGetCapability" && args.size() == 3) {
    const int cap = std::atoi(args[1].c_str());
    return [ss, cap] { return vxDaGetCapability(ss, cap, &number); };
  }
  return nullptr;
}

void SingleValue(benchmark::State& state) {
  if (vxSimLoadConfig(
          bench::InputBoard(1.0, R"({"shape": "sine", "amplitude": 5})", true).c_str()) != 0) {
    bench::Fail(state, vxSimLastError());
  }
  int task = 0;
  int count = 0;
  double value = 0.0;
  if (AxiCreateTask(&task, "SIM0", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED) != AXI_OK ||
      AxiSelectChannels(&count, &task, "3", 1, -10.0, 10.0) != AXI_OK ||
      AxiReadDblDataPt(&value, &task, 1.0) != AXI_OK) {  // configures for single values
    bench::Fail(state, "set-up failed");
  }
  VxBoardHandle twinBoard = 0;
  VxSubsystemHandle twin = 0;
  if (vxDaOpenBoard("SIM2", &twinBoard) != 0 || vxDaGetDASS(twinBoard, VX_SS_AI, 0, &twin) != 0 ||
      vxDaConfig(twin) != 0) {
    bench::Fail(state, "no twin board");
  }
  // The calls of one read, from the log.
  vxSimClearLog();
  AxiReadDblDataPt(&value, &task, 1.0);
  std::string log(vxSimCallLog(nullptr, 0) + 1, '\0');
  log.resize(vxSimCallLog(&log[0], log.size()));
  std::vector<std::function<int()>> calls;
  std::stringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    calls.push_back(Replay(line, twin));
    if (!calls.back()) {
      bench::Fail(state, "cannot replay " + line);
    }
  }
  // Reads and the reference (the same calls made directly) in alternating passes, so
  // both see the same machine; the medians of the passes count.
  constexpr int kPasses = 11;
  constexpr int kRepeats = 50000;
  std::vector<double> driver;
  std::vector<double> library;
  for (auto _ : state) {
    for (int pass = 0; pass < kPasses; ++pass) {
      auto begun = bench::Clock::now();
      for (int i = 0; i < kRepeats; ++i) {
        for (const auto& call : calls) benchmark::DoNotOptimize(call());
      }
      driver.push_back(bench::Seconds(bench::Clock::now() - begun) * 1e9 / kRepeats);
      begun = bench::Clock::now();
      for (int i = 0; i < kRepeats; ++i) {
        benchmark::DoNotOptimize(AxiReadDblDataPt(&value, &task, 1.0));
      }
      library.push_back(bench::Seconds(bench::Clock::now() - begun) * 1e9 / kRepeats);
      vxSimClearLog();
    }
  }
  const double driverNs = bench::Median(driver);
  const double ns = bench::Median(library);
  vxSimClearLog();
  AxiCloseTask(&task);
  vxDaReleaseDASS(twin);
  vxDaCloseBoard(twinBoard);
  state.counters["ns"] = ns;
  state.counters["driver_ns"] = driverNs;
  state.counters["calls"] = static_cast<double>(calls.size());
  state.counters["x_driver"] = ns / driverNs;
}
BENCHMARK(SingleValue)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::Main(argc, argv);
}
