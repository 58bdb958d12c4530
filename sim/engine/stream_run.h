// The state of a clocked buffered run (VX_DATAFLOW_CONTINUOUS on an analog subsystem with a
// clock): where the run stands in time and in its buffers. Owned by its subsystem and
// guarded, like it, by the simulator's lock.
//
// Time: tick m of a run is at start + m / rate. An input samples scan m at tick m (every
// channel of the scan at that instant) and writes it to its buffer at tick m + 1, when
// the scan's period has ended: the scan waits in the board's FIFO meanwhile. An output
// puts scan m on its channels at tick m; a buffer it played is finished at the tick
// that needs the sample after its last one.
#ifndef VXSIM_STREAM_RUN_H
#define VXSIM_STREAM_RUN_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/scan_sampler.h"
#include "engine/trigger_watch.h"
#include "engine/triggered_scan.h"

namespace vxsim {

// Model times closer than this count as equal when deciding whether a tick is due, so
// that advancing by N / rate reaches tick N despite rounding.
constexpr double kTimeSlack = 1e-9;

// Batches of input scans with fewer words than this are made under the lock at once:
// releasing and taking the lock again would cost more than the host gains.
constexpr uint64_t kDeferredFillWords = 256;

// StreamTicks returns after this many steps (a tick, a batch of input ticks or a skip over
// played scans) even when none gave a notification, so that its caller lets waiting calls
// in: a wrap-mode output of short buffers posts nothing for as long as it plays, and a
// stop or abort must still reach it.
constexpr uint64_t kMostStepsAtOnce = 65536;

struct StreamRun {
  bool active = false;    // a clocked buffered run is under way
  bool input = true;      // fills buffers (AI) or plays them (AO)
  bool floats = false;    // input samples are 32-bit floats, not codes
  bool wrap = false;      // VX_WRAP_MULTIPLE: outputs replay, inputs reuse done buffers
  bool stopping = false;  // orderly stop asked: end once the buffer in progress is finished
  double start = 0.0;     // model time of tick 0
  double rate = 0.0;      // ticks per second: the actual clock frequency
  uint64_t tick = 0;      // the next tick to process
  // Until its start trigger comes the run only looks for it, tick by tick; the tick it
  // comes at becomes tick 0 (`start` moves there).
  TriggerWatch trigger;
  // An input's reference trigger: once it came, the run takes `scansLeft` more scans
  // (the post-trigger scans) and ends at the tick after the last, once it is written.
  TriggerWatch reference;
  uint64_t scansLeft = TriggeredScan::kNever;
  // An input's triggered scan: groups of scans, one per retrigger.
  TriggeredScan scan;

  // Input: the scan sampled at the last tick, written to the buffer at the next one;
  // `fifoWritten` of its words are in a buffer already.
  ScanSampler sampler;
  std::vector<uint32_t> fifo;
  bool fifoFull = false;
  std::size_t fifoWritten = 0;
  // At speed 0 an input that finds no free buffer waits (since `starvedSince`, real
  // time) instead of ending: its model time stands still meanwhile. It goes on once
  // `resumeAt` buffers are ready again (half those it started with), so buffers come
  // back to the host in bursts rather than one thread hand-off per buffer.
  bool starved = false;
  std::chrono::steady_clock::time_point starvedSince;
  std::size_t resumeAt = 1;

  // Output: the next sample of the buffer being played and the samples played so far
  // (sample j goes to channel-list entry j mod n).
  unsigned position = 0;
  uint64_t played = 0;

  double TickTime(uint64_t m) const { return start + static_cast<double>(m) / rate; }
};

// The bulk of a batch of input ticks: `count` scans from tick `first`, made by the run's
// sampler straight into the buffer in process at `out` (words `width` bytes wide). The
// clock engine may make them with the simulator's lock released (see FillGate).
struct PendingFill {
  ScanSampler* sampler = nullptr;
  uint64_t first = 0;
  uint64_t count = 0;  // 0: nothing pending
  unsigned char* out = nullptr;
  unsigned width = 0;
  void Make() const { sampler->Fill(first, count, out, width); }
};

}  // namespace vxsim

#endif
