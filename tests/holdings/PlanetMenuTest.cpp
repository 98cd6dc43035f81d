// The planet menu after a landing on one's own (or an open) planet: fighters, mines
// and cargo, the defence program, renaming, The Wanderer's destination, the report,
// claiming and pulsar bombs, and the answers to bad input at every prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Devices.h"
#include "holdings/Planets.h"
#include "tests/holdings/PlanetTestSupport.h"

namespace vx::test {
namespace {

// The lines before the first menu prompt. menuText() cuts them off, so a test can spell out just
// the session.
constexpr const char* kLanded = "<Land on planet>\nPlanetary auto-report is disabled.\n";

class PlanetMenuTest : public PlanetTest {
 protected:
  // The reference is bound to the live record of slot 4, so vega shows what the game does to it,
  // even after the planet is destroyed and the slot used again.
  PlanetMenuTest() : vega(makePlanet(4, kHere, 1, "Vega")) { session.planetReportOnLanding = false; }

  // Lands and answers the menu prompt with each command in turn, then leaves.
  int menu(Script script) {
    // The script is a copy, so the added L does not reach the caller's list. Tests in which the
    // menu ends by itself call land directly, as there is no prompt left for an L.
    script.push_back({kCommandPrompt, "L\r"});
    return land(script);
  }
  // The output of the menu session without the landing lines.
  std::string menuText() {
    // rfind with position 0 looks at the start alone, which makes it a "begins with" test. Text
    // without the landing lines comes back unchanged.
    const std::string t = textSinceMark();
    return t.rfind(kLanded, 0) == 0 ? t.substr(std::string(kLanded).size()) : t;
  }

  PlanetRecord& vega;
};

// Bad replies at a number prompt, with what each reads as.
const std::vector<std::string> kBadNumbers = {"abc\r", "-5\r", "70000\r", "\r", std::string(300, '9') + "\r"};

TEST_F(PlanetMenuTest, HelpLists) {
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "?\r"}}));
  EXPECT_EQ(
      "Planet command ? ?\n"
      "[F] Fighter transfer\n[P] Reprogram planetary defenses\n[1] Take ore\n[2] Take organics\n"
      "[3] Take equipment\n[M] Mine transfer\n[N] Rename planet\n[B] Drop a pulsar bomb\n[C] Claim planet\n"
      "[T] Transfer cargo\n[L] launch/leave planet\n[V] View planet production\n[Z] Stun/Cloak transfer\n"
      "Planet command ? L\n",
      menuText());
  EXPECT_EQ((std::vector<int>{13}), link.screens);
  EXPECT_EQ((std::vector<int>{18}), link.codes);
}

TEST_F(PlanetMenuTest, UnknownCommandsDropStackedInput) {
  mark();
  // S works on The Wanderer and counts as unknown on Vega. Had a stacked V survived, a report
  // would follow in the output. Of the 300 Q's, 255 are echoed.
  EXPECT_EQ(-1, menu({{kCommandPrompt, "S;V\r"}, {kCommandPrompt, "X;V\r"}, {kCommandPrompt, std::string(300, 'Q') + "\r"},
                      {kCommandPrompt, "\r"}, {kCommandPrompt, "-5\r"}, {kCommandPrompt, "70000\r"}}));
  EXPECT_EQ(
      "Planet command ? S;V\nPlanet command ? X;V\nPlanet command ? " + std::string(255, 'Q') +
          "\nPlanet command ? \nPlanet command ? -5\nPlanet command ? 70000\nPlanet command ? L\n",
      menuText());
  EXPECT_EQ(1, vega.defenseProgram);
}

TEST_F(PlanetMenuTest, Report) {
  // The fourth value, 3, is the weekday and does not show in the report, which prints 03/04/26.
  setClock({2026, 3, 4, 3, 5, 6, 7, 0});
  // The rating takes equipment in full, organics by half and ore by a quarter: 9000 + 2002 / 2 +
  // 1500 / 4 = 10376. The fighter production printed is the stored 2000, not a figure worked out
  // from the rating.
  vega.oreProduction = 1500;
  vega.orgProduction = 2002;
  vega.eqpProduction = 9000;
  vega.fighterProduction = 2000;
  vega.mineProduction = 10;
  // Eight digits fill the units column completely, so in the expected line the number runs
  // straight on from the production of 1500.
  vega.ore = 12345678;
  vega.fighters = 777;
  vega.mines = 40;
  vega.cloaks = 3;
  vega.stuns = 1;
  me.cargoOre = 5;
  me.cargoOrg = 6;
  me.cargoEqp = 7;
  me.mines = 12;
  me.deviceType[2] = kCloakingDevice;
  me.deviceType[5] = kCloakingDevice;
  me.deviceDamage[5] = 4;  // damaged ones count too
  me.deviceType[9] = kStunMine;
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "v\r"}}));
  // Rating 9000 + 1001 + 375 = 10376: 3 cloaks and 1 stun mine a day.
  EXPECT_EQ(
      "Planet command ? v\n"
      "Planet report for Vega: 03/04/26 05:06:07\n"
      "\n"
      " Items      Prod    # units  In holds\n"
      " =====      ====    =======  ========\n"
      "Ore........ 150012345678        5\n"
      "Organics... 2002      10        6\n"
      "Equipment.. 9000      10        7\n"
      "Fighters... 2000     777      200\n"
      "Mines......   10      40       12\n"
      "Cloaks.....    3       3        2\n"
      "Stun Mines.    1       1        1\n"
      "Planet command ? L\n",
      menuText());
}

TEST_F(PlanetMenuTest, FighterTransfer) {
  // The 200 aboard and the 300 here make one pool of 500, and the answer splits it: 120 stay and
  // 380 go to the ship.
  vega.fighters = 300;
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "F\r"}, {"how many to leave on planet ? ", "120\r"}}));
  EXPECT_EQ("Planet command ? F\nYou have 500 fighters available, how many to leave on planet ? 120\nPlanet command ? L\n",
            menuText());
  EXPECT_EQ(120, vega.fighters);
  EXPECT_EQ(380, me.fighters);

  // Letters, negatives and an empty answer leave none; too many leaves them all aboard.
  for (const std::string& reply : kBadNumbers) {
    SCOPED_TRACE(reply.substr(0, 10));
    me.fighters = 380;
    vega.fighters = 120;
    mark();
    EXPECT_EQ(-1, menu({{kCommandPrompt, "f\r"}, {"how many to leave on planet ? ", reply}}));
    // The 300 nines are picked out by their length. A number that is too high gets the message,
    // but the counts come out as for 0: none on the planet and 500 aboard.
    const bool tooMany = reply == "70000\r" || reply.size() > 100;
    EXPECT_EQ(tooMany, menuText().find("You don't have that many!!!\n") != std::string::npos);
    EXPECT_EQ(0, vega.fighters);
    EXPECT_EQ(500, me.fighters);
  }
}

TEST_F(PlanetMenuTest, FightersThatWouldPassTheShipsCountStayOnThePlanet) {
  // The ship has room for 10 more before its count reaches INT32_MAX, so of the 25 fighters 10
  // come aboard and 15 stay, instead of the sum overflowing.
  me.fighters = INT32_MAX - 10;
  vega.fighters = 25;
  EXPECT_EQ(-1, menu({{kCommandPrompt, "F\r"}, {"how many to leave on planet ? ", "0\r"}}));
  EXPECT_EQ(INT32_MAX, me.fighters);
  EXPECT_EQ(15, vega.fighters);
}

TEST_F(PlanetMenuTest, MineTransfer) {
  vega.mines = 100;
  me.mines = 10;
  mark();
  // 111 is one more than the pool of 110. The refusal does not change the pool, so the second
  // offer is 110 again.
  EXPECT_EQ(-1, menu({{kCommandPrompt, "M\r"}, {"how many to leave on planet ? ", "111\r"},
                      {kCommandPrompt, "M\r"}, {"how many to leave on planet ? ", "60\r"}}));
  EXPECT_EQ(
      "Planet command ? M\nYou have 110 mines available, how many to leave on planet ? 111\n"
      "You don't have that many!!!\n"
      "Planet command ? M\nYou have 110 mines available, how many to leave on planet ? 60\n"
      "Planet command ? L\n",
      menuText());
  EXPECT_EQ(60, vega.mines);
  EXPECT_EQ(50, me.mines);

  me.mines = 2000;
  mark();
  // The pool is now 2060, so 1001 is available but passes the planet's limit of 1000. Exactly 1000
  // is allowed and leaves 1060 aboard.
  EXPECT_EQ(-1, menu({{kCommandPrompt, "M\r"}, {"how many to leave on planet ? ", "1001\r"},
                      {kCommandPrompt, "M\r"}, {"how many to leave on planet ? ", "1000\r"}}));
  EXPECT_NE(std::string::npos, menuText().find("? 1001\nPlanets may only hold a maximum of 1000 mines.\n"));
  EXPECT_EQ(1000, vega.mines);
  EXPECT_EQ(1060, me.mines);

  for (const std::string& reply : kBadNumbers) {
    SCOPED_TRACE(reply.substr(0, 10));
    me.mines = 40;
    vega.mines = 10;
    mark();
    EXPECT_EQ(-1, menu({{kCommandPrompt, "M\r"}, {"how many to leave on planet ? ", reply}}));
    const bool tooMany = reply == "70000\r" || reply.size() > 100;
    EXPECT_EQ(tooMany, menuText().find("You don't have that many!!!\n") != std::string::npos);
    EXPECT_EQ(0, vega.mines);
    EXPECT_EQ(50, me.mines);
  }
}

TEST_F(PlanetMenuTest, MinesThatWouldPassTheShipsCountStayOnThePlanet) {
  // 65500 + 100 would pass 65535, the top of a 16-bit count. The offer is cut to 65535, and the 65
  // mines over that stay on the planet although the answer is 0.
  me.mines = 65500;
  vega.mines = 100;
  EXPECT_EQ(-1, menu({{kCommandPrompt, "M\r"}, {"You have 65535 mines available, how many to leave on planet ? ", "0\r"}}));
  EXPECT_EQ(65535, me.mines);
  EXPECT_EQ(65, vega.mines);
}

TEST_F(PlanetMenuTest, TakingCargo) {
  vega.ore = 10;
  vega.org = 500;
  vega.eqp = 0;
  // The amount in brackets is the smaller of the stock and the free holds, and an empty reply
  // takes it. Ore offers its 10; organics then offers 10 because that many holds are left;
  // equipment offers 0 because there is none.
  me.cargoEqp = 5;  // 20 holds free
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "1\r"}, {"Take how much ore [10] ? ", "\r"},
                      {kCommandPrompt, "2\r"}, {"Take how much organics [10] ? ", "11\r"},
                      {kCommandPrompt, "2\r"}, {"Take how much organics [10] ? ", "4\r"},
                      {kCommandPrompt, "3\r"}, {"Take how much equipment [0] ? ", "\r"}}));
  EXPECT_EQ(
      "Planet command ? 1\nTake how much ore [10] ? \n"
      "Planet command ? 2\nTake how much organics [10] ? 11\nSorry, but you cannot take that much!\n"
      "Planet command ? 2\nTake how much organics [10] ? 4\n"
      "Planet command ? 3\nTake how much equipment [0] ? \n"
      "Planet command ? L\n",
      menuText());
  EXPECT_EQ(10, me.cargoOre);
  EXPECT_EQ(0, vega.ore);
  EXPECT_EQ(4, me.cargoOrg);
  EXPECT_EQ(496, vega.org);
  EXPECT_EQ(5, me.cargoEqp);
  EXPECT_EQ(1, vega.oreProduction);  // taking never lowers production

  // Letters and a negative take nothing, unlike an empty reply. Only 6 holds are free by now, so
  // 70000 is refused.
  for (const std::string& reply : std::vector<std::string>{"abc\r", "-5\r", "0\r", "70000\r", std::string(300, '9') + "\r"}) {
    SCOPED_TRACE(reply.substr(0, 10));
    mark();
    EXPECT_EQ(-1, menu({{kCommandPrompt, "2\r"}, {"Take how much organics [", reply}}));
    const bool tooMany = reply == "70000\r" || reply.size() > 100;
    EXPECT_EQ(tooMany, menuText().find("Sorry, but you cannot take that much!") != std::string::npos);
    EXPECT_EQ(4, me.cargoOrg);
    EXPECT_EQ(496, vega.org);
  }
}

TEST_F(PlanetMenuTest, DepositingCargoRaisesProduction) {
  // Production 10 supports a stock of 100, ten times itself. The deposit makes 1010, and the 910
  // over, div 10, give the rise of 91. Organics at 13 and equipment at 19 are less than 10 above
  // what production 1 supports, so they do not rise.
  vega.oreProduction = 10;
  vega.ore = 10;
  me.holds = 2000;
  me.cargoOre = 1000;
  me.cargoOrg = 3;
  me.cargoEqp = 9;
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "T\r"}, {"Transfer your cargo to planet (Y/N) ? ", "y\r"}}));
  EXPECT_EQ(
      "Planet command ? T\nTransfer your cargo to planet (Y/N) ? y\n"
      "Planetary production increased!\n    91 units of ore\n    0 units of organics\n    0 units of equipment\n"
      "Planet command ? L\n",
      menuText());
  EXPECT_EQ(1010, vega.ore);
  EXPECT_EQ(101, vega.oreProduction);
  EXPECT_EQ(13, vega.org);
  EXPECT_EQ(1, vega.orgProduction);
  EXPECT_EQ(19, vega.eqp);
  EXPECT_EQ(1, vega.eqpProduction);
  // Fighter production is a fifth of that 27, rounded down, and so small a sum yields no mines.
  EXPECT_EQ(5, vega.fighterProduction);  // round(1 + 0.5 + 25.25) = 27
  EXPECT_EQ(0, vega.mineProduction);
  EXPECT_EQ(0, me.cargoOre + me.cargoOrg + me.cargoEqp);
  EXPECT_EQ((std::vector<int>{11}), link.screens);
}

TEST_F(PlanetMenuTest, DepositsWithoutARiseAndDeclinedDeposits) {
  // 15 ore against the 10 that production 1 supports is 5 over, and 5 div 10 is 0. Without a rise
  // there is no message, but the cargo is still handed over.
  me.cargoOre = 5;
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "T\r"}, {"(Y/N) ? ", "Y\r"}}));
  EXPECT_EQ("Planet command ? T\nTransfer your cargo to planet (Y/N) ? Y\nPlanet command ? L\n", menuText());
  EXPECT_EQ(15, vega.ore);
  EXPECT_EQ(0, me.cargoOre);
  // These replies count as no, the 300 Y's included, so a long line that starts with Y is not a
  // yes.
  for (const std::string& reply : std::vector<std::string>{"n\r", "\r", "70000\r", "-5\r", std::string(300, 'Y') + "\r"}) {
    me.cargoOre = 5;
    EXPECT_EQ(-1, menu({{kCommandPrompt, "T\r"}, {"(Y/N) ? ", reply}}));
    EXPECT_EQ(5, me.cargoOre);
    EXPECT_EQ(15, vega.ore);
  }
}

TEST_F(PlanetMenuTest, DepositCargoRule) {
  PlanetRecord p;
  p.oreProduction = 10;
  p.ore = 10;
  p.orgProduction = 4;
  p.org = 50;
  p.eqpProduction = 0;
  p.eqp = 0;
  // No organics are delivered here, yet their production rises: what counts is the stock set
  // against production, not the size of the delivery.
  const ProductionIncrease inc = depositCargo(p, 1000, 0, 65535);
  EXPECT_EQ(91, inc.ore);  // (1010 - 100) div 10
  EXPECT_EQ(1, inc.org);   // (50 - 40) div 10
  EXPECT_EQ(6553, inc.eqp);
  EXPECT_EQ(101, p.oreProduction);
  EXPECT_EQ(5, p.orgProduction);
  EXPECT_EQ(6553, p.eqpProduction);
  // round(6553 + 2.5 + 25.25) = 6581
  EXPECT_EQ(1316, p.fighterProduction);
  EXPECT_EQ(6, p.mineProduction);

  PlanetRecord full;
  // The sum stops at INT32_MAX instead of overflowing, and production rises from 0 to a tenth of
  // it in a single deposit.
  full.ore = INT32_MAX - 3;
  full.oreProduction = 0;
  depositCargo(full, 100, 0, 0);
  EXPECT_EQ(INT32_MAX, full.ore);
  EXPECT_EQ(INT32_MAX / 10, full.oreProduction);
}

TEST_F(PlanetMenuTest, DefenceProgram) {
  mark();
  // The typed number is one more than the mode stored: 2 gives 101 and 4 gives 301 for player 1.
  // The prompt comes back after each reply until a q, while the current program is printed just
  // once, on entering.
  EXPECT_EQ(-1, menu({{kCommandPrompt, "P\r"},
                      {"Planetary defense command (?=help) ?", "?\r"},
                      {"Planetary defense command (?=help) ?", "2\r"},
                      {"Planetary defense command (?=help) ?", "x\r"},
                      {"Planetary defense command (?=help) ?", "q\r"},
                      {kCommandPrompt, "P\r"},
                      {"Planetary defense command (?=help) ?", "4\r"},
                      {"Planetary defense command (?=help) ?", "Q\r"}}));
  EXPECT_EQ(
      "Planet command ? P\nCurrent defenses are set to <Attack all but self/team for player #1>\n"
      "Planetary defense command (?=help) ??\n1 - Set defenses to <Attack all but self/team>\nQ - Quit\n"
      "Planetary defense command (?=help) ?2\nDefense program set\n"
      "Planetary defense command (?=help) ?x\n"
      "Planetary defense command (?=help) ?q\n"
      "Planet command ? P\n"
      "Current defenses are set to <Attack anyone who takes products except player/team for player #1>\n"
      "Planetary defense command (?=help) ?4\nDefense program set\n"
      "Planetary defense command (?=help) ?Q\n"
      "Planet command ? L\n",
      menuText());
  EXPECT_EQ(301, vega.defenseProgram);
  EXPECT_EQ((std::vector<int>{13}), link.screens);

  // The order matters: 3 sets 201, and the replies after it must leave that standing. 0 and 5 lie
  // just outside the four choices.
  for (auto [reply, code] : {std::pair{"1", 1}, {"3", 201}, {"5", 201}, {"0", 201}, {"-1", 201}, {"70000", 201}}) {
    SCOPED_TRACE(reply);
    EXPECT_EQ(-1, menu({{kCommandPrompt, "P\r"},
                        {"Planetary defense command (?=help) ?", std::string(reply) + "\r"},
                        {"Planetary defense command (?=help) ?", "q\r"}}));
    EXPECT_EQ(code, vega.defenseProgram);
  }
}

TEST_F(PlanetMenuTest, ProgramTexts) {
  // The hundreds pick the text and the rest is a player's number, shown where the text names one:
  // 412 is mode 4 and player 12. Modes 4 and 5 read the same, and 0, 701 and the negative code
  // have no text.
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "<Attack all but self/team for player #1>"},
      {99, "<Attack all but self/team for player #99>"},
      {107, "<Attack anyone who takes products except player/team for player #7>"},
      {203, "<Attack Cabal>"},
      {399, "<Disabled>"},
      {412, "<Attack only player #12>"},
      {512, "<Attack only player #12>"},
      {650, "<Attack Anything!>"},
      {0, ""},
      {701, ""},
      {-5, ""},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(text, planetProgramText(code)) << code;
}

TEST_F(PlanetMenuTest, Renaming) {
  mark();
  // The name is treated as at creation: trimmed, capitalised word by word and cut to 30
  // characters. An empty reply does not cancel; it blanks the name.
  EXPECT_EQ(-1, menu({{kCommandPrompt, "N\r"}, {"Enter new name of planet: ", "  alpha centauri  \r"}}));
  EXPECT_EQ("Alpha Centauri", vega.name.str());
  EXPECT_EQ(-1, menu({{kCommandPrompt, "N\r"}, {"Enter new name of planet: ", std::string(300, 'z') + "\r"}}));
  EXPECT_EQ("Z" + std::string(29, 'z'), vega.name.str());
  EXPECT_EQ(-1, menu({{kCommandPrompt, "N\r"}, {"Enter new name of planet: ", "\r"}}));
  EXPECT_EQ("", vega.name.str());
}

TEST_F(PlanetMenuTest, TheWanderersDestination) {
  // This planet lies in sector 16, so the ship has to be moved there before landing; Vega stays in
  // the usual sector and plays no part.
  PlanetRecord& w = makePlanet(3, 16, 1, "The Wanderer");
  me.sector = 16;
  enter(1);
  constexpr const char* kSectorPrompt = "Sector num (1-20) ? ";
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "?\r"}, {kCommandPrompt, "S\r"}, {kSectorPrompt, "17\r"}, {kCommandPrompt, "V\r"}}));
  const std::string t = menuText();
  EXPECT_NE(std::string::npos, t.find("[Z] Stun/Cloak transfer\n[S] Set the wanderers destination sector\n"));
  EXPECT_NE(std::string::npos, t.find("Planet command ? S\n"
                                      "Where would you like the wanderer to move the next time maint\n"
                                      "is executed (Note: The wanderer will not move into sectors where\n"
                                      "there is already a planet.\n"
                                      "Sector num (1-20) ? 17\n"));
  EXPECT_NE(std::string::npos, t.find("Stun Mines.    0       0        0\n\nThe wanderer will move to sector #17!\n"));
  EXPECT_EQ(17, universe.general.wandererTarget);

  // A reply that is no valid sector does not keep the old target but clears it to 0, which the
  // report below shows as not set to move. 21 is one past the last sector.
  for (const std::string& reply : std::vector<std::string>{"21\r", "abc\r", "-4\r", "70000\r", "\r", std::string(300, '9') + "\r"}) {
    SCOPED_TRACE(reply.substr(0, 10));
    universe.general.wandererTarget = 17;
    EXPECT_EQ(-1, menu({{kCommandPrompt, "S\r"}, {kSectorPrompt, reply}}));
    EXPECT_EQ(0, universe.general.wandererTarget);
  }
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "V\r"}}));
  EXPECT_NE(std::string::npos, menuText().find("Stun Mines.    0       0        0\n\nThe wanderer is not set to move!\n"));
  EXPECT_EQ("The Wanderer", w.name.str());
}

TEST_F(PlanetMenuTest, ClaimingOnesOwnPlanet) {
  state.typeAhead = "";
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "C\r"}}));
  EXPECT_EQ("Planet command ? C\n<Claim Planet>\n\nThis planet is already yours!\nPlanet command ? L\n", menuText());
}

TEST_F(PlanetMenuTest, ClaimingAnOpenPlanetMeansBeatingItsFighters) {
  // 102 is open to visitors but owned by player 2. With 0 fighters committed there is no battle,
  // and the owner stays.
  vega.defenseProgram = 102;
  vega.fighters = 5;
  vega.mines = 0;
  vega.stuns = 3;
  EXPECT_EQ(-1, menu({{kCommandPrompt, "C\r"}, {"How many fighters do you wish to use [0]? ", "0\r"}}));
  EXPECT_EQ(102, vega.defenseProgram);
  // Five draws of 0 destroy the 5 defenders without loss, the same way round as in a battle with a
  // sector's force.
  draws100(5, 0);
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "C\r"}, {"How many fighters do you wish to use [0]? ", "10\r"}}));
  EXPECT_NE(std::string::npos, menuText().find("You destroyed 5 enemy fighters, 0 remain.\n\nYou won!\nYou now own this planet.\n"));
  EXPECT_EQ(1, vega.defenseProgram);
  EXPECT_EQ(3, vega.stuns);  // nothing else changes hands
  EXPECT_EQ(200, me.fighters);

  vega.defenseProgram = 0;  // nobody's, and no fighters: no battle
  EXPECT_EQ(-1, menu({{kCommandPrompt, "C\r"}}));
  EXPECT_EQ(1, vega.defenseProgram);
}

TEST_F(PlanetMenuTest, AClaimThatCostsTheShipEndsTheMenu) {
  vega.defenseProgram = 0;
  vega.fighters = 500;
  me.fighters = 3;
  // In this battle a draw of 99 costs the ship a fighter, so three of them use up the 3 committed.
  // The fourth draw, out of 10, comes after those, here and in the warp test below.
  random.add({{100, 99}, {100, 99}, {100, 99}, {10, 0}});
  mark();
  EXPECT_EQ(-1, land({{kCommandPrompt, "C\r"}, {"How many fighters do you wish to use [0]? ", "3\r"}}));
  EXPECT_NE(std::string::npos, menuText().find("Your ship has been destroyed. \n"));
  EXPECT_EQ(std::string::npos, menuText().find("Planet command ? L"));
  EXPECT_EQ(kDeadSector, me.sector);
}

TEST_F(PlanetMenuTest, TheEmergencyWarpDoesNotMoveALandedShip) {
  vega.defenseProgram = 0;
  vega.fighters = 500;
  me.fighters = 3;
  me.deviceType[1] = kEmergencyWarp;
  // No draw for a new sector is queued, unlike the rescues during an invasion. The device goes off
  // but the ship stays where it has landed, and the menu goes on with the planet still nobody's.
  random.add({{100, 99}, {100, 99}, {100, 99}, {10, 0}});
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "C\r"}, {"How many fighters do you wish to use [0]? ", "3\r"}}));
  EXPECT_NE(std::string::npos, menuText().find("Your Emergency Warp Device is activating!\nPlanet command ? L\n"));
  EXPECT_EQ(kHere, me.sector);
  EXPECT_EQ(kHere, session.currentSector);
  EXPECT_EQ(0, vega.defenseProgram);
}

TEST_F(PlanetMenuTest, PulsarBombs) {
  me.pulsarBombs = 2;
  // A bomb takes up to 1000 production of each product, and the stock is then held to ten times
  // what is left: ore drops to 500 and its stock to 5000, organics to 0 and 0, equipment to 1500
  // and 15000.
  vega.oreProduction = 1500;
  vega.orgProduction = 800;
  vega.eqpProduction = 2500;
  vega.ore = 20000;
  vega.org = 100;
  vega.eqp = 30000;
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "B\r"}, {"Drop how many pulsar bombs on planet Vega ? ", "1\r"}}));
  EXPECT_EQ(
      "Planet command ? B\n<Pulsar Bomb>\n\n2 pulsar bombs available.\n"
      "Drop how many pulsar bombs on planet Vega ? 1\n"
      "Destroyed: \n   1000 production of ore\n   800 production of organics\n   1000 production of equipment\n"
      "Planet command ? L\n",
      menuText());
  EXPECT_EQ(1, me.pulsarBombs);
  EXPECT_EQ(500, vega.oreProduction);
  EXPECT_EQ(5000, vega.ore);
  EXPECT_EQ(0, vega.orgProduction);
  EXPECT_EQ(0, vega.org);
  EXPECT_EQ(1500, vega.eqpProduction);
  EXPECT_EQ(15000, vega.eqp);
  EXPECT_EQ("    Vega hit by 1 pulsar bombs!\r\n", log());
  EXPECT_EQ((std::vector<int>{18, 17}), link.codes);

  for (const std::string& reply : std::vector<std::string>{"0\r", "abc\r", "-1\r", "\r"}) {
    mark();
    EXPECT_EQ(-1, menu({{kCommandPrompt, "B\r"}, {"Drop how many pulsar bombs", reply}}));
    EXPECT_NE(std::string::npos, menuText().find("<Abort>\n"));
  }
  // One bomb is left after the first drop, so 2 is the smallest number refused.
  for (const std::string& reply : std::vector<std::string>{"2\r", "70000\r", std::string(300, '9') + "\r"}) {
    mark();
    EXPECT_EQ(-1, menu({{kCommandPrompt, "B\r"}, {"Drop how many pulsar bombs", reply}}));
    EXPECT_NE(std::string::npos, menuText().find("There aren't that many pulsar bombs available!\n"));
  }
  EXPECT_EQ(1, me.pulsarBombs);
  EXPECT_EQ(500, vega.oreProduction);
}

TEST_F(PlanetMenuTest, BombingRefusals) {
  // Three bombs are aboard, so ownership is what stops the drop. The second half turns this round,
  // with the right owner and no bombs.
  vega.defenseProgram = 102;  // someone else's planet, open to landing
  me.pulsarBombs = 3;
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "B\r"}}));
  EXPECT_EQ("Planet command ? B\n<Pulsar Bomb>\n\nYou have to CLAIM the planet before you can bomb it!\nPlanet command ? L\n",
            menuText());
  vega.defenseProgram = 101;  // the player's own in mode 1 counts as his
  me.pulsarBombs = 0;
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "B\r"}}));
  EXPECT_EQ("Planet command ? B\n<Pulsar Bomb>\n\nYou own no pulsar bombs!\nPlanet command ? L\n", menuText());
}

TEST_F(PlanetMenuTest, BombingAwayAllProductionCollapsesThePlanet) {
  me.pulsarBombs = 5;
  vega.oreProduction = 1000;
  vega.orgProduction = 2000;
  // Three bombs can take 3000 of each product, exactly the equipment here and more than the other
  // two, so production reaches 0 throughout and the planet collapses. The text gives what was
  // there to destroy, not 3000 apiece.
  vega.eqpProduction = 3000;
  vega.fighters = 44;
  mark();
  EXPECT_EQ(-1, land({{kCommandPrompt, "B\r"}, {"Drop how many pulsar bombs", "3\r"}}));
  EXPECT_EQ(
      "Planet command ? B\n<Pulsar Bomb>\n\n5 pulsar bombs available.\n"
      "Drop how many pulsar bombs on planet Vega ? 3\n"
      "Destroyed: \n   1000 production of ore\n   2000 production of organics\n   3000 production of equipment\n"
      "Planetary structure is not holding! Gravitational field collapsing!\n",
      menuText());  // the menu ends with the planet
  EXPECT_EQ(0, vega.active);
  EXPECT_EQ(0, here().planet);
  EXPECT_EQ(2, me.pulsarBombs);
  EXPECT_EQ("    Vega hit by 3 pulsar bombs!\r\n    Vega destroyed!\r\n", log());
  // The freed record keeps its other fields on disk; the slot is the next to be made.
  const std::vector<uint8_t> disk = planetOnDisk(4);
  ASSERT_EQ(78u, disk.size());
  // Byte 0 is the active flag, and bytes 32 to 35 are the fighters, still 44.
  EXPECT_EQ(0x00, disk[0]);
  EXPECT_EQ((std::vector<uint8_t>{44, 0, 0, 0}), std::vector<uint8_t>(disk.begin() + 32, disk.begin() + 36));
  // Earth has slot 1, so with 2 and 3 filled the freed slot 4 is the first one found.
  for (int n = 2; n <= 3; ++n) universe.planets[n].active = 1;
  me.genesisDevices = 1;
  EXPECT_EQ(-1, create({{"name it ? ", "Reborn\r"}}));
  EXPECT_EQ(4, here().planet);
  // vega still refers to slot 4, which now holds Reborn, so the 0 shows that the old 44 were
  // overwritten.
  EXPECT_EQ(0, vega.fighters);
}

// ---- stun/cloak transfer ------------------------------------------------------------

class StunCloakTest : public PlanetMenuTest {
 protected:
  static constexpr const char* kTransfer = "Transfer Stun/Cloak devices (?=Help) ? ";
  int transfer(const std::vector<std::string>& replies) {
    // Each reply meets the same prompt, and the closing q returns to the planet menu, where menu()
    // adds its L. Options 5 and 6 fit in here only when they are refused, as they otherwise ask
    // for a number.
    Script s{{kCommandPrompt, "Z\r"}};
    for (const std::string& r : replies) s.push_back({kTransfer, r + "\r"});
    s.push_back({kTransfer, "q\r"});
    return menu(s);
  }
};

TEST_F(StunCloakTest, HelpAndUnknownReplies) {
  mark();
  EXPECT_EQ(-1, transfer({"?", "x", "", "-5", "70000", std::string(300, '1')}));
  const std::string t = menuText();
  EXPECT_EQ(0u, t.find("Planet command ? Z\n<Stun/Cloak Transfer>\nTransfer Stun/Cloak devices (?=Help) ? ?\n"
                       "[1] Transfer Cloaking Device to planet from ship\n"
                       "[2] Transfer Cloaking Device to ship from planet\n"
                       "[3] Transfer Stun Mine to planet from ship\n"
                       "[4] Transfer Stun Mine to ship from planet\n"
                       "[5] Transfer Cloaks to/from device transport\n"
                       "[6] Transfer Stuns to/from device tranport\n"
                       "[Q] Quit\n"
                       "Transfer Stun/Cloak devices (?=Help) ? x\n"));
  EXPECT_EQ((std::vector<int>{18, 17}), link.codes);
  EXPECT_EQ((std::vector<int>{12}), link.screens);
  EXPECT_EQ(0, vega.cloaks);
}

TEST_F(StunCloakTest, CloaksBetweenShipAndPlanet) {
  me.deviceType[1] = kCloakingDevice;
  me.deviceType[4] = kCloakingDevice;
  me.deviceDamage[4] = 2;  // damaged: stays aboard
  me.deviceType[6] = kCloakingDevice;
  mark();
  EXPECT_EQ(-1, transfer({"1", "1", "1"}));
  const std::string t = menuText();
  // The message for a transfer to the planet has no full stop, and the one for a transfer to the
  // ship has, so the counts keep the two directions apart.
  EXPECT_EQ(2u, count(t, "? 1\nCloaking device transferred\n"));
  EXPECT_NE(std::string::npos, t.find("? 1\nYou have no working cloaking devices to transfer to the planet!\n"));
  EXPECT_EQ(2, vega.cloaks);
  EXPECT_EQ(0, me.deviceType[6]);  // the last working one went first
  EXPECT_EQ(0, me.deviceType[1]);
  EXPECT_EQ(kCloakingDevice, me.deviceType[4]);

  // Leftovers in an emptied slot: the cloak that comes back into it must start with data and
  // damage at 0.
  me.deviceData[1] = 77;
  me.deviceDamage[1] = 9;
  mark();
  EXPECT_EQ(-1, transfer({"2", "2", "2"}));
  const std::string back = menuText();
  EXPECT_EQ(2u, count(back, "? 2\nCloaking device transferred.\n"));
  EXPECT_NE(std::string::npos, back.find("? 2\nThere are NO cloaking devices on this planet!\n"));
  EXPECT_EQ(kCloakingDevice, me.deviceType[1]);
  EXPECT_EQ(0, me.deviceData[1]);
  EXPECT_EQ(0, me.deviceDamage[1]);
  EXPECT_EQ(kCloakingDevice, me.deviceType[2]);
  EXPECT_EQ(0, vega.cloaks);
}

TEST_F(StunCloakTest, Limits) {
  me.deviceType[1] = kCloakingDevice;
  me.deviceType[2] = kStunMine;
  vega.cloaks = 30;
  vega.stuns = 20;
  mark();
  EXPECT_EQ(-1, transfer({"1", "3"}));
  EXPECT_NE(std::string::npos, menuText().find("? 1\nPlanets can only hold a maximum of 30 cloaking devices.\n"));
  EXPECT_NE(std::string::npos, menuText().find("? 3\nPlanets may only hold a maximum of 20 stun mines.\n"));
  // The two refusals above left slots 1 and 2 in use, so these cells fill the ship and nothing can
  // come aboard.
  for (int s = 3; s <= kDeviceSlots; ++s) me.deviceType[s] = kFusionCell;
  mark();
  EXPECT_EQ(-1, transfer({"2", "4"}));
  EXPECT_EQ(2u, count(menuText(), "There's no room on your ship to store another device!\n"));
  EXPECT_EQ(30, vega.cloaks);
  EXPECT_EQ(20, vega.stuns);
}

TEST_F(StunCloakTest, StunMinesBetweenShipAndPlanet) {
  me.deviceType[3] = kStunMine;
  mark();
  EXPECT_EQ(-1, transfer({"3", "3", "4", "4"}));
  const std::string t = menuText();
  EXPECT_NE(std::string::npos, t.find("? 3\nStun mine transferred\n"));
  EXPECT_NE(std::string::npos, t.find("? 3\nYou have no working stun mines to transfer to the planet!\n"));
  EXPECT_NE(std::string::npos, t.find("? 4\nStun mine transferred.\n"));
  EXPECT_NE(std::string::npos, t.find("? 4\nThere are NO stun mines on this planet!\n"));
  // The mine left slot 3 and comes back into slot 1, the first free one, so a round trip can move
  // a device.
  EXPECT_EQ(kStunMine, me.deviceType[1]);
  EXPECT_EQ(0, me.deviceType[3]);
  EXPECT_EQ(0, vega.stuns);
}

TEST_F(StunCloakTest, DeviceTransport) {
  mark();
  EXPECT_EQ(-1, transfer({"5"}));
  EXPECT_NE(std::string::npos, menuText().find("? 5\nYou have no Device Transport to transfer with!\n"));

  me.deviceType[2] = kDeviceTransport;
  // The high byte is the number of devices carried and the low byte their kind, 0x13 for stun
  // mines and 0x0B for cloaks. A transport with 0 here is empty and can take either kind.
  me.deviceData[2] = 0x0313;  // 3 stun mines: not free for cloaks
  me.deviceType[3] = kDeviceTransport;
  me.deviceDamage[3] = 1;     // damaged
  mark();
  EXPECT_EQ(-1, transfer({"5"}));
  EXPECT_NE(std::string::npos, menuText().find("? 5\nYou have no free Device Transport to transfer with!\n"));

  me.deviceType[4] = kDeviceTransport;
  me.deviceData[4] = 0x030B;  // 3 cloaks
  vega.cloaks = 4;
  mark();
  // The offer adds ship and planet: 3 + 4 cloaks make 7, of which 2 stay in the transport and 5 go
  // down. For the stun mines the transport in slot 2 is used, and its 3 all go down.
  EXPECT_EQ(-1, menu({{kCommandPrompt, "Z\r"},
                      {kTransfer, "5\r"},
                      {"You have 7 cloaks available. Keep how many on ship ? ", "2\r"},
                      {kTransfer, "6\r"},
                      {"You have 3 stuns available. Keep how many on ship ? ", "0\r"},
                      {kTransfer, "q\r"}}));
  EXPECT_EQ(5, vega.cloaks);
  EXPECT_EQ(0x020B, me.deviceData[4]);
  EXPECT_EQ(3, vega.stuns);
  EXPECT_EQ(0, me.deviceData[2]);  // emptied: code cleared too

  for (const std::string& reply : std::vector<std::string>{"8", "70000", std::string(300, '9')}) {
    SCOPED_TRACE(reply.substr(0, 10));
    mark();
    EXPECT_EQ(-1, menu({{kCommandPrompt, "Z\r"}, {kTransfer, "5\r"}, {"Keep how many on ship ? ", reply + "\r"},
                        {kTransfer, "q\r"}}));
    EXPECT_NE(std::string::npos, menuText().find("There aren't that many available!\n"));
  }
  for (const std::string& reply : std::vector<std::string>{"abc", "-5", ""}) {  // read as 0: everything to the planet
    SCOPED_TRACE(reply);
    // Put back for each reply: 5 here and 2 aboard make the 7 that should end on the planet.
    vega.cloaks = 5;
    me.deviceData[4] = 0x020B;
    EXPECT_EQ(-1, menu({{kCommandPrompt, "Z\r"}, {kTransfer, "5\r"}, {"Keep how many on ship ? ", reply + "\r"},
                        {kTransfer, "q\r"}}));
    EXPECT_EQ(7, vega.cloaks);
    EXPECT_EQ(0, me.deviceData[4]);
  }
}

TEST_F(StunCloakTest, DeviceTransportLimits) {
  me.deviceType[1] = kDeviceTransport;
  vega.cloaks = 40;  // more than the planet may hold
  mark();
  // Of the 40 cloaks, keeping 5 would leave 35 on a planet that may hold 30. Keeping 10 leaves
  // exactly 30, and the transport stores 0x0A0B.
  EXPECT_EQ(-1, menu({{kCommandPrompt, "Z\r"}, {kTransfer, "5\r"}, {"Keep how many on ship ? ", "5\r"},
                      {kTransfer, "5\r"}, {"Keep how many on ship ? ", "10\r"}, {kTransfer, "q\r"}}));
  EXPECT_NE(std::string::npos, menuText().find("? 5\nPlanets can only hold a maximum of 30 cloaking devices.\n"));
  EXPECT_EQ(30, vega.cloaks);
  EXPECT_EQ(0x0A0B, me.deviceData[1]);

  // With the limit raised, the planet's 20 stun mines do not get in the way. The count aboard has
  // one byte, so 256 is refused, while 255 fits as 0xFF and leaves 300 - 255 = 45.
  universe.general.maxStuns = 1000;
  vega.stuns = 300;
  me.deviceData[1] = 0;
  mark();
  EXPECT_EQ(-1, menu({{kCommandPrompt, "Z\r"}, {kTransfer, "6\r"}, {"Keep how many on ship ? ", "256\r"},
                      {kTransfer, "6\r"}, {"Keep how many on ship ? ", "255\r"}, {kTransfer, "q\r"}}));
  EXPECT_NE(std::string::npos, menuText().find("? 256\nYour Device Transport can only hold up to 255 devices!\n"));
  EXPECT_EQ(45, vega.stuns);
  EXPECT_EQ(0xFF13, me.deviceData[1]);
}

}  // namespace
}  // namespace vx::test
