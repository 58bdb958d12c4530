// A clocked analog-input run read buffer by buffer: memory is bounded by the driver
// buffers and the library's data queue, never by the length of the run. A run may span
// several boards: their tasks start together through the library's simultaneous start
// and their scans are joined, board after board, into one block per read.
#ifndef AXI_TOOL_ANALOG_INPUT_RUN_H
#define AXI_TOOL_ANALOG_INPUT_RUN_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sample_block.h"
#include "sensor_settings.h"
#include "task.h"

namespace axitool {

struct TriggerChoice {
  std::string name = "software";  // one of TriggerChoiceNames()
  double level = 0.0;             // volts, threshold triggers
  int channel = 0;                // threshold channel
};

// software, external-rising, external-falling, threshold-rising, threshold-falling.
const std::vector<std::string>& TriggerChoiceNames();

// Channels of a further board in a run over several boards.
struct BoardChannels {
  std::string board;
  std::vector<int> channels;
};

struct AnalogInputSettings {
  std::string board;
  int element = 0;
  std::vector<int> channels;
  // Further boards, read with the same element and settings and started together with
  // the first; their channels follow the first board's in each block.
  std::vector<BoardChannels> moreBoards;
  bool differential = false;
  double rangeMin = -10.0;
  double rangeMax = 10.0;
  int gain = 1;
  double rate = 1000.0;       // requested
  uint64_t scans = 0;         // scans to read; 0: until stopped (continuous)
  bool continuous = false;    // overruns are counted and the run carries on
  double timeout = 0.0;       // longest wait for data in seconds; 0: the default
  unsigned bufferCount = 16;  // at most; fewer when their memory would pass 64 MiB
  TriggerChoice trigger;
  SensorChoice sensor;  // what the channels measure (volts unless a sensor is chosen)
};

struct AnalogInputResult {
  uint64_t scans = 0;     // scans read and handed on
  unsigned overruns = 0;  // overruns reported by the library and carried on from
  bool interrupted = false;
  double elapsed = 0.0;  // seconds from the start to the last block
};

class AnalogInputRun {
 public:
  using BlockHandler = std::function<void(const SampleBlock&)>;
  using ProgressHandler = std::function<void(uint64_t scans, double elapsed, unsigned overruns)>;
  // Called while waiting; returns true to end the run in order (Ctrl-C).
  using StopRequested = std::function<bool()>;

  // Opens and sets up the task; throws usage or device errors.
  explicit AnalogInputRun(const AnalogInputSettings& settings);

  double Rate() const { return rate_; }  // as the board runs it
  unsigned BufferScans() const { return bufferScans_; }
  double Timeout() const { return timeout_; }

  // Reads until the wanted scans are read, the stop is requested or an error ends it; the
  // blocks read before an error have been handed on when it is thrown, and Progress()
  // then tells how far the run came.
  AnalogInputResult Run(const BlockHandler& onBlock, const ProgressHandler& onProgress,
                        const StopRequested& stopRequested);
  const AnalogInputResult& Progress() const { return result_; }

 private:
  // One board's task and the scans read from it that the other boards have not reached.
  struct Board {
    std::unique_ptr<Task> task;
    unsigned channels = 0;
    double rate = 0.0;            // as the board runs it
    std::vector<double> pending;  // channel-major, rows of `capacity` scans
    unsigned capacity = 0;
    unsigned scans = 0;  // pending scans
  };
  void SetUp(Board& board, const std::string& name, const std::vector<int>& channels,
             unsigned buffers);
  // Throws for a read's code that ends the run; counts an overrun of a continuous run.
  void CheckRead(int read, const Board& board);
  void Hand(const BlockHandler& onBlock, const double* data, unsigned scans, unsigned stride,
            std::chrono::steady_clock::time_point& lastData,
            std::chrono::steady_clock::time_point start);

  std::vector<Board> boards_;
  unsigned channels_ = 0;  // of all boards
  double rate_ = 0.0;
  unsigned bufferScans_ = 0;
  double timeout_ = 0.0;
  AnalogInputSettings settings_;
  AnalogInputResult result_;
};

}  // namespace axitool

#endif
