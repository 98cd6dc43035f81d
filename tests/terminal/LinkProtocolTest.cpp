/*
 * Pins the values that both ends of the link must agree on: checksums, reply waits by line speed,
 * the filter for file and game names, and the byte layout of the 427-byte menu block. The expected
 * numbers are written out instead of computed, so a change in a table or an offset shows up here.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "terminal/LinkProtocol.h"
#include "terminal/RemoteMenuBlock.h"

namespace vx {
namespace {

TEST(LinkChecksum, ReferenceValues) {
  EXPECT_EQ(linkCrc("123456789"), 0x7EFC);  // the plain reflected CRC-16 would give BB3Dh
  // A single byte from a zero start gives its own table entry, so 12h (18) yields table[18], one
  // of the four changed entries.
  EXPECT_EQ(linkCrc(std::string("\x12")), 0x0080);
  EXPECT_EQ(linkCrc(""), 0x0000);
  const std::string digits = "123456789";
  // Xmodem transfers use a separate CRC, so the changed link table must not affect this value.
  EXPECT_EQ(xmodemCrc(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0x31C3);
}

TEST(LinkChecksum, TableDiffersFromThePlainOneInFourEntries) {
  const auto& table = linkCrcTable();
  // The plain table has 0D80h here.
  EXPECT_EQ(table[18], 0x0080);
  EXPECT_EQ(table[26], 0xC881);
  EXPECT_EQ(table[55], 0x0641);
  EXPECT_EQ(table[211], 0x9041);
  // Entries of the plain table, written out.
  EXPECT_EQ(table[0], 0x0000);
  EXPECT_EQ(table[1], 0xC0C1);
  EXPECT_EQ(table[17], 0x0CC0);
  EXPECT_EQ(table[19], 0xCD41);
  EXPECT_EQ(table[255], 0x4040);
}

TEST(LinkChecksum, Sum8WrapsAt256) {
  // The explicit length 18 keeps the zero bytes of the size field in the string. The sum is 1207,
  // and 1207 - 4 * 256 = 183 = B7h.
  EXPECT_EQ(sum8(std::string("\x01" "A" "Vextrion.HLP" "\x00\x04\x00\x00", 18)), 0xB7);
  EXPECT_EQ(sum8(std::string("\xFF\x02", 2)), 0x01);
}

TEST(LinkWaits, BySpeed) {
  struct Case { long speed; int door, terminal; };
  // Speed 0 gets the same short waits as a fast line.
  for (const Case c : {Case{300, 35, 15}, Case{1200, 20, 10}, Case{2400, 10, 7}, Case{9600, 5, 5}, Case{0, 5, 5}}) {
    EXPECT_EQ(doorReplySeconds(c.speed), c.door) << c.speed;
    EXPECT_EQ(terminalByteSeconds(c.speed), c.terminal) << c.speed;
  }
}

TEST(LinkNames, OnlyBareDosNamesAreAccepted) {
  // At most eight characters, then optionally one dot and up to three more.
  for (const char* good : {"Vextrion.HLP", "A", "VEXTRION", "X.1", "ab_c-d.e"}) EXPECT_TRUE(isBareFileName(good)) << good;
  for (const char* bad : {"", "../etc", "..", ".", ".HLP", "a/b", "a\\b", "C:AUTOEXEC", "TOOLONGNAME.HLP", "A.HLPX",
                          "A.B.C", "a b", "a\x01", "a*"})
    EXPECT_FALSE(isBareFileName(bad)) << bad;
  EXPECT_TRUE(isBareGameId("Vextrion"));
  // A game id takes no dot, since it becomes the stem of names such as Vextrion.12.
  EXPECT_FALSE(isBareGameId("Vex.trn"));
  EXPECT_FALSE(isBareGameId(""));
  EXPECT_FALSE(isBareGameId("../../x"));
}

TEST(LinkNames, BaseNameFromTheStatusTitle) {
  EXPECT_EQ(linkBaseName("Vextrion"), "Vextrion");
  // Blanks and punctuation go first and the cut to eight characters comes after, which leaves
  // "TheVexGa".
  EXPECT_EQ(linkBaseName("The Vex! Game, v.7/8\\"), "TheVexGa");
  EXPECT_EQ(linkBaseName("A.B"), "AB");
  EXPECT_EQ(linkBaseName(""), "");
}

TEST(RemoteMenuBlock, LayoutOffsets) {
  RemoteMenuBlock b;
  b.setFrameStyle(2);
  b.setTitle("Title");
  b.setItem(1, "One", 2);
  b.setItem(10, "Ten", 1);
  b.setValue(1, 0x1234);
  b.setValue(8, 0xABCD);
  b.setToggles(0x81);
  const auto& bytes = b.bytes();
  // One style byte, then eleven 33-byte slots (title and ten items, each a length and 32
  // characters) reach offset 364, where the types begin.
  ASSERT_EQ(bytes.size(), 427u);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[1], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[2]), 5), "Title");
  EXPECT_EQ(bytes[34], 3);  // item 1 at 1 + 33
  EXPECT_EQ(bytes[35], 'O');
  EXPECT_EQ(bytes[331], 3);  // item 10 at 1 + 330
  EXPECT_EQ(bytes[364], 2);  // type of item 1
  EXPECT_EQ(bytes[373], 1);  // type of item 10
  // Values are stored low byte first, value n at 408 + 2n.
  EXPECT_EQ(bytes[410], 0x34);
  EXPECT_EQ(bytes[411], 0x12);
  EXPECT_EQ(bytes[424], 0xCD);
  EXPECT_EQ(bytes[425], 0xAB);
  EXPECT_EQ(bytes[426], 0x81);
  // Items 2 to 9 are empty, so gaps do not end the count.
  EXPECT_EQ(b.lastItem(), 10);
  // A title longer than 32 characters is cut.
  b.setTitle(std::string(40, 'x'));
  EXPECT_EQ(b.bytes()[1], 32);
  EXPECT_EQ(b.title().size(), 32u);
}

TEST(RemoteMenuBlock, TheShipComputersMenus) {
  const RemoteMenuBlock prefs = preferencesMenu(true, false, true, true);
  EXPECT_EQ(prefs.title(), "Preferences");
  EXPECT_EQ(prefs.frameStyle(), 1);
  EXPECT_EQ(prefs.itemText(1), "Starbase report on docking.. ");
  EXPECT_EQ(prefs.itemText(4), "Hexidecimal mode............ ");
  EXPECT_EQ(prefs.itemType(3), 2);
  EXPECT_EQ(prefs.itemText(5), "");
  EXPECT_EQ(prefs.itemText(6), "DONE");
  EXPECT_EQ(prefs.itemType(6), 8);
  // Toggle n is bit n - 1: 1 + 4 + 8 = 0Dh.
  EXPECT_EQ(prefs.toggles(), 0x0D);
  EXPECT_EQ(prefs.lastItem(), 6);

  const uint16_t excluded[5] = {12, 0, 1999, 7, 300};
  const RemoteMenuBlock ex = sectorExcludesMenu(excluded);
  EXPECT_EQ(ex.title(), "Sector Excludes");
  EXPECT_EQ(ex.itemText(1), "Exclude #1 .... ");
  EXPECT_EQ(ex.itemText(5), "Exclude #5 .... ");
  EXPECT_EQ(ex.itemType(5), 14);
  EXPECT_EQ(ex.itemText(7), "DONE");
  EXPECT_EQ(ex.value(3), 1999);
  EXPECT_EQ(ex.lastItem(), 7);
}

}  // namespace
}  // namespace vx
