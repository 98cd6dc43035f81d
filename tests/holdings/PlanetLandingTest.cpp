// Landing on a planet: refusals, the sector's defence force, a guarding starbase,
// ground control, and the invasion through fighters, mines and stun mines, with what
// it does to the planet, the ship, the log and the news.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Devices.h"
#include "holdings/Planets.h"
#include "tests/holdings/PlanetTestSupport.h"

namespace vx::test {
namespace {

// The prompts belong to different guards: this one is asked for the sector's fighters, kContinue
// for a starbase, and kCommit opens the battle itself.
constexpr const char* kLandAnyway = "Do you wish to land anyway (Y/N) ? ";
constexpr const char* kContinue = "Continue attack (Y/N) ? ";
constexpr const char* kCommit = "How many fighters do you wish to use [0]? ";
// Stands where the report would be, as the fixture turns the report off. Its presence shows that
// the ship got as far as landing.
constexpr const char* kDisabled = "Planetary auto-report is disabled.\n";

class PlanetLandingTest : public PlanetTest {
 protected:
  PlanetLandingTest() { session.planetReportOnLanding = false; }
  // Planet 4, "Rigel", in the current sector, belonging to the rival (mode 0).
  PlanetRecord& rivals() { return makePlanet(4, kHere, 2, "Rigel"); }
};

TEST_F(PlanetLandingTest, OwnPlanetWithTheReport) {
  session.planetReportOnLanding = true;
  makePlanet(4, kHere, 1, "Vega");
  EXPECT_EQ(-1, land({{kCommandPrompt, "L\r"}}));
  EXPECT_EQ(
      "<Land on planet>\n"
      "Planet report for Vega: 12/22/26 10:00:00\n"
      "\n"
      " Items      Prod    # units  In holds\n"
      " =====      ====    =======  ========\n"
      "Ore........    1      10        0\n"
      "Organics...    1      10        0\n"
      "Equipment..    1      10        0\n"
      "Fighters...    0       0      200\n"
      "Mines......    0       0        0\n"
      "Cloaks.....    0       0        0\n"
      "Stun Mines.    0       0        0\n"
      "Planet command ? L\n",
      text());
  EXPECT_EQ((std::vector<int>{18}), link.codes);
  EXPECT_EQ("", log());
}

TEST_F(PlanetLandingTest, OpenPlanetsAreLandedOnWithoutAskingAndKeepTheirOwner) {
  struct Case {
    int code;
    int mines;
  };
  // A defence program is a mode times 100 plus the owner's number, so 302 is mode 3 of player 2,
  // and 0 is nobody's. The 50 mines under program 0 do not close the planet, whereas 102 with
  // mines asks for a forced landing in a later test.
  for (const Case& c : std::vector<Case>{{0, 0}, {0, 50}, {102, 0}, {302, 0}, {602, 0}}) {
    SCOPED_TRACE(c.code);
    PlanetRecord& p = rivals();
    p.defenseProgram = static_cast<int16_t>(c.code);
    p.mines = c.mines;
    // Fighters alone must not close an open planet or be drawn into a battle, so this count has to
    // come out unchanged.
    p.fighters = 70;
    mark();
    EXPECT_EQ(-1, land({{kCommandPrompt, "L\r"}}));
    EXPECT_EQ("<Land on planet>\n" + std::string(kDisabled) + "Planet command ? L\n", textSinceMark());
    EXPECT_EQ(c.code, p.defenseProgram);
    EXPECT_EQ(70, p.fighters);
  }
}

// Program 2 is mode 0 of player 2 and would refuse a stranger. Sharing team 1 is what lets player
// 1 down, past the 20 mines and without a change of owner.
TEST_F(PlanetLandingTest, ATeammatesPlanetIsLandedOn) {
  universe.teams[1].name.set("PALS");
  universe.teams[1].members[1] = 1;
  universe.teams[1].members[2] = 2;
  universe.teams[1].memberCount = 2;
  PlanetRecord& p = rivals();
  p.mines = 20;
  EXPECT_EQ(-1, land({{kCommandPrompt, "L\r"}}));
  EXPECT_EQ(std::string::npos, text().find("Ground control"));
  EXPECT_EQ(2, p.defenseProgram);
  EXPECT_EQ(20, p.mines);
}

TEST_F(PlanetLandingTest, Refusals) {
  state.typeAhead = "V;L";
  // System 6 is the landing thrusters. The planet is the player's own, so their damage is the one
  // thing here that can refuse the landing.
  me.systemDamage[6] = 3;
  makePlanet(4, kHere, 1, "Vega");
  EXPECT_EQ(-1, land({}));
  EXPECT_EQ("<Land on planet>\nLanding Thrusters damaged.... Please see Damage Control from more info....\n", text());
  EXPECT_EQ("", state.typeAhead);
  // Repaired, so that the refusals below can come only from the planet number.
  me.systemDamage[6] = 0;

  // No planet, a number beyond the table, a free slot, a negative number.
  for (int n : {0, 501, 9999, 7, -3}) {
    SCOPED_TRACE(n);
    // These numbers have to be refused as no planet: 501 is past the table and -3 before it, while
    // 7 is a valid slot with no active planet in it.
    here().planet = static_cast<int16_t>(n);
    mark();
    EXPECT_EQ(-1, land({}));
    EXPECT_EQ("<Land on planet>\nThe are NO planets in this sector!!!!\n", textSinceMark());
  }
}

TEST_F(PlanetLandingTest, GroundControlRefusalDeclined) {
  PlanetRecord& p = rivals();
  p.defenseProgram = 102;  // mode 1, but mined
  p.mines = 3;
  // The whole line is echoed, but just the part before the ";" answers the question. The V must
  // not reach a later prompt.
  EXPECT_EQ(-1, land({{kForce, "n;V\r"}}));
  EXPECT_EQ("<Land on planet>\nGround control refuses your landing request!\nDo you wish to force landing (Y/N) ?n;V\n",
            text());
  EXPECT_EQ("", state.typeAhead);  // what followed the ";" went with the refusal
  EXPECT_EQ(102, p.defenseProgram);
  EXPECT_EQ("", log());
}

TEST_F(PlanetLandingTest, OnlyNoDeclinesTheForcedLanding) {
  // The default here is to go on: an empty line, junk and numbers all land. The 300 n's show that
  // a reply merely beginning with "n" does not decline.
  for (const std::string& reply : std::vector<std::string>{"\r", "x\r", "-5\r", "70000\r", std::string(300, 'n') + "\r", "YES\r"}) {
    SCOPED_TRACE(reply.substr(0, 10));
    // rivals() makes the planet anew each round, since the landing before left it in the hands of
    // player 1.
    PlanetRecord& p = rivals();
    mark();
    EXPECT_EQ(-1, land({{kForce, reply}, {kCommandPrompt, "L\r"}}));
    EXPECT_NE(std::string::npos, textSinceMark().find("Planetary defenses: 0 fighters and 0 mines belonging to Janey.\n"));
    EXPECT_EQ(1, p.defenseProgram);
  }
}

TEST_F(PlanetLandingTest, DefenceForceOfTheFederation) {
  makePlanet(4, kHere, 1, "Vega");
  here().fighters = 50;
  // 199 splits into mode 1 and owner 99, the Federation. Owning the planet does not help the
  // player, because the sector's force is dealt with first.
  here().fighterProgram = 199;  // mode 1 of the Federation
  EXPECT_EQ(-1, land({{kLandAnyway, "n\r"}}));
  EXPECT_EQ("<Land on planet>\nThe defense force in this sector refuses landing permission.\n"
            "Do you wish to land anyway (Y/N) ? n\n",
            text());
  EXPECT_EQ(50, here().fighters);

  // Fifty draws of 0, one for each defender. In this battle a low draw destroys an enemy fighter;
  // in the fight with a planet's own fighters a low draw costs the ship instead.
  draws100(50, 0);
  mark();
  EXPECT_EQ(-1, land({{kLandAnyway, "y\r"}, {kCommit, "100\r"}, {kCommandPrompt, "L\r"}}));
  EXPECT_EQ(
      "<Land on planet>\nThe defense force in this sector refuses landing permission.\n"
      "Do you wish to land anyway (Y/N) ? y\n<Attack>\nHow many fighters do you wish to use [0]? 100\n"
      "\nYou lost 0 fighters, 200 remain.\nYou destroyed 50 enemy fighters, 0 remain.\n\nYou won!\n" +
          std::string(kDisabled) + "Planet command ? L\n",
      textSinceMark());
  EXPECT_EQ(50, me.fedsDestroyed);
  EXPECT_EQ(0, here().fighters);
  EXPECT_EQ(0, random.remaining());
}

TEST_F(PlanetLandingTest, DefenceForceDeclinedBattleEndsTheLanding) {
  makePlanet(4, kHere, 1, "Vega");
  here().fighters = 50;
  here().fighterProgram = 198;  // the Cabal's
  // The ship has 200 fighters, so 70000 is more than it can commit, and the other replies commit
  // none. Either way there is no battle and the landing is given up.
  for (const std::string& reply : std::vector<std::string>{"0\r", "-5\r", "abc\r", "\r", "70000\r"}) {
    SCOPED_TRACE(reply);
    mark();
    EXPECT_EQ(-1, land({{kLandAnyway, "Y\r"}, {kCommit, reply}}));
    EXPECT_EQ(std::string::npos, textSinceMark().find("Planet command"));
    EXPECT_EQ(50, here().fighters);
    EXPECT_EQ(0, me.cabalDestroyed);
  }
}

TEST_F(PlanetLandingTest, OwnAndTeamDefenceForcesAndOtherProgramsLetTheShipLand) {
  makePlanet(4, kHere, 1, "Vega");
  here().fighters = 50;
  // 99 is the Federation in mode 0, and it lets the ship pass although 199 refuses, so the mode
  // counts as well as the owner. 200, 299 and 399 show the same for modes 2 and 3, and 101 is the
  // player's own.
  for (int code : {101, 200, 99, 299, 399}) {
    SCOPED_TRACE(code);
    here().fighterProgram = static_cast<int16_t>(code);
    mark();
    EXPECT_EQ(-1, land({{kCommandPrompt, "L\r"}}));
    EXPECT_EQ(std::string::npos, textSinceMark().find("defense force"));
  }
}

// The sweep takes 2500 fighters down to 500 before ground control is asked. Those 2000 lost
// fighters are enough to damage the planet, here by up to 100 production of each product: ore goes
// from 150 to 50, while organics can lose just the 50 it has.
TEST_F(PlanetLandingTest, StarbaseSweepAndInvasionDamage) {
  me.fighters = 2500;
  PlanetRecord& p = rivals();
  p.oreProduction = 150;
  p.orgProduction = 50;
  p.eqpProduction = 300;
  p.ore = 5000;
  p.org = 300;
  p.eqp = 100;
  makeStarbase(1, kHere, 2, 2000);
  EXPECT_EQ(-1, land({{kContinue, "Y\r"}, {kForce, "Y\r"}, {kCommandPrompt, "L\r"}}));
  EXPECT_EQ(
      "<Land on planet>\n"
      "The starbase in this sector strongly advises you to abort your attack\n"
      "on this planet or face immediate phaser attack.\n"
      "Continue attack (Y/N) ? Y\n"
      "Starbase is firing 2000 unit phaser sweep.\n"
      "You lost 2000 fighters. 500 remain.\n"
      "Ground control refuses your landing request!\n"
      "Do you wish to force landing (Y/N) ?Y\n"
      "Planetary defenses: 0 fighters and 0 mines belonging to Janey.\n"
      "Planet has been damaged by invasion: \n"
      "   100 production of ore\n"
      "   50 production of organics\n"
      "   100 production of equipment\n" +
          std::string(kDisabled) + "Planet command ? L\n",
      text());
  EXPECT_EQ(
      "    Starbase Fortress fires phaser burst at planetary invader!\r\n"
      "    Johnny attacked planet Rigel\r\n"
      "    Johnny defeated Janey and took the planet.\r\n"
      "    Rigel lost : 100 ore, 50 org, 100 eqp production!\r\n",
      log());
  EXPECT_EQ(500, me.fighters);
  EXPECT_EQ(1, p.defenseProgram);
  EXPECT_EQ(50, p.oreProduction);
  // Stock is held to ten times the production left: ore is cut from 5000 to 50 x 10 and organics
  // to 0, while equipment keeps its 100 because 200 x 10 is above it.
  EXPECT_EQ(500, p.ore);
  EXPECT_EQ(0, p.orgProduction);
  EXPECT_EQ(0, p.org);
  EXPECT_EQ(200, p.eqpProduction);
  EXPECT_EQ(100, p.eqp);
}

TEST_F(PlanetLandingTest, LosingFewerThan2000FightersDoesNoDamage) {
  me.fighters = 2500;
  PlanetRecord& p = rivals();
  p.oreProduction = 150;
  // The sweep is one unit short of the 2000 that did damage in the test above. It leaves 501
  // fighters and the planet still falls, but its production is untouched.
  makeStarbase(1, kHere, 2, 1999);
  EXPECT_EQ(-1, land({{kContinue, "Y\r"}, {kForce, "Y\r"}, {kCommandPrompt, "L\r"}}));
  EXPECT_EQ(std::string::npos, text().find("damaged by invasion"));
  EXPECT_EQ(150, p.oreProduction);
  EXPECT_EQ(1, p.defenseProgram);
}

TEST_F(PlanetLandingTest, StarbaseAdviceDeclined) {
  rivals();
  makeStarbase(1, kHere, 2, 100);
  // Unlike ground control's question, this one needs a clear yes: an empty reply declines, and 300
  // Y's are not taken as Y.
  for (const std::string& reply : std::vector<std::string>{"n\r", "\r", "70000\r", std::string(300, 'Y') + "\r"}) {
    mark();
    EXPECT_EQ(-1, land({{kContinue, reply}}));
    EXPECT_EQ(std::string::npos, textSinceMark().find("Starbase is firing"));
    EXPECT_EQ(200, me.fighters);
  }
}

TEST_F(PlanetLandingTest, AnEmptyShipIsGivenOneFighterWhichTheSweepDestroys) {
  // A ship without fighters is given one before the sweep. The shield deflects the full 100 units,
  // yet that fighter is still lost, and the ship with it.
  me.fighters = 0;
  me.deviceType[1] = kPhaserShield1000;
  rivals();
  makeStarbase(1, kHere, 2, 100);
  EXPECT_EQ(-1, land({{kContinue, "Y\r"}}));
  EXPECT_NE(std::string::npos, text().find("Continue attack (Y/N) ? Y\n"
                                           "Starbase is firing 100 unit phaser sweep.\n"
                                           "Your phaser shields deflect 100 units.\n"
                                           "You lost 1 fighters. 0 remain.\n"));
  EXPECT_EQ(kDeadSector, me.sector);
  EXPECT_EQ(1, me.timesDied);
  EXPECT_EQ((std::vector<std::string>{"You died while attempting to invade Rigel"}), newsOf(1));
  EXPECT_NE(std::string::npos, log().find("    Johnny was destroyed!\r\n"));
}

TEST_F(PlanetLandingTest, TheEmergencyWarpSavesAShipFromTheSweep) {
  // Ten fighters meet 500 units, and the loss reported stops at the 10 aboard.
  me.fighters = 10;
  me.deviceType[2] = kEmergencyWarp;
  rivals();
  makeStarbase(1, kHere, 2, 500);
  // One draw out of 19 picks the new sector: 4 leads to sector 5 here, and 8 leads to sector 9 in
  // the mine test below.
  random.add(19, 4);
  EXPECT_EQ(-1, land({{kContinue, "Y\r"}}));
  EXPECT_NE(std::string::npos, text().find("You lost 10 fighters. 0 remain.\nYour Emergency Warp Device is activating!\n"));
  EXPECT_EQ(5, me.sector);
  // The session keeps the current sector as well, and it has to follow the ship.
  EXPECT_EQ(5, session.currentSector);
  EXPECT_EQ(0, me.deviceType[2]);
  EXPECT_EQ(0, me.timesDied);
}

TEST_F(PlanetLandingTest, StarbasesThatDoNotFire) {
  PlanetRecord& p = rivals();
  p.defenseProgram = 102;  // open to landings, so only the starbase could stop it
  struct Case {
    const char* what;
    int owner, protection, active;
  };
  universe.teams[1].name.set("PALS");
  universe.teams[1].members[1] = 1;
  universe.teams[1].members[2] = 3;
  universe.teams[1].memberCount = 2;
  // The starbase that does fire in the tests above belongs to the planet's owner, player 2, is
  // active and has planetary protection on. The first and last cases drop one of these conditions;
  // the middle three change the owner.
  for (const Case& c : std::vector<Case>{{"no protection", 2, 0, 1},
                                         {"my own", 1, 1, 1},
                                         {"a teammate's", 3, 1, 1},
                                         {"another owner's than the planet's", 4, 1, 1},
                                         {"a free record", 2, 1, 0}}) {
    SCOPED_TRACE(c.what);
    makeStarbase(1, kHere, c.owner, 100);
    // The record is read back, changed and written, because these tests reach a starbase through
    // the file and not through the universe tables.
    StarbaseRecord b = files.readStarbase(1);
    b.planetaryProtection = static_cast<uint8_t>(c.protection);
    b.active = static_cast<uint8_t>(c.active);
    files.writeStarbase(1, b);
    mark();
    EXPECT_EQ(-1, land({{kCommandPrompt, "L\r"}}));
    EXPECT_EQ(std::string::npos, textSinceMark().find("starbase"));
  }
  // Port numbers that name no starbase are no starbase.
  for (int port : {10000, 10201, 15000}) {
    here().port = static_cast<int16_t>(port);
    mark();
    EXPECT_EQ(-1, land({{kCommandPrompt, "L\r"}}));
    EXPECT_EQ(std::string::npos, textSinceMark().find("starbase"));
  }
}

TEST_F(PlanetLandingTest, InvasionThroughFightersAndMines) {
  me.fighters = 1000;
  me.cargoOre = 15;
  me.deviceType[1] = kEarlyWarningSensor;
  PlanetRecord& p = rivals();
  p.fighters = 3;
  p.mines = 2;
  p.cloaks = 2;
  // The middle draw of the spread, 12 out of 25, gives the true numbers. Without cloaks the spread
  // is 15 and the middle is 7, as in the colour test.
  random.add({{25, 12}, {25, 12}});                 // the EWS readings, spread 15 + 2 x 5
  // In this fight the draw of 50 costs the ship one fighter, and 51, 99 and 60 cost the planet one
  // each, so 51 is where the luck turns.
  random.add({{100, 50}, {100, 51}, {100, 99}, {100, 60}});  // 1 fighter lost, 3 destroyed
  plainHit(0, 0);
  // The arguments are added to a plain hit of 300 fighters and 7 holds, so this mine takes 310 and
  // 8. That leaves 999 - 300 - 310 = 389 fighters, and 25 - 15 = 10 holds.
  plainHit(10, 1);
  EXPECT_EQ(-1, land({{kForce, "Y\r"}, {kCommandPrompt, "L\r"}}));
  EXPECT_EQ(
      "<Land on planet>\n"
      "Planetary cloaking is interfering with EWS device.\n"
      "EWS device reports: 3 fighters, 2 mines.\n"
      "Ground control refuses your landing request!\n"
      "Do you wish to force landing (Y/N) ?Y\n"
      "Planetary defenses: 3 fighters and 2 mines belonging to Janey.\n"
      "Planet is launching defense fighters.\n"
      "You lost 1 fighters, 999 fighters remain.\n"
      "You destroyed 3 enemy fighters, 0 fighters remain.\n"
      "You've been hit by a space mine!\n"
      "   300  fighters and 7 holds destroyed.\n"
      "You've been hit by a space mine!\n"
      "   310  fighters and 8 holds destroyed.\n"
      "You lost a total of 610 fighters and 15 holds.\n" +
          std::string(kDisabled) + "Planet command ? L\n",
      text());
  EXPECT_EQ(389, me.fighters);
  EXPECT_EQ(10, me.holds);
  EXPECT_EQ(10, me.cargoOre);  // the cargo that no longer fits went with the holds
  EXPECT_EQ(0, p.fighters);
  EXPECT_EQ(0, p.mines);
  EXPECT_EQ(1, p.defenseProgram);
  EXPECT_EQ(0, random.remaining());
  EXPECT_EQ("    Johnny attacked planet Rigel\r\n    Johnny defeated Janey and took the planet.\r\n", log());
  // The planet file holds the new owner.
  const std::vector<uint8_t> disk = planetOnDisk(4);
  // Stops on a short record before the iterators below run past its end. In the 78-byte layout the
  // mines are bytes 64 to 67 and the defence program bytes 72 and 73.
  ASSERT_EQ(78u, disk.size());
  EXPECT_EQ((std::vector<uint8_t>{0x01, 0x00}), std::vector<uint8_t>(disk.begin() + 72, disk.begin() + 74));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), std::vector<uint8_t>(disk.begin() + 64, disk.begin() + 68));
}

TEST_F(PlanetLandingTest, ScreenColours) {
  me.fighters = 1000;
  me.deviceType[1] = kEarlyWarningSensor;
  PlanetRecord& p = rivals();
  p.mines = 1;
  random.add({{15, 7}, {15, 7}});
  plainHit();
  // The q leaves the stun/cloak transfer and the n declines the cargo transfer, so neither changes
  // anything; they are in the script to bring up the two cyan prompts.
  EXPECT_EQ(-1, land({{kForce, "Y\r"}, {kCommandPrompt, "Z\r"}, {"(?=Help) ? ", "q\r"}, {kCommandPrompt, "T\r"},
                      {"(Y/N) ? ", "n\r"}, {kCommandPrompt, "L\r"}}));
  const std::string& r = raw();
  // The numbers on the right are text-mode colours. From 8 up they take the bold "1;" form, and
  // the red and blue bits change places in the terminal's codes, so 12 becomes 1;31 and 9 becomes
  // 1;34. A finished line goes back to 0;37.
  for (const std::string part : {
           "\x1b[1;36m<Land on planet>\r\n\x1b[0;37m",                             // heading: 11
           "\x1b[1;32mEWS device reports: 0 fighters, 1 mines.\r\n\x1b[0;37m",       // EWS: 10
           "\x1b[1;31mGround control refuses your landing request!\r\n\x1b[0;37m",   // refusal: 12
           "\x1b[1;33mDo you wish to force landing (Y/N) ?\x1b[1;37mY\r\n\x1b[0;37m",  // prompt 14, answer 15
           "\x1b[1;34mPlanetary defenses: 0 fighters and 1 mines belonging to Janey.\r\n\x1b[0;37m",  // 9
           "\x1b[0;31mYou lost a total of 300 fighters and 7 holds.\r\n\x1b[0;37m",  // mine total: 4
           "\x1b[1;33mPlanet command ? \x1b[1;37mZ\r\n\x1b[0;37m",                   // menu prompt: 14
           "\x1b[0;36mTransfer Stun/Cloak devices (?=Help) ? \x1b[1;37m",              // transfer prompts: 3
           "\x1b[0;36mTransfer your cargo to planet (Y/N) ? \x1b[1;37m",
       })
    EXPECT_NE(std::string::npos, r.find(part)) << part.substr(5, 30);
}

TEST_F(PlanetLandingTest, PhaserBurstAndBulkExchangesAgainstACabalPlanet) {
  me.fighters = 1200;
  me.deviceType[1] = kPhaserBank1000;
  PlanetRecord& p = makePlanet(5, kHere, kCabal, "Cabal Outpost");
  p.fighters = 2102;
  random.add({{100, 50}, {100, 51}, {100, 51}, {100, 51}});  // ship -100, planet -1, -100, -1
  // The burst removes 1000 of the 2102 fighters. The four draws above take 102 of the other 1102,
  // and these 1000 draws take the rest one at a time.
  draws100(1000, 99);
  EXPECT_EQ(-1, land({{kForce, "\r"}, {kCommandPrompt, "L\r"}}));
  EXPECT_NE(std::string::npos, text().find("Planetary defenses: 2102 fighters and 0 mines belonging to The Cabal.\n"
                                           "Planet is launching defense fighters.\n"
                                           "Firing phaser burst at planetary fighters. 1000 fighters vaporized!\n"
                                           "You lost 100 fighters, 1100 fighters remain.\n"
                                           "You destroyed 1102 enemy fighters, 0 fighters remain.\n"));
  // Fighters vaporized by the burst are credited too: 1000 + 1102.
  EXPECT_EQ(2102, me.cabalDestroyed);
  EXPECT_EQ(1100, me.fighters);
  EXPECT_EQ(1, p.defenseProgram);
  EXPECT_NE(std::string::npos, log().find("    Johnny defeated The Cabal and took the planet.\r\n"));
}

TEST_F(PlanetLandingTest, PlanetFightersDestroyTheShip) {
  me.fighters = 3;
  PlanetRecord& p = rivals();
  p.fighters = 10;
  // Three draws of 0 each cost the ship one of its 3 fighters, so the planet still has its 10.
  draws100(3, 0);
  EXPECT_EQ(-1, land({{kForce, "Y\r"}}));
  EXPECT_NE(std::string::npos, text().find("You lost 3 fighters, 0 fighters remain.\n"
                                           "You destroyed 0 enemy fighters, 10 fighters remain.\n"
                                           "Your ship has been destroyed. \n"
                                           "You may start again tomorrow with a new ship.\n"));
  EXPECT_EQ(std::string::npos, text().find("Planet command"));
  EXPECT_EQ(kDeadSector, me.sector);
  EXPECT_EQ(2, p.defenseProgram);
  EXPECT_NE(std::string::npos, log().find("    Johnny was destroyed!\r\n"));
}

TEST_F(PlanetLandingTest, DotModeFromMoreThan10000FightersAndMoreThan25Mines) {
  // Both rounds meet 26 mines, so the single fighter of difference decides the display: 10001
  // gives dots and 10000 the full messages.
  for (int fighters : {10001, 10000}) {
    SCOPED_TRACE(fighters);
    me.fighters = fighters;
    // 26 hits at 7 holds each take 182, and with fewer holds aboard the total in the text would
    // stop short of that.
    me.holds = 500;
    PlanetRecord& p = rivals();
    p.mines = 26;
    p.oreProduction = 1000;  // survives the invasion damage of 7800 lost fighters
    for (int i = 0; i < 26; ++i) plainHit();
    mark();
    EXPECT_EQ(-1, land({{kForce, "Y\r"}, {kCommandPrompt, "L\r"}}));
    const std::string t = textSinceMark();
    if (fighters > 10000) {
      EXPECT_NE(std::string::npos, t.find("You are hitting mines! Each \".\" represents one mine hit!\n" +
                                          std::string(26, '.') + "\nYou lost a total of 7800 fighters and 182 holds.\n"));
      EXPECT_EQ(0u, count(t, "You've been hit by a space mine!"));
    } else {
      EXPECT_EQ(std::string::npos, t.find("represents one mine hit"));
      EXPECT_EQ(26u, count(t, "You've been hit by a space mine!\n   300  fighters and 7 holds destroyed.\n"));
    }
    EXPECT_EQ(0, p.mines);
    EXPECT_EQ(1, p.defenseProgram);
    EXPECT_EQ(0, random.remaining());
  }
}

TEST_F(PlanetLandingTest, MinesDestroyTheShip) {
  me.fighters = 100;
  PlanetRecord& p = rivals();
  p.mines = 5;
  // One hit is enough: it would take 300 fighters, and the loss stops at the 100 aboard. The other
  // 4 mines stay on the planet.
  plainHit();
  EXPECT_EQ(-1, land({{kForce, "Y\r"}}));
  EXPECT_NE(std::string::npos, text().find("You lost a total of 100 fighters and 7 holds.\n"
                                           "Your ship has been destroyed. \n"
                                           "You may start again tomarrow with a new ship.\n"));
  EXPECT_EQ(kDeadSector, me.sector);
  EXPECT_EQ(4, p.mines);
  EXPECT_EQ(2, p.defenseProgram);
  EXPECT_EQ((std::vector<std::string>{"You died while attempting to invade Rigel"}), newsOf(1));
  EXPECT_NE(std::string::npos, log().find("    Johnny was destroyed !\r\n"));
}

TEST_F(PlanetLandingTest, SavedFromTheMinesWhileThePlanetCollapses) {
  me.fighters = 2000;
  me.deviceType[1] = kEmergencyWarp;
  PlanetRecord& p = rivals();
  p.mines = 10;
  // Seven hits would take 2100 fighters, so the seventh finishes off the 2000, and 3 of the 10
  // mines are left. Holds likewise stop at the 25 the ship has, not at 49.
  for (int i = 0; i < 7; ++i) plainHit();
  random.add(19, 8);
  const int64_t before = clock.pausedMs();
  EXPECT_EQ(-1, land({{kForce, "Y\r"}}));
  EXPECT_NE(std::string::npos, text().find("You lost a total of 2000 fighters and 25 holds.\n"
                                           "Your Emergency Warp Device is activating!\n"
                                           "Planet has been damaged by invasion: \n"
                                           "   1 production of ore\n"
                                           "   1 production of organics\n"
                                           "   1 production of equipment\n"
                                           "Planetary structure is not holding! Gravitational field collapsing!\n"));
  EXPECT_GE(clock.pausedMs() - before, 500);
  EXPECT_EQ(9, me.sector);
  // 2000 lost fighters are enough for invasion damage, and with production at 1 each nothing is
  // left. So the planet collapses even though the ship has already been warped away.
  EXPECT_EQ(0, p.active);
  EXPECT_EQ(3, p.mines);
  EXPECT_EQ(0, universe.sectors[kHere].planet);
  EXPECT_NE(std::string::npos, log().find("    Rigel lost : 1 ore, 1 org, 1 eqp production!\r\n    Rigel destroyed!\r\n"));
}

TEST_F(PlanetLandingTest, StunMinesDamageTheLandingThrusters) {
  PlanetRecord& p = rivals();
  p.stuns = 1;
  // Each draw of 0 comes out as 5 turns of damage, and six of them make the 30 in the text. The
  // landing thrusters get 5 of these, which is enough to break off the landing.
  for (int i = 0; i < 6; ++i) random.add(50, 0);
  EXPECT_EQ(-1, land({{kForce, "Y\r"}}));
  EXPECT_NE(std::string::npos, text().find("You've been hit by a stun mine!\n"
                                           "   Your ships suffers 30 turns of damage!\n"
                                           "Landing Thrusters inoperable. Aborting landing sequence.\n"));
  EXPECT_EQ(std::string::npos, text().find("Planet command"));
  EXPECT_EQ(5, me.systemDamage[6]);
  // The stun mine is spent although the planet is not taken.
  EXPECT_EQ(0, p.stuns);
  EXPECT_EQ(2, p.defenseProgram);
  EXPECT_NE(std::string::npos, log().find("    Johnny hit stun mines!\r\n"));
}

TEST_F(PlanetLandingTest, ArmourTakesTheStunBlastsAndThePlanetIsTaken) {
  me.deviceType[1] = kTitaniumArmor;
  me.deviceData[1] = 500;
  PlanetRecord& p = rivals();
  p.stuns = 2;
  // Seven draws for each of the two mines, at 5 turns a draw, make 35 a blast. The armour pays 70
  // of its 500 and keeps 430, and the landing goes on.
  for (int i = 0; i < 14; ++i) random.add(50, 0);
  EXPECT_EQ(-1, land({{kForce, "Y\r"}, {kCommandPrompt, "L\r"}}));
  EXPECT_EQ(2u, count(text(), "You've been hit by a stun mine!\n   Your armor deflects 35 turns of damage!\n"));
  EXPECT_EQ(430, me.deviceData[1]);
  EXPECT_EQ(0, p.stuns);
  EXPECT_EQ(1, p.defenseProgram);
}

TEST_F(PlanetLandingTest, TakingEarthWarnsOfTheFederationsRevenge) {
  me.sector = 1;
  enter(1);
  // With no fighters on Earth there is no battle, so no draws have to be queued.
  universe.planets[1].fighters = 0;
  // Earth belongs to the player by the time of the N and the B, yet renaming and bombing it are
  // still refused.
  EXPECT_EQ(-1, land({{kForce, "Y\r"}, {kCommandPrompt, "N\r"}, {kCommandPrompt, "B\r"}, {kCommandPrompt, "L\r"}}));
  EXPECT_NE(std::string::npos,
            text().find("Planetary defenses: 0 fighters and 0 mines belonging to The Federation.\n"
                        "Congradulations...you are now well on your way to universal domination,\n"
                        "however, the previous inhabitants of this planet will not be overjoyed\n"
                        "attack on their home planet, so it is therefore advisable that you\n"
                        "fortify your new acquisition or lose it when The Federation avenge\n"
                        "themselves tonight.\n" +
                        std::string(kDisabled) + "Planet command ? N\nThe Earth  cannot be renamed!\n"
                        "Planet command ? B\n<Pulsar Bomb>\n\nEarth cannot be hit by pulsar bomb!\n"));
  EXPECT_EQ(1, universe.planets[1].defenseProgram);
  EXPECT_EQ("Earth", universe.planets[1].name.str());
}

TEST_F(PlanetLandingTest, AHangUpInTheMenuClearsTheLanding) {
  makePlanet(4, kHere, 1, "Vega");
  // The menu prompt finds no reply, so land returns 0 where a normal departure returns -1.
  EXPECT_EQ(0, land({}));
  EXPECT_EQ(1, link.pushes);
}

}  // namespace
}  // namespace vx::test
