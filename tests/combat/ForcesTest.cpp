// Fighters and mines stationed in a sector: taking and leaving fighters with their
// programs, laying, programming and taking back mines, force-detonating another owner's
// mines, and the answers to bad input at every prompt.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "door/LinkHooks.h"
#include "game/Forces.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Counts the link markers a command sets, so every way out can be checked to undo them.
class CountingLink : public LinkHooks {
 public:
  void pushMenu(uint8_t code) override {
    ++pushes;
    codes.push_back(code);
  }
  void popMenu() override { ++pops; }
  void beginScreen(int n) override {
    ++begun;
    screens.push_back(n);
  }
  void endScreen() override { ++ended; }
  int pushes = 0, pops = 0, begun = 0, ended = 0;
  std::vector<int> codes, screens;
};

class ForcesTest : public GameTest {
 protected:
  // The player starts in sector 12, outside the protected sectors 1 to 10, so tests of that rule
  // must move the ship first.
  ForcesTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", 12)) {
    enter(1);
    door->setLink(&link);
  }

  // Each pair gives the text to wait for and the reply to send then. Pairs with the same prompt
  // are used in turn, and a prompt left without a reply counts as a hang-up. The result is -1 for
  // a normal end and 0 for a hang-up.
  int fighters(const std::vector<std::pair<std::string, std::string>>& script) {
    for (const auto& [trigger, reply] : script) after(trigger, reply);
    auto c = ctx();
    int rc = run([&] { fightersCommand(c); });
    EXPECT_EQ(link.pushes, link.pops);
    EXPECT_EQ(link.begun, link.ended);
    return rc;
  }
  int mines(const std::vector<std::pair<std::string, std::string>>& script) {
    for (const auto& [trigger, reply] : script) after(trigger, reply);
    auto c = ctx();
    int rc = run([&] { minesCommand(c); });
    EXPECT_EQ(link.pushes, link.pops);
    EXPECT_EQ(link.begun, link.ended);
    return rc;
  }
  // Looks the sector up on each call through the session, so after a test moves the ship and
  // enters again it gives the new sector.
  SectorRecord& here() { return universe.sectors[static_cast<size_t>(session.currentSector)]; }
  std::string log() { return fs.text(kLogFile); }
  // Queues the five draws that one mine hit uses, in the order they are made. With the first three
  // fixed, a hit costs 300 + fighterDraw fighters and 7 + holdDraw holds, as far as the ship has
  // them. Queue one call for each mine expected to go off.
  void plainHit(int fighterDraw, int holdDraw) {
    random.add({{25, 0}, {100, 50}, {100, 50}, {200, fighterDraw}, {6, holdDraw}});
  }

  static constexpr const char* kDefend = "to defend this sector? ";
  static constexpr const char* kCommand = "Fighter command (?=help) ?";
  static constexpr const char* kDrop = "Drop how many mines ? ";
  static constexpr const char* kMineCommand = "Sector mine command (?=help) ?";
  static constexpr const char* kDetonate = "Force-Detonate these mines (Y/N) ? ";

  CountingLink link;
  UserRecord& me;
};

TEST_F(ForcesTest, ProgramTexts) {
  // The hundreds pick the order and the rest names the player: 107 is 100 + 7, 412 is 400 + 12.
  // The bands run from 1 to 100 and not from 0 to 99, which is why 300 still belongs to the Cabal
  // text. Codes outside the bands give an empty text.
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "<Attack all but self/team for player #1>"},
      {99, "<Attack all but self/team for player #99>"},
      {107, "<Attack all planet landings except player/team for player #7>"},
      {203, "<Attack Cabal>"},
      {300, "<Attack Cabal>"},
      {399, "<Disabled>"},
      {412, "<Attack only player #12>"},
      {512, "<Attack only player #12>"},
      {650, "<Attack Anything!>"},
      {0, ""},
      {701, ""},
      {-5, ""},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(text, forceProgramText(code)) << code;
}

// ---- fighters -------------------------------------------------------------------------

TEST_F(ForcesTest, AnsweringZeroTakesTheWholeStackAboard) {
  here().fighters = 500;
  // 201 is 200 + 1, so the stack belongs to player 1 whatever its orders are. Ownership is read
  // from the same number as the program.
  here().fighterProgram = 201;
  EXPECT_EQ(-1, fighters({{kDefend, "0\r"}}));
  EXPECT_EQ("<Take/Leave fighters>\n\nYou have [700] fighters. How many do you want\nto defend this sector? 0\n", text());
  // The stack comes aboard before the question, which is why the prompt already says 700 (200 +
  // 500). Answering 0 then leaves nothing behind, and the program is cleared with it.
  EXPECT_EQ(700, me.fighters);
  EXPECT_EQ(0, here().fighters);
  EXPECT_EQ(0, here().fighterProgram);
  EXPECT_EQ((std::vector<int>{8}), link.codes);
}

TEST_F(ForcesTest, LeavingFightersAndProgrammingThem) {
  // The unknown x just brings the prompt back, and a later choice replaces an earlier one: the
  // program goes from 1 to 101 to 201.
  EXPECT_EQ(-1, fighters({{kDefend, "150\r"},
                          {kCommand, "?\r"},
                          {kCommand, "2\r"},
                          {kCommand, "x\r"},
                          {kCommand, "3\r"},
                          {kCommand, "q\r"}}));
  EXPECT_EQ(
      "<Take/Leave fighters>\n\nYou have [200] fighters. How many do you want\nto defend this sector? 150\n"
      "150 fighters. Program set to <Attack all but self/team for player #1>\n"
      "Fighter command (?=help) ??\n"
      "\n1 - Set fighters to <Attack all but self/team>\n"
      "2 - Set fighters to <Attack any planetary landings except self/team>\n"
      "3 - Set fighters to <Attack cabal>\n4 - Set fighters to <Disabled>\nQ - Quit\n\n"
      "Fighter command (?=help) ?2\nFighter program set\n"
      "Fighter command (?=help) ?x\n"
      "Fighter command (?=help) ?3\nFighter program set\n"
      "Fighter command (?=help) ?q\n",
      text());
  // 200 aboard less the 150 left behind.
  EXPECT_EQ(50, me.fighters);
  EXPECT_EQ(150, here().fighters);
  EXPECT_EQ(201, here().fighterProgram);
  EXPECT_EQ((std::vector<int>{5}), link.screens);
}

TEST_F(ForcesTest, EachProgramCommandSetsItsCode) {
  for (auto [reply, code] : {std::pair{"1", 1}, {"2", 101}, {"3", 201}, {"4", 301}}) {
    // Assigning in place clears the counts while the door keeps pointing at the same object.
    link = CountingLink{};
    EXPECT_EQ(-1, fighters({{kDefend, "10\r"}, {kCommand, std::string(reply) + "\r"}, {kCommand, "Q\r"}}));
    EXPECT_EQ(code, here().fighterProgram) << reply;
  }
  // Each pass picks up the 10 fighters of the pass before and leaves 10 again, so none are gained
  // or lost over the four rounds.
  EXPECT_EQ(200, me.fighters + here().fighters);
}

TEST_F(ForcesTest, SomebodyElsesFightersStayPut) {
  addPlayer(2, "JANE DOE", "JANEY", 13);
  universe.teams[1].name.set("PALS");
  universe.teams[1].members[1] = 1;
  universe.teams[1].members[2] = 2;
  universe.teams[1].memberCount = 2;
  here().fighters = 40;
  here().fighterProgram = 102;  // a teammate's stack is still somebody else's
  // Replies typed ahead were meant for prompts that will not come now. They must be dropped, or
  // the next menu would take them as commands.
  state.typeAhead = "M;13";
  EXPECT_EQ(-1, fighters({}));
  EXPECT_EQ("<Take/Leave fighters>\n\nSomebody else already has fighters here!\n", text());
  EXPECT_EQ(40, here().fighters);
  EXPECT_EQ(200, me.fighters);
  EXPECT_EQ("", state.typeAhead);
}

TEST_F(ForcesTest, AnOwnerlessStackIsClearedAway) {
  here().fighters = 40;
  // Code 300 names no real player. The 40 fighters are removed but not given to the ship, which
  // stays at 200.
  here().fighterProgram = 300;
  EXPECT_EQ(-1, fighters({{kDefend, "0\r"}}));
  EXPECT_EQ(200, me.fighters);
  EXPECT_EQ(0, here().fighters);
  EXPECT_EQ(0, here().fighterProgram);
}

TEST_F(ForcesTest, RefusedAnswersKeepTheFightersAboard) {
  struct Case {
    std::string reply, message;
  };
  // What follows a ";" is stacked for the next prompts; a refusal drops it.
  for (const Case& c : std::vector<Case>{{"701;M;13\r", "You don't have that many fighters!\n"},
                                         {"99999999999;M;13\r", "You don't have that many fighters!\n"}}) {
    SCOPED_TRACE(c.reply);
    // Set again on each pass, since the pass before left 700 aboard. 200 + 500 makes 701 the
    // smallest number that is too many.
    me.fighters = 200;
    here().fighters = 500;
    here().fighterProgram = 1;
    mark();
    EXPECT_EQ(-1, fighters({{kDefend, c.reply}}));
    EXPECT_NE(std::string::npos, textSinceMark().find(c.message));
    // The stack was taken aboard before the answer was judged, and a refusal does not put it back.
    EXPECT_EQ(700, me.fighters);
    EXPECT_EQ(0, here().fighters);
    EXPECT_EQ("", state.typeAhead);
  }
  // An answer that is no number, or is negative, acts like 0: all 700 fighters stay aboard and no
  // program is set.
  for (const std::string reply : {"abc\r", "-5\r", "\r"}) {
    SCOPED_TRACE(reply);
    mark();
    EXPECT_EQ(-1, fighters({{kDefend, reply}}));
    EXPECT_EQ(std::string::npos, textSinceMark().find("Program set"));
    EXPECT_EQ(700, me.fighters);
    EXPECT_EQ(0, here().fighterProgram);
  }
}

TEST_F(ForcesTest, TheLawKeepsFightersOutOfTheFirstTenSectors) {
  me.sector = 8;
  // Entering again makes the session follow the changed sector; without it the command and here()
  // would still use sector 12.
  enter(1);
  EXPECT_EQ(-1, fighters({{kDefend, "1\r"}}));
  EXPECT_NE(std::string::npos, text().find("to defend this sector? 1\n"
                                           "Vextrion law prevents anyone except the federation from leaving fighters\n"
                                           "in sectors 1 through 10.\n"));
  EXPECT_EQ(0, here().fighters);
  EXPECT_EQ(200, me.fighters);
  mark();
  // The rule is about leaving fighters, so 0 passes without the message.
  EXPECT_EQ(-1, fighters({{kDefend, "0\r"}}));
  EXPECT_EQ("<Take/Leave fighters>\n\nYou have [200] fighters. How many do you want\nto defend this sector? 0\n",
            textSinceMark());
}

TEST_F(ForcesTest, WhatWouldPassTheShipsCountStaysInTheSector) {
  // There is room for just 10 more before the 32-bit count would overflow. Of the 25 in the sector
  // 10 come aboard and 15 stay.
  me.fighters = INT32_MAX - 10;
  here().fighters = 25;
  here().fighterProgram = 1;
  EXPECT_EQ(-1, fighters({{kDefend, "0\r"}}));
  EXPECT_EQ(INT32_MAX, me.fighters);
  EXPECT_EQ(15, here().fighters);
  // The program stays too, because without it the remaining 15 would have no owner.
  EXPECT_EQ(1, here().fighterProgram);
}

TEST_F(ForcesTest, AHangUpInTheProgramLoopStillPopsTheMenu) {
  EXPECT_EQ(0, fighters({{kDefend, "5\r"}}));  // the caller hangs up at the next prompt
  EXPECT_EQ(1, link.pushes);
  // The fighters are stored before the program prompt appears, so hanging up there does not lose
  // them.
  EXPECT_EQ(5, here().fighters);
}

// ---- mines ------------------------------------------------------------------------------

TEST_F(ForcesTest, DroppingMinesThenTakingThemBack) {
  me.mines = 50;
  // Taking the mines ends the command, so no Q follows the t.
  EXPECT_EQ(-1, mines({{kDrop, "30\r"}, {kMineCommand, "?\r"}, {kMineCommand, "3\r"}, {kMineCommand, "t\r"}}));
  EXPECT_EQ(
      "<Leave/Program sector mine>\n\nDrop how many mines ? 30\n\n"
      "30 mines. Program set to <Attack all but self/team for player #1>\n"
      "Sector mine command (?=help) ??\n"
      "<Help>\n\nT - Take all sector mines\n"
      "1 - Set sector mine to <Attack all but self/team>\n"
      "2 - Set sector mine to <Attack any planetary landings except self/team>\n"
      "3 - Set sector mine to <Attack cabal>\n4 - Set sector mine to <Disabled>\nQ - Quit\n\n"
      "Sector mine command (?=help) ?3\nMine program set\n"
      "Sector mine command (?=help) ?t\nTaken.\n",
      text());
  EXPECT_EQ(50, me.mines);
  EXPECT_EQ(0, here().mines);
  // An emptied sector gives up its program as well, which leaves it free for the next player.
  EXPECT_EQ(0, here().mineProgram);
  EXPECT_EQ((std::vector<int>{9}), link.codes);
  EXPECT_EQ((std::vector<int>{7}), link.screens);
}

TEST_F(ForcesTest, EachMineProgramCommandSetsItsCode) {
  me.mines = 10;
  for (auto [reply, code] : {std::pair{"1", 1}, {"2", 101}, {"3", 201}, {"4", 301}}) {
    link = CountingLink{};
    EXPECT_EQ(-1, mines({{kDrop, "1\r"}, {kMineCommand, std::string(reply) + "\r"}, {kMineCommand, "q\r"}}));
    EXPECT_EQ(code, here().mineProgram) << reply;
  }
  // Unlike fighters, mines already laid are not picked up first. Each pass adds one, so four
  // passes leave 4 in the sector and 6 aboard.
  EXPECT_EQ(4, here().mines);
  EXPECT_EQ(6, me.mines);
}

TEST_F(ForcesTest, DroppingZeroIntoAnEmptySectorClaimsIt) {
  me.mines = 7;
  // No number, and a number below the field's range, read as 0.
  for (const std::string reply : {"\r", "abc\r", "-5\r"}) {
    SCOPED_TRACE(reply);
    // Clears the claim of the pass before, so that each reply meets an unclaimed sector.
    here().mineProgram = 0;
    mark();
    EXPECT_EQ(-1, mines({{kDrop, reply}, {kMineCommand, "x\r"}, {kMineCommand, "Q\r"}}));
    EXPECT_NE(std::string::npos,
              textSinceMark().find("0 mines. Program set to <Attack all but self/team for player #1>\n"));
    // The program is set to player 1 although no mine was laid.
    EXPECT_EQ(1, here().mineProgram);
    EXPECT_EQ(0, here().mines);
    EXPECT_EQ(7, me.mines);
  }
}

TEST_F(ForcesTest, MoreMinesOnOnesOwnResetTheProgram) {
  me.mines = 10;
  here().mines = 5;
  // 301 is the player's own disabled stack, so the detonation question is skipped. Adding 2 to the
  // 5 sets the whole stack back to the default program 1.
  here().mineProgram = 301;
  EXPECT_EQ(-1, mines({{kDrop, "2\r"}, {kMineCommand, "Q\r"}}));
  EXPECT_EQ(7, here().mines);
  EXPECT_EQ(1, here().mineProgram);
  EXPECT_EQ(std::string::npos, text().find("Force-Detonate"));
}

TEST_F(ForcesTest, RefusedDropsChangeNothing) {
  struct Case {
    uint16_t carried, inSector, sector;
    std::string reply, message;
  };
  // Each number sits just past its limit: 11 of 10 carried, and 63990 + 11 = 64001 in the sector.
  // The third row carries 64000 so that the check on carried mines passes first. In sector 9 even
  // 0 is refused, which differs from the rule for fighters.
  const std::vector<Case> cases = {
      {10, 0, 12, "11\r", "You don't have that many!!\n"},
      {10, 0, 12, "70000\r", "You don't have that many!!\n"},  // held at 65535, not wrapped to 4464
      {64000, 63990, 12, "11\r", "A sector can only hold a maximum of 64,000 mines!\n"},
      {10, 0, 9, "5\r", "Mines do not operate correctly in sectors 1-10.\n"},
      {10, 0, 9, "0\r", "Mines do not operate correctly in sectors 1-10.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + c.reply);
    me.mines = c.carried;
    me.sector = c.sector;
    enter(1);
    here().mines = c.inSector;
    // Mines already present need player 1 as owner, or the command would offer to detonate them
    // and not ask how many to drop.
    here().mineProgram = static_cast<int16_t>(c.inSector ? 1 : 0);
    mark();
    EXPECT_EQ(-1, mines({{kDrop, c.reply}}));
    const std::string out = textSinceMark();
    // The min keeps the start from wrapping below zero when the output is shorter than the
    // message, so the test fails with a readable difference.
    EXPECT_EQ(c.message, out.substr(out.size() - std::min(out.size(), c.message.size())));
    EXPECT_EQ(c.carried, me.mines);
    EXPECT_EQ(c.inSector, here().mines);
  }
}

TEST_F(ForcesTest, TakingBackWhatTheShipCannotHoldIsRefused) {
  me.mines = 63995;
  here().mines = 10;
  here().mineProgram = 1;
  // 63995 + 10 would be 64005, over the limit of 64,000. The take is refused as a whole, with no
  // part of it loaded, and the prompt returns, so a Q is needed to leave.
  EXPECT_EQ(-1, mines({{kDrop, "0\r"}, {kMineCommand, "T\r"}, {kMineCommand, "Q\r"}}));
  EXPECT_NE(std::string::npos,
            text().find("?T\nYour ship can only hold a maximum of 64,000 mines!\nSector mine command"));
  EXPECT_EQ(10, here().mines);
  EXPECT_EQ(63995, me.mines);
}

TEST_F(ForcesTest, ATeammatesMinesAreOfferedForDetonationAndCanBeLeftAlone) {
  addPlayer(2, "JANE DOE", "JANEY", 13);
  universe.teams[1].name.set("PALS");
  universe.teams[1].members[1] = 1;
  universe.teams[1].members[2] = 2;
  universe.teams[1].memberCount = 2;
  here().mines = 5;
  // Program 2 belongs to player 2. Sharing a team does not make the mines one's own.
  here().mineProgram = 2;
  state.typeAhead = "";
  // The word yes leaves the mines alone too: the question wants the single letter.
  for (const std::string reply : {"n\r", "\r", "yes\r"}) {
    SCOPED_TRACE(reply);
    mark();
    EXPECT_EQ(-1, mines({{kDetonate, reply}}));
    EXPECT_EQ(
        "<Leave/Program sector mine>\n"
        "Somebody else has already left sector mines here. If you wish, you may\n"
        "force-detonate them in order to make room for your own mines. Force-\n"
        "detonation may result in damage to your ship.\n\nForce-Detonate these mines (Y/N) ? " +
            reply.substr(0, reply.size() - 1) + "\n",
        textSinceMark());
    EXPECT_EQ(5, here().mines);
  }
  // One entry for each of the three runs, because the link is not reset between them.
  EXPECT_EQ((std::vector<int>{6, 6, 6}), link.screens);
  EXPECT_EQ("", log());
}

TEST_F(ForcesTest, ForceDetonationClearsTheWayForOwnMines) {
  me.fighters = 1000;
  me.mines = 4;
  me.holds = 20;
  // The holds are full, so each one lost must take cargo with it. The two hits destroy 7 + 8 = 15
  // of 20 holds, and the cargo has to shrink to 5 to fit.
  me.cargoOrg = 20;
  here().mines = 2;
  // 305 is player 5's disabled stack. Disabled mines still belong to somebody else and still go
  // off when forced.
  here().mineProgram = 305;
  plainHit(0, 0);
  plainHit(50, 1);
  EXPECT_EQ(-1, mines({{kDetonate, "y\r"}, {kDrop, "4\r"}, {kMineCommand, "Q\r"}}));
  EXPECT_NE(std::string::npos,
            text().find("Force-Detonate these mines (Y/N) ? y\n"
                        "You've been hit by a space mine!\n   300  fighters and 7 holds destroyed.\n"
                        "You've been hit by a space mine!\n   350  fighters and 8 holds destroyed.\n"
                        "You lost a total of 650 fighters and 15 holds!\n\nDrop how many mines ? 4\n\n"
                        "4 mines. Program set to <Attack all but self/team for player #1>\n"));
  EXPECT_EQ(350, me.fighters);
  EXPECT_EQ(5, me.holds);
  EXPECT_EQ(5, me.cargoOrg);  // trimmed
  EXPECT_EQ(4, here().mines);
  EXPECT_EQ(1, here().mineProgram);
  EXPECT_EQ("    Johnny hit mines!\r\n    Lost a total of 650 fighters and 15 holds!\r\n", log());
  // Shows that each mine used exactly its five draws; a leftover would mean a hit was skipped.
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(ForcesTest, ForceDetonationWithoutFightersGivesOneThenDestroysTheShip) {
  // The ship is given one fighter before the hit. The draw would cost 300, but the loss stops at
  // what is aboard, so the report says 1.
  me.fighters = 0;
  here().mines = 9;
  here().mineProgram = 97;
  plainHit(0, 0);
  EXPECT_EQ(-1, mines({{kDetonate, "Y\r"}}));
  EXPECT_NE(std::string::npos,
            text().find("? Y\nYou've been hit by a space mine!\n   1  fighters and 7 holds destroyed.\n"
                        "You lost a total of 1 fighters and 7 holds!\n"
                        "Your ship has been destroyed.\nYou may start again tomorrow with a new ship.\n"));
  EXPECT_EQ(std::string::npos, text().find(kDrop));
  EXPECT_EQ(kDeadSector, me.sector);
  // The ship is gone after the first hit, so the other 8 mines stay in place with their owner's
  // program.
  EXPECT_EQ(8, here().mines);
  EXPECT_EQ(97, here().mineProgram);
  EXPECT_EQ(
      "    Johnny hit mines!\r\n    Lost a total of 1 fighters and 7 holds!\r\n    Johnny was destroyed!\r\n", log());
  // The newest record is the last one, at count - 1, as records are numbered from 0.
  auto news = files.news.read(files.news.count() - 1);
  EXPECT_EQ(1, news.player);
  EXPECT_EQ("You were destroyed by mines in sector 12", news.text.str());
}

TEST_F(ForcesTest, ForceDetonationSavedByTheEmergencyWarpEndsTheCommand) {
  // A hit of 300 takes all 10 fighters, which would destroy the ship if the warp device were not
  // fitted.
  me.fighters = 10;
  installDevice(me, kEmergencyWarp);
  here().mines = 3;
  here().mineProgram = 98;
  plainHit(0, 0);
  // This draw comes after those of the hit and picks where the ship goes: 2 leads to sector 3.
  random.add(19, 2);
  EXPECT_EQ(-1, mines({{kDetonate, "Y\r"}}));
  EXPECT_NE(std::string::npos, text().find("Your Emergency Warp Device is activating!\n"));
  EXPECT_EQ(std::string::npos, text().find(kDrop));
  EXPECT_EQ(3, me.sector);
  // Sector 12 is named directly because the ship has left it. One of the 3 mines went off before
  // the escape.
  EXPECT_EQ(2, universe.sectors[12].mines);
}

TEST_F(ForcesTest, ABigDetonationPrintsDots) {
  // Enough fighters and holds to outlast all 26 hits, which cost 26 x 300 = 7800 fighters and 26 x
  // 7 = 182 holds.
  me.fighters = 20000;
  me.holds = 1000;
  here().mines = 26;
  here().mineProgram = 99;
  for (int i = 0; i < 26; ++i) plainHit(0, 0);
  EXPECT_EQ(-1, mines({{kDetonate, "Y\r"}, {kDrop, "0\r"}, {kMineCommand, "Q\r"}}));
  // With this many mines, one dot per hit replaces the two lines a hit prints in the small cases;
  // the totals follow as usual.
  EXPECT_NE(std::string::npos, text().find("? Y\nYou are hitting mines! Each \".\" represents one mine hit!\n" +
                                           std::string(26, '.') + "\nYou lost a total of 7800 fighters and 182 holds!\n"));
  EXPECT_EQ(0, here().mines);
  // The sector is empty after the blasts, so dropping 0 claims it for player 1.
  EXPECT_EQ(1, here().mineProgram);
}

}  // namespace
}  // namespace vx::test
