// The page's analog outputs: per element a DC level or a clocked sine, square or triangle
// on one channel, each element on a thread of its own. Stop, and the end of the page,
// return the channels it drove to 0 V.
#ifndef AXI_TOOL_PANEL_ANALOG_OUTPUT_PART_H
#define AXI_TOOL_PANEL_ANALOG_OUTPUT_PART_H

#include <atomic>
#include <memory>
#include <set>
#include <string>

#include "board_catalogue.h"
#include "messages.h"
#include "task_thread.h"

namespace axitool::panel {

struct WaveSettings {
  std::string shape;  // sine, square, triangle
  double amplitude = 1.0, frequency = 10.0, offset = 0.0;
};

class AnalogOutputPart {
 public:
  AnalogOutputPart(Outbox& outbox, std::string board, SubsystemDescription d);
  ~AnalogOutputPart();  // stops and returns what it drove to 0 V

  // Each checks against the subsystem's range and clock first (usage errors, nothing
  // changes), then hands the work to the element's thread.
  void SetDc(int channel, double volts);
  void StartWave(int channel, const WaveSettings& wave);
  void Stop();

 private:
  void CheckChannel(int channel) const;
  void WriteDc(int channel, double volts);  // on the thread
  void PlayWave(int channel, WaveSettings wave, uint64_t generation);
  void Report(const std::string& state, int channel, double value);

  Outbox& outbox_;
  std::string board_;
  SubsystemDescription d_;
  std::string name_;
  double rangeMin_ = -10.0, rangeMax_ = 10.0;
  std::atomic<uint64_t> generation_{0};  // a waveform plays while it holds its number
  std::set<int> driven_;                 // used on the thread only
  TaskThread thread_;                    // last: ends first
};

}  // namespace axitool::panel

#endif
