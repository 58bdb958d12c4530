#include "description/description_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "description/clock_rule.h"
#include "description/description_limits.h"
#include "description/recording_file.h"
#include "description/scenario_parser.h"
#include "description/strict_json.h"
#include "description/teds_layout.h"
#include "description/type_defaults.h"
#include "log/call_names.h"
#include "vxdaapi.h"

namespace vxsim {
namespace {

using nlohmann::json;

class DescriptionError : public std::runtime_error {
 public:
  DescriptionError(const std::string& path, const std::string& what)
      : std::runtime_error(path.empty() ? what : path + ": " + what) {}
};

std::string Quoted(const std::string& text) {
  return QuotedInMessage(text);
}

std::string Member(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

std::string Index(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

void RequireObject(const json& value, const std::string& path) {
  if (!value.is_object()) throw DescriptionError(path, "must be an object");
}

// Refuses keys outside `known`; `known` covers every key the place can ever hold.
void CheckKeys(const json& object, const std::string& path,
               std::initializer_list<const char*> known) {
  RequireObject(object, path);
  for (const auto& item : object.items()) {
    const bool found =
        std::any_of(known.begin(), known.end(), [&](const char* k) { return item.key() == k; });
    if (!found) throw DescriptionError(path, "unknown key " + Quoted(item.key()));
  }
}

double Number(const json& value, const std::string& path) {
  if (!value.is_number()) throw DescriptionError(path, "must be a number");
  const double number = value.get<double>();
  if (!std::isfinite(number)) throw DescriptionError(path, "must be a finite number");
  return number;
}

// A limit as the messages print it: whole numbers in full, others as %g.
std::string Figure(double number) {
  if (number == std::floor(number) && std::abs(number) < 1e15) {
    return std::to_string(static_cast<long long>(number));
  }
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}

double NumberWithin(const json& value, const std::string& path, double min, double max) {
  const double number = Number(value, path);
  if (number < min || number > max) {
    throw DescriptionError(path, "must be within " + Figure(min) + ".." + Figure(max));
  }
  return number;
}

// An array of at most `most` elements; `what` names them in the message.
void RequireShortList(const json& value, const std::string& path, std::size_t most,
                      const char* what) {
  if (value.is_array() && value.size() > most) {
    throw DescriptionError(path, "lists " + std::to_string(value.size()) + " " + what +
                                     ", more than the " + std::to_string(most) + " allowed");
  }
}

double NumberAtLeast(const json& value, const std::string& path, double min) {
  const double number = Number(value, path);
  if (number < min) throw DescriptionError(path, "must be at least " + std::to_string(min));
  return number;
}

double Positive(const json& value, const std::string& path) {
  const double number = Number(value, path);
  if (number <= 0.0) throw DescriptionError(path, "must be greater than 0");
  return number;
}

long long Integer(const json& value, const std::string& path, long long min, long long max) {
  long long number = 0;
  if (value.is_number_unsigned()) {
    const auto u = value.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
      throw DescriptionError(path, "is too large");
    }
    number = static_cast<long long>(u);
  } else if (value.is_number_integer()) {
    number = value.get<long long>();
  } else {
    throw DescriptionError(path, "must be a whole number");
  }
  if (number < min || number > max) {
    throw DescriptionError(path,
                           "must be within " + std::to_string(min) + ".." + std::to_string(max));
  }
  return number;
}

uint64_t Unsigned64(const json& value, const std::string& path) {
  if (value.is_number_unsigned()) return value.get<uint64_t>();
  if (value.is_number_integer() && value.get<long long>() >= 0) {
    return static_cast<uint64_t>(value.get<long long>());
  }
  throw DescriptionError(path, "must be a whole number of at least 0");
}

uint32_t Unsigned32(const json& value, const std::string& path) {
  return static_cast<uint32_t>(Integer(value, path, 0, 4294967295LL));
}

std::string Text(const json& value, const std::string& path) {
  if (!value.is_string()) throw DescriptionError(path, "must be a text");
  return value.get<std::string>();
}

// A JSON object key that names a number (a channel, a capability).
int KeyNumber(const std::string& key, const std::string& path, int max) {
  const bool digits =
      !key.empty() && key.size() <= 9 &&
      std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) throw DescriptionError(path, "key " + Quoted(key) + " is not a number");
  const int number = std::stoi(key);
  if (number > max) {
    throw DescriptionError(path, "key " + Quoted(key) + " is above " + std::to_string(max));
  }
  return number;
}

// ---- Subsystem pieces -----------------------------------------------------------

// Keys a subsystem may hold, by type.
bool KeyAppliesTo(const std::string& key, int type) {
  const bool analog = IsAnalog(type);
  const bool digital = type == VX_SS_DIN || type == VX_SS_DOUT;
  if (key == "type" || key == "element" || key == "clock" || key == "capabilities" ||
      key == "values" || key == "bufferLimit") {
    return true;
  }
  if (key == "channels" || key == "encoding" || key == "range" || key == "gains") return analog;
  if (key == "resolution") return analog || type == VX_SS_CT;
  if (key == "lines") return digital;
  if (key == "signals") return IsInput(type);
  if (key == "teds" || key == "sensors") return type == VX_SS_AI;
  if (key == "triggerInput") return analog;
  return false;
}

std::optional<ClockDesc> ReadClock(const json& value, const std::string& path,
                                   const std::optional<ClockDesc>& fallback) {
  if (value.is_null()) return std::nullopt;
  CheckKeys(value, path, {"base", "min", "max"});
  ClockDesc clock = fallback.value_or(ClockDesc{20000000.0, 0.5, 500000.0});
  auto hertz = [&](const char* key) {
    const std::string at = Member(path, key);
    const double number = Positive(value[key], at);
    if (number > kHighestClockHz) {
      throw DescriptionError(at, "must be at most " + Figure(kHighestClockHz) + " Hz");
    }
    return number;
  };
  if (value.contains("base")) clock.base = hertz("base");
  if (value.contains("min")) clock.min = hertz("min");
  if (value.contains("max")) clock.max = hertz("max");
  if (clock.min > clock.max) throw DescriptionError(path, "min is above max");
  if (ClockDivisor(clock, clock.max) == 0) {
    throw DescriptionError(path, "no whole divisor of base gives a frequency within min..max");
  }
  return clock;
}

std::pair<double, double> ReadRange(const json& value, const std::string& path) {
  if (!value.is_array() || value.size() != 2) {
    throw DescriptionError(path, "must be [min, max] in volts");
  }
  const double min = Number(value[0], Index(path, 0));
  const double max = Number(value[1], Index(path, 1));
  if (!(min < max)) throw DescriptionError(path, "min must be below max");
  // Conversions use the span and the middle: both must be numbers too.
  if (!std::isfinite(max - min) || !std::isfinite(min + max)) {
    throw DescriptionError(path, "its span or middle is too large to be a finite number");
  }
  return {min, max};
}

std::vector<double> ReadGains(const json& value, const std::string& path) {
  if (!value.is_array() || value.empty()) {
    throw DescriptionError(path, "must be a non-empty array of gains");
  }
  RequireShortList(value, path, kMostGains, "gains");
  std::vector<double> gains;
  for (std::size_t i = 0; i < value.size(); ++i)
    gains.push_back(Positive(value[i], Index(path, i)));
  std::sort(gains.begin(), gains.end());
  if (std::adjacent_find(gains.begin(), gains.end()) != gains.end()) {
    throw DescriptionError(path, "lists a gain twice");
  }
  return gains;
}

void ReadCapabilities(const json& value, const std::string& path, std::map<int, double>& caps) {
  RequireObject(value, path);
  for (const auto& item : value.items()) {
    const int cap = KeyNumber(item.key(), path, 1000000);
    caps[cap] = Number(item.value(), Member(path, Quoted(item.key())));
  }
}

void ReadValues(const json& value, const std::string& path, std::map<int, ValuePairs>& values) {
  RequireObject(value, path);
  for (const auto& item : value.items()) {
    const int cap = KeyNumber(item.key(), path, 1000000);
    const std::string listPath = Member(path, Quoted(item.key()));
    if (!item.value().is_array()) throw DescriptionError(listPath, "must be an array of pairs");
    RequireShortList(item.value(), listPath, kMostValuePairs, "pairs");
    ValuePairs pairs;
    for (std::size_t i = 0; i < item.value().size(); ++i) {
      const json& pair = item.value()[i];
      const std::string pairPath = Index(listPath, i);
      if (cap == kCapRanges) {  // the host converts with these as it does with `range`
        pairs.push_back(ReadRange(pair, pairPath));
        continue;
      }
      if (!pair.is_array() || pair.size() != 2) {
        throw DescriptionError(pairPath, "must be a pair [first, second]");
      }
      pairs.emplace_back(Number(pair[0], Index(pairPath, 0)), Number(pair[1], Index(pairPath, 1)));
    }
    values[cap] = std::move(pairs);
  }
}

SignalShape ReadShape(const json& value, const std::string& path, int type) {
  const std::string name = Text(value, path);
  struct Named {
    const char* name;
    SignalShape shape;
    bool analog;  // usable on analog inputs
    bool count;   // usable on ports and counters
  };
  static constexpr Named kShapes[] = {
      {"sine", SignalShape::kSine, true, false},
      {"square", SignalShape::kSquare, true, false},
      {"triangle", SignalShape::kTriangle, true, false},
      {"dc", SignalShape::kDc, true, true},
      {"noise", SignalShape::kNoise, true, false},
      {"ramp", SignalShape::kRamp, true, true},
      {"loopback", SignalShape::kLoopback, true, true},
      {"recording", SignalShape::kRecording, true, false},
  };
  for (const Named& shape : kShapes) {
    if (name != shape.name) continue;
    const bool usable = type == VX_SS_AI ? shape.analog : shape.count;
    if (shape.shape == SignalShape::kLoopback && type == VX_SS_CT) break;
    if (!usable) break;
    return shape.shape;
  }
  throw DescriptionError(
      path, "shape " + Quoted(name) + " is not available on a " + TypeName(type) + " subsystem");
}

SignalDesc ReadSignal(const json& value, const std::string& path, int type) {
  RequireObject(value, path);
  if (!value.contains("shape")) throw DescriptionError(path, "needs a \"shape\"");
  SignalDesc s;
  s.shape = ReadShape(value["shape"], Member(path, "shape"), type);
  const bool analog = type == VX_SS_AI;
  auto num = [&](const char* key, double fallback) {
    return value.contains(key) ? Number(value[key], Member(path, key)) : fallback;
  };
  switch (s.shape) {
    case SignalShape::kSine:
    case SignalShape::kSquare:
    case SignalShape::kTriangle:
      CheckKeys(value, path, {"shape", "amplitude", "frequency", "offset", "phase"});
      s.amplitude = num("amplitude", 1.0);
      s.frequency = num("frequency", 1.0);
      s.offset = num("offset", 0.0);
      s.phase = num("phase", 0.0);
      break;
    case SignalShape::kDc:
      CheckKeys(value, path, {"shape", "value"});
      if (analog) {
        s.value = num("value", 0.0);
      } else if (value.contains("value")) {
        s.value = static_cast<double>(Unsigned32(value["value"], Member(path, "value")));
      }
      break;
    case SignalShape::kNoise:
      CheckKeys(value, path, {"shape", "amplitude", "offset", "seed"});
      s.amplitude = num("amplitude", 1.0);
      s.offset = num("offset", 0.0);
      if (value.contains("seed")) s.seed = Unsigned64(value["seed"], Member(path, "seed"));
      break;
    case SignalShape::kRamp:
      if (analog) {
        CheckKeys(value, path, {"shape", "start", "step"});
      } else {
        CheckKeys(value, path, {"shape", "start", "step", "rate"});
        if (value.contains("rate"))
          s.rate = NumberAtLeast(value["rate"], Member(path, "rate"), 0.0);
      }
      if (value.contains("start")) {
        s.start = static_cast<double>(
            Integer(value["start"], Member(path, "start"), -4294967295LL, 4294967295LL));
      }
      if (value.contains("step")) {
        s.step = static_cast<double>(
            Integer(value["step"], Member(path, "step"), -4294967295LL, 4294967295LL));
      }
      break;
    case SignalShape::kRecording:
      CheckKeys(value, path, {"shape", "file", "channel", "loop"});
      if (!value.contains("file")) throw DescriptionError(path, "a recording needs \"file\"");
      s.file = Text(value["file"], Member(path, "file"));
      if (value.contains("channel")) {
        s.channel = static_cast<int>(
            Integer(value["channel"], Member(path, "channel"), 0, kMostChannels - 1));
      }
      if (value.contains("loop")) {
        if (!value["loop"].is_boolean())
          throw DescriptionError(Member(path, "loop"), "must be true or false");
        s.loop = value["loop"].get<bool>();
      }
      break;
    case SignalShape::kLoopback:
      CheckKeys(value, path, {"shape", "board", "type", "element", "channel"});
      if (!value.contains("board") || !value.contains("type")) {
        throw DescriptionError(path, "a loopback needs \"board\" and \"type\"");
      }
      s.board = Text(value["board"], Member(path, "board"));
      s.type = static_cast<int>(Integer(value["type"], Member(path, "type"), 0, 5));
      if (value.contains("element")) {
        s.element = static_cast<int>(Integer(value["element"], Member(path, "element"), 0, 1023));
      }
      if (value.contains("channel")) {
        s.channel = static_cast<int>(Integer(value["channel"], Member(path, "channel"), 0, 4095));
      }
      if (s.type != (analog ? VX_SS_AO : VX_SS_DOUT)) {
        throw DescriptionError(path, std::string("a ") + TypeName(type) +
                                         " can only loop back from a " +
                                         TypeName(analog ? VX_SS_AO : VX_SS_DOUT));
      }
      break;
  }
  return s;
}

// A recording's samples, read once the subsystem's resolution is known; the reason a
// file is refused names the file and the signal.
void LoadRecording(SignalDesc& signal, const std::string& path, int resolution) {
  if (signal.shape != SignalShape::kRecording) return;
  Recording file;
  std::string error;
  if (!ReadRecording(signal.file, signal.channel, resolution, file, error)) {
    throw DescriptionError(path, "recording " + Quoted(signal.file) + " " + error);
  }
  auto samples = std::make_shared<RecordedSamples>();
  samples->rate = file.rate;
  samples->values = std::move(file.values);
  if (samples->values.empty()) {
    throw DescriptionError(path, "recording " + Quoted(signal.file) + " holds no samples");
  }
  signal.recorded = std::move(samples);
}

void ReadSignals(const json& value, const std::string& path, SubsystemDesc& s) {
  RequireObject(value, path);
  std::optional<SignalDesc> fallback;
  std::map<int, SignalDesc> byChannel;
  for (const auto& item : value.items()) {
    const std::string signalPath = Member(path, Quoted(item.key()));
    if (item.key() == "default") {
      fallback = ReadSignal(item.value(), signalPath, s.type);
      LoadRecording(*fallback, signalPath, s.resolution);
    } else {
      const int channel = KeyNumber(item.key(), path, s.channels - 1);
      byChannel[channel] = ReadSignal(item.value(), signalPath, s.type);
      LoadRecording(byChannel[channel], signalPath, s.resolution);
    }
  }
  for (int c = 0; c < s.channels; ++c) {
    auto it = byChannel.find(c);
    if (it != byChannel.end()) {
      s.signals[c] = it->second;
    } else if (fallback) {
      s.signals[c] = *fallback;
    }
  }
}

TedsDesc ReadTeds(const json& value, const std::string& path) {
  CheckKeys(value, path,
            {"kind", "manufacturer", "model", "versionLetter", "version", "serial", "fields"});
  if (!value.contains("kind")) throw DescriptionError(path, "needs a \"kind\"");
  const std::string kind = Text(value["kind"], Member(path, "kind"));
  if (kind != "strain" && kind != "bridge") {
    throw DescriptionError(Member(path, "kind"), "must be \"strain\" or \"bridge\"");
  }
  TedsDesc teds = DefaultTeds(kind == "strain" ? TedsKind::kStrain : TedsKind::kBridge);
  auto putInt = [&](const char* key, std::size_t offset) {
    if (!value.contains(key)) return;
    TedsPutInt(teds, offset,
               static_cast<int32_t>(Integer(value[key], Member(path, key), INT32_MIN, INT32_MAX)));
  };
  putInt("manufacturer", kTedsManufacturer);
  putInt("model", kTedsModel);
  putInt("version", kTedsVersion);
  if (value.contains("serial")) {
    TedsPutInt(teds, kTedsSerial,
               static_cast<int32_t>(Unsigned32(value["serial"], Member(path, "serial"))));
  }
  if (value.contains("versionLetter")) {
    const std::string letter = Text(value["versionLetter"], Member(path, "versionLetter"));
    if (letter.size() != 1)
      throw DescriptionError(Member(path, "versionLetter"), "must be one character");
    TedsPutChars(teds, kTedsVersionLetter, letter, 1);
  }
  if (value.contains("fields")) {
    const std::string fieldsPath = Member(path, "fields");
    RequireObject(value["fields"], fieldsPath);
    for (const auto& item : value["fields"].items()) {
      const std::size_t offset = static_cast<std::size_t>(KeyNumber(item.key(), fieldsPath, 111));
      const std::string fieldPath = Member(fieldsPath, Quoted(item.key()));
      switch (TedsFieldAt(teds.kind, offset)) {
        case TedsField::kInt32:
          TedsPutInt(teds, offset,
                     static_cast<int32_t>(Integer(item.value(), fieldPath, INT32_MIN, INT32_MAX)));
          break;
        case TedsField::kFloat32:
          TedsPutFloat(teds, offset, static_cast<float>(Number(item.value(), fieldPath)));
          break;
        case TedsField::kFloat64:
          TedsPutDouble(teds, offset, Number(item.value(), fieldPath));
          break;
        case TedsField::kChar:
        case TedsField::kChars3: {
          const std::size_t width = TedsFieldAt(teds.kind, offset) == TedsField::kChar ? 1 : 3;
          const std::string text = Text(item.value(), fieldPath);
          if (text.size() > width) {
            throw DescriptionError(fieldPath,
                                   "holds at most " + std::to_string(width) + " characters");
          }
          TedsPutChars(teds, offset, text, width);
          break;
        }
        case TedsField::kNone:
          throw DescriptionError(
              fieldsPath, "offset " + item.key() + " is not a field of the " + kind + " record");
      }
    }
  }
  int32_t serial = 0;  // the fields may have set it by offset too
  std::memcpy(&serial, teds.bytes.data() + kTedsSerial, sizeof serial);
  teds.serial = static_cast<uint32_t>(serial);
  return teds;
}

// A sensor's quantity: a number (steady) or a signal whose value follows time.
SignalDesc ReadQuantity(const json& value, const std::string& path) {
  if (value.is_number()) {
    SignalDesc steady;
    steady.shape = SignalShape::kDc;
    steady.value = Number(value, path);
    return steady;
  }
  SignalDesc signal = ReadSignal(value, path, VX_SS_AI);
  if (signal.shape == SignalShape::kRamp || signal.shape == SignalShape::kLoopback ||
      signal.shape == SignalShape::kRecording) {
    throw DescriptionError(path,
                           "must be a number or a sine, square, triangle, dc or noise signal");
  }
  return signal;
}

SensorDesc ReadSensor(const json& value, const std::string& path) {
  RequireObject(value, path);
  if (!value.contains("kind")) throw DescriptionError(path, "needs a \"kind\"");
  const std::string kind = Text(value["kind"], Member(path, "kind"));
  SensorDesc sensor;
  const char* quantity = "value";
  if (kind == "strain") {
    CheckKeys(value, path, {"kind", "bridge", "gaugeFactor", "poisson", "strain"});
    sensor.kind = SensorKind::kStrain;
    quantity = "strain";
    if (value.contains("bridge")) {
      sensor.bridge = static_cast<int>(Integer(value["bridge"], Member(path, "bridge"), 0, 6));
    }
    if (value.contains("gaugeFactor")) {
      sensor.gaugeFactor = Positive(value["gaugeFactor"], Member(path, "gaugeFactor"));
    }
    if (value.contains("poisson")) {
      sensor.poisson = NumberAtLeast(value["poisson"], Member(path, "poisson"), 0.0);
    }
  } else if (kind == "bridge") {
    CheckKeys(value, path, {"kind", "ratedOutput", "fullScale", "load"});
    sensor.kind = SensorKind::kBridge;
    quantity = "load";
    if (value.contains("ratedOutput")) {
      sensor.ratedOutput = Positive(value["ratedOutput"], Member(path, "ratedOutput"));
    }
    if (value.contains("fullScale")) {
      sensor.fullScale = Positive(value["fullScale"], Member(path, "fullScale"));
    }
  } else if (kind == "temperature" || kind == "resistance" || kind == "current") {
    CheckKeys(value, path, {"kind", "value"});
    sensor.kind = kind == "temperature"  ? SensorKind::kTemperature
                  : kind == "resistance" ? SensorKind::kResistance
                                         : SensorKind::kCurrent;
  } else {
    throw DescriptionError(Member(path, "kind"),
                           "must be \"strain\", \"bridge\", \"temperature\", \"resistance\" "
                           "or \"current\"");
  }
  if (value.contains(quantity))
    sensor.value = ReadQuantity(value[quantity], Member(path, quantity));
  return sensor;
}

TriggerInputDesc ReadTriggerInput(const json& value, const std::string& path) {
  CheckKeys(value, path, {"board", "type", "element", "line", "channel", "level"});
  if (!value.contains("board") || !value.contains("type")) {
    throw DescriptionError(path, "a trigger input needs \"board\" and \"type\"");
  }
  TriggerInputDesc t;
  t.board = Text(value["board"], Member(path, "board"));
  t.type = static_cast<int>(Integer(value["type"], Member(path, "type"), 0, 5));
  if (t.type != VX_SS_DIN && t.type != VX_SS_DOUT && t.type != VX_SS_AO) {
    throw DescriptionError(Member(path, "type"),
                           "must be 1 (an AO channel), 2 or 3 (a DIN or DOUT line)");
  }
  const bool port = t.type != VX_SS_AO;
  if (value.contains(port ? "channel" : "line") || (port && value.contains("level"))) {
    throw DescriptionError(path, port ? "a port line takes \"line\", not \"channel\" or "
                                        "\"level\""
                                      : "an analog output takes \"channel\", not \"line\"");
  }
  if (value.contains("element")) {
    t.element = static_cast<int>(Integer(value["element"], Member(path, "element"), 0, 1023));
  }
  if (value.contains("line")) {
    t.line = static_cast<int>(Integer(value["line"], Member(path, "line"), 0, 31));
  }
  if (value.contains("channel")) {
    t.channel = static_cast<int>(Integer(value["channel"], Member(path, "channel"), 0, 4095));
  }
  if (value.contains("level")) t.level = Number(value["level"], Member(path, "level"));
  return t;
}

SubsystemDesc ReadSubsystem(const json& value, const std::string& path) {
  CheckKeys(value, path,
            {"type", "element", "channels", "lines", "resolution", "encoding", "range", "gains",
             "clock", "capabilities", "values", "signals", "teds", "sensors", "bufferLimit",
             "triggerInput"});
  if (!value.contains("type") || !value.contains("element")) {
    throw DescriptionError(path, "needs \"type\" and \"element\"");
  }
  SubsystemDesc s;
  s.type = static_cast<int>(Integer(value["type"], Member(path, "type"), 0, 5));
  if (!IsKnownType(s.type)) {
    throw DescriptionError(Member(path, "type"),
                           "must be 0 (AI), 1 (AO), 2 (DIN), 3 (DOUT) or 5 (counter/timer)");
  }
  s.element = static_cast<int>(Integer(value["element"], Member(path, "element"), 0, 1023));
  for (const auto& item : value.items()) {
    if (!KeyAppliesTo(item.key(), s.type)) {
      throw DescriptionError(path, "key " + Quoted(item.key()) + " does not apply to a " +
                                       TypeName(s.type) + " subsystem");
    }
  }

  const TypeDefaults defaults = DefaultsFor(s.type);
  s.channels = defaults.channels;
  s.lines = defaults.lines;
  s.resolution = defaults.resolution;
  s.encoding = defaults.encoding;
  s.rangeMin = defaults.rangeMin;
  s.rangeMax = defaults.rangeMax;
  s.clock = defaults.clock;

  if (value.contains("channels")) {
    s.channels =
        static_cast<int>(Integer(value["channels"], Member(path, "channels"), 1, kMostChannels));
  }
  if (value.contains("lines")) {
    s.lines = static_cast<int>(Integer(value["lines"], Member(path, "lines"), 1, 32));
  }
  if (value.contains("resolution")) {
    s.resolution =
        static_cast<int>(Integer(value["resolution"], Member(path, "resolution"), 1, 32));
  }
  if (s.type == VX_SS_DIN || s.type == VX_SS_DOUT) s.resolution = s.lines;
  if (value.contains("encoding")) {
    s.encoding = static_cast<int>(Integer(value["encoding"], Member(path, "encoding"), 200, 201));
  }
  if (value.contains("range")) {
    std::tie(s.rangeMin, s.rangeMax) = ReadRange(value["range"], Member(path, "range"));
  }
  if (value.contains("gains")) s.gains = ReadGains(value["gains"], Member(path, "gains"));
  if (value.contains("clock")) s.clock = ReadClock(value["clock"], Member(path, "clock"), s.clock);

  s.capabilities = defaults.capabilities;
  for (const auto& [cap, number] : DerivedCapabilities(s)) s.capabilities[cap] = number;
  if (value.contains("capabilities")) {
    ReadCapabilities(value["capabilities"], Member(path, "capabilities"), s.capabilities);
  }
  s.values = DerivedValues(s);
  if (value.contains("values")) ReadValues(value["values"], Member(path, "values"), s.values);
  if (value.contains("bufferLimit")) {
    s.bufferLimit = static_cast<int>(
        Integer(value["bufferLimit"], Member(path, "bufferLimit"), 1, kLargestBufferLimit));
  }
  if (value.contains("triggerInput")) {
    s.triggerInput = ReadTriggerInput(value["triggerInput"], Member(path, "triggerInput"));
  }

  if (IsInput(s.type)) {
    s.signals.resize(static_cast<std::size_t>(s.channels));
    for (int c = 0; c < s.channels; ++c) s.signals[c] = DefaultSignal(s, c);
    if (value.contains("signals")) ReadSignals(value["signals"], Member(path, "signals"), s);
  }
  if (value.contains("teds")) {
    const std::string tedsPath = Member(path, "teds");
    RequireObject(value["teds"], tedsPath);
    for (const auto& item : value["teds"].items()) {
      const int channel = KeyNumber(item.key(), tedsPath, s.channels - 1);
      s.teds[channel] = ReadTeds(item.value(), Member(tedsPath, Quoted(item.key())));
    }
  }
  if (value.contains("sensors")) {
    const std::string sensorsPath = Member(path, "sensors");
    RequireObject(value["sensors"], sensorsPath);
    for (const auto& item : value["sensors"].items()) {
      const int channel = KeyNumber(item.key(), sensorsPath, s.channels - 1);
      s.sensors[channel] = ReadSensor(item.value(), Member(sensorsPath, Quoted(item.key())));
    }
  }
  return s;
}

BoardDesc ReadBoard(const json& value, const std::string& path, std::size_t index) {
  CheckKeys(value, path,
            {"name", "model", "text", "text2", "serial", "vendorId", "deviceId", "productId", "bus",
             "slot", "firmware", "subsystems"});
  if (!value.contains("name")) throw DescriptionError(path, "needs a \"name\"");
  BoardDesc b;
  b.name = Text(value["name"], Member(path, "name"));
  const std::string longest = std::to_string(kLongestBoardText);
  if (b.name.empty() || b.name.size() > kLongestBoardText) {
    throw DescriptionError(
        Member(path, "name"),
        "must have 1 to " + longest + " characters (it has " + std::to_string(b.name.size()) + ")");
  }
  auto text = [&](const char* key, const char* fallback) {
    if (!value.contains(key)) return std::string(fallback);
    std::string given = Text(value[key], Member(path, key));
    if (given.size() > kLongestBoardText) {
      throw DescriptionError(Member(path, key), "must have at most " + longest +
                                                    " characters (it has " +
                                                    std::to_string(given.size()) + ")");
    }
    return given;
  };
  auto u32 = [&](const char* key, uint32_t fallback) {
    return value.contains(key) ? Unsigned32(value[key], Member(path, key)) : fallback;
  };
  const auto position = static_cast<uint32_t>(index);
  b.model = text("model", "VXSIM");
  b.text = text("text", "Simulated board");
  b.text2 = text("text2", "");
  b.serial = u32("serial", 1001 + position);
  b.vendorId = u32("vendorId", 0x5653);
  b.deviceId = u32("deviceId", 0x0100 + position);
  b.productId = u32("productId", 1);
  b.busNumber = u32("bus", 0);
  b.slotNumber = u32("slot", position);
  b.firmwareVersion = u32("firmware", 0x0100);
  if (value.contains("subsystems")) {
    const json& list = value["subsystems"];
    const std::string listPath = Member(path, "subsystems");
    if (!list.is_array()) throw DescriptionError(listPath, "must be an array");
    RequireShortList(list, listPath, kMostSubsystems, "subsystems");
    for (std::size_t i = 0; i < list.size(); ++i) {
      SubsystemDesc s = ReadSubsystem(list[i], Index(listPath, i));
      for (const SubsystemDesc& earlier : b.subsystems) {
        if (earlier.type == s.type && earlier.element == s.element) {
          throw DescriptionError(Index(listPath, i), std::string("a second ") + TypeName(s.type) +
                                                         " element " + std::to_string(s.element));
        }
      }
      b.subsystems.push_back(std::move(s));
    }
  }
  return b;
}

FaultDesc ReadFault(const json& value, const std::string& path) {
  CheckKeys(value, path, {"call", "code", "skip", "times"});
  if (!value.contains("call") || !value.contains("code")) {
    throw DescriptionError(path, "needs \"call\" and \"code\"");
  }
  FaultDesc f;
  f.call = Text(value["call"], Member(path, "call"));
  if (!IsCallName(f.call.c_str())) {
    throw DescriptionError(Member(path, "call"), Quoted(f.call) + " is not a driver call");
  }
  f.code = static_cast<int>(Integer(value["code"], Member(path, "code"), INT32_MIN, INT32_MAX));
  if (f.code == 0) throw DescriptionError(Member(path, "code"), "must not be 0");
  if (value.contains("skip")) f.skip = Unsigned32(value["skip"], Member(path, "skip"));
  if (value.contains("times")) f.times = Unsigned32(value["times"], Member(path, "times"));
  return f;
}

// Adds the board's channels to those in all, and checks that its clocked runs make a
// bounded number of ticks per real second at the description's speed.
void CheckChannelsAndTicks(const BoardDesc& b, const std::string& path, double speed,
                           long long& channels) {
  for (std::size_t i = 0; i < b.subsystems.size(); ++i) {
    const SubsystemDesc& s = b.subsystems[i];
    const std::string at = Index(Member(path, "subsystems"), i);
    channels += s.channels;
    if (channels > kMostChannelsInAll) {
      throw DescriptionError(at, "brings the channels in all to " + std::to_string(channels) +
                                     ", more than the " + std::to_string(kMostChannelsInAll) +
                                     " allowed");
    }
    if (!IsAnalog(s.type) || !s.clock) continue;
    const double fastest = std::min(s.clock->max, s.clock->base);
    const double ticks = fastest * std::max(speed, 1.0);
    if (ticks > kMostTicksPerSecond) {
      throw DescriptionError(Member(at, "clock"),
                             "runs up to " + Figure(fastest) + " Hz at speed " + Figure(speed) +
                                 ": more than the " + Figure(kMostTicksPerSecond) +
                                 " ticks per real second allowed");
    }
  }
}

const SubsystemDesc* FindSubsystem(const Description& d, const std::string& board, int type,
                                   int element) {
  for (const BoardDesc& b : d.boards) {
    if (b.name != board) continue;
    for (const SubsystemDesc& s : b.subsystems) {
      if (s.type == type && s.element == element) return &s;
    }
  }
  return nullptr;
}

// Loopbacks name outputs anywhere in the description; check them once all is read.
void CheckLoopbacks(const Description& d) {
  for (std::size_t bi = 0; bi < d.boards.size(); ++bi) {
    const BoardDesc& b = d.boards[bi];
    for (std::size_t si = 0; si < b.subsystems.size(); ++si) {
      const SubsystemDesc& s = b.subsystems[si];
      for (std::size_t c = 0; c < s.signals.size(); ++c) {
        const SignalDesc& signal = s.signals[c];
        if (signal.shape != SignalShape::kLoopback) continue;
        const std::string path = "boards[" + std::to_string(bi) + "].subsystems[" +
                                 std::to_string(si) + "].signals (channel " + std::to_string(c) +
                                 ")";
        const SubsystemDesc* source = FindSubsystem(d, signal.board, signal.type, signal.element);
        if (source == nullptr) {
          throw DescriptionError(
              path, "loops back from " + Quoted(signal.board) + " " + TypeName(signal.type) +
                        " element " + std::to_string(signal.element) + ", which does not exist");
        }
        if (signal.channel >= source->channels) {
          throw DescriptionError(path, "loops back from channel " + std::to_string(signal.channel) +
                                           ", which the output does not have");
        }
      }
    }
  }
}

// Trigger inputs name ports and outputs anywhere in the description, like loopbacks.
void CheckTriggerInputs(const Description& d) {
  for (std::size_t bi = 0; bi < d.boards.size(); ++bi) {
    const BoardDesc& b = d.boards[bi];
    for (std::size_t si = 0; si < b.subsystems.size(); ++si) {
      if (!b.subsystems[si].triggerInput) continue;
      const TriggerInputDesc& t = *b.subsystems[si].triggerInput;
      const std::string path =
          "boards[" + std::to_string(bi) + "].subsystems[" + std::to_string(si) + "].triggerInput";
      const SubsystemDesc* source = FindSubsystem(d, t.board, t.type, t.element);
      if (source == nullptr) {
        throw DescriptionError(path, "names " + Quoted(t.board) + " " + TypeName(t.type) +
                                         " element " + std::to_string(t.element) +
                                         ", which does not exist");
      }
      if (t.type != VX_SS_AO && t.line >= source->lines) {
        throw DescriptionError(path, "names line " + std::to_string(t.line) +
                                         ", which the port does not have");
      }
      if (t.type == VX_SS_AO && t.channel >= source->channels) {
        throw DescriptionError(path, "names channel " + std::to_string(t.channel) +
                                         ", which the output does not have");
      }
    }
  }
}

Description ReadDescription(const json& root) {
  CheckKeys(root, "", {"clock", "speed", "boards", "faults", "scenario"});
  Description d;
  if (root.contains("clock")) {
    const std::string clock = Text(root["clock"], "clock");
    if (clock != "realtime" && clock != "manual") {
      throw DescriptionError("clock", "must be \"realtime\" or \"manual\"");
    }
    d.manualClock = clock == "manual";
  }
  if (root.contains("speed")) d.speed = NumberWithin(root["speed"], "speed", 0.0, kFastestSpeed);
  if (root.contains("boards")) {
    const json& boards = root["boards"];
    if (!boards.is_array()) throw DescriptionError("boards", "must be an array");
    RequireShortList(boards, "boards", kMostBoards, "boards");
    long long channels = 0;  // in all, so far
    for (std::size_t i = 0; i < boards.size(); ++i) {
      BoardDesc b = ReadBoard(boards[i], Index("boards", i), i);
      CheckChannelsAndTicks(b, Index("boards", i), d.speed, channels);
      for (const BoardDesc& earlier : d.boards) {
        if (earlier.name == b.name) {
          throw DescriptionError(Index("boards", i), "a second board named " + Quoted(b.name));
        }
      }
      d.boards.push_back(std::move(b));
    }
  }
  if (root.contains("faults")) {
    const json& faults = root["faults"];
    if (!faults.is_array()) throw DescriptionError("faults", "must be an array");
    for (std::size_t i = 0; i < faults.size(); ++i) {
      d.faults.push_back(ReadFault(faults[i], Index("faults", i)));
    }
  }
  CheckLoopbacks(d);
  CheckTriggerInputs(d);
  if (root.contains("scenario")) ReadScenario(root["scenario"], "scenario", d, d.scenario);
  return d;
}

}  // namespace

bool ParseDescription(const std::string& text, Description& out, std::string& error) {
  try {
    json root;
    if (!ParseStrictJson(text, root, error)) return false;
    if (!root.is_object()) {
      error = "the description must be a JSON object";
      return false;
    }
    out = ReadDescription(root);
    return true;
  } catch (const json::parse_error& e) {
    error = std::string("not valid JSON: ") + e.what();
  } catch (const std::exception& e) {
    error = e.what();
  }
  return false;
}

}  // namespace vxsim
