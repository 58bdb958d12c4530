// The page's analog-input part: a continuous run on a thread of its own, decimated into
// envelope frames for the page, and recorded to HDF5 on request.
#ifndef AXI_TOOL_PANEL_AI_STREAM_H
#define AXI_TOOL_PANEL_AI_STREAM_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "board_catalogue.h"
#include "messages.h"
#include "task_thread.h"

namespace axitool::panel {

struct AiSettings {
  std::string board;
  std::string model;   // for the recording's attributes
  int resolution = 0;  // likewise
  std::vector<int> channels;
  double rangeMin = -10.0, rangeMax = 10.0;
  int gain = 1;
  double rate = 1000.0;
  double window = 1.0;  // seconds the page shows
};

class AiStream {
 public:
  explicit AiStream(Outbox& outbox);
  ~AiStream();  // stops the run, ends a recording, closes the task

  // Checks against the subsystem (usage errors), then starts; a run going is stopped first.
  void Start(const AiSettings& settings, const SubsystemDescription& d);
  void Stop();
  void SetWindow(double seconds);  // 0.01..60, checked by the caller
  // The file is checked here (usage errors); the run opens it at its next block.
  void StartRecording(const std::string& name);
  void StopRecording();

 private:
  void Run(AiSettings settings, uint64_t generation);

  Outbox& outbox_;
  std::atomic<uint64_t> generation_{0};  // a run goes on while it holds the run's number
  std::atomic<double> window_{1.0};
  std::atomic<bool> running_{false};
  std::mutex recordMutex_;
  std::string recordRequest_;  // guarded by recordMutex_: a file to open
  bool recordStop_ = false;    // guarded by recordMutex_
  TaskThread thread_;          // last: ends first
};

}  // namespace axitool::panel

#endif
