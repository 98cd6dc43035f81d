/*
 * Checks how parseGameKeys turns the text of a control file into game settings. Lines are handled
 * in order, and a result carries either ok with the keys or the text of the offending line in
 * badLine. Unknown keys are skipped and missing ones keep their defaults. The Cabal base is
 * checked on its own line and again against the final universe size, so the order of lines
 * matters. An optional second argument gives the sector count of an existing universe, which then
 * replaces NUMSECTORS in that check.
 */
#include <gtest/gtest.h>

#include "data/StartUpControl.h"

namespace vx {
namespace {

TEST(GameKeys, DefaultsWithoutGameLines) {
  ControlFileReading r = parseGameKeys("BBSTYPE DOOR32\r\nSTATUS ON\r\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.keys.maxSession, 0);
  EXPECT_EQ(r.keys.waitTime, 0);
  EXPECT_EQ(r.keys.cabalBase, 1137);
  EXPECT_EQ(r.keys.numSectors, 2000);
  EXPECT_EQ(r.keys.deadEnd, 0);
}

TEST(GameKeys, ReadsEveryKeyWithSpacesAndCase) {
  ControlFileReading r = parseGameKeys(
      "   maxsession    45   trailing words\n"
      "WaitTime 30\n"
      "NUMSECTORS 3000\n"
      "CABALBASE 2999\n"
      "DEADEND 12\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.keys.maxSession, 45);
  EXPECT_EQ(r.keys.waitTime, 30);
  EXPECT_EQ(r.keys.numSectors, 3000);
  EXPECT_EQ(r.keys.cabalBase, 2999);
  EXPECT_EQ(r.keys.deadEnd, 12);
}

TEST(GameKeys, CommentsAndOddLines) {
  // None of the NUMSECTORS lines may take effect, so the default of 2000 stands. An unreadable
  // MAXSESSION becomes 0 and does not make the reading fail.
  ControlFileReading r = parseGameKeys(
      ";NUMSECTORS 9999\n"
      " ;NUMSECTORS 9999\n"
      "  ;NUMSECTORS 9999\n"  // key ";NUMSECTORS": no key, ignored
      "\n"
      "NUMSECTORS\t600\n"     // a tab is part of the word: no key
      "MAXSESSION many\n");   // not a number: 0
  ASSERT_TRUE(r.ok) << r.badLine;
  EXPECT_EQ(r.keys.numSectors, 2000);
  EXPECT_EQ(r.keys.maxSession, 0);
}

TEST(GameKeys, GroupGrantNumbersDefaultAndAreSettings) {
  const GroupGrantNumbers d = parseGameKeys("").keys.groupGrants;
  EXPECT_EQ(31650, d.armFirst);
  EXPECT_EQ(50914, d.armFirstAlso);
  EXPECT_EQ(60382, d.armSecond);
  EXPECT_EQ(3172, d.holds);
  EXPECT_EQ(4086, d.mines);
  EXPECT_EQ(6810, d.mine);
  EXPECT_EQ(5817, d.fighters);
  EXPECT_EQ(9462, d.credits);
  EXPECT_EQ(6024, d.fighters10k);
  EXPECT_EQ(7326, d.fighters100k);

  // A grant number outside its range never refuses the file: 65536, -5 and "many" all become 0,
  // while 65535 is still accepted.
  ControlFileReading r = parseGameKeys(
      "GRANTFIRSTA 1234\r\ngrantfirstb 0\r\nGRANTSECOND 65536\r\nGRANTHOLDS -5\r\nGRANTMINES many\r\n"
      "GRANTMINE 65535\r\nGRANTFIGHTERS 1\r\nGRANTCREDITS 2\r\nGRANTFIGHTERS10K 3\r\nGRANTFIGHTERS100K 4\r\n");
  ASSERT_TRUE(r.ok) << r.badLine;
  const GroupGrantNumbers& g = r.keys.groupGrants;
  EXPECT_EQ(1234, g.armFirst);
  EXPECT_EQ(0, g.armFirstAlso);  // 0 and every value outside 1..65535 switch a number off
  EXPECT_EQ(0, g.armSecond);
  EXPECT_EQ(0, g.holds);
  EXPECT_EQ(0, g.mines);
  EXPECT_EQ(65535, g.mine);
  EXPECT_EQ(1, g.fighters);
  EXPECT_EQ(2, g.credits);
  EXPECT_EQ(3, g.fighters10k);
  EXPECT_EQ(4, g.fighters100k);
}

TEST(GameKeys, CabalBaseCheckedAgainstSectorsOnItsLine) {
  // On its line the base is compared with the sector count known so far, still the default 2000,
  // so 2500 is refused even though 3000 follows.
  ControlFileReading before = parseGameKeys("CABALBASE 2500\nNUMSECTORS 3000\n");
  EXPECT_FALSE(before.ok);
  EXPECT_EQ(before.badLine, "CABALBASE 2500");
  ControlFileReading after = parseGameKeys("NUMSECTORS 3000\nCABALBASE 2500\n");
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(after.keys.cabalBase, 2500);
}

TEST(GameKeys, RefusedValues) {
  struct Case {
    const char* text;
    const char* badLine;
  };
  const Case cases[] = {
      {"NUMSECTORS 499\n", "NUMSECTORS 499"},
      {"NUMSECTORS 5001\n", "NUMSECTORS 5001"},
      {"NUMSECTORS lots\n", "NUMSECTORS lots"},
      {"DEADEND 501\n", "DEADEND 501"},
      {"DEADEND -1\n", "DEADEND -1"},
      {"CABALBASE 0\n", "CABALBASE 0"},
      {"CABALBASE 1\n", "CABALBASE 1"},  // Earth's sector
      {"CABALBASE 2001\n", "CABALBASE 2001"},
      // Accepted on its line, but the universe that is made is smaller.
      {"CABALBASE 1800\r\nNUMSECTORS 1000\r\n", "CABALBASE 1800"},
  };
  for (const Case& c : cases) {
    ControlFileReading r = parseGameKeys(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    // badLine holds the line without its line ending. In the last case it names the CABALBASE
    // line, although the conflict only arises with the NUMSECTORS line after it.
    EXPECT_EQ(r.badLine, c.badLine) << c.text;
  }
}

TEST(GameKeys, ExistingSectorFileDecidesTheCabalRange) {
  // A 1000-sector universe exists: NUMSECTORS no longer matters for the check.
  EXPECT_FALSE(parseGameKeys("CABALBASE 1500\n", 1000).ok);
  EXPECT_TRUE(parseGameKeys("CABALBASE 1000\n", 1000).ok);
  // 900 is above the 500 in the text but within the existing 1000 sectors, so it is accepted.
  EXPECT_TRUE(parseGameKeys("NUMSECTORS 500\nCABALBASE 900\n", 1000).ok);
}

TEST(GameKeys, DefaultCabalBaseFitsSmallUniverses) {
  // The default scales as sectors x 1137 / 2000, rounded down, and stops at 1137: 500 gives 284.25
  // and so 284, 700 gives 397.95 and so 397, and 5000 stays at 1137.
  EXPECT_EQ(parseGameKeys("NUMSECTORS 500\n").keys.cabalBase, 284);
  EXPECT_EQ(parseGameKeys("NUMSECTORS 1000\n").keys.cabalBase, 568);
  EXPECT_EQ(parseGameKeys("NUMSECTORS 5000\n").keys.cabalBase, 1137);
  EXPECT_EQ(parseGameKeys("", 700).keys.cabalBase, 397);
}

}  // namespace
}  // namespace vx
