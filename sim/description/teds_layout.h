// Byte layout of the decoded TEDS records the driver returns (strain 112 bytes,
// bridge sensor 96 bytes). Fields are addressed by byte offset; the description sets
// them by offset, the basic identification part also by name.
#ifndef VXSIM_TEDS_LAYOUT_H
#define VXSIM_TEDS_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "description/description.h"

namespace vxsim {

enum class TedsField { kNone, kInt32, kFloat32, kFloat64, kChar, kChars3 };

std::size_t TedsRecordSize(TedsKind kind);
TedsField TedsFieldAt(TedsKind kind, std::size_t offset);

// Offsets of the basic identification part, shared by both records.
constexpr std::size_t kTedsManufacturer = 0;
constexpr std::size_t kTedsModel = 4;
constexpr std::size_t kTedsVersionLetter = 8;
constexpr std::size_t kTedsVersion = 12;
constexpr std::size_t kTedsSerial = 16;

void TedsPutInt(TedsDesc& teds, std::size_t offset, int32_t value);
void TedsPutFloat(TedsDesc& teds, std::size_t offset, float value);
void TedsPutDouble(TedsDesc& teds, std::size_t offset, double value);
void TedsPutChars(TedsDesc& teds, std::size_t offset, const std::string& text, std::size_t width);

// A plausible record of the kind: a 350-ohm gauge or a load cell, serial 0.
TedsDesc DefaultTeds(TedsKind kind);

}  // namespace vxsim

#endif
