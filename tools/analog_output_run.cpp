/*
 * Plays a computed waveform through a clocked output task by topping up the board's queue from a
 * polling loop. The constructor selects the channels before it sets the timing, which fixes the
 * buffer size and yields the rate that Run computes with. Run fills and queues one buffer per
 * pass, starts the board once enough is queued, then sleeps whenever the queue is full. A finite
 * run ends by waiting for the board, while a stop request or an exception aborts output that has
 * started.
 */
#include "analog_output_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "axi/axi.h"
#include "axi_numbers.h"
#include "channel_list.h"
#include "number_format.h"
#include "tool_error.h"

namespace axitool {

namespace {

constexpr double kBufferSeconds = 0.1;
constexpr unsigned kMaxValuesPerBuffer = 1u << 20;
constexpr double kWriteTimeout = 1.0;  // accepted and not used by the library's writes

}  // namespace

AnalogOutputRun::AnalogOutputRun(const AnalogOutputSettings& settings) : settings_(settings) {
  const unsigned n = static_cast<unsigned>(settings.channels.size());
  task_ = std::make_unique<Task>(settings.board, AXI_SS_ANALOG_OUTPUT, settings.element);
  int selected = 0;
  Check(AxiSelectChannels(&selected, task_->Handle(), ChannelString(settings.channels).c_str(), 1,
                          settings.rangeMin, settings.rangeMax),
        ExitClass::kDevice,
        task_->Name() + " refused channels " + ChannelString(settings.channels));
  // At 1000 Hz this gives 100 scans; at 2 Hz, 0.2 rounds to 0 and is raised to 1. The limit is
  // applied while the value is still a double, so a huge rate cannot overflow the cast to
  // unsigned.
  double scans = std::max(1.0, std::round(settings.rate * kBufferSeconds));
  scans = std::min(scans, static_cast<double>(std::max(1u, kMaxValuesPerBuffer / n)));
  bufferScans_ = static_cast<unsigned>(scans);
  Check(AxiSetTiming(&rate_, task_->Handle(), AXI_BUFFER_MODE_CONTINUOUS, bufferScans_,
                     settings.rate, AXI_CLOCK_MODE_INTERNAL, static_cast<int>(settings.bufferCount),
                     AXI_SYNC_MODE_NONE),
        ExitClass::kDevice,
        task_->Name() + " refused a clocked run at " + Number(settings.rate) + " Hz");
}

bool AnalogOutputRun::StillRunning() {
  // A time-out below one second ends at the first look: 0 when the run is over, AXI_E_TIMEOUT while
  // it plays.
  return AxiSubsystemWaitUntilDone(task_->Handle(), 0.5) == AXI_E_TIMEOUT;
}

AnalogOutputResult AnalogOutputRun::Run(const Waveform& waveform,
                                        const std::function<bool()>& stopRequested) {
  const unsigned n = static_cast<unsigned>(settings_.channels.size());
  std::vector<double> data(static_cast<std::size_t>(bufferScans_) * n);
  // Short polls: the queue ahead of the board is only a few buffers long.
  const double pollSeconds = std::clamp(bufferScans_ / rate_ / 8.0, 0.0005, 0.005);
  AnalogOutputResult result;
  bool started = false;
  int queued = 0;
  double unused = 0.0;

  // Ignores the stop's result, so a failure here cannot replace the exception being rethrown.
  const auto abort = [&] {
    if (started) AxiSubsystemStop(task_->Handle(), AXI_STOP_ABORT);
  };
  try {
    while (settings_.scans == 0 || result.scans < settings_.scans) {
      if (stopRequested()) {
        result.interrupted = true;
        break;
      }
      // Writes zero values: the call is made for its result code and the current queue count.
      Check(AxiWriteDblData1D(0, task_->Handle(), kWriteTimeout, &unused, &queued),
            ExitClass::kRunTime, task_->Name() + " failed");
      // The run must still be playing before more is queued: once it has ended, a write
      // would go out as single values instead.
      if (started && !StillRunning()) {
        ThrowRunTime(task_->Name() + " ran out of data after " + std::to_string(result.scans) +
                     " scans: the tool did not keep up with " + Number(rate_) + " Hz");
      }
      if (started && queued >= static_cast<int>(settings_.bufferCount)) {
        std::this_thread::sleep_for(std::chrono::duration<double>(pollSeconds));
        continue;
      }
      unsigned scans = bufferScans_;
      if (settings_.scans > 0) {
        scans = static_cast<unsigned>(std::min<uint64_t>(scans, settings_.scans - result.scans));
      }
      // Rows are spaced by this write's scans, not by bufferScans_, so a short last block stays
      // contiguous: with 2 channels and 50 scans, channel 1 begins at index 50.
      for (unsigned c = 0; c < n; ++c) {
        for (unsigned s = 0; s < scans; ++s) {
          data[static_cast<std::size_t>(c) * scans + s] =
              waveform.Value(c, result.scans + s, rate_);
        }
      }
      const bool last = settings_.scans > 0 && result.scans + scans >= settings_.scans;
      // The write that fills the queue starts the board, the eighth with 8 buffers. The last block
      // also starts it, or an output shorter than the queue would never play.
      const bool start =
          !started && (last || queued + 1 >= static_cast<int>(settings_.bufferCount));
      Check(AxiWriteDblData2D(scans * n, task_->Handle(), kWriteTimeout, data.data(), n,
                              start ? AXI_WRITE_START : AXI_WRITE_QUEUE, &queued),
            started ? ExitClass::kRunTime : ExitClass::kDevice,
            task_->Name() + " refused the output");
      started = started || start;
      result.scans += scans;
    }
    if (result.interrupted) {
      abort();
    } else if (started) {
      // Finite: wait until the board has played the queued buffers.
      const double remaining = static_cast<double>(queued + 1) * bufferScans_ / rate_;
      // One buffer is added to the queued ones as a margin. With 8 queued buffers of 100 scans at
      // 1000 Hz, 0.9 s remains and the time-out is 3 s.
      Check(AxiSubsystemWaitUntilDone(task_->Handle(), std::ceil(remaining + 2.0)),
            ExitClass::kRunTime, task_->Name() + " did not finish its output");
      AxiSubsystemStop(task_->Handle(), AXI_STOP_ORDERLY);
    }
  } catch (...) {
    abort();
    throw;
  }
  return result;
}

}  // namespace axitool
