/*
 * Runs a continuous analog-input acquisition on a worker thread, reduces the samples to envelope
 * frames for the page and writes them to a file on request. Start checks the settings on the
 * caller's thread and posts Run with a fresh generation number; Run loops until that number
 * changes. Window changes reach the loop through an atomic, recording requests through a pair of
 * fields under a mutex, and both are picked up at the top of a pass. Errors inside the run become
 * messages to the page.
 */
#include "ai_stream.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "axi/axi.h"
#include "channel_list.h"
#include "envelope.h"
#include "number_format.h"
#include "panel_metrics.h"
#include "recorder.h"
#include "recording.h"
#include "run_support.h"
#include "subsystem_checks.h"
#include "task.h"
#include "tool_error.h"

namespace axitool::panel {

namespace {

constexpr double kBufferSeconds = 0.02;  // short buffers: frames follow the signal closely
constexpr unsigned kMaxValuesPerBuffer = 1u << 20;
constexpr double kBufferMemoryBudget = 64.0 * 1024 * 1024;
constexpr unsigned kMinBuffers = 4, kMaxBuffers = 64;
constexpr auto kFramePeriod = std::chrono::milliseconds(40);  // 25 frames a second
constexpr unsigned kBinsPerWindow = 1000;
constexpr std::size_t kMaxPendingBins = 8192;
constexpr double kReadTimeout = 1.0;
// Reads take at most this many values, so what the library copies out is still in the
// processor's cache when the envelope (and a recording) go over it.
constexpr unsigned kValuesPerRead = 32768;

// At least one scan a bin: a 1 s window at 100000 Hz gives 100 scans a bin, while at 500 Hz the
// quotient 0.5 floors to 0 and is raised to 1.
unsigned ScansPerBin(double window, double rate) {
  return static_cast<unsigned>(std::max(1.0, std::floor(window * rate / kBinsPerWindow)));
}

uint64_t Nanoseconds(Clock::duration d) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

}  // namespace

// One instance for the whole process, built at the first call.
PanelMetrics& Metrics() {
  static PanelMetrics metrics;
  return metrics;
}

AiStream::AiStream(Outbox& outbox) : outbox_(outbox) {}

AiStream::~AiStream() {
  Stop();
}

// The checks come before Stop, so refused settings leave the current run going.
void AiStream::Start(const AiSettings& settings, const SubsystemDescription& d) {
  const std::string name = SubsystemName(settings.board, AXI_SS_ANALOG_INPUT, 0);
  if (settings.channels.empty()) ThrowUsage("choose at least one channel of " + name);
  CheckChannelsExist(settings.channels, d.channels, name);
  std::vector<int> sorted = settings.channels;
  // A sorted copy brings duplicates together (3,1,3 becomes 1,3,3) while the settings keep the
  // order that was asked for.
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    ThrowUsage("each channel of " + name + " can be chosen once");
  }
  ChosenRange(Number(settings.rangeMin) + ":" + Number(settings.rangeMax), d, name);
  CheckedGain(settings.gain, d, name);
  CheckRate(settings.rate, d, name);
  Stop();
  window_ = settings.window;
  {
    // The old run has ended here, and a recording request it never took must not pass to the new
    // one.
    std::lock_guard<std::mutex> lock(recordMutex_);
    recordRequest_.clear();
    recordStop_ = false;
  }
  const uint64_t generation = ++generation_;
  // Set before the post, so a Stop that comes at once also waits for a run that has not begun; Run
  // clears it on its early return too.
  running_ = true;
  thread_.Post([this, settings, generation] { Run(settings, generation); });
}

// The new number makes Run's loop condition fail, and Run clears running_ as its last step.
// Calling this from the worker thread would wait forever, since only Run can end the wait.
void AiStream::Stop() {
  ++generation_;
  // Wait for the run to end, so the board is idle when the page is told.
  while (running_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void AiStream::SetWindow(double seconds) {
  window_ = seconds;
}

void AiStream::StartRecording(const std::string& name) {
  if (!running_) ThrowUsage("start the analog input before recording");
  const std::string path = Recording::CheckedPath(name);
  std::lock_guard<std::mutex> lock(recordMutex_);
  recordRequest_ = path;
  // Drops a stop not yet taken; Run ends an open recording anyway before it opens the next file.
  recordStop_ = false;
}

void AiStream::StopRecording() {
  std::lock_guard<std::mutex> lock(recordMutex_);
  // Also withdraws a file that was requested but not yet opened.
  recordRequest_.clear();
  recordStop_ = true;
}

void AiStream::Run(AiSettings s, uint64_t generation) {
  const std::string where = "analog input";
  if (generation_ != generation) {  // stopped before it began
    running_ = false;
    return;
  }
  std::unique_ptr<Recording> recording;
  // Reads from `recording`, so it may be called only while one is open.
  const auto recordState = [&](const char* state) {
    outbox_.SendText(nlohmann::json{{"type", "record"},
                                    {"state", state},
                                    {"path", recording->Path()},
                                    {"scans", recording->Scans()}}
                         .dump());
  };
  // Reports a failed End instead of throwing, because the last call, after the loop, stands
  // outside the try block. The recording is dropped either way.
  const auto endRecording = [&] {
    if (!recording) return;
    try {
      recording->End();
      recordState("stopped");
    } catch (const ToolError& e) {
      outbox_.SendText(ErrorMessage("record", e.what()));
    }
    recording.reset();
  };
  try {
    const unsigned n = static_cast<unsigned>(s.channels.size());
    Task task(s.board, AXI_SS_ANALOG_INPUT, 0);
    int selected = 0;
    Check(AxiSelectChannels(&selected, task.Handle(), ChannelString(s.channels).c_str(), s.gain,
                            s.rangeMin, s.rangeMax),
          ExitClass::kDevice, task.Name() + " refused channels " + ChannelString(s.channels));
    // 20 ms of scans: 20 at 1000 Hz. The bounds keep at least one scan, and at most 1048576 values
    // over all channels.
    const unsigned bufferScans = static_cast<unsigned>(std::clamp(
        std::round(s.rate * kBufferSeconds), 1.0, static_cast<double>(kMaxValuesPerBuffer / n)));
    // As many buffers as fit the memory budget at 12 bytes a value, within 4..64: 20 scans of 4
    // channels take 960 bytes, so the budget would allow 69905 and the bound makes it 64.
    const unsigned buffers = static_cast<unsigned>(
        std::clamp(kBufferMemoryBudget / (bufferScans * n * (sizeof(double) + 4.0)),
                   static_cast<double>(kMinBuffers), static_cast<double>(kMaxBuffers)));
    double rate = 0.0;
    Check(AxiSetTiming(&rate, task.Handle(), AXI_BUFFER_MODE_CONTINUOUS, bufferScans, s.rate,
                       AXI_CLOCK_MODE_INTERNAL, static_cast<int>(buffers), AXI_SYNC_MODE_NONE),
          ExitClass::kDevice, task.Name() + " refused a clocked run at " + Number(s.rate) + " Hz");

    RunInfo info;
    info.board = s.board;
    info.model = s.model;
    info.subsystem = std::string(TypeName(AXI_SS_ANALOG_INPUT)) + " 0";
    info.channels = s.channels;
    for (int c : s.channels) info.channelNames.push_back("ai" + std::to_string(c));
    info.channelBoards.assign(s.channels.size(), s.board);
    UniqueChannelNames(info.channelNames);
    info.rate = rate;
    info.rangeMin = s.rangeMin;
    info.rangeMax = s.rangeMax;
    info.gain = s.gain;
    info.inputConfiguration = "single-ended";
    info.resolution = s.resolution;

    outbox_.SendText(nlohmann::json{
        {"type", "ai"},
        {"state", "running"},
        {"rate", rate},
        {"channels", s.channels},
        {"bufferScans",
         bufferScans}}.dump());
    double window = window_;
    Envelope envelope(n, ScansPerBin(window, rate), kMaxPendingBins);
    // Never more than a buffer: 4 channels allow 8192 scans a read, but at 1000 Hz the 20 scans of
    // a buffer are the limit. The inner maximum keeps one scan when there are more channels than
    // values in a read.
    const unsigned readScans = std::min(bufferScans, std::max(1u, kValuesPerRead / n));
    std::vector<double> data(static_cast<std::size_t>(readScans) * n);
    std::vector<unsigned char> frame;
    // A quarter of a buffer's duration, held to 1..20 ms: 20 scans at 1000 Hz give 5 ms.
    const auto poll =
        std::chrono::duration<double>(std::clamp(bufferScans / rate / 4.0, 0.001, 0.02));
    Clock::time_point lastFrame = Clock::now();
    Clock::time_point oldest{};
    bool unsent = false;
    PanelMetrics& metrics = Metrics();

    // Declared after `task`, so it is destroyed first: the subsystem is stopped while the handle
    // still exists, also when an exception leaves the block.
    struct StopOnExit {
      int* task;
      ~StopOnExit() { AxiSubsystemStop(task, AXI_STOP_ABORT); }
    } stopOnExit{task.Handle()};

    while (generation_ == generation) {
      if (window_ != window) {
        window = window_;
        envelope.SetScansPerBin(ScansPerBin(window, rate));
      }
      {
        // Stop and request are never both set, as each setter clears the other. The lock is held
        // while a file is ended or opened, so StartRecording and StopRecording may wait for that.
        std::lock_guard<std::mutex> lock(recordMutex_);
        if (recordStop_) {
          recordStop_ = false;
          endRecording();
        }
        if (!recordRequest_.empty()) {
          endRecording();
          info.startSeconds = UnixSecondsNow();
          info.startTime = UtcTimestamp(info.startSeconds);
          const std::string path = recordRequest_;
          // Cleared before the file is opened, so a failure is reported once and not tried again
          // on each pass.
          recordRequest_.clear();
          try {
            recording = std::make_unique<Recording>(path, info);
            recordState("recording");
          } catch (const ToolError& e) {
            outbox_.SendText(ErrorMessage("record", e.what()));
          }
        }
      }
      unsigned size = static_cast<unsigned>(data.size());
      unsigned scans = readScans;
      unsigned channels = n;
      const Clock::time_point before = Clock::now();
      const int read = AxiReadDblData2D(&size, data.data(), task.Handle(), &scans, &channels,
                                        kReadTimeout, AXI_READ_NO_WAIT);
      const Clock::time_point arrival = Clock::now();
      // The count decides, not the result code: scans that come together with an error are still
      // shown and recorded before the code is judged below.
      if (scans > 0) {
        metrics.readNs += Nanoseconds(arrival - before);
        metrics.samples += static_cast<uint64_t>(scans) * n;
        SampleBlock block;
        block.data = data.data();
        block.channels = n;
        block.scans = scans;
        // The stride stays at the length the array was sized for, even when fewer scans came.
        block.stride = readScans;
        block.firstScan = envelope.Scans();
        // Keeps the arrival of the first block since the last frame, which is sent along with the
        // next one.
        if (!unsent) oldest = arrival;
        unsent = true;
        envelope.Add(block);
        metrics.decimateNs += Nanoseconds(Clock::now() - arrival);
        if (recording) {
          try {
            recording->Write(block);
          } catch (const ToolError& e) {
            outbox_.SendText(ErrorMessage("record", e.what()));
            // A failed write ends only the recording; the acquisition goes on.
            recording.reset();
          }
        }
      }
      // An overrun is reported and the loop continues, a timeout is normal for a read that does
      // not wait, and any other error throws and so ends the run.
      if (read == AXI_E_OVERRUN) {
        ++metrics.gaps;
        outbox_.SendText(ErrorMessage(where, task.Name() + " lost samples after " +
                                                 std::to_string(envelope.Scans()) + " scans (" +
                                                 ResultText(read) + "); the run carries on"));
      } else if (read != AXI_OK && read != AXI_E_TIMEOUT) {
        ++metrics.gaps;
        ThrowRunTime(task.Name() + " stopped after " + std::to_string(envelope.Scans()) +
                     " scans (" + ResultText(read) + ")");
      }
      const Clock::time_point now = Clock::now();
      // While a frame is still in flight nothing is taken, and the bins gather in the envelope for
      // a later, larger one.
      if (unsent && now - lastFrame >= kFramePeriod && !outbox_.FrameInFlight()) {
        const Clock::time_point encode = Clock::now();
        // The page shows one window: older bins would only cost sending.
        envelope.TakeFrame(rate, frame, kBinsPerWindow);
        metrics.decimateNs += Nanoseconds(Clock::now() - encode);
        outbox_.SendFrame(frame, oldest);
        if (recording) recordState("recording");
        lastFrame = now;
        unsent = false;
      }
      // A full read may have left more waiting, so only a short one sleeps.
      if (scans < readScans) std::this_thread::sleep_for(poll);
    }
  } catch (const ToolError& e) {
    outbox_.SendText(ErrorMessage(where, e.what()));
  }
  endRecording();
  outbox_.SendText(nlohmann::json{{"type", "ai"}, {"state", "stopped"}}.dump());
  // Must stay last: it releases Stop, and a following Start may then post a new run, so the ended
  // recording and the "stopped" message have to come before it.
  running_ = false;
}

}  // namespace axitool::panel
