#include "converters/LiftRecords.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vx::lift {
namespace {

int16_t getI16(std::span<const uint8_t> b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}
int32_t getI32(std::span<const uint8_t> b, size_t at) {
  uint32_t v = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
  return static_cast<int32_t>(v);
}
void putI16(std::vector<uint8_t>& b, size_t at, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  b[at] = static_cast<uint8_t>(u & 0xFF);
  b[at + 1] = static_cast<uint8_t>(u >> 8);
}
void putI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

// A zero-filled record of the new size holding the first `keep` bytes of the old one.
std::vector<uint8_t> startFrom(std::span<const uint8_t> old, size_t newSize, size_t keep) {
  std::vector<uint8_t> out(newSize, 0);
  std::copy_n(old.begin(), std::min({keep, old.size(), newSize}), out.begin());
  return out;
}

constexpr std::array<FieldMove, 36> kStarbaseMoves{{
    {0, FieldKind::U8, 0, FieldKind::U8, 1},          // active
    {1, FieldKind::Bytes, 1, FieldKind::Bytes, 31},   // name
    {32, FieldKind::I32, 32, FieldKind::I32, 4},      // ore
    {36, FieldKind::I32, 36, FieldKind::I32, 4},      // org
    {40, FieldKind::I32, 40, FieldKind::I32, 4},      // eqp
    {44, FieldKind::I32, 44, FieldKind::I32, 4},      // credits
    {48, FieldKind::I16, 48, FieldKind::I16, 2},      // ore price
    {50, FieldKind::I16, 50, FieldKind::I16, 2},      // org price
    {52, FieldKind::I16, 52, FieldKind::I16, 2},      // eqp price
    {54, FieldKind::I16, 54, FieldKind::I32, 2},      // ore production
    {56, FieldKind::I16, 58, FieldKind::I32, 2},      // org production
    {58, FieldKind::I16, 62, FieldKind::I32, 2},      // eqp production
    {60, FieldKind::I16, 66, FieldKind::I32, 2},      // ore increase bank
    {62, FieldKind::I16, 70, FieldKind::I32, 2},      // org increase bank
    {64, FieldKind::I16, 74, FieldKind::I32, 2},      // eqp increase bank
    {66, FieldKind::I16, 78, FieldKind::I16, 2},      // fighters made today
    {68, FieldKind::I16, 80, FieldKind::I16, 2},      // mines made today
    {70, FieldKind::I32, 82, FieldKind::I32, 4},      // fighters
    {74, FieldKind::I16, 86, FieldKind::I16, 2},      // mines
    {76, FieldKind::U8, 88, FieldKind::U8, 1},        // class
    {77, FieldKind::U8, 89, FieldKind::U8, 1},        // owner
    {78, FieldKind::U8, 90, FieldKind::U8, 1},        // reserved byte
    {79, FieldKind::I16, 91, FieldKind::I32, 2},      // phasers
    {81, FieldKind::I16, 95, FieldKind::I32, 2},      // shields
    {83, FieldKind::I16, 99, FieldKind::I16, 2},      // reserved word
    {85, FieldKind::I16, 101, FieldKind::I16, 2},     // transport price
    {87, FieldKind::I16, 103, FieldKind::I16, 2},     // cloaks
    {89, FieldKind::I16, 105, FieldKind::I16, 2},     // stuns
    {91, FieldKind::I16, 107, FieldKind::I16, 2},     // pulsars
    {93, FieldKind::I16, 109, FieldKind::I16, 2},     // kryptons
    {95, FieldKind::I16, 111, FieldKind::I16, 2},     // plasma
    {97, FieldKind::U8, 113, FieldKind::U8, 1},       // self destruct
    {98, FieldKind::U8, 114, FieldKind::U8, 1},       // planetary protection
    {99, FieldKind::U8, 115, FieldKind::U8, 1},       // cloak active
    {100, FieldKind::U8, 116, FieldKind::U8, 1},      // kryptons after mines
    {101, FieldKind::U8, 117, FieldKind::U8, 1},      // stuns after mines
}};

}  // namespace

std::span<const FieldMove> starbase6To7Moves() { return kStarbaseMoves; }

std::vector<uint8_t> liftUser4To5(std::span<const uint8_t> old) {
  std::vector<uint8_t> out = startFrom(old, kUser5Size, kUser4Size);
  // The three device arrays start empty; the counted devices of 4.x become slots 1..3.
  if (getI16(old, user4::kCloaks) > 0) putI16(out, user5::kDeviceType + 0, 11);
  if (getI16(old, user4::kAnticloaks) > 0) putI16(out, user5::kDeviceType + 2, 12);
  if (getI16(old, user4::kEmergencyWarps) > 0) putI16(out, user5::kDeviceType + 4, 13);
  return out;
}

std::vector<uint8_t> liftUser5To6(std::span<const uint8_t> old) {
  std::vector<uint8_t> out = startFrom(old, kUser6Size, kUser5Size);
  putI16(out, user5::kLotteryTickets, 0);
  putI16(out, user5::kDaysOnTeam, 0);
  return out;
}

std::vector<uint8_t> liftPlanet5To6(std::span<const uint8_t> old) {
  return startFrom(old, kPlanet6Size, kPlanet5Size);
}

std::vector<uint8_t> liftStarbase5To6(std::span<const uint8_t> old) {
  std::vector<uint8_t> out = startFrom(old, kStarbase6Size, kStarbase5Size);
  // Defence flags: only planetary protection starts on.
  out[starbase6::kFlags + 1] = 1;
  return out;
}

std::vector<uint8_t> liftUser6To7(std::span<const uint8_t> old) {
  // Everything up to and including the seven device numbers stays in place.
  std::vector<uint8_t> out = startFrom(old, kUser7Size, user5::kDeviceData);
  const size_t slotBytes = 2 * user5::kSlots;
  std::copy_n(old.begin() + user5::kDeviceData, slotBytes, out.begin() + user7::kDeviceData);
  std::copy_n(old.begin() + user5::kDeviceDamage, slotBytes, out.begin() + user7::kDeviceDamage);
  return out;
}

std::vector<uint8_t> liftStarbase6To7(std::span<const uint8_t> old) {
  std::vector<uint8_t> out(kStarbase7Size, 0);
  for (const FieldMove& m : starbase6To7Moves()) {
    switch (m.oldKind) {
      case FieldKind::U8:
        out[m.newOffset] = old[m.oldOffset];
        break;
      case FieldKind::Bytes:
        std::copy_n(old.begin() + m.oldOffset, m.length, out.begin() + m.newOffset);
        break;
      case FieldKind::I16:
        if (m.newKind == FieldKind::I32)
          putI32(out, m.newOffset, getI16(old, m.oldOffset));
        else
          putI16(out, m.newOffset, getI16(old, m.oldOffset));
        break;
      case FieldKind::I32:
        putI32(out, m.newOffset, getI32(old, m.oldOffset));
        break;
    }
  }
  return out;
}

}  // namespace vx::lift
