// The direct path of the TEDS exports: the driver decodes a source value and the export
// copies its record into the host's records field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "axi/axi.h"
#include "fixture.h"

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
                     "72": 72.25, "80": 800, "84": 84.5, "88": 880}}}}]}]})";

class TedsDirectTest : public SimulatedBoardTest {
 protected:
  // The base setup runs first, then the TEDS board replaces its configuration. A fatal failure
  // here keeps the test body from running on the wrong board.
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    ASSERT_EQ(vxSimLoadConfig(kTedsBoard), 0) << vxSimLastError();
  }
};

TEST_F(TedsDirectTest, StrainFieldsLandAtTheirHostOffsets) {
  TedsBasicInfo basic{};
  TedsStrainInfo strain{};
  // The null task pointer selects the direct path, where the source value picks the record: 40001
  // is the serial of the strain entry.
  ASSERT_EQ(AxiGetTedsStrainInfo(nullptr, &basic, &strain, 40001, 0, 0), AXI_OK);
  EXPECT_EQ(basic.manufacturerId, 1);
  EXPECT_EQ(basic.modelNumber, 2);
  EXPECT_EQ(basic.versionNumber, 3);
  EXPECT_EQ(basic.serialNumber, 40001);
  EXPECT_EQ(basic.versionLetter, 'S');
  EXPECT_EQ(strain.d0, 72.25);
  const int ints[] = {strain.i0, strain.i1, strain.i2, strain.i3, strain.i4};
  // The host order differs from the driver's offset order: i0 comes from offset 88 (880), while i3
  // comes from offset 36 (360). A block copy of the integers would fail here.
  const int expectedInts[] = {880, 960, 1000, 360, 640};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ints[k], expectedInts[k]) << "integer " << k;
  // Driver offsets in the order of the host's array. Two places break the rising order: f[2] takes
  // offset 32 and f[3] offset 28, and the last two take 84 before 80.
  const int floatSources[13] = {20, 24, 32, 28, 40, 44, 48, 52, 56, 60, 68, 84, 80};
  for (int k = 0; k < 13; ++k) EXPECT_EQ(strain.f[k], floatSources[k] + 0.5f) << "float " << k;
  // Takes exactly three characters, so the check does not depend on a terminating zero.
  EXPECT_EQ(std::string(strain.text, 3), "STR");
}

TEST_F(TedsDirectTest, BridgeSensorFieldsLandAtTheirHostOffsets) {
  TedsBasicInfo basic{};
  TedsBridgeSensorInfo bridge{};
  ASSERT_EQ(AxiGetTedsBridgeSensorInfo(nullptr, &basic, &bridge, 40002, 0, 0), AXI_OK);
  EXPECT_EQ(basic.manufacturerId, 4);
  EXPECT_EQ(basic.serialNumber, 40002);
  EXPECT_EQ(basic.versionLetter, 'B');
  EXPECT_EQ(bridge.d0, 72.25);
  // Index 3 takes offset 80 and index 4 offset 64, so 800 is expected before 640.
  const int intSources[6] = {20, 28, 52, 80, 64, 88};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(bridge.i[k], intSources[k] * 10) << "integer " << k;
  const int floatSources[8] = {32, 36, 40, 44, 56, 48, 60, 84};
  // Exact comparison works because small values ending in .5 have an exact float form; f[4] must
  // be 56.5 and f[5] 48.5.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(bridge.f[k], floatSources[k] + 0.5f) << "float " << k;
  EXPECT_EQ(std::string(bridge.text, 3), "BRG");
}

TEST_F(TedsDirectTest, ADriverFailureLeavesTheHostRecordsUntouched) {
  TedsBasicInfo basic;
  TedsStrainInfo strain;
  // A non-zero pattern also reveals a record that was merely cleared, which zeroed records would
  // hide.
  std::memset(&basic, 0x5A, sizeof basic);
  std::memset(&strain, 0x5A, sizeof strain);
  const TedsBasicInfo basicBefore = basic;
  const TedsStrainInfo strainBefore = strain;
  // The source is known to the driver but is of the other kind, so the call fails in the decoding
  // and not for want of a record.
  EXPECT_EQ(AxiGetTedsStrainInfo(nullptr, &basic, &strain, 40002, 0, 0), VXE_NO_VALUE)
      << "40002 is a bridge sensor";
  EXPECT_EQ(std::memcmp(&basic, &basicBefore, sizeof basic), 0);
  EXPECT_EQ(std::memcmp(&strain, &strainBefore, sizeof strain), 0);
}

}  // namespace
}  // namespace axi::testing_support
