// Analog input: what its constructor asks of the driver and sets up, the queue-size
// setting, and the defaults every new channel gets.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "subsystem/ain.h"
#include "subsystem_fixture.h"

namespace axi::test {
namespace {

// These tests open analog inputs on the simulated boards and check what construction and channel
// selection send to the driver. Capabilities and settings are put in place before the task is
// opened, because the constructor reads them then. Cases that need a fresh subsystem call TearDown
// and SetUp inside their loop, which releases the tasks and loads the boards again.
class AinTest : public SubsystemTest {
 protected:
  // The driver calls since the log was cleared, without their results.
  static std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    const std::string log = CallLog();
    size_t position = 0;
    while (position < log.size()) {
      size_t end = log.find('\n', position);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(position, end - position);
      // Cuts at the last " = ", so an earlier one among the arguments would be kept. A line
      // without a result is taken whole, since rfind then gives npos.
      calls.push_back(line.substr(0, line.rfind(" = ")));
      position = end + 1;
    }
    return calls;
  }
  // Gives null when the open subsystem is of another kind.
  static AxAinSubsystem* Ain(AxTask* task) {
    return dynamic_cast<AxAinSubsystem*>(task->Subsystem());
  }
};

TEST_F(AinTest, ConstructorChecksTheInputAndLeavesChannelZeroConfigured) {
  ASSERT_EQ(0, vxSimSetCapability("T1", kAin, 0, 143, 1));
  VxBoardHandle board = 0;
  ASSERT_EQ(0, vxDaOpenBoard("T1", &board));
  VxSubsystemHandle handle = 0;
  ASSERT_EQ(0, vxDaGetDASS(board, VX_SS_AI, 0, &handle));
  // Board and handle are obtained by hand instead of through Open, so the log can be cleared at
  // this point and hold the calls of OpenSubsystem alone.
  vxSimClearLog();
  {
    // The inner scope destroys the task before its board is closed. A local task also gives the
    // address that the last expected call must carry.
    AxTask task;
    task.SetHandles(board, handle, 0);
    ASSERT_EQ(0, task.OpenSubsystem(kAin, 0, 101));
    const std::vector<std::string> expected = {
        "vxDaGetResolution(S1, *)",
        "vxDaGetCapability(S1, 12, *)",
        "vxDaGetCapability(S1, 13, *)",
        "vxDaSetChannelType(S1, 101)",
        "vxDaGetCapability(S1, 111, *)",
        "vxDaGetCapability(S1, 112, *)",
        "vxDaGetCapability(S1, 143, *)",
        "vxDaGetEncoding(S1, *)",
        "vxDaSetChannelMeasurementType(S1, 0, 0)",
        "vxDaSetChannelListSize(S1, 1)",
        "vxDaSetChannelListEntry(S1, 0, 0)",
        "vxDaConfig(S1)",
        "vxDaGetCapability(S1, 40, *)",
        // The notification window, registered with the task as the value posted back.
        "vxDaSetNotificationWindow(S1, T1, " +
            std::to_string(static_cast<int64_t>(reinterpret_cast<intptr_t>(&task))) + ")",
    };
    // The whole list is compared, so an extra, missing or reordered driver call fails the test.
    EXPECT_EQ(expected, Calls());
    AxAinSubsystem* ain = Ain(&task);
    ASSERT_NE(nullptr, ain);
    EXPECT_EQ(201, ain->Encoding());
    EXPECT_EQ(1, ain->ChannelTypeSupport());
    EXPECT_EQ(4u, ain->BytesPerSample());  // 24-bit samples
    // The state is Idle even though construction has already called vxDaConfig once.
    EXPECT_EQ(SubsystemState::Idle, ain->State());
    EXPECT_EQ(2, ain->ClockMode());
  }
  vxDaCloseBoard(board);
}

// Capability 116 alone turns the kind into float voltage. Measurement and thermocouple types are
// set when 111, 112 and 143 are all 1, and not when only 111 is.
TEST_F(AinTest, NewChannelsGetTheDeviceDefaults) {
  struct Case {
    double floatData;
    double thermocouple;
    double temperatureStream;
    double channelType;
    int kind;
    bool measurementType;
    bool thermocoupleType;
  } const cases[] = {
      {0, 0, 0, 0, kKindVoltage, false, false},
      {1, 0, 0, 0, kKindFloatVoltage, false, false},
      {0, 1, 1, 1, kKindVoltage, true, true},
      {0, 1, 0, 0, kKindVoltage, false, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(0, vxSimSetCapability("T1", kAin, 0, 116, c.floatData));
    ASSERT_EQ(0, vxSimSetCapability("T1", kAin, 0, 111, c.thermocouple));
    ASSERT_EQ(0, vxSimSetCapability("T1", kAin, 0, 112, c.temperatureStream));
    // Capabilities 111, 112 and 143 are queried during construction, as the previous test shows,
    // so they have to be set before Open.
    ASSERT_EQ(0, vxSimSetCapability("T1", kAin, 0, 143, c.channelType));
    AxTask* task = Open(kAin, 0, "T1");
    // Construction itself sets a measurement type for channel 0, so the log is cleared to count
    // just the calls made for channel 3.
    vxSimClearLog();
    int count = 0;
    ASSERT_EQ(0, task->SelectChannels(&count, "3", 1, -10.0, 10.0));
    EXPECT_EQ(c.kind, task->Subsystem()->ChannelAt(0).Kind);
    EXPECT_EQ(c.measurementType ? 1 : 0, CallCount("vxDaSetChannelMeasurementType(S"));
    EXPECT_EQ(c.thermocoupleType ? 1 : 0, CallCount("vxDaSetThermocoupleType(S"));
    const std::string log = CallLog();
    if (c.thermocoupleType) {
      EXPECT_NE(std::string::npos, log.find(", 3, 1500) = 0")) << log;
    }
    TearDown();  // the next case takes the same subsystem again
    SetUp();
  }
}

#ifndef _WIN32
// A null value removes the variable instead of setting it.
void SetEnvironment(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}
#endif

TEST_F(AinTest, QueueSizeSettingIsReadOnceAtConstruction) {
  AxTask* task = Open(kAin);
  EXPECT_EQ(-1, dynamic_cast<AxAinSubsystem*>(task->Subsystem())->MaxQueueSize());
#ifdef _WIN32
  GTEST_SKIP() << "the settings key is in the registry here";
#else
  struct Case {
    const char* text;
    int expected;
  } const cases[] = {
      {"MaxQueueSize=12\n", 12},         {"maxqueuesize=0x10\n", 16},
      {"MaxQueueSize=4294967295\n", -1},  // taken as a signed value: the derived limit
      {"MaxQueueSize=lots\n", -1},       {"Other=3\n", -1},
  };
  const std::string path =
      ::testing::TempDir() + "axi_ain_settings_" + std::to_string(std::random_device{}()) + ".conf";
  for (const Case& c : cases) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, file);
    std::fputs(c.text, file);
    std::fclose(file);
    SetEnvironment("AXI_REGISTRY_FILE", path.c_str());
    AxTask* reading = Open(kAin, 0, "T1");
    EXPECT_EQ(c.expected, dynamic_cast<AxAinSubsystem*>(reading->Subsystem())->MaxQueueSize())
        << c.text;
    SetEnvironment("AXI_REGISTRY_FILE", nullptr);
    TearDown();
    SetUp();
  }
  std::remove(path.c_str());
#endif
}

}  // namespace
}  // namespace axi::test
