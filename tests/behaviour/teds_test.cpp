// The TEDS exports on both paths: directly (the driver decodes a source value) and through
// an analog-input task (the driver reads the TEDS of a channel). Either way the driver's
// record is copied into the host's records field by field, and a failure leaves them as
// they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "axi/axi.h"
#include "fixture.h"
#include "vxsim.h"

namespace axi::testing_support {
namespace {

// Every field of both driver records holds a value told by its offset: integers
// offset x 10, floats offset + 0.5, the double 72.25.
const char kTedsBoard[] = R"({"boards": [{"name": "TEDS", "subsystems": [{"type": 0, "element": 0,
  "channels": 2, "teds": {
    "0": {"kind": "strain", "manufacturer": 1, "model": 2, "versionLetter": "S",
          "version": 3, "serial": 40001,
          "fields": {"20": 20.5, "24": 24.5, "28": 28.5, "32": 32.5, "36": 360, "40": 40.5,
                     "44": 44.5, "48": 48.5, "52": 52.5, "56": 56.5, "60": 60.5, "64": 640,
                     "68": 68.5, "72": 72.25, "80": 80.5, "84": 84.5, "88": 880, "92": "STR",
                     "96": 960, "100": 1000}},
    "1": {"kind": "bridge", "manufacturer": 4, "model": 5, "versionLetter": "B",
          "version": 6, "serial": 40002,
          "fields": {"20": 200, "24": "BRG", "28": 280, "32": 32.5, "36": 36.5, "40": 40.5,
                     "44": 44.5, "48": 48.5, "52": 520, "56": 56.5, "60": 60.5, "64": 640,
                     "72": 72.25, "80": 800, "84": 84.5, "88": 880}}}},
  {"type": 1, "element": 0}]}]})";

// Shared by the direct and the task path, so both are held to the same field mapping. The checks
// are non-fatal: one wrong field does not hide the others.
void ExpectStrainFields(const TedsBasicInfo& basic, const TedsStrainInfo& strain) {
  EXPECT_EQ(basic.manufacturerId, 1);
  EXPECT_EQ(basic.modelNumber, 2);
  EXPECT_EQ(basic.versionNumber, 3);
  EXPECT_EQ(basic.serialNumber, 40001);
  EXPECT_EQ(basic.versionLetter, 'S');
  EXPECT_EQ(strain.d0, 72.25);
  const int ints[] = {strain.i0, strain.i1, strain.i2, strain.i3, strain.i4};
  // Taken from driver offsets 88, 96, 100, 36 and 64, each times 10; a swapped pair shows up as
  // the other field's number.
  const int expectedInts[] = {880, 960, 1000, 360, 640};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ints[k], expectedInts[k]) << "integer " << k;
  // Entry k is the driver offset that feeds f[k]. For example f[3] comes from offset 28 and must
  // be 28.5, although f[2] already took offset 32.
  const int floatSources[13] = {20, 24, 32, 28, 40, 44, 48, 52, 56, 60, 68, 84, 80};
  for (int k = 0; k < 13; ++k) EXPECT_EQ(strain.f[k], floatSources[k] + 0.5f) << "float " << k;
  EXPECT_EQ(std::string(strain.text, 3), "STR");
}

// Counterpart for the bridge record. Its basic values all differ from the strain entry's, so a
// basic record left over from a strain read fails here.
void ExpectBridgeFields(const TedsBasicInfo& basic, const TedsBridgeSensorInfo& bridge) {
  EXPECT_EQ(basic.manufacturerId, 4);
  EXPECT_EQ(basic.modelNumber, 5);
  EXPECT_EQ(basic.versionNumber, 6);
  EXPECT_EQ(basic.serialNumber, 40002);
  EXPECT_EQ(basic.versionLetter, 'B');
  EXPECT_EQ(bridge.d0, 72.25);
  const int intSources[6] = {20, 28, 52, 80, 64, 88};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(bridge.i[k], intSources[k] * 10) << "integer " << k;
  // Offset 56 comes before 48 in the host's array, so f[4] is 56.5 and f[5] is 48.5.
  const int floatSources[8] = {32, 36, 40, 44, 56, 48, 60, 84};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(bridge.f[k], floatSources[k] + 0.5f) << "float " << k;
  EXPECT_EQ(std::string(bridge.text, 3), "BRG");
}

// Records filled with a pattern, and a check that they still hold it.
struct Untouched {
  // Fills whole records bytewise, so a later write to any field shows unless it happens to store
  // the same bytes.
  Untouched() {
    std::memset(&basic, 0x5A, sizeof basic);
    std::memset(&strain, 0x5A, sizeof strain);
    std::memset(&bridge, 0x5A, sizeof bridge);
  }
  bool Holds() const {
    // One pattern serves all three comparisons, each over its own record's size. This needs
    // TedsStrainInfo to be the largest of the three; if another record outgrows it, the array must
    // grow too.
    unsigned char pattern[sizeof(TedsStrainInfo)];
    std::memset(pattern, 0x5A, sizeof pattern);
    // Covers all three records, including one that was not passed to the call under test.
    return std::memcmp(&basic, pattern, sizeof basic) == 0 &&
           std::memcmp(&strain, pattern, sizeof strain) == 0 &&
           std::memcmp(&bridge, pattern, sizeof bridge) == 0;
  }
  TedsBasicInfo basic;
  TedsStrainInfo strain;
  TedsBridgeSensorInfo bridge;
};

class TedsTest : public SimulatedBoardTest {
 protected:
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    // This board also has an analog output, which the test of the refusing output task needs.
    ASSERT_EQ(vxSimLoadConfig(kTedsBoard), 0) << vxSimLastError();
  }
};

TEST_F(TedsTest, StrainFieldsLandAtTheirHostOffsets) {
  TedsBasicInfo basic{};
  TedsStrainInfo strain{};
  // With a null task pointer the source alone decides which record is decoded.
  ASSERT_EQ(AxiGetTedsStrainInfo(nullptr, &basic, &strain, 40001, 0, 0), AXI_OK);
  ExpectStrainFields(basic, strain);
}

TEST_F(TedsTest, BridgeSensorFieldsLandAtTheirHostOffsets) {
  TedsBasicInfo basic{};
  TedsBridgeSensorInfo bridge{};
  ASSERT_EQ(AxiGetTedsBridgeSensorInfo(nullptr, &basic, &bridge, 40002, 0, 0), AXI_OK);
  ExpectBridgeFields(basic, bridge);
}

TEST_F(TedsTest, ADriverFailureLeavesTheHostRecordsUntouched) {
  Untouched records;
  // The strain export is asked for a bridge serial; the basic record must stay untouched too,
  // although both kinds have one.
  EXPECT_EQ(AxiGetTedsStrainInfo(nullptr, &records.basic, &records.strain, 40002, 0, 0),
            VXE_NO_VALUE)
      << "40002 is a bridge sensor";
  EXPECT_TRUE(records.Holds());
}

// Through the task the channel decides, the source is not used, and the channel need not
// be one of the task's channels.
TEST_F(TedsTest, ThroughATaskTheDriverReadsTheChannelsTeds) {
  int task = Create(AXI_SS_ANALOG_INPUT, 0, "TEDS");
  int count = 0;
  // Selects channel 1 only, so the strain read from channel 0 below shows that the task's channel
  // list does not limit which TEDS can be read.
  ASSERT_EQ(AxiSelectChannels(&count, &task, "1", 1, -10.0, 10.0), AXI_OK);
  TedsBasicInfo basic{};
  TedsStrainInfo strain{};
  // No entry has the serial 99999, so success proves that the source is ignored once a task is
  // given.
  ASSERT_EQ(AxiGetTedsStrainInfo(&task, &basic, &strain, 99999, 0, 1), AXI_OK);
  ExpectStrainFields(basic, strain);
  TedsBridgeSensorInfo bridge{};
  // Reuses the basic record on purpose: it still holds the strain values, and manufacturer 1 must
  // become 4.
  ASSERT_EQ(AxiGetTedsBridgeSensorInfo(&task, &basic, &bridge, 0, 1, 1), AXI_OK);
  ExpectBridgeFields(basic, bridge);
}

TEST_F(TedsTest, ADriverFailureThroughATaskLeavesTheHostRecordsUntouched) {
  int task = Create(AXI_SS_ANALOG_INPUT, 0, "TEDS");
  // One set of records goes through all three failures and is checked once at the end, so a write
  // by any of them is caught.
  Untouched records;
  EXPECT_EQ(AxiGetTedsBridgeSensorInfo(&task, &records.basic, &records.bridge, 0, 0, 1),
            VXE_NO_VALUE)
      << "channel 0 holds a strain TEDS";
  EXPECT_EQ(AxiGetTedsStrainInfo(&task, &records.basic, &records.strain, 0, 1, 1), VXE_NO_VALUE);
  // Channel 0 does hold a strain TEDS, so the next read would succeed without the planted failure,
  // and VXE_GENERAL can only come from it.
  ASSERT_EQ(vxSimFailCall("vxDaGetTedsStrain", VXE_GENERAL, 0, 1), 0);
  EXPECT_EQ(AxiGetTedsStrainInfo(&task, &records.basic, &records.strain, 0, 0, 1), VXE_GENERAL);
  EXPECT_TRUE(records.Holds());
}

TEST_F(TedsTest, AnOutputTaskHasNoTeds) {
  int task = Create(AXI_SS_ANALOG_OUTPUT, 0, "TEDS");
  Untouched records;
  // Source 40001 decodes on the direct path, so this answer shows that a task without TEDS support
  // refuses and does not fall back to decoding the source.
  EXPECT_EQ(AxiGetTedsStrainInfo(&task, &records.basic, &records.strain, 40001, 0, 1),
            AXI_E_NOT_IMPLEMENTED);
  // The same holds for the bridge export with 40002 and channel 1, both of which name a bridge
  // entry.
  EXPECT_EQ(AxiGetTedsBridgeSensorInfo(&task, &records.basic, &records.bridge, 40002, 1, 1),
            AXI_E_NOT_IMPLEMENTED);
  EXPECT_TRUE(records.Holds());
}

}  // namespace
}  // namespace axi::testing_support
