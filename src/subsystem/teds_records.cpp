/*
 * Turns the raw bytes of the driver's TEDS records into the host's strain and bridge-sensor
 * structures. Each public copy fills the shared basic part first, then picks the remaining fields
 * from fixed byte offsets, and ends with the text. The driver's order differs from the host's, so
 * the offsets are spelled out for each field. The assertions pin only the host side at compile
 * time; a wrong source offset would still compile. No state is kept and no pointer is checked, so
 * callers must pass valid records.
 */
#include "subsystem/teds_records.h"

#include <cstddef>
#include <cstring>

namespace axi {

// The host records' layouts are part of the interface.
static_assert(offsetof(TedsBasicInfo, manufacturerId) == 0, "TedsBasicInfo layout");
static_assert(offsetof(TedsBasicInfo, modelNumber) == 4, "TedsBasicInfo layout");
static_assert(offsetof(TedsBasicInfo, versionNumber) == 8, "TedsBasicInfo layout");
static_assert(offsetof(TedsBasicInfo, serialNumber) == 12, "TedsBasicInfo layout");
static_assert(offsetof(TedsBasicInfo, versionLetter) == 16, "TedsBasicInfo layout");
static_assert(sizeof(TedsBasicInfo) == 20, "TedsBasicInfo layout");
static_assert(offsetof(TedsStrainInfo, d0) == 0, "TedsStrainInfo layout");
// With four-byte integers, five of them starting at 8 put the last at 24, as the next assertion
// requires, and end at 28, where the floats begin.
static_assert(offsetof(TedsStrainInfo, i0) == 8, "TedsStrainInfo layout");
static_assert(offsetof(TedsStrainInfo, i4) == 24, "TedsStrainInfo layout");
// Thirteen four-byte floats from 28 end at 80, exactly where the text starts, so the copy loop's
// count and this layout must change together.
static_assert(offsetof(TedsStrainInfo, f) == 28, "TedsStrainInfo layout");
static_assert(offsetof(TedsStrainInfo, text) == 80, "TedsStrainInfo layout");
static_assert(sizeof(TedsStrainInfo) == 88, "TedsStrainInfo layout");
static_assert(offsetof(TedsBridgeSensorInfo, d0) == 0, "TedsBridgeSensorInfo layout");
static_assert(offsetof(TedsBridgeSensorInfo, i) == 8, "TedsBridgeSensorInfo layout");
// Six integers from 8 end at 32, and eight floats from 32 end at 64, matching the two loop counts
// in CopyTedsBridgeSensor.
static_assert(offsetof(TedsBridgeSensorInfo, f) == 32, "TedsBridgeSensorInfo layout");
static_assert(offsetof(TedsBridgeSensorInfo, text) == 64, "TedsBridgeSensorInfo layout");
static_assert(sizeof(TedsBridgeSensorInfo) == 72, "TedsBridgeSensorInfo layout");

namespace {

// Copies the bytes instead of casting the pointer, since an offset need not suit T's alignment and
// a cast would break the aliasing rules. T must be trivially copyable, and offset plus its size
// must stay inside the record.
template <typename T>
T At(const unsigned char* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// Both driver records begin with the basic part; the version letter comes third there.
void CopyBasic(const unsigned char* bytes, TedsBasicInfo* basic) {
  basic->manufacturerId = At<int32_t>(bytes, 0);
  basic->modelNumber = At<int32_t>(bytes, 4);
  // The letter sits at 8 in the source, so these two numbers lie four bytes later than in the host
  // record: 8 is read from 12, and 12 from 16.
  basic->versionNumber = At<int32_t>(bytes, 12);
  basic->serialNumber = At<int32_t>(bytes, 16);
  basic->versionLetter = At<char>(bytes, 8);
}

}  // namespace

void CopyTedsStrain(const VxTedsStrainRecord& from, TedsBasicInfo* basic, TedsStrainInfo* strain) {
  const unsigned char* bytes = from.bytes;
  CopyBasic(bytes, basic);
  strain->d0 = At<double>(bytes, 72);
  strain->i0 = At<int32_t>(bytes, 88);
  strain->i1 = At<int32_t>(bytes, 96);
  strain->i2 = At<int32_t>(bytes, 100);
  strain->i3 = At<int32_t>(bytes, 36);
  strain->i4 = At<int32_t>(bytes, 64);
  // The index is the host's slot and the value is the source offset. The offsets do not simply
  // rise: f[2] comes from 32 but f[3] from 28, so sorting the table would swap values silently.
  constexpr std::size_t kFloatSources[13] = {20, 24, 32, 28, 40, 44, 48, 52, 56, 60, 68, 84, 80};
  for (int k = 0; k < 13; ++k) strain->f[k] = At<float>(bytes, kFloatSources[k]);
  // The host field's size sets the length, and no terminator is added.
  std::memcpy(strain->text, bytes + 92, sizeof strain->text);
}

void CopyTedsBridgeSensor(const VxTedsBridgeRecord& from, TedsBasicInfo* basic,
                          TedsBridgeSensorInfo* bridge) {
  const unsigned char* bytes = from.bytes;
  CopyBasic(bytes, basic);
  bridge->d0 = At<double>(bytes, 72);
  // Again host slot to source offset, and again not in rising order: i[3] comes from 80, i[4] from
  // 64.
  constexpr std::size_t kIntSources[6] = {20, 28, 52, 80, 64, 88};
  for (int k = 0; k < 6; ++k) bridge->i[k] = At<int32_t>(bytes, kIntSources[k]);
  constexpr std::size_t kFloatSources[8] = {32, 36, 40, 44, 56, 48, 60, 84};
  for (int k = 0; k < 8; ++k) bridge->f[k] = At<float>(bytes, kFloatSources[k]);
  // Here the text lies near the front of the source, between the integers at 20 and 28, not at the
  // end as in the strain record.
  std::memcpy(bridge->text, bytes + 24, sizeof bridge->text);
}

}  // namespace axi
