// Cost of the library's own work per call, against the simulated driver: the export
// frame with its task lookup, a single-value digital read end to end, and channel-string
// parsing. The driver's share is included, so these are upper bounds for the library.
#include <benchmark/benchmark.h>

#include "axi/axi.h"
#include "interface/library.h"
#include "vxsim.h"

namespace {

class Task {
 public:
  Task(int type, int element) { m_Result = AxiCreateTask(&m_Handle, "SIM0", type, element, 100); }
  ~Task() {
    if (m_Result == AXI_OK) AxiCloseTask(&m_Handle);
  }
  bool Ok() const { return m_Result == AXI_OK; }
  int* Handle() { return &m_Handle; }

 private:
  int m_Handle = 0;
  int m_Result = 0;
};

void CheckStatus(benchmark::State& state) {
  Task task(AXI_SS_DIGITAL_INPUT, 0);
  if (!task.Ok()) state.SkipWithError("no digital input task");
  for (auto _ : state) benchmark::DoNotOptimize(AxiCheckStatus(task.Handle()));
}
BENCHMARK(CheckStatus);

void DigitalReadPoint(benchmark::State& state) {
  Task task(AXI_SS_DIGITAL_INPUT, 0);
  if (!task.Ok()) state.SkipWithError("no digital input task");
  double value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(AxiReadDblDataPt(&value, task.Handle(), 0.0));
}
BENCHMARK(DigitalReadPoint);

void SelectChannels(benchmark::State& state) {
  Task task(AXI_SS_ANALOG_INPUT, 0);
  if (!task.Ok()) state.SkipWithError("no analog input task");
  int count = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(AxiSelectChannels(&count, task.Handle(), "0:15", 1, -10.0, 10.0));
  }
  state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(SelectChannels);

}  // namespace

int main(int argc, char** argv) {
  if (!axi::LibraryAttach()) return 2;
  vxSimClearLog();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  axi::LibraryDetach();
  return 0;
}
