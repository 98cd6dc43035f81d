// Starbases: building, trading after docking, the transport and its list, the report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "holdings/Starbases.h"
#include "tests/holdings/PlanetTestSupport.h"

namespace vx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks building, trade, transport, the list and the report by calling them directly, without the
// menu. base() writes a record to the file and keeps a copy in bases; a test that edits the copy
// calls store() if the file is to show the change. After the command, the copy with the expected
// differences applied must equal the record in the file. A further base(n) overwrites bases[n],
// and references to it then show the new values.
class StarbaseTest : public PlanetTest {
 protected:
  StarbaseTest() { universe.general.starbaseCost = 200000; }

  // Starbase n in the sector, owned by owner, with the prices given.
  StarbaseRecord& base(int n, int sector, int owner, const std::string& name = "Hub") {
    StarbaseRecord b{};
    b.active = 1;
    b.name.set(name);
    b.owner = static_cast<uint8_t>(owner);
    b.class_ = 1;
    b.phasers = b.shields = 100;
    bases[n] = b;
    files.writeStarbase(n, b);
    // Sector 0 leaves the record in use but in no sector.
    if (sector != 0) universe.sectors[static_cast<size_t>(sector)].port = static_cast<int16_t>(kStarbasePortBase + n);
    return bases[n];
  }
  void store(int n) { files.writeStarbase(n, bases[n]); }
  StarbaseRecord onDisk(int n) { return files.readStarbase(n); }

  // Returns the raw bytes, so that the layout is checked without the record's own decoding. Record
  // n starts at n * kSize, counting a record 0, so the file must hold n + 1 records. A shorter
  // file gives an empty vector, and the comparison fails instead of reading past the end.
  std::vector<uint8_t> bytesOnDisk(int n) {
    const auto bytes = fs.get(kStarbasesFile);
    EXPECT_TRUE(bytes.has_value());
    if (!bytes || bytes->size() < static_cast<size_t>(n + 1) * StarbaseRecord::kSize) return {};
    const auto from = bytes->begin() + static_cast<std::ptrdiff_t>(n * StarbaseRecord::kSize);
    return std::vector<uint8_t>(from, from + static_cast<std::ptrdiff_t>(StarbaseRecord::kSize));
  }

  // Covers the whole transcript of the test; a later command is judged alone with mark() and
  // textSinceMark().
  std::string out() { return plainText(line.all()); }

  StarbaseRecord bases[kMaxStarbases + 1]{};
};

// ---- building ------------------------------------------------------------------------

TEST_F(StarbaseTest, BuildWritesTheNewRecordAndNamesItInTheSector) {
  // 250000 - 200000 leaves 50000, and the price goes to the revenue of company 1. Its starting
  // value of 5 shows that the 200000 is added and does not replace it.
  me.credits = 250000;
  universe.general.companies[1].revenue = 5;
  base(1, 0, 2);  // record 1 in use (in no sector): the new base takes record 2
  bool built = false;
  command([&](GameContext& c) { built = buildStarbase(c); },
          {{"Build one (Y/N) ? ", "y\r"}, {"name for the starbase: ", "Deep Nine\r"}});
  EXPECT_TRUE(built);
  EXPECT_THAT(out(), HasSubstr("Starbases cost 200000 credits. Build one (Y/N) ? y\n"
                               "Please enter a name for the starbase: "));
  EXPECT_THAT(out(), HasSubstr("Starbase created.\n"));
  EXPECT_EQ(me.credits, 50000);
  EXPECT_EQ(universe.general.companies[1].revenue, 200005);
  EXPECT_EQ(here().port, 10002);
  EXPECT_THAT(log(), HasSubstr("    Johnny made a starbase: Deep Nine\r\n"));
  // Bytes not set below must be 0. The name is a length byte followed by its text, and the phasers
  // are a four-byte number in bytes 91 to 94 with the lowest byte first.
  std::vector<uint8_t> expected(StarbaseRecord::kSize, 0);
  expected[0] = 1;                                          // active
  expected[1] = 9;                                          // name length
  for (int i = 0; i < 9; ++i) expected[2 + i] = static_cast<uint8_t>("Deep Nine"[i]);
  expected[88] = 1;                                         // class
  expected[89] = 1;                                         // owner
  expected[90] = 1;                                         // the byte set on building
  expected[91] = 100;                                       // phasers
  expected[95] = 100;                                       // shields
  expected[114] = 1;                                        // planetaryProtection
  EXPECT_EQ(bytesOnDisk(2), expected);
}

// Credits, port and revenue must survive four refusals. 199999 is one credit short of the cost.
// The full case comes last because it fills records 1 to kMaxStarbases and they stay in the file.
// It is refused after the player has said Y, so no charge may be made before a free record is
// found.
TEST_F(StarbaseTest, BuildRefusalsChargeNothing) {
  struct Case {
    const char* what;
    int32_t credits;
    bool full;
    int port;
    const char* reply;
    const char* text;
  };
  const Case cases[] = {
      {"port", 900000, false, 11, "", "There is already a port, outpost or starbase here.\n"},
      {"poor", 199999, false, 0, "", "Starbases require 200000 credits to build. You do not have enough.\n"},
      {"no", 900000, false, 0, "N\r", "Starbases cost 200000 credits. Build one (Y/N) ? N\n"},
      {"full", 900000, true, 0, "Y\r",
       "Sorry, but the federation does not want to sponser any more starbase-building.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    me.credits = c.credits;
    here().port = static_cast<int16_t>(c.port);
    if (c.full)
      for (int n = 1; n <= kMaxStarbases; ++n) base(n, 0, 2);
    mark();
    // An empty reply marks a case that is refused before the question is asked.
    if (*c.reply) after("(Y/N) ? ", c.reply);
    auto cx = ctx();
    EXPECT_FALSE(buildStarbase(cx));
    EXPECT_THAT(textSinceMark(), HasSubstr(c.text));
    EXPECT_EQ(me.credits, c.credits);
    EXPECT_EQ(here().port, c.port);
    EXPECT_EQ(universe.general.companies[1].revenue, 0);
  }
}

// ---- trading -------------------------------------------------------------------------

TEST_F(StarbaseTest, TradingShowsTheBoardAndStoresPricesOfZeroAsOne) {
  // A price of 0 counts as 1, so 40 credits buy up to 40 ore. Organics at 4 give 40 / 4 = 10, but
  // the ship has none and is not asked. Enter takes the amount in brackets: 10 ore for 10 credits,
  // which also empties the holds to 25. The 7 equipment then cost 7. The player ends with 100 + 10
  // - 7 = 103, the base with 40 - 10 + 7 = 37.
  StarbaseRecord& b = base(3, kHere, 2, "Hub");
  b.class_ = 1;  // sells equipment, buys ore and organics
  b.credits = 40;
  b.eqp = 7;
  b.orgPrice = 4;
  store(3);
  me.cargoOre = 10;
  me.credits = 100;
  command(starbaseCommerce, {{"want to sell [ 10 ] ?", "\r"},
                             {"Do you accept ? ", "Y\r"},
                             {"want to buy [ 7 ] ?", "7\r"},
                             {"Do you accept ? ", "Y\r"}});
  EXPECT_THAT(out(), HasSubstr("Welcome to Hub! Owned and operated by Janey.\n\n"
                               " Items     Status    # units  In holds\n"
                               " =====     ======    =======  ========\n"
                               "Ore....... Buying        40       10\n"
                               "Organics.. Buying        10        0\n"
                               "Equipment. Selling        7        0\n\n"
                               "You have 100 credits and 15 empty cargo holds.\n\n"
                               "We are buying up to 40. You have 10 in your holds.\n"
                               "How many holds of ore do you want to sell [ 10 ] ?\n"
                               "We'll buy them for 10 credits.\n"
                               "Do you accept ? Y\n"
                               "We are selling up to 7. You have 25 empty holds.\n"
                               "How many holds of equipment do you want to buy [ 7 ] ?7\n"
                               "We'll sell them for 7 credits.\n"
                               "Do you accept ? Y\n"));
  EXPECT_EQ(me.cargoOre, 0);
  EXPECT_EQ(me.cargoEqp, 7);
  EXPECT_EQ(me.credits, 103);
  StarbaseRecord want = bases[3];
  want.orePrice = 1;
  want.eqpPrice = 1;
  want.ore = 10;
  want.eqp = 0;
  want.credits = 37;
  EXPECT_EQ(onDisk(3), want);
}

// The offer of 5 is the smaller of the 8 units in the holds and the 500 / 100 = 5 the base can pay
// for. 20 breaks both limits and draws both messages, 6 breaks one, and -3 ends the question
// without a deal. The zero prices of the other goods are stored as 1 although nothing was traded.
TEST_F(StarbaseTest, TooLargeAnAmountGetsBothRefusalsAndTheQuestionAgain) {
  StarbaseRecord& b = base(3, kHere, 2);
  b.class_ = 6;  // buys everything
  b.orePrice = 100;
  b.credits = 500;  // buys up to 5
  store(3);
  me.cargoOre = 8;
  command(starbaseCommerce, {{"sell [ 5 ] ?", "20\r"}, {"sell [ 5 ] ?", "6\r"}, {"sell [ 5 ] ?", "-3\r"}});
  EXPECT_THAT(out(), HasSubstr("sell [ 5 ] ?20\nYou don't have that much.\nWe aren't buying that many.\n"
                               "How many holds of ore do you want to sell [ 5 ] ?6\nWe aren't buying that many.\n"
                               "How many holds of ore do you want to sell [ 5 ] ?-3\n"));
  EXPECT_THAT(out(), Not(HasSubstr("We'll buy")));
  EXPECT_EQ(me.cargoOre, 8);
  StarbaseRecord want = bases[3];
  want.orgPrice = want.eqpPrice = 1;
  EXPECT_EQ(onDisk(3), want);
}

// 20 units at 5000 make 100000, more than 16 bits can hold, so the text, the player and the base
// must all carry the full sum.
TEST_F(StarbaseTest, ADealOfAHundredThousandIsShownAndChargedInFull) {
  StarbaseRecord& b = base(3, kHere, 2);
  b.class_ = 5;  // sells everything
  b.ore = 20;
  b.orePrice = 5000;
  store(3);
  me.credits = 150000;
  command(starbaseCommerce, {{"buy [ 20 ] ?", "\r"}, {"Do you accept ? ", "Y\r"}});
  EXPECT_THAT(out(), HasSubstr("We'll sell them for 100000 credits.\n"));
  EXPECT_EQ(me.credits, 50000);
  EXPECT_EQ(me.cargoOre, 20);
  EXPECT_EQ(onDisk(3).credits, 100000);
  EXPECT_EQ(onDisk(3).ore, 0);
}

// Prices of 3 leave the rule that turns 0 into 1 nothing to change. With class 7 the board shows
// dashes and the ore in the holds is not asked about. With class 6 the base could pay for 100 / 3
// = 33 units, so the offer is the 5 in the holds, for 15 credits, and N leaves cargo and record
// alone.
TEST_F(StarbaseTest, ADeclinedDealChangesNothingButTheStoredPrices) {
  StarbaseRecord& b = base(3, kHere, 2);
  b.class_ = 7;  // not trading: nothing offered
  b.orePrice = 3;
  b.orgPrice = 3;
  b.eqpPrice = 3;
  store(3);
  me.cargoOre = 5;
  command(starbaseCommerce, {});
  EXPECT_THAT(out(), HasSubstr("Ore....... -------        0        5\n"));
  EXPECT_THAT(out(), Not(HasSubstr("We are")));
  EXPECT_EQ(onDisk(3), bases[3]);

  b.class_ = 6;
  b.credits = 100;
  store(3);
  mark();
  command(starbaseCommerce, {{"sell [ 5 ] ?", "\r"}, {"Do you accept ? ", "N\r"}});
  EXPECT_THAT(textSinceMark(), HasSubstr("We'll buy them for 15 credits.\nDo you accept ? N\n"));
  EXPECT_EQ(me.cargoOre, 5);
  EXPECT_EQ(onDisk(3), bases[3]);
}

// ---- transport -----------------------------------------------------------------------

TEST_F(StarbaseTest, TransportOutsideABaseNeedsATeleporter) {
  // The value 99 must be replaced by 0, which means that the ship goes nowhere. The sector has no
  // starbase, so the call with false stops before the question, while the call with true reaches
  // the prompt.
  uint16_t to = 99;
  command([&](GameContext& c) { to = starbaseTransport(c, false); }, {});
  EXPECT_EQ(to, 0);
  EXPECT_THAT(out(), HasSubstr("<Transport>\n\nTransportation can only be invoked when there is a starbase in the\n"
                               "sector.\n"));
  to = 99;
  command([&](GameContext& c) { to = starbaseTransport(c, true); }, {{"Q=Quit) ? ", "q\r"}});
  EXPECT_EQ(to, 0);
  EXPECT_THAT(out(), HasSubstr("? q\n<Abort>\n"));
}

// A refusal returns to the question, so one call walks through all of them. abc gets no message,
// 201 is over the range and 9 has no record. Prices of 64000 and 40000 exceed the 35000 credits,
// and base 4 lies in no sector. Base 5 has the same price as base 2, but the player owns it and
// pays with a turn alone. No record may change.
TEST_F(StarbaseTest, TransportRefusalsAndTheTeamsFreeRide) {
  base(1, kHere, 1, "Home");
  StarbaseRecord& shut = base(2, 17, 2, "Shut");
  shut.transportPrice = 64000;
  store(2);
  StarbaseRecord& dear = base(3, 18, 2, "Dear");
  dear.transportPrice = 40000;
  store(3);
  base(4, 0, 2, "Lost");
  StarbaseRecord& mine = base(5, 19, 1, "Mine");
  mine.transportPrice = 64000;
  store(5);
  me.credits = 35000;
  uint16_t to = 0;
  command([&](GameContext& c) { to = starbaseTransport(c, false); },
          {{"Q=Quit) ? ", "abc\r"},
           {"Q=Quit) ? ", "201\r"},
           {"Q=Quit) ? ", "9\r"},
           {"Q=Quit) ? ", "2\r"},
           {"Q=Quit) ? ", "3\r"},
           {"Q=Quit) ? ", "4\r"},
           {"Q=Quit) ? ", "5\r"}});
  EXPECT_THAT(out(), HasSubstr("? abc\nTransport to which starbase (0-200, ?=List, Q=Quit) ? 201\n"
                               "That is an invalid number !\n"));
  EXPECT_THAT(out(), HasSubstr("? 9\nThat is an invalid number !\n"));
  EXPECT_THAT(out(), HasSubstr("? 2\nYou don't have enough credits !\n"));
  EXPECT_THAT(out(), HasSubstr("? 3\nYou don't have enough credits !\n"));
  EXPECT_THAT(out(), HasSubstr("? 4\nSorry, but that starbase seems to be in no-mans land.\n"));
  EXPECT_THAT(out(), HasSubstr("? 5\nOne turn deducted.\n"));
  EXPECT_EQ(to, 19);
  EXPECT_EQ(me.credits, 35000);
  EXPECT_EQ(me.turnsLeft, universe.general.turnsPerDay - 1);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(onDisk(n), bases[n]) << n;
}

// The fare goes to the base travelled to: the player has 35000 - 300 and base 2 has 10 + 300 =
// 310. Answer 0 is the office, which costs a turn as well. With no turns left both destinations
// are refused, and Q then gives 0.
TEST_F(StarbaseTest, AStrangerPaysTheBaseAndTheOfficeCostsATurn) {
  base(1, kHere, 1, "Home");
  StarbaseRecord& toll = base(2, 17, 2, "Toll");
  toll.transportPrice = 300;
  toll.credits = 10;
  store(2);
  uint16_t to = 0;
  command([&](GameContext& c) { to = starbaseTransport(c, false); }, {{"Q=Quit) ? ", "2\r"}});
  EXPECT_EQ(to, 17);
  EXPECT_EQ(me.credits, 35000 - 300);
  StarbaseRecord want = bases[2];
  want.credits = 310;
  EXPECT_EQ(onDisk(2), want);

  command([&](GameContext& c) { to = starbaseTransport(c, false); }, {{"Q=Quit) ? ", "0\r"}});
  EXPECT_EQ(to, 5);  // the sector of port 5
  EXPECT_EQ(me.turnsLeft, universe.general.turnsPerDay - 2);

  me.turnsLeft = 0;
  mark();
  command([&](GameContext& c) { to = starbaseTransport(c, false); },
          {{"Q=Quit) ? ", "0\r"}, {"Q=Quit) ? ", "2\r"}, {"Q=Quit) ? ", "Q\r"}});
  EXPECT_EQ(to, 0);
  EXPECT_EQ(count(textSinceMark(), "You have no turns left!\n"), 2u);
}

TEST_F(StarbaseTest, TheListShowsTheOfficeAndTheOpenBases) {
  base(1, kHere, 1, "Home");
  StarbaseRecord& shut = base(2, 17, 2, "Shut");
  shut.transportPrice = 64000;
  store(2);
  StarbaseRecord& toll = base(3, 0, 2, "A starbase with a very long name");
  toll.transportPrice = 250;
  store(3);
  StarbaseRecord& mine = base(4, 19, 1, "Mine");
  mine.transportPrice = 64000;
  store(4);
  command([](GameContext& c) { listStarbases(c); }, {});
  const std::string office = "  0  " + port(5).name.str();
  EXPECT_THAT(out(), HasSubstr("<list starbases>\n\n"
                               "Num  Name                       Sector  Owner                 Price\n"
                               "===  =========================  ======  ====================  =====\n"));
  // The name of port 5 comes from the shared test universe, so its padding to 25 columns is worked
  // out here.
  EXPECT_THAT(out(), HasSubstr(office + std::string(25 - port(5).name.str().size(), ' ') +
                               "       5  The Federation            0\n"
                               "  1  Home                           15  Johnny                    0\n"
                               "  3  A starbase with a very lo     ???  Janey                   250\n"
                               "  4  Mine                           19  Johnny                    0\n"));
  EXPECT_THAT(out(), Not(HasSubstr("Shut")));
  EXPECT_EQ(link.screens, std::vector<int>{97});
}

// ---- report --------------------------------------------------------------------------

TEST_F(StarbaseTest, TheReportShowsStocksProductionAndDockedShips) {
  // The fields set below are not stored in the file, so the report must show the record it is
  // handed.
  StarbaseRecord& b = base(1, kHere, 1, "Home");
  b.class_ = 5;
  b.credits = 1234;
  b.ore = 10;
  b.orePrice = 3;
  b.oreProduction = 40000;  // R = 2 x round(0 + 0 + 10000) = 20000
  b.oreInc = 7;
  b.fighters = 55;
  b.mines = 6;
  b.minesMadeToday = 2;
  b.cloaks = 3;
  b.transportPrice = 64000;
  b.plasma = 9;
  // The port number of base 1 as a ship's sector means docked there.
  rival.sector = 10001;
  command([&](GameContext& c) { starbaseReport(c, 1, b); }, {});
  EXPECT_EQ(out(),
            "Starbase: Home, Selling: All (Cloaking available but DISABLED)\n"
            "Credits: 1234\n"
            "Item       Amount       Price      Production      Inc Bank\n"
            "Ore        10           3           40000             7\n"
            "Organics   0           0               0             0\n"
            "Equipment  0           0               0             0\n"
            " Item          Amount  Production  Item          Amount    Production\n"
            " ====          ======  ==========  ====          ======    ==========\n"
            " Phaser....        100        ---- Stuns.....          0             2\n"
            " Shields...        100        ---- Cloaks....          3             6\n"
            " Fighters..         55        4000 Pulsars...          0           1\n"
            " Mines.....          6           2 Kryptons..          0           0\n"
            "Transportation price: 64000        Plasma Energy: 9\n"
            "Ships docked: \n"
            "   Janey with 200 fighters.\n");
  // Three cloaks give 30% once active; before this the same three were reported as disabled.
  b.cloakActive = 1;
  mark();
  command([&](GameContext& c) { starbaseReport(c, 1, b); }, {});
  EXPECT_THAT(textSinceMark(), HasSubstr("Starbase: Home, Selling: All (Cloaked 30%)\n"));
}

}  // namespace
}  // namespace vx::test
