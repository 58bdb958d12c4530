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

// Loading is all or nothing. Each row must fail for its own reason and leave the built-in boards
// in place, so the next row starts from the same state.
TEST_F(DescriptionLoading, RefusesBadDescriptionsAndKeepsTheOldOne) {
  // One character over the limit; NameOf255CharactersIsAccepted covers the longest name allowed.
  const std::string longName(256, 'x');
  struct Case {
    std::string json;
    const char* expected;  // part of vxSimLastError
  };
  // Misspelt keys such as "bords" and "chanels" are deliberate. In the first divisor row, 100 / 1
  // = 100 is above the maximum of 90 and 100 / 2 = 50 is already below the minimum of 60, so no
  // whole divisor fits. In the second, bringing 1e124 down to the default maximum of 500000 takes
  // a divisor near 2e118, far beyond 2^53, up to which a double holds every whole number.
  const Case cases[] = {
      {"{", "not valid JSON"},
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
           "clock": {"base": 1e124}}]}]})",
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
      {R"({"boards": [{"name": ")" + longName + R"("}]})", "1 to 255 characters"},
      {R"({"clock": "sometimes"})", "realtime"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Any non-zero code will do; the message is what tells one refusal from another.
    EXPECT_NE(vxSimLoadConfig(c.json.c_str()), 0);
    // A substring search, so the text around the expected part may change without breaking the
    // row.
    EXPECT_NE(std::string(vxSimLastError()).find(c.expected), std::string::npos)
        << vxSimLastError();
    // Checked inside the loop so that a description applied in part is reported under the row that
    // caused it.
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

TEST_F(DescriptionLoading, NameOf255CharactersIsAccepted) {
  const std::string name(255, 'n');
  // Each raw string ends at )", so the quote just before it belongs to the JSON: the pieces join
  // as {"boards": [{"name": " + name + "}]}.
  Load(R"({"boards": [{"name": ")" + name + R"("}]})");
  EXPECT_EQ(BoardNames(), std::vector<std::string>{name});
}

// Each test points VXSIM_CONFIG at a path and then calls vxSimReset, which is when the variable is
// read.
class ConfigVariable : public SimTest {
 protected:
  void TearDown() override {
    // Must come before vxSimReset below, or the reset would read the test's file again instead of
    // restoring the built-in boards.
    SetConfigVariable(nullptr);
    // The error_code overload of remove doesn't throw. AMissingFileIsAnError never calls Write, so
    // path_ may be empty here.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    vxSimReset();
  }
  // Records the path for TearDown to delete. Only the latest path is kept, so a test should call
  // this once.
  std::string Write(const std::string& text) {
    // Unique per run: test programs of other build trees may run at the same time.
    path_ = std::filesystem::temp_directory_path() /
            ("vxsim-config-test-" + std::to_string(std::random_device{}()) + ".json");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the simulator opens it.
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

// The message must separate a file that can't be read from one that is read but refused, as in the
// test above.
TEST_F(ConfigVariable, AMissingFileIsAnError) {
  SetConfigVariable("/nonexistent/vxsim.json");
  EXPECT_NE(vxSimReset(), 0);
  EXPECT_NE(std::string(vxSimLastError()).find("cannot read"), std::string::npos);
}
