// Board descriptions: the built-in default, loading good and bad JSON, VXSIM_CONFIG.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sim_fixture.h"

namespace {

// The capture-less lambda converts to a plain function pointer, so it can't hold a reference to
// names; the vector's address travels through the int64_t user argument instead and is cast back
// inside. The check is EXPECT_EQ because the ASSERT macros can't be used in a function that
// returns a value, so after a failed call the caller still gets whatever was collected.
std::vector<std::string> BoardNames() {
  std::vector<std::string> names;
  EXPECT_EQ(vxDaEnumBoards(
                [](const char* name, int64_t user) {
                  reinterpret_cast<std::vector<std::string>*>(user)->push_back(name);
                  // Returning 1 lets the enumeration go on; the callers that expect both SIM0 and
                  // SIM1 depend on it.
                  return 1;
                },
                reinterpret_cast<int64_t>(&names)),
            0);
  return names;
}

// Gives (type, element) pairs in the order the driver reports them, using the same user-argument
// route as BoardNames. Callers compare whole vectors, so a reordered, missing or extra subsystem
// fails the test.
std::vector<std::pair<int, int>> Subsystems(VxBoardHandle board) {
  std::vector<std::pair<int, int>> list;
  EXPECT_EQ(vxDaEnumSubsystems(
                board,
                [](int type, int element, int64_t user) {
                  reinterpret_cast<std::vector<std::pair<int, int>>*>(user)->emplace_back(type,
                                                                                          element);
                  return 1;
                },
                reinterpret_cast<int64_t>(&list)),
            0);
  return list;
}

// Null means "remove the variable". The change affects the whole process and outlives the test
// that made it, so it has to be undone before another test resets the simulator.
void SetConfigVariable(const char* value) {
#ifdef _WIN32
  _putenv_s("VXSIM_CONFIG", value == nullptr ? "" : value);
#else
  // setenv needs a real string, so null has to go through unsetenv.
  if (value == nullptr) {
    unsetenv("VXSIM_CONFIG");
  } else {
    // The final 1 overwrites an existing value; with 0, a variable inherited from the shell would
    // win over the test's file.
    setenv("VXSIM_CONFIG", value, 1);
  }
#endif
}

}  // namespace

using DefaultDescription = SimTest;

TEST_F(DefaultDescription, OffersTwoBoardsInOrder) {
  EXPECT_EQ(BoardNames(), (std::vector<std::string>{"SIM0", "SIM1"}));
}

TEST_F(DefaultDescription, Sim0IsAMultifunctionBoard) {
  const VxBoardHandle board = Open("SIM0");
  // Each pair is {type, element}: for example, the two entries of type 1 are analog outputs 0 and
  // 1, and the four of type 5 are counter/timers 0 to 3.
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {3, 0},
                                                     {5, 0}, {5, 1}, {5, 2}, {5, 3}};
  EXPECT_EQ(Subsystems(board), expected);

  char model[64], text2[64], text[64];
  VxBoardInfo info{};
  ASSERT_EQ(vxDaGetBoardInfo("SIM0", model, text2, sizeof model, &info), 0);
  EXPECT_STREQ(model, "KR1108");
  EXPECT_STREQ(text2, "rev A");
  ASSERT_EQ(vxDaGetBoardText(board, text, sizeof text), 0);
  EXPECT_STREQ(text, "Simulated multifunction board");

  struct Expect {
    int type, element, resolution, encoding, channels;
    double min, max;
  };
  // EXPECT rather than ASSERT checks let the remaining rows run after a mismatch, and the trace
  // below tells which row failed.
  for (const Expect& e : {Expect{0, 0, 16, 200, 16, -10, 10}, Expect{1, 0, 16, 200, 2, -10, 10},
                          Expect{1, 1, 8, 200, 1, -10, 10}}) {
    SCOPED_TRACE(testing::Message() << "type " << e.type << " element " << e.element);
    const VxSubsystemHandle ss = Get(board, e.type, e.element);
    int bits = 0, encoding = 0;
    double max = 0, min = 0;
    EXPECT_EQ(vxDaGetResolution(ss, &bits), 0);
    EXPECT_EQ(bits, e.resolution);
    EXPECT_EQ(vxDaGetEncoding(ss, &encoding), 0);
    EXPECT_EQ(encoding, e.encoding);
    EXPECT_EQ(vxDaGetRange(ss, &max, &min), 0);
    EXPECT_EQ(max, e.max);
    EXPECT_EQ(min, e.min);
    // Channels are numbered from 0, so the count is tested from both sides: with 16 channels, 15
    // is accepted and 16 gives VXE_BAD_CHANNEL.
    EXPECT_EQ(vxDaSetChannelListEntry(ss, 0, e.channels - 1), 0);
    EXPECT_EQ(vxDaSetChannelListEntry(ss, 0, e.channels), VXE_BAD_CHANNEL);
  }
  for (int element : {0, 1, 2, 3}) {
    const VxSubsystemHandle ct = Get(board, VX_SS_CT, element);
    // Both sides are reduced to a bool, so any non-zero capability value counts as support:
    // elements 0 and 1 must report none, 2 and 3 must report some.
    EXPECT_EQ(Cap(ct, VX_CAP_QUADRATURE) != 0, element >= 2) << "element " << element;
  }
  int bits = 0;
  EXPECT_EQ(vxDaGetResolution(Get(board, VX_SS_DIN, 0), &bits), 0);
  EXPECT_EQ(bits, 8);
}

TEST_F(DefaultDescription, Sim1IsASensorBoard) {
  const VxBoardHandle board = Open("SIM1");
  EXPECT_EQ(Subsystems(board), (std::vector<std::pair<int, int>>{{0, 0}}));
  char model[64], text2[64];
  VxBoardInfo info{};
  ASSERT_EQ(vxDaGetBoardInfo("SIM1", model, text2, sizeof model, &info), 0);
  EXPECT_STREQ(model, "KR4416");

  const VxSubsystemHandle ai = Get(board, VX_SS_AI, 0);
  int bits = 0, encoding = 0;
  EXPECT_EQ(vxDaGetResolution(ai, &bits), 0);
  EXPECT_EQ(bits, 24);
  EXPECT_EQ(vxDaGetEncoding(ai, &encoding), 0);
  EXPECT_EQ(encoding, VX_ENCODING_TWOS_COMPLEMENT);
  // Only non-zero is required, so this holds for capabilities that report a size or count as well
  // as for plain flags.
  for (int cap : {106, 111, 112, 116, 122, 134, 135, 136, 143, 144, 145, 146, 147}) {
    EXPECT_NE(Cap(ai, cap), 0) << "capability " << cap;
  }
  // Checks only that a strain record can be read from channel 0, not what it contains.
  VxTedsStrainRecord record{};
  EXPECT_EQ(vxDaGetTedsStrain(ai, 0, &record), 0);
}

// vxSimReset also honours VXSIM_CONFIG, as the ConfigVariable tests show, so the built-in boards
// come back only while that variable is unset.
TEST_F(DefaultDescription, ResetReturnsToItAfterALoad) {
  Load(R"({"boards": [{"name": "OTHER"}]})");
  EXPECT_EQ(BoardNames(), std::vector<std::string>{"OTHER"});
  ASSERT_EQ(vxSimReset(), 0);
  EXPECT_EQ(BoardNames(), (std::vector<std::string>{"SIM0", "SIM1"}));
}

using DescriptionLoading = SimTest;

// Only type and element are given, so each value read below is a default chosen by subsystem type.
// The doubles can be compared exactly because 10, 500000 and 20e6 are all representable without
// rounding.
TEST_F(DescriptionLoading, AppliesTypeDefaultsToAMinimalSubsystem) {
  Load(R"({"boards": [{"name": "A", "subsystems": [{"type": 0, "element": 0},
                                                    {"type": 2, "element": 0},
                                                    {"type": 5, "element": 0}]}]})");
  const VxBoardHandle board = Open("A");
  const VxSubsystemHandle ai = Get(board, VX_SS_AI, 0);
  int bits = 0;
  double max = 0, min = 0, clockMax = 0, base = 0;
  EXPECT_EQ(vxDaGetResolution(ai, &bits), 0);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(vxDaGetRange(ai, &max, &min), 0);
  EXPECT_EQ(max, 10.0);
  EXPECT_EQ(min, -10.0);
  EXPECT_EQ(Cap(ai, VX_CAP_CHANNEL_LIST_SIZE), 256);
  EXPECT_EQ(vxDaGetCapabilityValue(ai, 61, &clockMax), 0);
  EXPECT_EQ(clockMax, 500000.0);
  // Accepting channel 15 shows that at least 16 channels are present by default; the refusal test
  // below relies on the same count when it expects signal "16" to be "above 15".
  EXPECT_EQ(vxDaSetChannelListEntry(ai, 0, 15), 0);
  EXPECT_EQ(vxDaGetResolution(Get(board, VX_SS_DIN, 0), &bits), 0);
  EXPECT_EQ(bits, 32);  // a port is 32 lines wide unless described
  const VxSubsystemHandle ct = Get(board, VX_SS_CT, 0);
  EXPECT_EQ(Cap(ct, VX_CAP_MEASURE_EDGES), 15);
  EXPECT_EQ(vxDaGetCapabilityValue(ct, 67, &base), 0);
  EXPECT_EQ(base, 20e6);
  char text[64];
  EXPECT_EQ(vxDaGetBoardText(board, text, sizeof text), 0);
  EXPECT_STREQ(text, "Simulated board");
}

TEST_F(DescriptionLoading, RefusesBadDescriptionsAndKeepsTheOldOne) {
  const std::string longName(256, 'x');
  struct Case {
    std::string json;
    std::string expected;  // part of vxSimLastError
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"boards": [{"name": ")" + std::string(5000, 'n') + "\n", "not valid JSON"},
      {"[]", "must be a JSON object"},
      {R"({"bords": []})", "unknown key \"bords\""},
      {R"({"boards": [{"name": "X", "colour": 1}]})", "boards[0]: unknown key \"colour\""},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0, "chanels": 4}]}]})",
       "boards[0].subsystems[0]: unknown key \"chanels\""},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 2, "element": 0, "gains": [1]}]}]})",
       "does not apply to a digital input"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "signals": {"0": {"shape": "sine", "value": 1}}}]}]})",
       "unknown key \"value\""},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 2, "element": 0,
           "signals": {"0": {"shape": "sine"}}}]}]})",
       "not available"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "signals": {"16": {"shape": "dc"}}}]}]})",
       "above 15"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "signals": {"default": {"shape": "loopback", "board": "NONE", "type": 1}}}]}]})",
       "does not exist"},
      {R"({"boards": [{"name": "X"}, {"name": "X"}]})", "a second board"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0},
                                                   {"type": 0, "element": 0}]}]})",
       "a second analog input"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 4, "element": 0}]}]})", "type"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0, "channels": 0}]}]})",
       "channels"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0, "resolution": 33}]}]})",
       "resolution"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0, "encoding": 202}]}]})",
       "encoding"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0, "range": [5, -5]}]}]})",
       "min must be below max"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0, "gains": [0]}]}]})",
       "greater than 0"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "clock": {"base": 100, "min": 60, "max": 90}}]}]})",
       "no whole divisor"},
      // No divisor small enough to be exact brings this base down to the range.
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "clock": {"base": 1e9, "min": 1e-10, "max": 1e-9}}]}]})",
       "no whole divisor"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "bufferLimit": 0}]}]})",
       "bufferLimit"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "teds": {"0": {"kind": "strain", "fields": {"21": 1}}}}]}]})",
       "offset 21 is not a field"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "sensors": {"0": {"kind": "thermometer"}}}]}]})",
       "sensors.\"0\".kind: must be \"strain\""},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "sensors": {"0": {"kind": "strain", "bridge": 7}}}]}]})",
       "bridge: must be within 0..6"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "sensors": {"0": {"kind": "bridge", "load": {"shape": "ramp"}}}}]}]})",
       "load: must be a number or a sine"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "sensors": {"0": {"kind": "current", "strain": 1}}}]}]})",
       "unknown key \"strain\""},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 1, "element": 0,
           "sensors": {}}]}]})",
       "key \"sensors\" does not apply"},
      {R"({"faults": [{"call": "vxDaNothing", "code": 5}]})", "is not a driver call"},
      {R"({"faults": [{"call": "vxDaConfig", "code": 0}]})", "must not be 0"},
      {R"({"boards": [{"model": "KR1108"}]})", "needs a \"name\""},
      {R"({"boards": [{"name": ")" + longName + R"("}]})", "must have 1 to 63 characters"},
      {R"({"clock": "sometimes"})", "realtime"},
      // Keys given twice, wherever they are.
      {R"({"speed": 1, "speed": 2})", "key \"speed\" is given twice"},
      {R"({")" + std::string(5000, 'k') + R"(": 1})",
       "unknown key \"" + std::string(64, 'k') + "\"... (5000 characters)"},
      {R"({"boards": [{"name": "A"}, {"name": "X", "name": "Y"}]})",
       "boards[1]: key \"name\" is given twice"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "signals": {"3": {"shape": "dc"}, "3": {"shape": "sine"}}}]}]})",
       "boards[0].subsystems[0].signals: key \"3\" is given twice"},
      // Ranges that would convert to non-finite values.
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "range": [-1.7e308, 1.7e308]}]}]})",
       "range: its span or middle is too large"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 1, "element": 0,
           "range": [1e308, 1.7e308]}]}]})",
       "range: its span or middle is too large"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "values": {"151": [[-1, 1], [-1.7e308, 1.7e308]]}}]}]})",
       "values.\"151\"[1]: its span or middle is too large"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "values": {"151": [[1, -1]]}}]}]})",
       "values.\"151\"[0]: min must be below max"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "range": [-1, 1e999]}]}]})",
       "not valid JSON"},
      // Clocks and speeds whose steps would hold unbounded numbers of ticks.
      {R"({"speed": 1e300})", "speed: must be within 0..1000"},
      {R"({"speed": -1})", "speed: must be within 0..1000"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "clock": {"base": 1e300, "max": 1e300}}]}]})",
       "clock.base: must be at most 1000000000 Hz"},
      {R"({"boards": [{"name": "X", "subsystems": [{"type": 5, "element": 0,
           "clock": {"max": 1e300}}]}]})",
       "clock.max: must be at most 1000000000 Hz"},
      {R"({"speed": 1000, "boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0,
           "clock": {"max": 2e6}}]}]})",
       "boards[0].subsystems[0].clock: runs up to 2000000 Hz at speed 1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_NE(vxSimLoadConfig(c.json.c_str()), 0);
    const std::string message = vxSimLastError();
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_LT(message.size(), 400u) << "one short line, whatever the description holds";
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_EQ(BoardNames(), (std::vector<std::string>{"SIM0", "SIM1"}));
  }
  EXPECT_NE(vxSimLoadConfig(nullptr), 0);
}

// Matching board names alone wouldn't reveal boards that had been rebuilt under the same names. A
// handle taken before the refused load must still answer.
TEST_F(DescriptionLoading, KeepsOpenHandlesWhenRefused) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  EXPECT_NE(vxSimLoadConfig("{"), 0);
  int bits = 0;
  EXPECT_EQ(vxDaGetResolution(ss, &bits), 0);
}

// Each limit: a description at it loads, one past it is refused with the limit named.
TEST_F(DescriptionLoading, LimitsAreReachedButNotPassed) {
  const auto boards = [](std::size_t count, const std::string& board) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) {
      list += (i == 0 ? "" : ", ") + std::string(R"({"name": "B)") + std::to_string(i) + R"(")" +
              board + "}";
    }
    return R"({"boards": [)" + list + "]}";
  };
  const auto subsystem = [](const std::string& keys) {
    return R"({"boards": [{"name": "X", "subsystems": [{"type": 0, "element": 0)" + keys + "}]}]}";
  };
  const auto repeated = [](std::size_t count, const std::string& item) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += (i == 0 ? "" : ", ") + item;
    return list;
  };
  const auto counters = [&](std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) {
      list += (i == 0 ? "" : ", ") + std::string(R"({"type": 5, "element": )") + std::to_string(i) +
              "}";
    }
    return R"(, "subsystems": [)" + list + "]";
  };
  const auto gains = [&](std::size_t count) {
    std::string list;
    for (std::size_t i = 1; i <= count; ++i) list += (i == 1 ? "" : ", ") + std::to_string(i);
    return subsystem(R"(, "gains": [)" + list + "]");
  };
  const auto pairs = [&](std::size_t count) {
    return subsystem(R"(, "values": {"151": [)" + repeated(count, "[-1, 1]") + "]}");
  };
  // 16 boards of 4096 analog inputs make 65536 channels; a counter makes one more.
  const std::string wide = R"(, "subsystems": [{"type": 0, "element": 0, "channels": 4096}])";
  const std::string allChannels = boards(16, wide);
  const std::string oneMore = allChannels.substr(0, allChannels.size() - 2) +
                              R"(, {"name": "C", "subsystems": [{"type": 5, "element": 0}]}]})";
  // Nine values besides the capabilities: the object, "boards", the board, its name,
  // "subsystems", the subsystem, its type and element, and "capabilities".
  const auto values = [&](std::size_t count) {
    std::string caps;
    for (std::size_t i = 0; i + 9 < count; ++i) {
      caps += (i == 0 ? "\"" : ", \"") + std::to_string(1000 + i) + "\": 0";
    }
    return subsystem(R"(, "capabilities": {)" + caps + "}");
  };
  const auto padded = [](std::size_t bytes) {
    std::string text = R"({"boards": []})";
    return text + std::string(bytes - text.size(), ' ');
  };
  const auto named = [](const std::string& key, std::size_t length) {
    const std::string text(length, 'n');
    return key == "name" ? R"({"boards": [{"name": ")" + text + R"("}]})"
                         : R"({"boards": [{"name": "N", ")" + key + R"(": ")" + text + R"("}]})";
  };
  const auto clocked = [](double speed, const char* max) {
    return R"({"speed": )" + std::to_string(speed) +
           R"(, "boards": [{"name": "X", "subsystems": [{"type": 1, "element": 0, "clock": {"base": 1e9, "max": )" +
           max + "}}]}]}";
  };
  struct Case {
    const char* limit;
    std::string atLimit;
    std::string pastLimit;
    const char* expected;
  };
  const Case cases[] = {
      {"boards", boards(64, ""), boards(65, ""), "boards: lists 65 boards, more than the 64"},
      {"subsystems", boards(1, counters(64)), boards(1, counters(65)),
       "boards[0].subsystems: lists 65 subsystems, more than the 64"},
      {"channels in all", allChannels, oneMore,
       "boards[16].subsystems[0]: brings the channels in all to 65537, more than the 65536"},
      {"gains", gains(256), gains(257), "gains: lists 257 gains, more than the 256"},
      {"value pairs", pairs(4096), pairs(4097),
       "values.\"151\": lists 4097 pairs, more than the 4096"},
      {"JSON values", values(262144), values(262145), "more than 262144 JSON values"},
      {"bytes", padded(4194304), padded(4194305), "longer than the 4194304 bytes"},
      {"name", named("name", 63), named("name", 64), "name: must have 1 to 63 characters"},
      {"model", named("model", 63), named("model", 64), "model: must have at most 63"},
      {"text2", named("text2", 63), named("text2", 64), "text2: must have at most 63"},
      {"speed", R"({"speed": 1000})", R"({"speed": 1000.001})", "speed: must be within 0..1000"},
      {"clock", clocked(1, "1e9"), clocked(1, "1.000001e9"), "must be at most 1000000000 Hz"},
      {"ticks", clocked(1000, "1e6"), clocked(1000, "1.25e6"), "ticks per real second allowed"},
      {"ticks at speed 0", clocked(0, "1e9"), clocked(0.5, "1.000001e9"), "at most"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(vxSimLoadConfig(c.atLimit.c_str()), 0) << vxSimLastError();
    EXPECT_NE(vxSimLoadConfig(c.pastLimit.c_str()), 0);
    EXPECT_NE(std::string(vxSimLastError()).find(c.expected), std::string::npos)
        << vxSimLastError();
  }
}

TEST_F(DescriptionLoading, TheChannelsOfADescriptionAtItsLimitsCanBeUsed) {
  std::string list;
  for (int i = 0; i < 16; ++i) {
    list += (i == 0 ? "" : ", ") + std::string(R"({"name": "B)") + std::to_string(i) +
            R"(", "subsystems": [{"type": 0, "element": 0, "channels": 4096}]})";
  }
  Load(R"({"boards": [)" + list + "]}");
  const VxSubsystemHandle ss = Subsystem("B15", VX_SS_AI, 0);
  EXPECT_EQ(Cap(ss, 150), 4096) << "channels";
  ASSERT_EQ(vxDaSetChannelListEntry(ss, 0, 4095), 0) << vxSimLastError();
  ASSERT_EQ(vxDaConfig(ss), 0) << vxSimLastError();
  int32_t code = 0;
  EXPECT_EQ(vxDaGetSingleValue(ss, &code, 4095, 1.0), 0) << vxSimLastError();
}

class ConfigVariable : public SimTest {
 protected:
  void TearDown() override {
    SetConfigVariable(nullptr);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    vxSimReset();
  }
  std::string Write(const std::string& text) {
    // Unique per run: test programs of other build trees may run at the same time.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove(path_, ignored);
    path_ = std::filesystem::temp_directory_path() /
            ("vxsim-config-test-" + std::to_string(std::random_device{}()) + ".json");
    std::ofstream(path_) << text;
    return path_.string();
  }
  std::filesystem::path path_;
};

TEST_F(ConfigVariable, ResetReadsTheNamedFile) {
  const std::string path = Write(R"({"boards": [{"name": "FROMFILE"}]})");
  SetConfigVariable(path.c_str());
  ASSERT_EQ(vxSimReset(), 0) << vxSimLastError();
  // The file replaces the built-in boards rather than adding to them.
  EXPECT_EQ(BoardNames(), std::vector<std::string>{"FROMFILE"});
}

// Unlike a refused vxSimLoadConfig, which keeps the previous boards, a failed reset leaves none,
// not even SIM0. The enumeration itself still succeeds, as BoardNames checks, and just lists
// nothing.
TEST_F(ConfigVariable, ABadFileOffersNoBoardsAndSaysWhy) {
  const std::string path = Write(R"({"boards": [{"name": "X", "speling": 1}]})");
  SetConfigVariable(path.c_str());
  EXPECT_NE(vxSimReset(), 0);
  EXPECT_NE(std::string(vxSimLastError()).find("unknown key \"speling\""), std::string::npos);
  EXPECT_TRUE(BoardNames().empty());
  VxBoardHandle board = 0;
  EXPECT_EQ(vxDaOpenBoard("SIM0", &board), VXE_BOARD_NOT_FOUND);
}

TEST_F(ConfigVariable, ANulByteIsRefusedWithItsPlace) {
  const std::string path = Write(std::string("{\"boards\": []}\n  \0{\"boards\": 1}", 32));
  SetConfigVariable(path.c_str());
  EXPECT_NE(vxSimReset(), 0);
  EXPECT_NE(std::string(vxSimLastError()).find("a NUL byte at line 2, column 3"), std::string::npos)
      << vxSimLastError();
}

TEST_F(ConfigVariable, AFileUpToTheLimitIsReadWholeALongerOneIsRefusedUnread) {
  const std::string board = R"({"boards": [{"name": "BIG"}]})";
  std::string path = Write(board + std::string(4194304 - board.size(), ' '));
  SetConfigVariable(path.c_str());
  ASSERT_EQ(vxSimReset(), 0) << vxSimLastError();
  EXPECT_EQ(BoardNames(), std::vector<std::string>{"BIG"});

  path = Write(board + std::string(5 << 20, ' '));
  SetConfigVariable(path.c_str());
  EXPECT_NE(vxSimReset(), 0);
  EXPECT_NE(std::string(vxSimLastError()).find("longer than the 4194304 bytes"), std::string::npos)
      << vxSimLastError();
  EXPECT_TRUE(BoardNames().empty());
}

// The message must separate a file that can't be read from one that is read but refused, as in the
// test above.
TEST_F(ConfigVariable, AMissingFileIsAnError) {
  SetConfigVariable("/nonexistent/vxsim.json");
  EXPECT_NE(vxSimReset(), 0);
  EXPECT_NE(std::string(vxSimLastError()).find("cannot read"), std::string::npos);
}
