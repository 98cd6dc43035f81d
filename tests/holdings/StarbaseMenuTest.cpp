// The starbase maintenance menu: entry (building, strangers), transfers, banks, weapons,
// prices, class, log-off; the record on disk after each command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "combat/Devices.h"
#include "game/Login.h"
#include "game/Trading.h"
#include "holdings/Starbases.h"
#include "tests/holdings/PlanetTestSupport.h"

namespace vx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Drives the starbase maintenance menu with scripted answers and judges it by the text, the player
// and the record read back from the file. Base 1, owned by the current player, is in place before
// a test body starts. The game never sees b itself, so a test that changes b must call put()
// before the command runs. Most checks compare a copy of b, with the expected changes applied,
// against the whole record, so a stray write to another field fails too.
constexpr const char* kPrompt = "Starbase command (?=Help) ? ";

class StarbaseMenuTest : public PlanetTest {
 protected:
  StarbaseMenuTest() {
    universe.general.starbaseCost = 200000;
    universe.general.maxMines = 1000;
    session.starbaseReportOnDock = false;
    b.active = 1;
    b.name.set("Hub");
    b.owner = 1;
    b.class_ = 1;
    b.phasers = b.shields = 100;
    put();
    // Port number 10000 + n stands for starbase n, so this places record 1 in the current sector.
    here().port = 10001;
  }
  void put() { files.writeStarbase(1, b); }
  StarbaseRecord disk() { return files.readStarbase(1); }

  // The menu with the commands and their answers, then Q.
  void menu(Script script) {
    // The closing Q lets the menu return. A test whose last command leaves the menu by itself
    // calls command() directly instead.
    script.push_back({kPrompt, "Q\r"});
    mark();
    command(starbaseMaintenance, script);
  }
  std::string out() { return textSinceMark(); }

  StarbaseRecord b{};
};

TEST_F(StarbaseMenuTest, UInASectorWithoutAPortOffersToBuild) {
  here().port = 0;
  me.credits = 100;
  menu({});
  EXPECT_THAT(out(), HasSubstr("<Starbase Maintenance>\nStarbases require 200000 credits to build."));
  EXPECT_THAT(out(), Not(HasSubstr(kPrompt)));
}

// The question is declined, then accepted with a lost invasion, then with a won one. The hook
// leaves owner 2 on disk, so its return value alone decides whether the menu opens.
TEST_F(StarbaseMenuTest, AStrangerMustInvadeFirst) {
  b.owner = 2;
  put();
  mark();
  command(starbaseMaintenance, {{"invade it (Y/N) ? ", "N\r"}});
  EXPECT_THAT(out(), HasSubstr("This starbase does not belong to you or your team!\n"
                               "Do you want to invade it (Y/N) ? N\n"));
  EXPECT_THAT(out(), Not(HasSubstr(kPrompt)));

  int invaded = 0;
  session.holdings.invadeStarbase = [&](GameContext&, int n) {
    invaded = n;
    return false;
  };
  mark();
  command(starbaseMaintenance, {{"invade it (Y/N) ? ", "y\r"}});
  EXPECT_EQ(invaded, 1);
  EXPECT_THAT(out(), Not(HasSubstr(kPrompt)));

  session.holdings.invadeStarbase = [&](GameContext&, int) { return true; };
  menu({{"invade it (Y/N) ? ", "Y\r"}});
  EXPECT_THAT(out(), HasSubstr(kPrompt));
  EXPECT_EQ(link.codes.back(), 21);
}

// Four figures are reported with one draw each. A draw of 10 out of a spread of 20 is the midpoint
// and leaves 3000, 40, 100 and 100 unchanged. Declining the invasion does not suppress the report.
TEST_F(StarbaseMenuTest, AStrangersEarlyWarningSensorReadsTheDefences) {
  b.owner = 2;
  b.cloaks = 1;  // spread 15 + 5
  b.fighters = 3000;
  b.mines = 40;
  put();
  me.deviceType[1] = kEarlyWarningSensor;
  for (int i = 0; i < 4; ++i) random.add(20, 10);  // the middle of the spread: exact figures
  mark();
  command(starbaseMaintenance, {{"invade it (Y/N) ? ", "N\r"}});
  EXPECT_THAT(out(), HasSubstr("Starbase cloaking is interfering with the sensor.\n"
                               "EWS device reports: 3000 fighters, 40 mines, 100 phasers, 100 shields.\n"));
}

// The number typed is what stays on the ship, out of ship and base together; the rest goes to the
// base. Credits: 1000 + 50 = 1050, so 2000 is refused and 900 leaves 150. Mines: keeping 0 would
// put 1500 in a base that holds 1000, while keeping 500 fills it exactly. A refusal returns to the
// menu, so the command is given again. The reply x counts as 0 and moves all 3 pulsar bombs.
TEST_F(StarbaseMenuTest, TransfersOfCargoCreditsFightersMinesAndPulsars) {
  me.cargoOre = 10;
  me.cargoOrg = 5;
  me.credits = 1000;
  me.mines = 1500;
  me.pulsarBombs = 3;
  b.credits = 50;
  put();
  menu({{kPrompt, "1\r"}, {"keep how many on ship ? ", "21\r"},   // 21 + 5 organics > 25 holds
        {kPrompt, "1\r"}, {"keep how many on ship ? ", "-1\r"},   // negative: too much
        {kPrompt, "1\r"}, {"keep how many on ship ? ", "4\r"},
        {kPrompt, "4\r"}, {"keep how many on ship ? ", "2000\r"},
        {kPrompt, "4\r"}, {"keep how many on ship ? ", "900\r"},
        {kPrompt, "6\r"}, {"keep how many on ship ? ", "0\r"},
        {kPrompt, "6\r"}, {"keep how many on ship ? ", "500\r"},
        {kPrompt, "7\r"}, {"keep how many on ship ? ", "x\r"}});
  EXPECT_THAT(out(), HasSubstr("<Transfer Ore>\n10 units of ore available, keep how many on ship ? 21\n"
                               "You do not have enough holds to take that much !\n"));
  EXPECT_THAT(out(), HasSubstr("ship ? -1\nYou do not have enough holds to take that much !\n"));
  EXPECT_THAT(out(), HasSubstr("<Transfer Credits>\n1050 credits available, keep how many on ship ? 2000\n"
                               "There isn't that much available !\n"));
  EXPECT_THAT(out(), HasSubstr("<Transfer Mines>\n1500 mines available, keep how many on ship ? 0\n"
                               "Starbases can only hold a maximum of 1000 mines.\n"));
  EXPECT_THAT(out(), HasSubstr("<Transfer Pulsars>\n3 pulsar bombs available, keep how many on ship ? x\n"));
  EXPECT_EQ(me.cargoOre, 4);
  EXPECT_EQ(me.credits, 900);
  EXPECT_EQ(me.mines, 500);
  EXPECT_EQ(me.pulsarBombs, 0);
  StarbaseRecord want = b;
  want.ore = 6;
  want.credits = 150;
  want.mines = 1000;
  want.pulsars = 3;
  EXPECT_EQ(disk(), want);
}

// The number typed becomes the content of the bank, drawn from stock and bank together. Ore:
// 2600000 is there but over the cap, and 2500000 leaves 500000. Organics: 4 + 6 = 10, so 11 is
// refused and 3 leaves 7. A refused amount is asked again for the same goods, and -5 changes
// nothing.
TEST_F(StarbaseMenuTest, IncreaseBanksAreHeldTo2500000) {
  b.ore = 3000000;
  b.org = 4;
  b.orgInc = 6;
  put();
  menu({{kPrompt, "I\r"},
        {"increase bank ? ", "2600000\r"},
        {"increase bank ? ", "2500000\r"},
        {"increase bank ? ", "11\r"},
        {"increase bank ? ", "3\r"},
        {"increase bank ? ", "-5\r"}});
  EXPECT_THAT(out(), HasSubstr("You have 3000000 units of ore available.\n"
                               "How many units go into the increase bank ? 2600000\n"
                               "No more than 2500000 ! \n"));
  EXPECT_THAT(out(), HasSubstr("You have 10 units of organics available.\n"
                               "How many units go into the increase bank ? 11\n"
                               "You don't have that many units available !\n"));
  EXPECT_THAT(out(), HasSubstr("You have 0 units of equipment available.\n"));
  StarbaseRecord want = b;
  want.ore = 500000;
  want.oreInc = 2500000;
  want.org = 7;
  want.orgInc = 3;
  EXPECT_EQ(disk(), want);
}

// The base's own credits set the limit: 7500 / 75 = 100 points, so 101 is refused. 40 shield
// points cost 3000 and leave 4500, which pays for exactly 4500 / 125 = 36 phasers.
TEST_F(StarbaseMenuTest, ShieldsAndPhasersAreBoughtWithTheBasesCredits) {
  b.credits = 7500;
  put();
  menu({{kPrompt, "S\r"}, {"want to add ? ", "101\r"},
        {kPrompt, "S\r"}, {"want to add ? ", "40\r"},
        {kPrompt, "W\r"}, {"want to add ? ", "36\r"}});
  EXPECT_THAT(out(), HasSubstr("<Increase Shields>\n\nYou can increase shields up to 100 points at 75 credits/point.\n"
                               "How many points do you want to add ? 101\nYou can't afford that many !\n"));
  EXPECT_THAT(out(), HasSubstr("You can increase phasers up to 36 points at 125 credits/point.\n"
                               "How many points do you want to add ? 36\nPhasers increased.\n"));
  StarbaseRecord want = b;
  want.shields = 140;
  want.phasers = 136;
  want.credits = 0;
  EXPECT_EQ(disk(), want);
}

// Goods prices are brought to the nearest limit, 99999 to 32767 and -4 to 0, whereas the transport
// price takes 64000 as it is. The answers 4 and 9 end with class 5 on disk, so the number typed is
// not itself the class.
TEST_F(StarbaseMenuTest, PricesAndClass) {
  menu({{kPrompt, "P\r"},
        {"unit of ore ? ", "12\r"},
        {"unit of organics ? ", "99999\r"},
        {"unit of equipment ? ", "-4\r"},
        {"Transportation price ? ", "64000\r"},
        {kPrompt, "C\r"}, {"No trading ? ", "4\r"},
        {kPrompt, "C\r"}, {"No trading ? ", "9\r"}});
  StarbaseRecord want = b;
  want.orePrice = 12;
  want.orgPrice = 32767;
  want.eqpPrice = 0;
  want.transportPrice = 64000;
  want.class_ = 5;
  EXPECT_EQ(disk(), want);
}

// N returns to the prompt. After Y the ship's sector is the port number of the base, 10001, which
// marks it as docked there, and the record of the base stays as it was.
TEST_F(StarbaseMenuTest, LoggingOffInTheBaseEndsTheCall) {
  mark();
  command(starbaseMaintenance, {{kPrompt, "L\r"}, {"(Y/N) ? ", "N\r"}, {kPrompt, "L\r"}, {"(Y/N) ? ", "Y\r"}});
  EXPECT_THAT(textSinceMark(), HasSubstr("<Log off>\n\nLog off in the starbase (Y/N) ? N\n"));
  EXPECT_TRUE(session.endRequested);
  EXPECT_EQ(me.sector, 10001);
  EXPECT_EQ(session.currentSector, 10001);
  EXPECT_EQ(disk(), b);
}

TEST_F(StarbaseMenuTest, TheReportOnEntryAndTheHelp) {
  session.starbaseReportOnDock = true;
  menu({{kPrompt, "?\r"}});
  EXPECT_THAT(out(), HasSubstr("<Starbase Maintenance>\nStarbase: Hub, Selling: Equ\nCredits: 0\n"));
  EXPECT_THAT(out(), HasSubstr("    [1] Transfer ore          [D] Starbase Defenses     [V] View Starbase\n"));
  EXPECT_THAT(out(), HasSubstr("    [Z] Device Transfer\n"));
  EXPECT_EQ(link.screens, std::vector<int>{99});
}

}  // namespace
}  // namespace vx::test

namespace vx::test {
namespace {

// The game's own call sites reach the starbase through the installed hooks.
TEST_F(StarbaseMenuTest, DockingTradesAndResumingOpensTheMenu) {
  // The base has neither equipment nor credits and the ship no cargo, so the trade after docking
  // has nothing to ask and the script is empty.
  installStarbaseHooks(session.holdings);
  mark();
  command(portCommand, {});
  EXPECT_THAT(out(), HasSubstr("Docking, One turn deducted.\n\nTime left: "));
  EXPECT_THAT(out(), HasSubstr("Welcome to Hub! Owned and operated by Johnny.\n"));

  // This is the state that logging off in the base leaves behind; resuming must find the real
  // sector again.
  session.currentSector = 10001;
  mark();
  command(resumePlacement, {{kPrompt, "Q\r"}});
  EXPECT_EQ(session.currentSector, kHere);
  EXPECT_THAT(out(), HasSubstr("<Starbase Maintenance>\n"));
  EXPECT_THAT(out(), HasSubstr(kPrompt));
}

}  // namespace
}  // namespace vx::test

namespace vx::test {
namespace {

// Ore is moved first so that base 1 has a change which must be on disk after the ship has left.
// The ride to the player's own base costs one turn and leaves record 2 alone. No Q follows, since
// the transport closes the menu.
TEST_F(StarbaseMenuTest, TheBaseTransportMovesTheShipAndEndsTheMenu) {
  StarbaseRecord other = b;
  other.name.set("Far");
  files.writeStarbase(2, other);
  universe.sectors[17].port = 10002;
  me.cargoOre = 3;
  mark();
  command(starbaseMaintenance,
          {{kPrompt, "1\r"}, {"keep how many on ship ? ", "0\r"}, {kPrompt, "M\r"}, {"Q=Quit) ? ", "2\r"}});
  EXPECT_THAT(out(), HasSubstr("<Transport>\n"));
  EXPECT_EQ(session.currentSector, 17);
  EXPECT_EQ(me.turnsLeft, universe.general.turnsPerDay - 1);
  StarbaseRecord want = b;
  want.ore = 3;
  EXPECT_EQ(disk(), want);
  EXPECT_EQ(files.readStarbase(2), other);
}

}  // namespace
}  // namespace vx::test
