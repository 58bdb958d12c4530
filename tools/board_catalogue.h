// What the boards are and what each of their subsystems offers, gathered from the driver
// (the subsystems, resolution, encoding, integer capabilities) and from the library's
// property queries (board texts, serial number, clock, triggers, ranges, gains).
#ifndef AXI_TOOL_BOARD_CATALOGUE_H
#define AXI_TOOL_BOARD_CATALOGUE_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace axitool {

struct ClockDescription {
  bool present = false;
  double min = 0.0;  // Hz
  double max = 0.0;
  double base = 0.0;
  double dividerMin = 0.0;
  double dividerMax = 0.0;
  bool flag24 = false, flag25 = false, flag99 = false;  // clock capabilities the library reports
};

struct TriggerDescription {
  bool software = false;
  bool externalRising = false;
  bool externalFalling = false;
  bool thresholdRising = false;
  bool thresholdFalling = false;
  bool flag21 = false, flag119 = false, flag120 = false;  // reported, not interpreted
};

struct SubsystemDescription {
  int type = 0;     // AXI_SS_* as the library and the tool number them
  int element = 0;  // quadrature decoders count from 0 (driver counter/timer element - 2)
  int driverElement = 0;
  int channels = 0;  // 0: the driver does not say
  int resolution = 0;
  int encoding = 0;
  std::vector<std::pair<double, double>> ranges;  // volts at gain 1; empty: not reported
  std::vector<double> gains;                      // empty: not reported
  int channelListSize = 0;
  bool singleEnded = false, differential = false;
  bool continuous = false, singleValue = false, buffering = false;
  bool simultaneousStart = false, triggeredScan = false, floatData = false;
  int largestTriggeredScanCount = 0;
  int measureEdges = 0;  // counter/timer: bit set of measurement edges
  ClockDescription clock;
  TriggerDescription triggers;
  std::optional<std::vector<int>> thresholdChannels;  // none: threshold through the board's DAC
};

struct BoardDescription {
  std::string name, model, text, text2;
  long long serial = 0;
  std::vector<SubsystemDescription> subsystems;
};

// The installed boards in driver order. Throws a device error when the driver offers none
// because its board description failed to load.
std::vector<std::string> BoardNames();

// The board a command works on: the named one, or the first when `requested` is empty.
// Throws a device error naming the boards there are.
std::string ResolveBoard(const std::string& requested);

BoardDescription DescribeBoard(const std::string& board);

// Name, model, texts and serial only (no subsystems), straight from the driver.
BoardDescription DescribeBoardTexts(const std::string& board);

// The description of one subsystem, or a device error listing the board's subsystems of
// that type.
SubsystemDescription DescribeSubsystem(const std::string& board, int type, int element);

// "; its analog output elements are 0, 1" (or that it has none), from the driver.
std::string ElementsNote(const std::string& board, int type);

// "analog input 0 of SIM0".
std::string SubsystemName(const std::string& board, int type, int element);
const char* TypeName(int type);      // "analog input"
const char* TypeJsonName(int type);  // "analog-input"
const char* EncodingName(int encoding);

}  // namespace axitool

#endif
