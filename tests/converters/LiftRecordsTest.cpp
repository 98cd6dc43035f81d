/*
 * Checks the record conversions byte by byte, without files or dialogue. Most tests fill an old
 * record with a pattern, build the expected new record by hand from the old bytes, and compare the
 * two whole, so a field that lands in the wrong place or a new byte that is not zero fails the
 * test. The starbase step from 6 to 7 is checked twice, once with chosen values to show how
 * numbers widen and once through its table of moves to show that no byte is left out or moved
 * twice. Words are stored low byte first throughout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "converters/LiftRecords.h"

namespace vx::lift {
namespace {

using Bytes = std::vector<uint8_t>;

// A record whose every byte differs from its neighbours, so a misplaced copy shows.
Bytes pattern(size_t size, uint8_t seed) {
  Bytes b(size);
  // The step of 7 is odd, so the values repeat only after 256 bytes; within a 231-byte record no
  // value occurs twice.
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

void setWord(Bytes& b, size_t at, uint8_t lo, uint8_t hi) {
  b[at] = lo;
  b[at + 1] = hi;
}

// The three old counts at 209, 211 and 217 become device numbers 11, 12 and 13 in slots 1 to 3. A
// slot depends only on whether its count is above 0, so nine warps still give a single 13. The
// counts are signed words: FF FF is -1 and gives no device, while 00 01 is 256 and does.
TEST(LiftUser4To5, DeviceSlotsFromTheOldCounts) {
  struct Case {
    uint8_t cloakLo, cloakHi, anti, warp;
    uint8_t slot1, slot2, slot3;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 0, 0, 13},        // emergency warp only: slot 3, slots 1 and 2 empty
      {2, 0, 1, 0, 11, 12, 0},
      {0xFF, 0xFF, 0, 0, 0, 0, 0},   // a negative count is not above 0
      {0, 1, 5, 9, 11, 12, 13},      // 256 cloaks
  };
  for (const Case& c : cases) {
    Bytes old = pattern(231, 3);
    setWord(old, 209, c.cloakLo, c.cloakHi);
    setWord(old, 211, c.anti, 0);
    setWord(old, 217, c.warp, 0);
    Bytes out = liftUser4To5(old);
    ASSERT_EQ(out.size(), 273u);
    // The old counts themselves stay in place here; it is the next conversion that clears them.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 231), old);
    Bytes devices(42, 0);
    // Slots are two bytes wide, so slots 1, 2 and 3 start at 0, 2 and 4 and the high bytes stay 0.
    devices[0] = c.slot1;
    devices[2] = c.slot2;
    devices[4] = c.slot3;
    EXPECT_EQ(Bytes(out.begin() + 231, out.end()), devices);
  }
}

TEST(LiftUser5To6, ClearsTicketsDaysAndTheNewWords) {
  Bytes old = pattern(273, 11);
  Bytes out = liftUser5To6(old);
  ASSERT_EQ(out.size(), 293u);
  Bytes want = old;
  // These two words held the old cloak and anticloak counts. Left alone, they would be read as
  // tickets and days in the new layout.
  want[209] = want[210] = want[211] = want[212] = 0;
  want.resize(293, 0);
  EXPECT_EQ(out, want);
}

TEST(LiftPlanet5To6, AddsZeroCloaksAndStuns) {
  Bytes old = pattern(74, 5);
  Bytes out = liftPlanet5To6(old);
  Bytes want = old;
  want.insert(want.end(), {0, 0, 0, 0});
  EXPECT_EQ(out, want);
}

TEST(LiftStarbase5To6, NewWordsZeroAndProtectionOn) {
  Bytes old = pattern(87, 9);
  Bytes out = liftStarbase5To6(old);
  Bytes want = old;
  // The single 1 is the twelfth added byte, at 87 + 11 = 98. The step from 6 to 7 moves it to 114.
  want.insert(want.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  EXPECT_EQ(out, want);
}

// Three arrays of 7 words, at 231, 245 and 259, become arrays of 15 words at 231, 261 and 291. The
// seven old entries go to the front of each and the new slots are zero. Old bytes 273 to 292 are
// not carried over, although the pattern fills them, and the new record stays zero from 321 on.
TEST(LiftUser6To7, DeviceArraysWidenToFifteenSlots) {
  Bytes old = pattern(293, 1);
  Bytes out = liftUser6To7(old);
  ASSERT_EQ(out.size(), 341u);
  Bytes want(341, 0);
  for (size_t i = 0; i < 245; ++i) want[i] = old[i];        // up to the device numbers
  for (size_t i = 0; i < 14; ++i) want[261 + i] = old[245 + i];  // data slots 1..7
  for (size_t i = 0; i < 14; ++i) want[291 + i] = old[259 + i];  // damage slots 1..7
  EXPECT_EQ(out, want);
}

// Words that become 32 bits wide must keep their sign: FE FF (-2) turns into FE FF FF FF, while 34
// 12 gets two zero bytes. Eight fields widen by 2 bytes each, so the later fields shift step by
// step, up to 16 bytes for old byte 97, which lands at 113.
TEST(LiftStarbase6To7, FieldsMoveAndWiden) {
  Bytes old(102, 0);
  old[0] = 1;
  old[1] = 4;
  old[2] = 'V';
  old[31] = 0x5A;  // last byte of the name field
  const uint8_t ore[] = {0x01, 0x02, 0x03, 0x04};
  for (int i = 0; i < 4; ++i) old[32 + i] = ore[i];
  old[44] = 0x44;  // credits
  setWord(old, 48, 0x30, 0x00);
  setWord(old, 54, 0x34, 0x12);  // ore production
  setWord(old, 56, 0xFE, 0xFF);  // org production -2
  setWord(old, 58, 0x58, 0x00);
  setWord(old, 60, 0x60, 0x00);
  setWord(old, 62, 0x62, 0x80);  // org bank -32670
  setWord(old, 64, 0x64, 0x00);
  setWord(old, 66, 0x66, 0x00);
  setWord(old, 68, 0x68, 0x00);
  old[70] = 0x70; old[71] = 0x71; old[72] = 0x72; old[73] = 0x73;
  setWord(old, 74, 0x74, 0x01);
  old[76] = 3; old[77] = 42; old[78] = 1;
  setWord(old, 79, 0x79, 0x00);  // phasers
  setWord(old, 81, 0xFF, 0xFF);  // shields -1
  setWord(old, 83, 0x83, 0x00);
  setWord(old, 85, 0x85, 0x00);
  setWord(old, 87, 0x87, 0x00);
  setWord(old, 89, 0x89, 0x00);
  setWord(old, 91, 0x91, 0x00);
  setWord(old, 93, 0x93, 0x00);
  setWord(old, 95, 0x95, 0x00);
  old[97] = 1; old[98] = 0; old[99] = 1; old[100] = 1; old[101] = 1;

  Bytes out = liftStarbase6To7(old);
  Bytes want(121, 0);
  want[0] = 1; want[1] = 4; want[2] = 'V'; want[31] = 0x5A;
  want[32] = 1; want[33] = 2; want[34] = 3; want[35] = 4;
  want[44] = 0x44;
  want[48] = 0x30;
  want[54] = 0x34; want[55] = 0x12;
  want[58] = 0xFE; want[59] = 0xFF; want[60] = 0xFF; want[61] = 0xFF;
  want[62] = 0x58;
  want[66] = 0x60;
  want[70] = 0x62; want[71] = 0x80; want[72] = 0xFF; want[73] = 0xFF;
  want[74] = 0x64;
  want[78] = 0x66;
  want[80] = 0x68;
  want[82] = 0x70; want[83] = 0x71; want[84] = 0x72; want[85] = 0x73;
  want[86] = 0x74; want[87] = 0x01;
  want[88] = 3; want[89] = 42; want[90] = 1;
  want[91] = 0x79;
  want[95] = 0xFF; want[96] = 0xFF; want[97] = 0xFF; want[98] = 0xFF;
  want[99] = 0x83;
  want[101] = 0x85;
  want[103] = 0x87; want[105] = 0x89; want[107] = 0x91; want[109] = 0x93; want[111] = 0x95;
  want[113] = 1; want[114] = 0; want[115] = 1; want[116] = 1; want[117] = 1;
  EXPECT_EQ(out, want);
}

// Counts how often the move table touches each byte. A 0 would be a lost field and a 2 an overlap,
// and at() throws if a move reaches past either record. The 102 old bytes plus 16 from widening
// fill 118 new ones, so the last three must stay untouched.
TEST(LiftStarbase6To7, EveryOldByteMovesOnce) {
  std::vector<int> oldCover(102, 0), newCover(121, 0);
  for (const FieldMove& m : starbase6To7Moves()) {
    // Number kinds have a fixed width; for the remaining kind the length comes from the table
    // entry.
    const size_t oldLen = m.oldKind == FieldKind::U8 ? 1 : m.oldKind == FieldKind::I16 ? 2 : m.oldKind == FieldKind::I32 ? 4 : m.length;
    const size_t newLen = m.newKind == FieldKind::U8 ? 1 : m.newKind == FieldKind::I16 ? 2 : m.newKind == FieldKind::I32 ? 4 : m.length;
    for (size_t i = 0; i < oldLen; ++i) oldCover.at(m.oldOffset + i)++;
    for (size_t i = 0; i < newLen; ++i) newCover.at(m.newOffset + i)++;
  }
  for (size_t i = 0; i < 102; ++i) EXPECT_EQ(oldCover[i], 1) << "old byte " << i;
  for (size_t i = 0; i < 118; ++i) EXPECT_EQ(newCover[i], 1) << "new byte " << i;
  for (size_t i = 118; i < 121; ++i) EXPECT_EQ(newCover[i], 0) << "new byte " << i;
}

}  // namespace
}  // namespace vx::lift
