// description/: what the boards are: the description's types, its JSON parser and limits,
// scenarios, the recordings that signals replay, per-type defaults, clock divisors, TEDS
// layouts and the built-in default boards.
// May include log/ and the driver API; never engine/, exports/ or control/.
//
// The board description: what boards the simulator offers and how they behave. Built
// from JSON by description_parser; every field has its final value (type defaults
// applied), so the model never looks at JSON.
#ifndef VXSIM_DESCRIPTION_H
#define VXSIM_DESCRIPTION_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vxsim {

enum class SignalShape { kSine, kSquare, kTriangle, kDc, kNoise, kRamp, kLoopback, kRecording };

// A channel of a recording, as the signal shape `recording` plays it.
struct RecordedSamples {
  double rate = 0.0;           // the file's samples per second
  std::vector<double> values;  // volts
};

// One input signal. Periodic shapes and noise use amplitude/offset; dc uses value;
// ramp uses start/step (and rate for ports and counters); loopback names an output;
// recording plays `file`'s `channel` (looped or holding its last sample at the end).
struct SignalDesc {
  SignalShape shape = SignalShape::kDc;
  double amplitude = 0.0;
  double frequency = 0.0;
  double offset = 0.0;
  double phase = 0.0;  // degrees
  double value = 0.0;
  uint64_t seed = 0;
  double start = 0.0;
  double step = 1.0;
  double rate = 0.0;  // counts per second (ports and counters)
  std::string board;
  int type = 0;
  int element = 0;
  int channel = 0;
  std::string file;
  bool loop = false;
  std::shared_ptr<const RecordedSamples> recorded;  // shared by the channels that play it
};

// The sample clock: frequencies are base / k for whole k, limited to min..max.
struct ClockDesc {
  double base = 0.0;
  double min = 0.0;
  double max = 0.0;
};

enum class TedsKind { kStrain, kBridge };

constexpr std::size_t kTedsRecordMax = 112;

// A decoded TEDS record exactly as the driver hands it out.
struct TedsDesc {
  TedsKind kind = TedsKind::kStrain;
  uint32_t serial = 0;
  std::array<unsigned char, kTedsRecordMax> bytes{};
};

// A sensor wired to an analog-input channel. A strain gauge or bridge sensor puts its
// bridge output on the channel (volts, from the excitation voltage the host set) in every
// measurement type; a temperature, resistance or current sensor gives its value as the
// channel's value while the channel measures that quantity.
enum class SensorKind { kStrain, kBridge, kTemperature, kResistance, kCurrent };

struct SensorDesc {
  SensorKind kind = SensorKind::kStrain;
  SignalDesc value;          // strain (m/m), load, degrees Celsius, ohms or amperes
  int bridge = 0;            // strain: bridge configuration 0..6
  double gaugeFactor = 2.0;  // strain
  double poisson = 0.3;      // strain: Poisson's ratio of the specimen
  double ratedOutput = 2.0;  // bridge sensor: output in mV/V at full scale
  double fullScale = 100.0;  // bridge sensor: load at the rated output
};

using ValuePairs = std::vector<std::pair<double, double>>;

// What an analog subsystem's external trigger input is wired to: a line of a digital
// port (DIN or DOUT) or an analog output channel, high at or above `level` volts.
struct TriggerInputDesc {
  std::string board;
  int type = 0;
  int element = 0;
  int line = 0;     // ports
  int channel = 0;  // analog outputs
  double level = 1.4;
};

// Buffers a subsystem's queues hold at most unless the description says otherwise, as a
// board's driver has a fixed number of buffer slots.
constexpr int kDefaultBufferLimit = 1024;
constexpr int kLargestBufferLimit = 1048576;

struct SubsystemDesc {
  int type = 0;
  int element = 0;
  int channels = 0;  // analog channels (AI, AO); 1 for ports and counters
  int lines = 0;     // width of a digital port
  int resolution = 0;
  int encoding = 0;
  double rangeMin = 0.0;
  double rangeMax = 0.0;
  std::vector<double> gains;  // ascending; empty: any positive gain is kept as given
  std::optional<ClockDesc> clock;
  std::map<int, double> capabilities;  // complete table: defaults plus overrides
  std::map<int, ValuePairs> values;
  std::vector<SignalDesc> signals;    // one per channel (inputs only)
  std::map<int, TedsDesc> teds;       // by channel
  std::map<int, SensorDesc> sensors;  // by channel (analog inputs)
  // Buffers the driver's three queues may hold at once; vxDaPutBuffer refuses more.
  int bufferLimit = kDefaultBufferLimit;
  std::optional<TriggerInputDesc> triggerInput;  // analog only; none: vxSimTrigger alone
};

struct BoardDesc {
  std::string name;
  std::string model;
  std::string text;
  std::string text2;
  uint32_t serial = 0;
  uint32_t vendorId = 0;
  uint32_t deviceId = 0;
  uint32_t productId = 0;
  uint32_t busNumber = 0;
  uint32_t slotNumber = 0;
  uint32_t firmwareVersion = 0;
  std::vector<SubsystemDesc> subsystems;
};

struct FaultDesc {
  std::string call;
  int code = 0;
  unsigned skip = 0;
  unsigned times = 1;
};

// A scenario event: something that happens to the boards at a model time.
enum class ScenarioAction {
  kTrigger,   // an edge at a subsystem's external trigger input
  kSetInput,  // an input fixed at a value, as vxSimSetInput
  kFailCall,  // a driver call fails, as vxSimFailCall
  kStall,     // a subsystem's finished buffers are held back for `duration` seconds
  kEndRun,    // a subsystem's run ends as if the board finished, as vxSimEndRun
  kUnplug,    // a board answers every call with "not found" (for `duration`, 0: until plugged)
  kPlug,      // the board is back
};

struct ScenarioEvent {
  double at = 0.0;  // model seconds since reset
  ScenarioAction action = ScenarioAction::kTrigger;
  std::string board;
  int type = 0;
  int element = 0;
  int channel = 0;
  double value = 0.0;     // kSetInput
  double duration = 0.0;  // kStall, kUnplug
  FaultDesc fault;        // kFailCall
  std::size_t index = 0;  // place in the list it came from, for messages
};

struct Description {
  bool manualClock = false;
  double speed = 1.0;
  std::vector<BoardDesc> boards;
  std::vector<FaultDesc> faults;
  std::vector<ScenarioEvent> scenario;  // in the order given
};

}  // namespace vxsim

#endif
