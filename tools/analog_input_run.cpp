#include "analog_input_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "axi/axi.h"
#include "axi_numbers.h"
#include "board_catalogue.h"
#include "channel_list.h"
#include "number_format.h"
#include "tool_error.h"

namespace axitool {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBufferSeconds = 0.1;  // one driver buffer holds this much time
constexpr double kShortestBufferSeconds = 0.01;
constexpr unsigned kMaxValuesPerBuffer = 1u << 20;
constexpr double kTimeoutMarginSeconds = 2.0;
constexpr double kBufferMemoryBudget = 64.0 * 1024 * 1024;
constexpr unsigned kMinBuffers = 4;

struct TriggerCode {
  const char* name;
  int type;
  int polarity;
};

constexpr TriggerCode kTriggers[] = {
    {"software", AXI_TRIGGER_SOFTWARE, AXI_POLARITY_POSITIVE},
    {"external-rising", AXI_TRIGGER_EXTERNAL, AXI_POLARITY_POSITIVE},
    {"external-falling", AXI_TRIGGER_EXTERNAL, AXI_POLARITY_NEGATIVE},
    {"threshold-rising", AXI_TRIGGER_THRESHOLD, AXI_POLARITY_POSITIVE},
    {"threshold-falling", AXI_TRIGGER_THRESHOLD, AXI_POLARITY_NEGATIVE},
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

const std::vector<std::string>& TriggerChoiceNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const TriggerCode& t : kTriggers) all.push_back(t.name);
    return all;
  }();
  return names;
}

AnalogInputRun::AnalogInputRun(const AnalogInputSettings& settings) : settings_(settings) {
  const unsigned n = static_cast<unsigned>(settings.channels.size());
  task_ = std::make_unique<Task>(
      settings.board, AXI_SS_ANALOG_INPUT, settings.element,
      settings.differential ? AXI_INPUT_DIFFERENTIAL : AXI_INPUT_SINGLE_ENDED);
  int selected = 0;
  Check(AxiSelectChannels(&selected, task_->Handle(), ChannelString(settings.channels).c_str(),
                          settings.gain, settings.rangeMin, settings.rangeMax),
        ExitClass::kDevice,
        task_->Name() + " refused channels " + ChannelString(settings.channels));
  ApplySensor(task_->Handle(), task_->Name(), settings.channels, settings.sensor);

  // Buffers of a tenth of a second, or of the whole run when it is shorter (but never
  // below a hundredth, so a fast clock cannot outrun the reads). As many buffers as fit a
  // memory budget: they and the library's queue (one entry more than buffers) are the
  // slack when the tool lags.
  double scans = std::max(1.0, std::round(settings.rate * kBufferSeconds));
  if (settings.scans > 0) {
    const double shortest = std::max(1.0, std::round(settings.rate * kShortestBufferSeconds));
    scans = std::min(scans, std::max(shortest, static_cast<double>(settings.scans)));
  }
  scans = std::min(scans, static_cast<double>(std::max(1u, kMaxValuesPerBuffer / n)));
  bufferScans_ = static_cast<unsigned>(scans);
  const double bytesPerBuffer = scans * n * (sizeof(double) + 4);
  const unsigned buffers = static_cast<unsigned>(
      std::clamp(kBufferMemoryBudget / bytesPerBuffer, static_cast<double>(kMinBuffers),
                 static_cast<double>(settings.bufferCount)));
  Check(
      AxiSetTiming(&rate_, task_->Handle(), AXI_BUFFER_MODE_CONTINUOUS, bufferScans_, settings.rate,
                   AXI_CLOCK_MODE_INTERNAL, static_cast<int>(buffers), AXI_SYNC_MODE_NONE),
      ExitClass::kDevice,
      task_->Name() + " refused a clocked run at " + Number(settings.rate) + " Hz");

  const TriggerCode* trigger = nullptr;
  for (const TriggerCode& t : kTriggers) {
    if (settings.trigger.name == t.name) trigger = &t;
  }
  if (trigger == nullptr) ThrowUsage("unknown trigger \"" + settings.trigger.name + "\"");
  if (trigger->type != AXI_TRIGGER_SOFTWARE) {
    if (trigger->type == AXI_TRIGGER_THRESHOLD) {
      Check(
          AxiSetTriggerThresholdChannel(task_->Handle(), settings.trigger.channel),
          ExitClass::kDevice,
          task_->Name() + " refused threshold channel " + std::to_string(settings.trigger.channel));
    }
    Check(AxiSetTrigger(task_->Handle(), trigger->type, trigger->polarity, settings.trigger.level),
          ExitClass::kDevice, task_->Name() + " refused the " + settings.trigger.name + " trigger");
  }

  // The longest wait for data: a finite run's whole length, or one buffer, plus a margin.
  const double runSeconds =
      settings.scans > 0 ? static_cast<double>(settings.scans) / rate_ : bufferScans_ / rate_;
  timeout_ = settings.timeout > 0.0 ? settings.timeout : runSeconds + kTimeoutMarginSeconds;
}

AnalogInputResult AnalogInputRun::Run(const BlockHandler& onBlock,
                                      const ProgressHandler& onProgress,
                                      const StopRequested& stopRequested) {
  const unsigned n = static_cast<unsigned>(settings_.channels.size());
  std::vector<double> data(static_cast<std::size_t>(bufferScans_) * n);
  // The library counts its own time-out in whole seconds; the tool keeps its own clock
  // and reads without waiting, so every wait stays responsive to Ctrl-C.
  const double libraryTimeout = std::max(1.0, std::ceil(timeout_));
  const double pollSeconds = std::clamp(bufferScans_ / rate_ / 4.0, 0.001, 0.02);
  AnalogInputResult result;
  const Clock::time_point start = Clock::now();
  Clock::time_point lastData = start;

  // Ends the run without waiting for a buffer more; it ran only as long as needed.
  struct StopOnExit {
    int* task;
    ~StopOnExit() { AxiSubsystemStop(task, AXI_STOP_ABORT); }
  } stopOnExit{task_->Handle()};

  while (settings_.scans == 0 || result.scans < settings_.scans) {
    if (stopRequested()) {
      result.interrupted = true;
      break;
    }
    unsigned wanted = bufferScans_;
    if (settings_.scans > 0) {
      wanted = static_cast<unsigned>(std::min<uint64_t>(wanted, settings_.scans - result.scans));
    }
    unsigned size = static_cast<unsigned>(data.size());
    unsigned scans = wanted;
    unsigned channels = n;
    const int read = AxiReadDblData2D(&size, data.data(), task_->Handle(), &scans, &channels,
                                      libraryTimeout, AXI_READ_NO_WAIT);
    const Clock::time_point now = Clock::now();
    if (scans > 0) {
      SampleBlock block;
      block.data = data.data();
      block.channels = n;
      block.scans = scans;
      block.stride = wanted;
      block.firstScan = result.scans;
      onBlock(block);
      result.scans += scans;
      lastData = now;
      result.elapsed = Seconds(now - start);
    }
    if (read == AXI_E_OVERRUN) {
      ++result.overruns;
      if (!settings_.continuous) {
        ThrowRunTime(task_->Name() + " lost samples after " + std::to_string(result.scans) +
                     " scans: the board ran out of buffers (" + ResultText(read) +
                     "); a finite run must have no gap (use --continuous to carry on)");
      }
    } else if (read == AXI_E_ABORTED || read == AXI_E_DATA_QUEUE_OVERFLOW) {
      ThrowRunTime(task_->Name() + " stopped after " + std::to_string(result.scans) +
                   " scans: the tool fell behind the board (" + ResultText(read) +
                   "); try a lower rate, fewer channels or HDF5 output");
    } else if (read != AXI_OK && read != AXI_E_TIMEOUT) {
      ThrowRunTime(task_->Name() + " failed after " + std::to_string(result.scans) + " scans (" +
                   ResultText(read) + ")");
    }
    if (onProgress) onProgress(result.scans, Seconds(now - start), result.overruns);
    if (scans == 0 || read == AXI_E_TIMEOUT) {
      if (Seconds(now - lastData) > timeout_) {
        ThrowRunTime("no data from " + task_->Name() + " for " + Number(timeout_) + " s after " +
                     std::to_string(result.scans) + " scans (" + ResultText(AXI_E_TIMEOUT) +
                     "); a trigger that has not come needs a longer --timeout");
      }
      std::this_thread::sleep_for(std::chrono::duration<double>(pollSeconds));
    }
  }
  return result;
}

}  // namespace axitool
