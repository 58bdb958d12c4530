// Counters of the panel's own work, for the benchmark: what the library's reads cost, what
// decimation and sending cost, and how long a sample waits from its arrival until the
// frame holding it has left the server. Atomics: the task threads and the server's thread
// add to them.
#ifndef AXI_TOOL_PANEL_PANEL_METRICS_H
#define AXI_TOOL_PANEL_PANEL_METRICS_H

#include <atomic>
#include <cstdint>

namespace axitool::panel {

struct PanelMetrics {
  std::atomic<uint64_t> samples{0};     // values acquired (scans times channels)
  std::atomic<uint64_t> readNs{0};      // inside the library's reads
  std::atomic<uint64_t> decimateNs{0};  // decimation and frame encoding
  std::atomic<uint64_t> sendNs{0};      // the server thread's work on frames
  std::atomic<uint64_t> frames{0};      // frames that have left the server
  std::atomic<uint64_t> latencyNsSum{0};
  std::atomic<uint64_t> latencyNsMax{0};
  std::atomic<uint64_t> gaps{0};  // overruns and other losses the library reported

  void AddLatency(uint64_t ns) {
    latencyNsSum += ns;
    uint64_t seen = latencyNsMax.load();
    while (ns > seen && !latencyNsMax.compare_exchange_weak(seen, ns)) {
    }
  }
};

PanelMetrics& Metrics();

}  // namespace axitool::panel

#endif
