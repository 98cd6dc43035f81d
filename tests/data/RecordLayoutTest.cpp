// Record layouts: every field list tiles its record exactly, and hand-made byte images
// (written from the documented offsets, not from our structs) decode to the right
// fields and encode back byte for byte.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/Records.h"

namespace vx {
namespace {

using Buf = std::vector<uint8_t>;

// The test's own little-endian writers, independent of the product's codec.
void w16(Buf& b, size_t off, int v) {
  // Low byte first: 64000 is 0xFA00 and goes out as 00 FA. A negative value leaves its two's
  // complement bytes, so -1 becomes FF FF. at() throws if a test's offset runs past the record.
  b.at(off) = static_cast<uint8_t>(v & 0xFF);
  b.at(off + 1) = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void w32(Buf& b, size_t off, int64_t v) {
  for (int i = 0; i < 4; ++i) b.at(off + i) = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
// A string is one length byte followed by its characters, with no terminator. Bytes after the text
// are left as they were, which lets a test plant its own tail.
void wstr(Buf& b, size_t off, const std::string& s) {
  b.at(off) = static_cast<uint8_t>(s.size());
  for (size_t i = 0; i < s.size(); ++i) b.at(off + 1 + i) = static_cast<uint8_t>(s[i]);
}

// A deterministic byte pattern with the documented string length bytes made valid, so
// that a round trip must reproduce every byte (tails and reserved ranges included).
Buf pattern(size_t size, std::initializer_list<std::pair<size_t, int>> strings) {
  Buf b(size);
  // 37 is odd, so 256 neighbouring bytes all differ and a field decoded from a shifted offset
  // cannot pass by luck.
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
  // The modulus keeps each length within 0 to cap; offset 66 with capacity 8 gives 462 % 9 = 3. A
  // longer length would be clamped on decoding and would break the round trip.
  for (auto [off, cap] : strings) b.at(off) = static_cast<uint8_t>((off * 7) % (cap + 1));
  return b;
}

template <class R>
void expectTiles(size_t documentedSize) {
  EXPECT_EQ(documentedSize, R::kSize);
  EXPECT_TRUE(layoutTiles<R>()) << "fields and reserved ranges must cover every byte once";
  std::set<std::string> names;
  // insert() reports false for a name already in the set, so two fields sharing a name fail here
  // even when their bytes tile correctly.
  for (const auto& f : RecordLayout<R>::fields) EXPECT_TRUE(names.insert(f.name).second) << f.name;
}

template <class R>
void expectRoundTrip(const Buf& bytes) {
  // Decoding and encoding must cancel out over the whole buffer, so a field that loses bits, or a
  // reserved range that is not carried along, shows up as a difference.
  R r = decodeRecord<R>(bytes);
  EXPECT_EQ(bytes, encodeRecord(r));
}

TEST(RecordLayout, EveryFieldListTilesItsRecord) {
  expectTiles<CompanyEntry>(65);
  expectTiles<GeneralRecord>(5152);
  expectTiles<UserRecord>(341);
  expectTiles<SectorRecord>(30);
  expectTiles<PortRecord>(57);
  expectTiles<PlanetRecord>(78);
  expectTiles<StarbaseRecord>(121);
  expectTiles<TeamRecord>(49);
  expectTiles<MessageRecord>(336);
  expectTiles<UserNewsRecord>(83);
  expectTiles<SpyRecord>(80);
  expectTiles<VaultRecord>(454);
}

TEST(RecordLayout, EveryRecordRoundTripsByteForByte) {
  expectRoundTrip<GeneralRecord>([] {
    Buf b = pattern(5152, {{3657, 255}, {4308, 255}, {4580, 4}, {4585, 4}});
    // Company i starts at 17 + 65 x i and opens with the length byte of its name. The capacity is
    // 30, so i % 31 stays valid: company 31 gets 0 and company 55 gets 24. Entry 55 ends at byte
    // 3656, just before the password's length byte at 3657.
    for (int i = 1; i <= 55; ++i) b.at(17 + 65 * i) = static_cast<uint8_t>(i % 31);  // company names
    return b;
  }());
  expectRoundTrip<UserRecord>(pattern(341, {{4, 30}, {35, 30}, {66, 8}}));
  expectRoundTrip<SectorRecord>(pattern(30, {}));
  expectRoundTrip<PortRecord>(pattern(57, {{1, 25}}));
  expectRoundTrip<PlanetRecord>(pattern(78, {{1, 30}}));
  expectRoundTrip<StarbaseRecord>(pattern(121, {{1, 30}}));
  expectRoundTrip<TeamRecord>(pattern(49, {{0, 30}, {40, 8}}));
  expectRoundTrip<MessageRecord>(pattern(336, {{0, 80}, {81, 80}, {162, 80}, {243, 80}}));
  expectRoundTrip<UserNewsRecord>(pattern(83, {{2, 80}}));
  expectRoundTrip<SpyRecord>(pattern(80, {{2, 75}}));
  expectRoundTrip<VaultRecord>(pattern(454, {}));
}

TEST(RecordLayout, UserFieldsSitAtTheirOffsets) {
  Buf b(341, 0);
  b[0] = 1;
  w16(b, 1, 250);
  wstr(b, 35, "ZORBA");
  // 40000 does not fit a signed 16-bit field and would come back as -25536, so this value proves
  // that holds is read unsigned. The sector and device data values below do the same, while
  // credits must keep its sign.
  w16(b, 75, 40000);  // holds above 32767
  w32(b, 87, -5);
  w16(b, 95, 7);      // shares of company 1 (93 + 2 x 1)
  w16(b, 203, 9);     // shares of company 55
  w16(b, 221, 64000); // dead
  w16(b, 231, 29);    // device slot 1
  w16(b, 289, 65535); // device data of slot 15 (261 + 2 x 14)
  w16(b, 337, 3);     // system damage 9
  b[340] = 59;
  UserRecord u = decodeRecord<UserRecord>(b);
  EXPECT_EQ(1, u.active);
  EXPECT_EQ(250, u.turnsLeft);
  EXPECT_EQ("ZORBA", u.alias.str());
  EXPECT_EQ(40000, u.holds);
  EXPECT_EQ(-5, u.credits);
  EXPECT_EQ(7, u.shares[1]);
  EXPECT_EQ(9, u.shares[55]);
  EXPECT_EQ(64000, u.sector);
  EXPECT_EQ(29, u.deviceType[1]);
  EXPECT_EQ(65535, u.deviceData[15]);
  EXPECT_EQ(3, u.systemDamage[9]);
  EXPECT_EQ(59, u.windowMinute);
  Buf out = encodeRecord(u);
  EXPECT_EQ(0x00, out[221]);
  EXPECT_EQ(0xFA, out[222]) << "sector 64000 is stored as 00 FA";
  // Comparing the whole record also proves that encoding puts nothing into the bytes this test
  // left at zero.
  EXPECT_EQ(b, out);
}

TEST(RecordLayout, GeneralFieldsSitAtTheirOffsets) {
  Buf b(5152, 0);
  w16(b, 0, 250);
  w32(b, 16, 27000);
  wstr(b, 17 + 65 * 4, "Traders Guild");  // company 4
  // Within a company entry the price sits at +31 and the revenue at +57. Company 4 starts at 277,
  // which puts its revenue at 334, the plain number used on the next line.
  w32(b, 17 + 65 * 4 + 31, 5000);
  w32(b, 334, 123456);  // company 4's revenue
  w32(b, 17 + 65 * 55 + 57, 77);  // company 55's revenue
  wstr(b, 3657, "SECRET");
  w16(b, 3913 + 2 * 49, 1500);  // knownCabalSectors slot 50
  b[4222] = 1;
  w16(b, 4299, 2026);
  w16(b, 4305, 2);  // day of week
  w16(b, 4578, 64000);
  wstr(b, 4585, "7.36");
  // Slot 1 of the old prices is at 4590 itself, so device 30 is 29 steps on. The current prices
  // further down count from 4742 + 4 x device instead, which puts device 1 at 4746; the two
  // formulas must not be swapped.
  w32(b, 4590 + 4 * 29, 4444);  // old price of device 30
  w16(b, 4716, 1137);
  const uint8_t five[6] = {0x83, 0, 0, 0, 0, 0x20};
  for (int i = 0; i < 6; ++i) b[4720 + i] = five[i];
  w32(b, 4742 + 4 * 1, 100000);  // device 1
  w32(b, 4742 + 4 * 100, 99);    // device 100
  w32(b, 5148, 250);
  GeneralRecord g = decodeRecord<GeneralRecord>(b);
  EXPECT_EQ(250, g.turnsPerDay);
  EXPECT_EQ("Traders Guild", g.companies[4].name.str());
  EXPECT_EQ(5000, g.companies[4].sharePrice);
  EXPECT_EQ(123456, g.companies[4].revenue);
  EXPECT_EQ(77, g.companies[55].revenue);
  EXPECT_EQ("SECRET", g.editorPassword.str());
  EXPECT_EQ(1500, g.knownCabalSectors[50]);
  EXPECT_EQ(1, g.autoRelinker);
  EXPECT_EQ(2026, g.lastRunDate[1]);
  EXPECT_EQ(2, g.lastRunDate[4]);
  EXPECT_EQ(64000, g.maxHolds);
  EXPECT_EQ("7.36", g.dataVersion.str());
  EXPECT_EQ(4444, g.oldDevicePrices[30]);
  EXPECT_EQ(1137, g.cabalBase);
  // An exact comparison is fine here because 5.0 has an exact binary form and needs no rounding.
  EXPECT_EQ(5.0, g.fedKillPayoffPct.toDouble());
  EXPECT_EQ(100000, g.devicePrices[1]);
  EXPECT_EQ(99, g.devicePrices[100]);
  EXPECT_EQ(250, g.repairTurnCost);
  EXPECT_EQ(b, encodeRecord(g));
}

TEST(RecordLayout, SmallRecordsSitAtTheirOffsets) {
  Buf s(30, 0);
  w16(s, 0, 2);
  w16(s, 14, 60000);  // warp slot 8
  w16(s, 18, 10005);
  w32(s, 20, 35000);
  w16(s, 24, 399);
  w16(s, 26, 50000);
  // Both mine fields are 16 bits wide but differ in sign: mines must read 50000 as unsigned, while
  // mineProgram must read FF FF as -1.
  w16(s, 28, -1);
  SectorRecord sec = decodeRecord<SectorRecord>(s);
  EXPECT_EQ(2, sec.warps[1]);
  EXPECT_EQ(60000, sec.warps[8]);
  EXPECT_EQ(10005, sec.port);
  EXPECT_EQ(35000, sec.fighters);
  EXPECT_EQ(399, sec.fighterProgram);
  EXPECT_EQ(50000, sec.mines);
  EXPECT_EQ(-1, sec.mineProgram);

  Buf sb(121, 0);
  sb[88] = 7;
  sb[89] = 42;
  // A reserved byte is given a value so that the round trip shows it is preserved. reserved90 is
  // indexed from 0, unlike the numbered slots, which start at 1.
  sb[90] = 1;
  w32(sb, 91, 100);
  w16(sb, 101, 50000);
  sb[117] = 1;
  StarbaseRecord base = decodeRecord<StarbaseRecord>(sb);
  EXPECT_EQ(7, base.class_);
  EXPECT_EQ(42, base.owner);
  EXPECT_EQ(1, base.reserved90[0]);
  EXPECT_EQ(100, base.phasers);
  EXPECT_EQ(50000, base.transportPrice);
  EXPECT_EQ(1, base.stunsAfterMines);
  EXPECT_EQ(sb, encodeRecord(base));

  Buf t(49, 0);
  wstr(t, 0, "RAIDERS");
  w16(t, 31, 5);
  w16(t, 37, 96);  // member 4 (29 + 2 x 4)
  t[39] = 4;
  wstr(t, 40, "PW");
  TeamRecord team = decodeRecord<TeamRecord>(t);
  EXPECT_EQ("RAIDERS", team.name.str());
  EXPECT_EQ(5, team.members[1]);
  EXPECT_EQ(96, team.members[4]);
  EXPECT_EQ(4, team.memberCount);
  EXPECT_EQ("PW", team.password.str());

  Buf m(336, 0);
  wstr(m, 81 * 3, "last line");
  w16(m, 324, 12);
  w16(m, 332, 13);
  MessageRecord msg = decodeRecord<MessageRecord>(m);
  EXPECT_EQ("last line", msg.lines[4].str());
  EXPECT_EQ(12, msg.toPlayer);
  EXPECT_EQ(13, msg.month);

  Buf v(454, 0);
  // Stored devices start at offset 0 with device 1, so device 100 is at 4 x 99 = 396.
  w32(v, 4 * 99, 3);  // device 100
  w32(v, 424, 70);
  const uint8_t one[6] = {0x81, 0, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) v[440 + i] = one[i];
  w32(v, 450, 2);
  VaultRecord vault = decodeRecord<VaultRecord>(v);
  EXPECT_EQ(3, vault.storedDevices[100]);
  EXPECT_EQ(70, vault.holds);
  EXPECT_EQ(1.0, vault.rentDue.toDouble());
  EXPECT_EQ(2, vault.pulsarBombs);
}

TEST(RecordLayout, CountedStringsClampDamagedLengthsAndKeepTails) {
  Buf t(49, 0);
  // A length of 200 must not make the decoder read on into the members after the name. It is cut
  // to 30, and the cut value is what gets written back.
  t[0] = 200;  // beyond the capacity of 30
  for (int i = 1; i <= 30; ++i) t[i] = 'A';
  TeamRecord team = decodeRecord<TeamRecord>(t);
  EXPECT_EQ(30u, team.name.str().size());
  EXPECT_EQ(30, encodeRecord(team)[0]) << "the stored length never exceeds the capacity";

  Buf p(78, 0);
  wstr(p, 1, "AB");
  // The name takes bytes 1 to 31 and "AB" fills only 2 and 3, so byte 10 belongs to the name field
  // but not to its text.
  p[10] = 'Z';  // tail byte after the text
  PlanetRecord planet = decodeRecord<PlanetRecord>(p);
  EXPECT_EQ("AB", planet.name.str());
  EXPECT_EQ(p, encodeRecord(planet)) << "an untouched string keeps its tail";
  planet.name.set("A much longer planet name than thirty characters");
  Buf out = encodeRecord(planet);
  EXPECT_EQ(30, out[1]);
  EXPECT_EQ("A much longer planet name than", planet.name.str());
  planet.name.set("X");
  out = encodeRecord(planet);
  // Byte 10 held a letter of the long name until set("X"), so a zero here shows that old text does
  // not linger behind a shorter one.
  EXPECT_EQ(0, out[10]) << "set() zeroes the tail";
}

TEST(RecordLayout, IndexedArraysRefuseIndexesOutsideTheirRange) {
  UserRecord u;
  // at() and operator[] both throw outside the range, and slot 0 is outside because these arrays
  // start at 1. get() is the lenient way in and answers 0 for a bad index.
  EXPECT_THROW(u.shares.at(0), std::out_of_range);
  EXPECT_THROW(u.deviceType[16], std::out_of_range);
  EXPECT_EQ(0, u.deviceType.get(16));
  EXPECT_TRUE(u.deviceType.contains(15));
}

}  // namespace
}  // namespace vx
