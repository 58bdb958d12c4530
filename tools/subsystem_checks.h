// Checks of a command's settings against what the subsystem offers, each refusing with
// one line that names the value and what is allowed.
#ifndef AXI_TOOL_SUBSYSTEM_CHECKS_H
#define AXI_TOOL_SUBSYSTEM_CHECKS_H

#include <string>
#include <utility>
#include <vector>

#include "board_catalogue.h"

namespace axitool {

// The rate is above 0 and within the subsystem's clock limits.
void CheckRate(double rate, const SubsystemDescription& d, const std::string& name);

// The range is one the subsystem reports (any range when it reports none); an empty
// text picks the first reported range, else -10..10 V.
std::pair<double, double> ChosenRange(const std::string& text, const SubsystemDescription& d,
                                      const std::string& name);

// The gain is a whole number above 0 and one the subsystem reports.
int CheckedGain(double gain, const SubsystemDescription& d, const std::string& name);

// The first checks of a run on subsystem `type`/`element` of `board` (a board's name), in
// this order: the channels (`channels`, e.g. "0:3") are ones it has, in a list it takes,
// and the range (`range`, as for ChosenRange) is one it offers. The rate (`rate`, as
// requested) is the caller's to check (CheckRate) where its run needs a clock.
struct ClockedRunChoice {
  std::string board;
  int element = 0;
  SubsystemDescription d;
  std::string name;  // as the refusals name the subsystem
  std::vector<int> channels;
  std::pair<double, double> range;
  double rate = 0.0;  // requested

  // Into the settings of a run (AnalogInputSettings, AnalogOutputSettings).
  template <typename Settings>
  void Fill(Settings& s) const {
    s.board = board;
    s.element = element;
    s.channels = channels;
    s.rangeMin = range.first;
    s.rangeMax = range.second;
    s.rate = rate;
  }
};
ClockedRunChoice ChooseClockedRun(const std::string& board, int type, int element,
                                  const std::string& channels, const std::string& range,
                                  double rate);

// The note when the clock cannot make the requested rate exactly.
void NoteNearestRate(const std::string& name, double made, double requested);

// Samples per channel from --samples or --duration (exactly one may be given; neither:
// `defaultSeconds` of data, 0 meaning "until stopped").
unsigned long long ChosenScans(unsigned long long samples, double duration, double rate,
                               double defaultSeconds);

}  // namespace axitool

#endif
