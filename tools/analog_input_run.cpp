/*
 * Acquires clocked analog input from one or several boards and hands it on in blocks of scans. The
 * constructor sizes the buffers, programs each board through SetUp and ties their starts together;
 * it must succeed before Run can be called. Run polls the boards without blocking, lines up the
 * scans of several boards, and passes each block through Hand, which also advances the counts in
 * result_. CheckRead decides which driver codes end the run. Because result_ is a member, the
 * counts survive an exception thrown out of Run.
 */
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
// 1048576 values; with 8 channels on the widest board a buffer holds at most 131072 scans.
constexpr unsigned kMaxValuesPerBuffer = 1u << 20;
constexpr double kTimeoutMarginSeconds = 2.0;
constexpr double kBufferMemoryBudget = 64.0 * 1024 * 1024;
constexpr unsigned kMinBuffers = 4;
// A board of a joined run may read this many buffers ahead of the slowest board.
constexpr unsigned kJoinBuffers = 4;

// Ties a trigger name from the command line to the type and polarity the driver takes.
struct TriggerCode {
  const char* name;
  int type;
  int polarity;
};

// The single list of trigger names: TriggerChoiceNames offers them to the parser and SetUp looks
// them up. The polarity of the software entry is a filler, as SetUp sends no trigger call for it.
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
  // Built on the first call and kept for the life of the program, so callers may hold on to the
  // reference.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const TriggerCode& t : kTriggers) all.push_back(t.name);
    return all;
  }();
  return names;
}

AnalogInputRun::AnalogInputRun(const AnalogInputSettings& settings) : settings_(settings) {
  std::vector<BoardChannels> all = {{settings.board, settings.channels}};
  all.insert(all.end(), settings.moreBoards.begin(), settings.moreBoards.end());
  // Two sizes are needed: the widest single board limits the values in one driver buffer, while
  // the total in channels_ determines the memory used and the rows of a joined block.
  unsigned widest = 1;
  for (const BoardChannels& b : all) {
    channels_ += static_cast<unsigned>(b.channels.size());
    widest = std::max(widest, static_cast<unsigned>(b.channels.size()));
  }
  if (all.size() > 1 && settings.trigger.name != "software") {
    ThrowUsage("a run over several boards starts by software; --trigger " + settings.trigger.name +
               " needs one board");
  }

  // Buffers of a tenth of a second, or of the whole run when it is shorter (but never
  // below a hundredth, so a fast clock cannot outrun the reads). As many buffers as fit a
  // memory budget: they and the library's queue (one entry more than buffers) are the
  // slack when the tool lags.
  double scans = std::max(1.0, std::round(settings.rate * kBufferSeconds));
  // At 1000 Hz a buffer starts as 100 scans. A run of 50 scans shrinks it to 50, and a run of 3
  // scans stops at the lower bound of 10.
  if (settings.scans > 0) {
    const double shortest = std::max(1.0, std::round(settings.rate * kShortestBufferSeconds));
    scans = std::min(scans, std::max(shortest, static_cast<double>(settings.scans)));
  }
  // The inner maximum keeps the limit at one scan or more if the channel count should ever exceed
  // the value limit.
  scans = std::min(scans, static_cast<double>(std::max(1u, kMaxValuesPerBuffer / widest)));
  bufferScans_ = static_cast<unsigned>(scans);
  // Counts 12 bytes per value. With 100 scans of 4 channels a buffer takes 4800 bytes, so the
  // budget would allow 13981 buffers and settings.bufferCount becomes the limit. That setting must
  // be at least kMinBuffers, since std::clamp needs its bounds in order.
  const double bytesPerBuffer = scans * channels_ * (sizeof(double) + 4);
  const unsigned buffers = static_cast<unsigned>(
      std::clamp(kBufferMemoryBudget / bytesPerBuffer, static_cast<double>(kMinBuffers),
                 static_cast<double>(settings.bufferCount)));

  boards_.resize(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    SetUp(boards_[i], all[i].board, all[i].channels, buffers);
    // Scans are joined by their position alone, so boards with even slightly different clocks
    // would drift apart over the run. The rates compared are those the driver reported, not the
    // one requested.
    if (i > 0 && boards_[i].rate != boards_[0].rate) {
      ThrowDevice("the clocks of " + boards_[0].task->Name() + " and " + boards_[i].task->Name() +
                  " run at " + Number(boards_[0].rate) + " Hz and " + Number(boards_[i].rate) +
                  " Hz; boards recorded together need one rate (try another --rate)");
    }
  }
  rate_ = boards_[0].rate;
  if (boards_.size() > 1) {
    std::vector<int> handles;
    // This only links the tasks; Run still has to start every one of them.
    for (Board& b : boards_) handles.push_back(*b.task->Handle());
    Check(AxiSimultaneousStart(handles.data(), static_cast<unsigned>(handles.size())),
          ExitClass::kDevice, "the boards of the run cannot start together");
  }

  // The longest wait for data: a finite run's whole length, or one buffer, plus a margin.
  const double runSeconds =
      settings.scans > 0 ? static_cast<double>(settings.scans) / rate_ : bufferScans_ / rate_;
  // A run of 5000 scans at 1000 Hz waits 5 + 2 = 7 s, an endless one with buffers of 100 scans 0.1
  // + 2 = 2.1 s. A value given by the user replaces this entirely.
  timeout_ = settings.timeout > 0.0 ? settings.timeout : runSeconds + kTimeoutMarginSeconds;
}

// Creates the task of one board and programs channels, sensor, timing and trigger in that order,
// filling board.channels, board.task and board.rate. It relies on bufferScans_ being final. The
// first refusal by the driver throws.
void AnalogInputRun::SetUp(Board& board, const std::string& name, const std::vector<int>& channels,
                           unsigned buffers) {
  const AnalogInputSettings& settings = settings_;
  board.channels = static_cast<unsigned>(channels.size());
  board.task = std::make_unique<Task>(
      name, AXI_SS_ANALOG_INPUT, settings.element,
      settings.differential ? AXI_INPUT_DIFFERENTIAL : AXI_INPUT_SINGLE_ENDED);
  Task& task = *board.task;
  int selected = 0;
  Check(AxiSelectChannels(&selected, task.Handle(), ChannelString(channels).c_str(), settings.gain,
                          settings.rangeMin, settings.rangeMax),
        ExitClass::kDevice, task.Name() + " refused channels " + ChannelString(channels));
  ApplySensor(task.Handle(), task.Name(), channels, settings.sensor);
  // The buffer mode is continuous for finite runs too: Run counts the scans itself and stops the
  // board when it has enough. The driver writes the rate it really set into board.rate.
  Check(AxiSetTiming(&board.rate, task.Handle(), AXI_BUFFER_MODE_CONTINUOUS, bufferScans_,
                     settings.rate, AXI_CLOCK_MODE_INTERNAL, static_cast<int>(buffers),
                     AXI_SYNC_MODE_NONE),
        ExitClass::kDevice,
        task.Name() + " refused a clocked run at " + Number(settings.rate) + " Hz");

  const TriggerCode* trigger = nullptr;
  for (const TriggerCode& t : kTriggers) {
    if (settings.trigger.name == t.name) trigger = &t;
  }
  // Names from the command line have been checked against the same table, so this catches settings
  // filled in some other way.
  if (trigger == nullptr) ThrowUsage("unknown trigger \"" + settings.trigger.name + "\"");
  if (trigger->type != AXI_TRIGGER_SOFTWARE) {
    if (trigger->type == AXI_TRIGGER_THRESHOLD) {
      Check(AxiSetTriggerThresholdChannel(task.Handle(), settings.trigger.channel),
            ExitClass::kDevice,
            task.Name() + " refused threshold channel " + std::to_string(settings.trigger.channel));
    }
    Check(AxiSetTrigger(task.Handle(), trigger->type, trigger->polarity, settings.trigger.level),
          ExitClass::kDevice, task.Name() + " refused the " + settings.trigger.name + " trigger");
  }
}

// Sorts the code of one read: success and a time-out pass, since Run keeps its own clock for
// waiting. An overrun is counted and tolerated in a continuous run only; any other code ends the
// run.
void AnalogInputRun::CheckRead(int read, const Board& board) {
  const std::string& name = board.task->Name();
  if (read == AXI_E_OVERRUN) {
    // Counted before the possible throw, so that the result includes the overrun that ended a
    // finite run.
    ++result_.overruns;
    if (!settings_.continuous) {
      ThrowRunTime(name + " lost samples after " + std::to_string(result_.scans) +
                   " scans: the board ran out of buffers (" + ResultText(read) +
                   "); a finite run must have no gap (use --continuous to carry on)");
    }
  } else if (read == AXI_E_ABORTED || read == AXI_E_DATA_QUEUE_OVERFLOW) {
    // Unlike an overrun, this ends a continuous run as well.
    ThrowRunTime(name + " stopped after " + std::to_string(result_.scans) +
                 " scans: the tool fell behind the board (" + ResultText(read) +
                 "); try a lower rate, fewer channels or HDF5 output");
  } else if (read != AXI_OK && read != AXI_E_TIMEOUT) {
    ThrowRunTime(name + " failed after " + std::to_string(result_.scans) + " scans (" +
                 ResultText(read) + ")");
  }
}

// Loops until the requested scans were handed out, stopRequested says so, or something throws.
// onProgress may be empty; the other two handlers are called without a test and must be set. Only
// a joined run is started explicitly here, a single board goes straight to its reads.
AnalogInputResult AnalogInputRun::Run(const BlockHandler& onBlock,
                                      const ProgressHandler& onProgress,
                                      const StopRequested& stopRequested) {
  const bool joined = boards_.size() > 1;
  // One board: its reads are the blocks. Several: each board's scans wait in its own rows
  // until every board has them, then go out joined.
  std::vector<double> data(static_cast<std::size_t>(bufferScans_) * channels_);
  std::vector<double> read;
  // Each board gets one row per channel, and each row has space for capacity scans: with buffers
  // of 100 scans that is 400. The read buffer is shared by the boards in turn, so it is sized for
  // the widest.
  if (joined) {
    unsigned widest = 0;
    for (Board& b : boards_) {
      b.capacity = kJoinBuffers * bufferScans_;
      b.pending.assign(static_cast<std::size_t>(b.capacity) * b.channels, 0.0);
      b.scans = 0;
      widest = std::max(widest, b.channels);
    }
    read.resize(static_cast<std::size_t>(bufferScans_) * widest);
  }
  // The library counts its own time-out in whole seconds; the tool keeps its own clock
  // and reads without waiting, so every wait stays responsive to Ctrl-C.
  const double libraryTimeout = std::max(1.0, std::ceil(timeout_));
  // A quarter of a buffer's time, held between 1 and 20 ms: 100 scans at 1000 Hz would give 25 ms
  // and are cut to 20.
  const double pollSeconds = std::clamp(bufferScans_ / rate_ / 4.0, 0.001, 0.02);
  result_ = AnalogInputResult{};
  const Clock::time_point start = Clock::now();
  Clock::time_point lastData = start;

  // Ends the run without waiting for a buffer more; it ran only as long as needed.
  struct StopOnExit {
    std::vector<Board>& boards;
    // Runs on every way out of Run, including a throw from a handler or from a failed start,
    // because the guard exists before the first board is started.
    ~StopOnExit() {
      for (Board& b : boards) AxiSubsystemStop(b.task->Handle(), AXI_STOP_ABORT);
    }
  } stopOnExit{boards_};
  if (joined) {
    // Each start only marks its task ready; the last one starts them all at one instant.
    for (Board& b : boards_) {
      Check(AxiSubsystemStart(b.task->Handle()), ExitClass::kDevice,
            "cannot start " + b.task->Name());
    }
  }

  while (settings_.scans == 0 || result_.scans < settings_.scans) {
    if (stopRequested()) {
      result_.interrupted = true;
      break;
    }
    unsigned wanted = bufferScans_;
    // Trims the last block so that the run ends exactly: 250 scans with buffers of 100 go out as
    // 100, 100 and 50.
    if (settings_.scans > 0) {
      wanted = static_cast<unsigned>(std::min<uint64_t>(wanted, settings_.scans - result_.scans));
    }
    unsigned scans = 0;
    bool timedOut = false;
    if (!joined) {
      Board& b = boards_[0];
      unsigned size = static_cast<unsigned>(data.size());
      scans = wanted;
      unsigned channels = b.channels;
      const int code = AxiReadDblData2D(&size, data.data(), b.task->Handle(), &scans, &channels,
                                        libraryTimeout, AXI_READ_NO_WAIT);
      timedOut = code == AXI_E_TIMEOUT;
      // Rows lie as far apart as the scans asked for, not those received: with 100 wanted and 60
      // read, the second channel still begins at value 100. Handing over comes before CheckRead so
      // that scans returned along with an error code are still delivered and counted.
      if (scans > 0) Hand(onBlock, data.data(), scans, wanted, lastData, start);
      CheckRead(code, b);
    } else {
      for (Board& b : boards_) {
        // Never more than the run still needs, nor than the rows hold.
        const unsigned room = std::min<unsigned>(
            b.capacity - b.scans, static_cast<unsigned>(std::min<uint64_t>(
                                      bufferScans_, wanted > b.scans ? wanted - b.scans : 0)));
        // This board already holds all that the next block needs, so it is left alone until the
        // others catch up. With 100 wanted and 30 held it would be asked for 70.
        if (room == 0) continue;
        unsigned size = static_cast<unsigned>(read.size());
        unsigned got = room;
        unsigned channels = b.channels;
        const int code = AxiReadDblData2D(&size, read.data(), b.task->Handle(), &got, &channels,
                                          libraryTimeout, AXI_READ_NO_WAIT);
        timedOut = timedOut || code == AXI_E_TIMEOUT;
        // Moves each channel from rows that are room apart to rows that are capacity apart, behind
        // the scans already waiting there.
        for (unsigned c = 0; c < b.channels && got > 0; ++c) {
          std::copy_n(read.data() + static_cast<std::size_t>(c) * room, got,
                      b.pending.data() + static_cast<std::size_t>(c) * b.capacity + b.scans);
        }
        b.scans += got;
        CheckRead(code, b);
      }
      scans = wanted;
      // Only scans that every board has can go out: with 80 on one board and 100 on another, 80
      // are joined and 20 stay behind.
      for (const Board& b : boards_) scans = std::min(scans, b.scans);
      if (scans > 0) {
        // Runs on across the boards, so the rows of a block follow the order of boards_, and the
        // channel order within each.
        unsigned row = 0;
        for (Board& b : boards_) {
          for (unsigned c = 0; c < b.channels; ++c, ++row) {
            double* rowStart = b.pending.data() + static_cast<std::size_t>(c) * b.capacity;
            std::copy_n(rowStart, scans, data.data() + static_cast<std::size_t>(row) * scans);
            // Moves the remaining scans to the front of the row. The ranges may overlap, which
            // std::copy permits because the destination lies before the source.
            std::copy(rowStart + scans, rowStart + b.scans, rowStart);
          }
          b.scans -= scans;
        }
        // The joined rows were packed without gaps, so the stride equals the number of scans.
        Hand(onBlock, data.data(), scans, scans, lastData, start);
      }
    }
    const Clock::time_point now = Clock::now();
    if (onProgress) onProgress(result_.scans, Seconds(now - start), result_.overruns);
    // Sleeps only when nothing could be handed out or a read timed out; otherwise the next read
    // follows at once to catch up.
    if (scans == 0 || timedOut) {
      // The wait counts from the last block handed out. In a joined run one silent board is enough
      // to trip it, even while the others still deliver.
      if (Seconds(now - lastData) > timeout_) {
        ThrowRunTime(
            "no data from " + boards_[0].task->Name() + (joined ? " and the other boards" : "") +
            " for " + Number(timeout_) + " s after " + std::to_string(result_.scans) + " scans (" +
            ResultText(AXI_E_TIMEOUT) + "); a trigger that has not come needs a longer --timeout");
      }
      std::this_thread::sleep_for(std::chrono::duration<double>(pollSeconds));
    }
  }
  return result_;
}

// Describes the data to the handler and then updates the counts. firstScan is the total before
// this block, so blocks of 100 start at 0, 100, 200. If the handler throws, its block is not
// counted.
void AnalogInputRun::Hand(const BlockHandler& onBlock, const double* data, unsigned scans,
                          unsigned stride, Clock::time_point& lastData, Clock::time_point start) {
  SampleBlock block;
  block.data = data;
  block.channels = channels_;
  block.scans = scans;
  block.stride = stride;
  block.firstScan = result_.scans;
  onBlock(block);
  result_.scans += scans;
  // Taken after the handler returns, so time spent writing a block does not count as waiting for
  // data.
  lastData = Clock::now();
  result_.elapsed = Seconds(lastData - start);
}

}  // namespace axitool
