// The progress line on stderr (samples, elapsed time, rate, overruns), redrawn a few times
// a second, and only when stderr is a terminal: logs and pipes stay clean.
#ifndef AXI_TOOL_PROGRESS_LINE_H
#define AXI_TOOL_PROGRESS_LINE_H

#include <chrono>
#include <cstdint>
#include <string>

namespace axitool {

class ProgressLine {
 public:
  explicit ProgressLine(double rate);
  void Update(uint64_t samples, double elapsed, unsigned overruns);
  void Finish();  // ends the line so later output starts on a fresh one

 private:
  bool enabled_ = false;
  bool drawn_ = false;
  double rate_ = 0.0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

bool StderrIsTerminal();

}  // namespace axitool

#endif
