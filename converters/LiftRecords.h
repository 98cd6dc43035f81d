// The record layouts of the older releases and the record-by-record lifts to the next
// release. Each lift builds the new record in a zero-filled buffer of the new size from
// an untouched copy of the old one; bytes the older layout shares with the newer are
// copied unchanged.
//
//   USERS.VX    231 bytes (4.x)  -> USERS5.VX   273 bytes (5.x)   lifta
//   USERS5.VX   273 bytes (5.x)  -> USERS6.VX   293 bytes (6.x)   liftb
//   PLANETS.VX   74 bytes (5.x)  -> PLANETS6.VX  78 bytes (6.x)   liftb
//   STARBASE.VX  87 bytes (5.x)  -> STARBA6.VX  102 bytes (6.x)   liftb
//   USERS6.VX   293 bytes (6.x)  -> USERS7.VX   341 bytes (7.x)   liftc
//   STARBA6.VX  102 bytes (6.x)  -> STARBA7.VX  121 bytes (7.x)   liftc
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::lift {

inline constexpr size_t kUser4Size = 231;
inline constexpr size_t kUser5Size = 273;
inline constexpr size_t kUser6Size = 293;
inline constexpr size_t kUser7Size = 341;
inline constexpr size_t kPlanet5Size = 74;
inline constexpr size_t kPlanet6Size = 78;
inline constexpr size_t kStarbase5Size = 87;
inline constexpr size_t kStarbase6Size = 102;
inline constexpr size_t kStarbase7Size = 121;

// 4.x user record: the 5.x record without the device arrays. In 4.x the words at 209,
// 211 and 217 counted the cloaking devices, anticloaking devices and emergency warps.
namespace user4 {
inline constexpr size_t kCloaks = 209, kAnticloaks = 211, kEmergencyWarps = 217;
}
// 5.x user record: three 7-slot word arrays after the 4.x bytes.
namespace user5 {
inline constexpr size_t kDeviceType = 231, kDeviceData = 245, kDeviceDamage = 259, kSlots = 7;
inline constexpr size_t kLotteryTickets = 209, kDaysOnTeam = 211;
}
// 6.x user record: the 5.x record and ten words at 273..292.
namespace user6 {
inline constexpr size_t kExtra = 273, kExtraWords = 10;
}
// 7.x user record: 15-slot arrays, then the system damage and the window time.
namespace user7 {
inline constexpr size_t kDeviceType = 231, kDeviceData = 261, kDeviceDamage = 291, kSlots = 15;
inline constexpr size_t kSystemDamage = 321;
}
// 6.x planet record: the 5.x record and the cloaks and stuns words.
namespace planet6 {
inline constexpr size_t kCloaks = 74, kStuns = 76;
}
// 6.x starbase record: the 5.x record, five words (cloaks, stuns, pulsars, kryptons,
// plasma) and five defence flags.
namespace starbase6 {
inline constexpr size_t kCloaks = 87, kFlags = 97, kFlagCount = 5;
}

// How one field of an old record reaches the new one.
enum class FieldKind : uint8_t { U8, I16, I32, Bytes };
struct FieldMove {
  size_t oldOffset;
  FieldKind oldKind;
  size_t newOffset;
  FieldKind newKind;  // an I16 moved into an I32 is sign-extended
  size_t length;      // for Bytes
};

// The 6.x -> 7.x starbase field moves, in record order; 118..120 of the new record
// stay 0. Every byte of the 102-byte record is moved by exactly one entry.
std::span<const FieldMove> starbase6To7Moves();

std::vector<uint8_t> liftUser4To5(std::span<const uint8_t> old);
std::vector<uint8_t> liftUser5To6(std::span<const uint8_t> old);
std::vector<uint8_t> liftPlanet5To6(std::span<const uint8_t> old);
std::vector<uint8_t> liftStarbase5To6(std::span<const uint8_t> old);
std::vector<uint8_t> liftUser6To7(std::span<const uint8_t> old);
std::vector<uint8_t> liftStarbase6To7(std::span<const uint8_t> old);

}  // namespace vx::lift
