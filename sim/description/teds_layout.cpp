#include "description/teds_layout.h"

#include <cstring>

namespace vxsim {
namespace {

struct FieldAt {
  std::size_t offset;
  TedsField field;
};

constexpr FieldAt kBasic[] = {
    {0, TedsField::kInt32},  {4, TedsField::kInt32},  {8, TedsField::kChar},
    {12, TedsField::kInt32}, {16, TedsField::kInt32},
};

constexpr FieldAt kStrain[] = {
    {20, TedsField::kFloat32}, {24, TedsField::kFloat32}, {28, TedsField::kFloat32},
    {32, TedsField::kFloat32}, {36, TedsField::kInt32},   {40, TedsField::kFloat32},
    {44, TedsField::kFloat32}, {48, TedsField::kFloat32}, {52, TedsField::kFloat32},
    {56, TedsField::kFloat32}, {60, TedsField::kFloat32}, {64, TedsField::kInt32},
    {68, TedsField::kFloat32}, {72, TedsField::kFloat64}, {80, TedsField::kFloat32},
    {84, TedsField::kFloat32}, {88, TedsField::kInt32},   {92, TedsField::kChars3},
    {96, TedsField::kInt32},   {100, TedsField::kInt32},
};

constexpr FieldAt kBridge[] = {
    {20, TedsField::kInt32},   {24, TedsField::kChars3},  {28, TedsField::kInt32},
    {32, TedsField::kFloat32}, {36, TedsField::kFloat32}, {40, TedsField::kFloat32},
    {44, TedsField::kFloat32}, {48, TedsField::kFloat32}, {52, TedsField::kInt32},
    {56, TedsField::kFloat32}, {60, TedsField::kFloat32}, {64, TedsField::kInt32},
    {72, TedsField::kFloat64}, {80, TedsField::kInt32},   {84, TedsField::kFloat32},
    {88, TedsField::kInt32},
};

template <std::size_t N>
TedsField Find(const FieldAt (&fields)[N], std::size_t offset) {
  for (const FieldAt& f : fields) {
    if (f.offset == offset) return f.field;
  }
  return TedsField::kNone;
}

}  // namespace

std::size_t TedsRecordSize(TedsKind kind) {
  return kind == TedsKind::kStrain ? 112 : 96;
}

TedsField TedsFieldAt(TedsKind kind, std::size_t offset) {
  TedsField field = Find(kBasic, offset);
  if (field != TedsField::kNone) return field;
  return kind == TedsKind::kStrain ? Find(kStrain, offset) : Find(kBridge, offset);
}

void TedsPutInt(TedsDesc& teds, std::size_t offset, int32_t value) {
  std::memcpy(teds.bytes.data() + offset, &value, sizeof value);
}

void TedsPutFloat(TedsDesc& teds, std::size_t offset, float value) {
  std::memcpy(teds.bytes.data() + offset, &value, sizeof value);
}

void TedsPutDouble(TedsDesc& teds, std::size_t offset, double value) {
  std::memcpy(teds.bytes.data() + offset, &value, sizeof value);
}

void TedsPutChars(TedsDesc& teds, std::size_t offset, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    teds.bytes[offset + i] = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  }
}

TedsDesc DefaultTeds(TedsKind kind) {
  TedsDesc teds;
  teds.kind = kind;
  TedsPutInt(teds, kTedsManufacturer, 1);
  TedsPutInt(teds, kTedsModel, kind == TedsKind::kStrain ? 33 : 36);
  TedsPutChars(teds, kTedsVersionLetter, "A", 1);
  TedsPutInt(teds, kTedsVersion, 1);
  TedsPutInt(teds, kTedsSerial, 0);
  if (kind == TedsKind::kStrain) {
    const float floats[][2] = {{20, 2.0f},   {24, 350.0f}, {28, 0.3f}, {32, 2.5f}, {40, -0.003f},
                               {44, 0.003f}, {48, 0.0f},   {52, 1.0f}, {56, 0.0f}, {60, 10.0f},
                               {68, 0.0f},   {80, 0.0f},   {84, 0.0f}};
    for (const auto& f : floats) TedsPutFloat(teds, static_cast<std::size_t>(f[0]), f[1]);
    TedsPutInt(teds, 36, 0);
    TedsPutInt(teds, 64, 0);
    TedsPutDouble(teds, 72, 0.0);
    TedsPutInt(teds, 88, 0);
    TedsPutChars(teds, 92, "QTR", 3);
    TedsPutInt(teds, 96, 0);
    TedsPutInt(teds, 100, 0);
  } else {
    TedsPutInt(teds, 20, 0);
    TedsPutChars(teds, 24, "N", 3);
    TedsPutInt(teds, 28, 4);
    const float floats[][2] = {{32, 0.0f},   {36, 1000.0f}, {40, 0.0f},  {44, 2.0f},
                               {48, 350.0f}, {56, 5.0f},    {60, 10.0f}, {84, 0.0f}};
    for (const auto& f : floats) TedsPutFloat(teds, static_cast<std::size_t>(f[0]), f[1]);
    TedsPutInt(teds, 52, 0);
    TedsPutInt(teds, 64, 0);
    TedsPutDouble(teds, 72, 0.0);
    TedsPutInt(teds, 80, 0);
    TedsPutInt(teds, 88, 0);
  }
  return teds;
}

}  // namespace vxsim
