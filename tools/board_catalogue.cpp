/*
 * Builds board descriptions from two sources: the driver lists the subsystems and their
 * capabilities, then a library task opened on each one adds clock, trigger, range and gain facts.
 * Driver numbering is translated once, in DriverFacts, so the later steps can pass type and
 * element straight to the library. The driver pass releases its handles before the library tasks
 * are opened. A subsystem whose task cannot be opened keeps its driver facts, and a refused
 * property keeps its default, while failing to open a board or list its subsystems raises a device
 * error.
 */
#include "board_catalogue.h"

#include <algorithm>
#include <cstring>

#include "axi/axi.h"
#include "axi_numbers.h"
#include "driver_diagnostics.h"
#include "tool_error.h"
#include "vxdaapi.h"

namespace axitool {

namespace {

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Driver board handle, closed on every path.
class DriverBoard {
 public:
  // When the open fails, Check throws from the constructor and the destructor does not run, so
  // only a handle that was opened gets closed.
  explicit DriverBoard(const std::string& name) {
    Check(vxDaOpenBoard(name.c_str(), &handle_), ExitClass::kDevice, "cannot open " + name);
  }
  ~DriverBoard() { vxDaCloseBoard(handle_); }
  // A copy would close the same handle a second time.
  DriverBoard(const DriverBoard&) = delete;
  DriverBoard& operator=(const DriverBoard&) = delete;
  VxBoardHandle Handle() const { return handle_; }

 private:
  VxBoardHandle handle_ = 0;
};

// Enumeration callback: `user` carries the address of the caller's vector as an integer, so it
// must be cast back to exactly the type DriverSubsystems passed. It only records the pair; the
// subsystems are queried after the enumeration.
int CollectSubsystem(int type, int element, int64_t user) {
  auto* found = reinterpret_cast<std::vector<std::pair<int, int>>*>(static_cast<intptr_t>(user));
  found->emplace_back(type, element);
  return 1;
}

// A refused query and a capability of zero both give 0, so callers cannot tell them apart.
int IntegerCapability(VxSubsystemHandle ss, int capability) {
  int value = 0;
  return vxDaGetCapability(ss, capability, &value) == VX_OK ? value : 0;
}

// What the driver tells of one subsystem; the driver's (type, element) in, the library's out.
SubsystemDescription DriverFacts(VxSubsystemHandle ss, int driverType, int driverElement) {
  SubsystemDescription d;
  d.type = driverType;
  d.element = driverElement;
  d.driverElement = driverElement;
  // Driver counter/timer 2 with the decoder capability becomes quadrature decoder 0. The lower
  // bound keeps the library element from going negative, and driverElement keeps the driver's own
  // number.
  if (driverType == kDriverCounterTimer && IntegerCapability(ss, AXI_CAP_QUADRATURE_DECODER) != 0 &&
      driverElement >= kQuadratureElementOffset) {
    d.type = AXI_SS_QUADRATURE_DECODER;
    d.element = driverElement - kQuadratureElementOffset;
  }
  if (vxDaGetResolution(ss, &d.resolution) != VX_OK) d.resolution = 0;
  // Other types keep encoding 0, which EncodingName turns into "unknown".
  if (driverType == AXI_SS_ANALOG_INPUT || driverType == AXI_SS_ANALOG_OUTPUT) {
    if (vxDaGetEncoding(ss, &d.encoding) != VX_OK) d.encoding = 0;
  }
  d.channels = IntegerCapability(ss, kCapChannelCount);
  d.singleEnded = IntegerCapability(ss, AXI_CAP_SINGLE_ENDED) != 0;
  d.differential = IntegerCapability(ss, AXI_CAP_DIFFERENTIAL) != 0;
  d.continuous = IntegerCapability(ss, AXI_CAP_CONTINUOUS) != 0;
  d.singleValue = IntegerCapability(ss, AXI_CAP_SINGLE_VALUE) != 0;
  d.buffering = IntegerCapability(ss, AXI_CAP_BUFFERING) != 0;
  d.simultaneousStart = IntegerCapability(ss, AXI_CAP_SIMULTANEOUS_START) != 0;
  d.triggeredScan = IntegerCapability(ss, AXI_CAP_TRIGGERED_SCAN) != 0;
  d.largestTriggeredScanCount = IntegerCapability(ss, AXI_CAP_TRIGGERED_SCAN_COUNT_MAX);
  d.floatData = IntegerCapability(ss, AXI_CAP_FLOAT_DATA) != 0;
  d.measureEdges = IntegerCapability(ss, AXI_CAP_MEASURE_EDGES);
  return d;
}

std::vector<SubsystemDescription> DriverSubsystems(const std::string& board) {
  DriverBoard handle(board);
  std::vector<std::pair<int, int>> found;
  Check(vxDaEnumSubsystems(handle.Handle(), &CollectSubsystem,
                           static_cast<int64_t>(reinterpret_cast<intptr_t>(&found))),
        ExitClass::kDevice, "cannot list the subsystems of " + board);
  std::vector<SubsystemDescription> subsystems;
  for (const auto& [type, element] : found) {
    VxSubsystemHandle ss = 0;
    if (vxDaGetDASS(handle.Handle(), type, element, &ss) != VX_OK) continue;  // held elsewhere
    subsystems.push_back(DriverFacts(ss, type, element));
    // Released before the next step because DescribeBoard and DescribeSubsystem open a library
    // task on the same subsystem afterwards.
    vxDaReleaseDASS(ss);
  }
  return subsystems;
}

// Value pairs of one capability through the library; empty when the driver has none.
std::vector<std::pair<double, double>> CapabilityValues(int* task, int capability) {
  std::vector<std::pair<double, double>> values;
  int count = 0;
  double first = 0.0, second = 0.0;
  // Index 0 asks for the count; the pairs themselves are numbered from 1. If a later pair fails,
  // those read so far are still returned.
  if (AxiSubsystemProperties(task, capability, &count, 0, &first, &second) != AXI_OK) return values;
  for (int index = 1; index <= count; ++index) {
    if (AxiSubsystemProperties(task, capability, &count, index, &first, &second) != AXI_OK) break;
    values.emplace_back(first, second);
  }
  return values;
}

bool HasStreaming(int type) {
  return type == AXI_SS_ANALOG_INPUT || type == AXI_SS_ANALOG_OUTPUT;
}

// Each query fills its fields only when it succeeds, so a refused one leaves the defaults of the
// description. The trigger query must come before the threshold channels, which depend on its
// flags.
void AddLibraryFacts(int* task, SubsystemDescription& d) {
  int largest = 0, selected = 0;
  if (AxiChannelListProperties(task, &largest, &selected) == AXI_OK) d.channelListSize = largest;
  if (HasStreaming(d.type)) {
    d.ranges = CapabilityValues(task, kCapRanges);
    for (const auto& [gain, unused] : CapabilityValues(task, kCapGains)) d.gains.push_back(gain);
  }
  ClockDescription& c = d.clock;
  unsigned char f24 = 0, f25 = 0, f99 = 0;
  if (AxiClockProperties(task, &c.max, &c.min, &c.dividerMax, &c.dividerMin, &c.base, &f24, &f25,
                         &f99) == AXI_OK) {
    // A successful query with a maximum of 0 Hz counts as having no clock.
    c.present = c.max > 0.0;
    c.flag24 = f24 != 0;
    c.flag25 = f25 != 0;
    c.flag99 = f99 != 0;
  }
  unsigned char t21 = 0, t9 = 0, t19 = 0, t17 = 0, t18 = 0, t16 = 0, t120 = 0, t119 = 0;
  // All eight outputs have the same type, so the compiler would not notice a changed order. The
  // order here is the library's and differs from that of the assignments below.
  if (AxiTriggerProperties(task, &t21, &t9, &t19, &t17, &t18, &t16, &t120, &t119) == AXI_OK) {
    TriggerDescription& t = d.triggers;
    t.software = t16 != 0;
    t.externalRising = t17 != 0;
    t.externalFalling = t9 != 0;
    t.thresholdRising = t18 != 0;
    t.thresholdFalling = t19 != 0;
    t.flag21 = t21 != 0;
    t.flag119 = t119 != 0;
    t.flag120 = t120 != 0;
  }
  if (d.type == AXI_SS_ANALOG_INPUT &&
      (d.triggers.thresholdRising || d.triggers.thresholdFalling)) {
    // The count is probed first so that thresholdChannels stays unset when the capability is
    // refused or lists nothing; an unset value has its own meaning, apart from an empty list.
    int count = 0;
    double first = 0.0, second = 0.0;
    if (AxiSubsystemProperties(task, AXI_CAP_THRESHOLD_CHANNELS, &count, 0, &first, &second) ==
            AXI_OK &&
        count > 0) {
      std::vector<int> channels;
      for (const auto& [channel, unused] : CapabilityValues(task, AXI_CAP_THRESHOLD_CHANNELS)) {
        channels.push_back(static_cast<int>(channel));
      }
      d.thresholdChannels = channels;
    }
  }
}

// Differential is chosen only for an analog input that offers nothing else; an input with both
// modes, and every other type, is opened single-ended.
int InputConfigurationFor(const SubsystemDescription& d) {
  return d.type == AXI_SS_ANALOG_INPUT && !d.singleEnded && d.differential ? AXI_INPUT_DIFFERENTIAL
                                                                           : AXI_INPUT_SINGLE_ENDED;
}

// The length is capped at the buffer size, so a text that fills the buffer without a terminator is
// not read past its end.
std::string CopyText(const char* text) {
  return std::string(text, strnlen(text, AXI_TEXT_SIZE));
}

// Board texts from the library when a task is open, else from the driver.
void AddBoardTexts(BoardDescription& board, int* task) {
  // Zeroed so that a buffer the call leaves untouched reads as an empty text.
  char text2[AXI_TEXT_SIZE] = {}, name[AXI_TEXT_SIZE] = {}, model[AXI_TEXT_SIZE] = {},
       text[AXI_TEXT_SIZE] = {};
  int serial = 0;
  if (task != nullptr && AxiBoardProperties(task, text2, name, model, text) == AXI_OK) {
    board.model = CopyText(model);
    board.text = CopyText(text);
    board.text2 = CopyText(text2);
    // Going through unsigned keeps a serial number above the int range positive: -1 is stored as
    // 4294967295.
    if (AxiBoardSerialNumber(task, &serial) == AXI_OK) board.serial = static_cast<unsigned>(serial);
    return;
  }
  // Reached without a task or when the library refuses the texts. Opening the board may throw, but
  // a refused text query just leaves its fields empty.
  DriverBoard handle(board.name);
  VxBoardInfo info{};
  if (vxDaGetBoardText(handle.Handle(), text, AXI_TEXT_SIZE) == VX_OK) board.text = CopyText(text);
  if (vxDaGetBoardInfo(board.name.c_str(), model, text2, AXI_TEXT_SIZE, &info) == VX_OK) {
    board.model = CopyText(model);
    board.text2 = CopyText(text2);
    board.serial = info.words[0];
  }
}

}  // namespace

// The fallback is a usable noun, so messages built by SubsystemName still read well for an
// unlisted type, as in "subsystem 3 of SIM0".
const char* TypeName(int type) {
  switch (type) {
    case AXI_SS_ANALOG_INPUT:
      return "analog input";
    case AXI_SS_ANALOG_OUTPUT:
      return "analog output";
    case AXI_SS_DIGITAL_INPUT:
      return "digital input";
    case AXI_SS_DIGITAL_OUTPUT:
      return "digital output";
    case AXI_SS_QUADRATURE_DECODER:
      return "quadrature decoder";
    case AXI_SS_COUNTER_TIMER:
      return "counter/timer";
    default:
      return "subsystem";
  }
}

// Covers the same types as TypeName, so a new type needs a case in both; the fallback here is
// "unknown" instead.
const char* TypeJsonName(int type) {
  switch (type) {
    case AXI_SS_ANALOG_INPUT:
      return "analog-input";
    case AXI_SS_ANALOG_OUTPUT:
      return "analog-output";
    case AXI_SS_DIGITAL_INPUT:
      return "digital-input";
    case AXI_SS_DIGITAL_OUTPUT:
      return "digital-output";
    case AXI_SS_QUADRATURE_DECODER:
      return "quadrature-decoder";
    case AXI_SS_COUNTER_TIMER:
      return "counter-timer";
    default:
      return "unknown";
  }
}

const char* EncodingName(int encoding) {
  switch (encoding) {
    case kEncodingBinary:
      return "binary";
    case kEncodingTwosComplement:
      return "twos-complement";
    default:
      return "unknown";
  }
}

std::string SubsystemName(const std::string& board, int type, int element) {
  return std::string(TypeName(type)) + " " + std::to_string(element) + " of " + board;
}

std::vector<std::string> BoardNames() {
  int count = 0;
  {
    const SimulatorStartMuted quiet;  // the reason is reported below, once
    Check(AxiGetBoardNames(&count, 0, nullptr), ExitClass::kDevice, "cannot list the boards");
  }
  std::vector<std::string> names;
  // Index 0 above only fetched the count; names are numbered from 1.
  for (int index = 1; index <= count; ++index) {
    char name[AXI_TEXT_SIZE] = {};
    Check(AxiGetBoardNames(&count, index, name), ExitClass::kDevice, "cannot list the boards");
    names.push_back(CopyText(name));
  }
  // An empty list is an error here only if the driver recorded a reason. Without one it is
  // returned as it is, and ResolveBoard reports that no boards are installed.
  if (names.empty()) {
    const std::string reason = DriverLastError();
    if (!reason.empty()) ThrowDevice("the board description could not be loaded: " + reason);
  }
  return names;
}

std::string ResolveBoard(const std::string& requested) {
  const std::vector<std::string> names = BoardNames();
  if (names.empty()) ThrowDevice("no boards are installed");
  if (requested.empty()) return names.front();
  // The match is exact, including upper and lower case.
  if (std::find(names.begin(), names.end(), requested) == names.end()) {
    ThrowDevice("board \"" + requested + "\" not found (" + ResultText(VXE_BOARD_NOT_FOUND) +
                "); the boards are " + JoinNames(names));
  }
  return requested;
}

BoardDescription DescribeBoard(const std::string& boardName) {
  BoardDescription board;
  board.name = ResolveBoard(boardName);
  board.subsystems = DriverSubsystems(board.name);
  // The texts belong to the board, not to a subsystem, so they are read once, through the first
  // task that opens.
  bool texts = false;
  for (SubsystemDescription& d : board.subsystems) {
    int task = 0;
    if (AxiCreateTask(&task, board.name.c_str(), d.type, d.element, InputConfigurationFor(d)) !=
        AXI_OK) {
      continue;
    }
    AddLibraryFacts(&task, d);
    if (!texts) AddBoardTexts(board, &task);
    // Set even if the library refused the texts, because AddBoardTexts has then already turned to
    // the driver.
    texts = true;
    AxiCloseTask(&task);
  }
  // No task could be opened, or the board has no subsystems, so the driver is the only source
  // left.
  if (!texts) AddBoardTexts(board, nullptr);
  return board;
}

// The name is used as given: unlike DescribeBoard, an empty one is not replaced by the first
// board.
BoardDescription DescribeBoardTexts(const std::string& boardName) {
  BoardDescription board;
  board.name = boardName;
  AddBoardTexts(board, nullptr);
  return board;
}

// Elements carry the library's numbers, so a decoder is listed under the number a caller would ask
// for. Subsystems that DriverSubsystems had to skip do not appear.
std::string ElementsNote(const std::string& board, int type) {
  std::vector<std::string> elements;
  for (const SubsystemDescription& d : DriverSubsystems(board)) {
    if (d.type == type) elements.push_back(std::to_string(d.element));
  }
  if (elements.empty()) return std::string(" (it has no ") + TypeName(type) + ")";
  return std::string("; its ") + TypeName(type) + " elements are " + JoinNames(elements);
}

// Takes the library's type and element, not the driver's. If the task cannot be opened, the result
// holds the driver's facts alone.
SubsystemDescription DescribeSubsystem(const std::string& board, int type, int element) {
  for (const SubsystemDescription& d : DriverSubsystems(board)) {
    if (d.type != type || d.element != element) continue;
    SubsystemDescription found = d;
    int task = 0;
    if (AxiCreateTask(&task, board.c_str(), type, element, InputConfigurationFor(d)) == AXI_OK) {
      AddLibraryFacts(&task, found);
      AxiCloseTask(&task);
    }
    return found;
  }
  ThrowDevice(board + " has no " + TypeName(type) + " " + std::to_string(element) +
              ElementsNote(board, type));
}

}  // namespace axitool
