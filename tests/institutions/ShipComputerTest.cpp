// The ship computer: its menu, every report, map and search with their exact texts, the
// preferences and the excluded sectors (which route finding then avoids), and the
// answers to bad input at each prompt.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/AuxFiles.h"
#include "door/LinkHooks.h"
#include "game/GameContext.h"
#include "game/Route.h"
#include "institutions/ShipComputer.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Records the link markers and plays a terminal that runs remote menus when asked to.
class ComputerLink : public LinkHooks {
 public:
  // Link calls are kept as text in one list, in the order they come, so a test can check that a
  // screen opens and closes while the menu is still pushed.
  void pushMenu(uint8_t code) override { events.push_back("push " + std::to_string(code)); }
  void popMenu() override { events.push_back("pop"); }
  void beginScreen(int n) override { events.push_back("begin " + std::to_string(n)); }
  void endScreen() override { events.push_back("end"); }
  // Keeps the block for the tests to examine. The result says whether the terminal ran the menu
  // itself; with false, the default here, the command falls back to typed questions.
  bool remoteMenu(const RemoteMenuBytes& block) override {
    sent.push_back(block);
    return runsMenus;
  }
  uint8_t menuOptions() override { return options; }
  // Items count from 1 and the array from 0. An item outside 1 to 8 gives 0 and does not read past
  // the array.
  uint16_t menuValue(int item) override { return item >= 1 && item <= 8 ? values[static_cast<size_t>(item - 1)] : 0; }

  std::vector<std::string> events;
  std::vector<RemoteMenuBytes> sent;
  bool runsMenus = false;
  uint8_t options = 0;
  std::array<uint16_t, 8> values{};
};

using Script = std::vector<std::pair<std::string, std::string>>;

// The player sits in sector 12, on a chain of sectors that runs 10 - 11 - 12 - 13 - 14 - 15. A
// test runs one command through play(), or through menu() when the computer's own prompt matters,
// and compares the text it returns. Starbases go to the file, while teams and planets go to the
// tables in memory. The helpers place nothing in a sector; a test does that itself by setting the
// sector's port or planet.
class ShipComputerTest : public GameTest {
 protected:
  static constexpr int kHere = 12;  // Dunmore Station, class 1

  ShipComputerTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", kHere)) {
    enter(1);
    door->setLink(&link);
    me.holds = 25;  // below 50: stock figures are shown as they are
    // The six prices differ, so taking the wrong one shows. A class 1 port buys ore at 21.00 and
    // organics at 22.00 and sells equipment at 13.00.
    GeneralRecord& g = universe.general;
    g.sellBaseOre = 11, g.sellBaseOrg = 12, g.sellBaseEqp = 13;
    g.buyBaseOre = 21, g.buyBaseOrg = 22, g.buyBaseEqp = 23;
  }

  // Runs f with the caller's answers; returns what the caller read.
  template <typename F>
  std::string play(F&& f, const Script& script) {
    for (const auto& [trigger, reply] : script) after(trigger, reply);
    mark();
    GameContext c = ctx();
    EXPECT_EQ(-1, run([&] { f(c); }));
    return textSinceMark();
  }
  std::string menu(const Script& script) { return play(computerMenu, script); }

  SectorRecord& sector(int n) { return universe.sectors[static_cast<size_t>(n)]; }
  // Members are stored from index 1, so entry 0 of the vector goes to slot 1.
  void makeTeam(int t, std::vector<int16_t> members) {
    TeamRecord& team = universe.teams[t];
    team.name.set("Wolves");
    for (size_t i = 0; i < members.size(); ++i) team.members[static_cast<int>(i) + 1] = members[i];
    team.memberCount = static_cast<uint8_t>(members.size());
  }
  void makeStarbase(int n, int owner, const std::string& name) {
    StarbaseRecord b{};
    b.active = 1;
    b.name.set(name);
    b.owner = static_cast<uint8_t>(owner);
    b.ore = 100, b.org = 200, b.eqp = 300, b.fighters = 4000, b.mines = 50;
    files.writeStarbase(n, b);
  }
  // Stocks of one to four digits check the alignment of the columns as well as their order. The
  // last two digits of the code name the owner: 1 and 201 both belong to player 1.
  PlanetRecord& makePlanet(int n, int code, const std::string& name) {
    PlanetRecord& p = universe.planets[n];
    p = PlanetRecord{};
    p.active = 1;
    p.name.set(name);
    p.ore = 1, p.org = 22, p.eqp = 333, p.fighters = 4444, p.mines = 55;
    p.defenseProgram = static_cast<int16_t>(code);
    return p;
  }

  UserRecord& me;
  ComputerLink link;
};

constexpr const char* kPrompt = "Computer command (?=Help) ? ";

TEST_F(ShipComputerTest, TheMenuPushesItsCodeAndEndsWithQ) {
  const std::string t = menu({{kPrompt, "q\r"}});
  EXPECT_EQ("<Computer>\n\nComputer command (?=Help) ? q\n", t);
  EXPECT_EQ((std::vector<std::string>{"push 30", "pop"}), link.events);
}

// The script is empty because the refusal comes before the prompt. The menu code has been pushed
// by then, so this way out has to pop it too.
TEST_F(ShipComputerTest, ADamagedComputerRefusesTheMenu) {
  me.systemDamage[2] = 3;
  const std::string t = menu({});
  EXPECT_EQ("<Computer>\nComputer damaged... Please see Damage Control from more information...\n", t);
  EXPECT_EQ((std::vector<std::string>{"push 30", "pop"}), link.events);
}

// Screen 83 must open and close while menu 30 is still pushed, so the order of the four link calls
// counts and not just their number.
TEST_F(ShipComputerTest, HelpListsTheCommandsInScreen83) {
  const std::string t = menu({{kPrompt, "?\r"}, {kPrompt, "Q\r"}});
  EXPECT_NE(std::string::npos,
            t.find("? ?\n<Help>\n\n[A] Sector finder\n[B] Edit Preferences\n[C] Complete port report\n"
                   "[D] Port information\n[E] Find forces\n[F] Find closest port\n"
                   "[G] Greatest Warlords of all time\n[I] Sector information\n[L] Rank players\n"
                   "[M] Generate Sector Map\n[N] Newspaper\n[P] Your planetary status\n[Q] Quit computer\n"
                   "[R] Read mail\n[S] Send message\n[T] Team planetary status\n[U] Universe specifics\n"
                   "[W] What happened since your last logon.\n[X] Set sector eXcludes\n[Z] Starbase listing\n\n"))
      << t;
  EXPECT_EQ((std::vector<std::string>{"push 30", "begin 83", "end", "pop"}), link.events);
}

TEST_F(ShipComputerTest, MAloneDoesNothingAndDropsTypedAheadCommands) {
  // "M;I" typed ahead: "M" is no command, and the stacked "I" is dropped with it.
  const std::string t = menu({{kPrompt, "M;I\r"}, {kPrompt, "Q\r"}});
  EXPECT_EQ("<Computer>\n\nComputer command (?=Help) ? M;I\n\nComputer command (?=Help) ? Q\n", t);
}

// AB must not be taken as command A: the reply is matched as a whole, and whatever is unknown
// leads back to the prompt.
TEST_F(ShipComputerTest, UnknownRepliesAreAnsweredWithNothing) {
  const std::string t = menu({{kPrompt, "\r"}, {kPrompt, "K\r"}, {kPrompt, "AB\r"}, {kPrompt, "o\r"}, {kPrompt, "Q\r"}});
  EXPECT_EQ(
      "<Computer>\n\nComputer command (?=Help) ? \n\nComputer command (?=Help) ? K\n\n"
      "Computer command (?=Help) ? AB\n\nComputer command (?=Help) ? o\n\nComputer command (?=Help) ? Q\n",
      t);
}

// The computer reaches these commands through hooks on the session, and the collected letters show
// which ran and in what order. The U hook also writes to the link's list; its entry between begin
// 81 and end proves that the report runs inside the screen. The other four open none.
TEST_F(ShipComputerTest, BoardCommandsRunTheCommsHooksAndUniverseIsInScreen81) {
  std::string called;
  session.comms.rankPlayers = [&](GameContext&) { called += "L"; };
  session.comms.newspaper = [&](GameContext&) { called += "N"; };
  session.comms.readMail = [&](GameContext&) { called += "R"; };
  session.comms.sendMessage = [&](GameContext&) { called += "S"; };
  session.comms.universeReport = [&](GameContext&) {
    called += "U";
    link.events.push_back("report");
  };
  menu({{kPrompt, "l\r"}, {kPrompt, "n\r"}, {kPrompt, "r\r"}, {kPrompt, "s\r"}, {kPrompt, "u\r"}, {kPrompt, "Q\r"}});
  EXPECT_EQ("LNRSU", called);
  EXPECT_EQ((std::vector<std::string>{"push 30", "begin 81", "report", "end", "pop"}), link.events);
}

// News that has been read is kept with 100 added to the player number, so the command has to match
// both 1 and 101.
TEST_F(ShipComputerTest, WhatHappenedShowsReadNewsToo) {
  newsLine(files, 1, "Old news");
  newsLine(files, 1, "New news");
  UserNewsRecord r = files.news.read(1);
  r.player = 101;  // already read
  files.news.write(1, r);
  const std::string t = menu({{kPrompt, "W\r"}, {kPrompt, "Q\r"}});
  EXPECT_NE(std::string::npos, t.find("? W\n<What happened since your last logon>\n\n"
                                      "What happened to you since your last logon: \n"))
      << t;
  EXPECT_NE(std::string::npos, t.find("Old news")) << t;
  EXPECT_NE(std::string::npos, t.find("New news")) << t;
}

// --- sector finder ---

TEST_F(ShipComputerTest, SectorFinderShowsTheRouteFromHere) {
  const std::string t = play(sectorFinder, {{"Sector number ? ", "15\r"}});
  EXPECT_EQ("<Sector finder>\n\nSector number ? 15\nThe shortest path from sector 12 to sector 15 is:\n"
            " 12 - 13 - 14 - 15 \n\n",
            t);
  EXPECT_EQ(me.turnsLeft, universe.general.turnsPerDay);  // free
}

// The universe ends at sector 20, so 21 is the first number out of range. Enter and abc are
// treated like 0 and abort. No refusal may go on to print a route.
TEST_F(ShipComputerTest, SectorFinderRefusals) {
  const std::pair<const char*, const char*> cases[] = {
      {"0\r", "<Abort>"}, {"\r", "<Abort>"}, {"21\r", "Invalid sector number!"}, {"12\r", "You are in that sector!"},
      {"abc\r", "<Abort>"}};
  for (const auto& [reply, answer] : cases) {
    const std::string t = play(sectorFinder, {{"Sector number ? ", reply}});
    EXPECT_NE(std::string::npos, t.find(std::string("\n") + answer + "\n")) << reply << t;
    EXPECT_EQ(std::string::npos, t.find("shortest")) << reply;
  }
}

// The third slot is used and the two before it stay 0, so an empty slot must not end the check.
// Sector 13 is the one way from 12 to 15; with it shut, the heading is still printed, followed by
// an empty path.
TEST_F(ShipComputerTest, AnExcludedSectorBlocksTheRoute) {
  session.excludedSectors[2] = 13;
  const std::string t = play(sectorFinder, {{"Sector number ? ", "15\r"}});
  EXPECT_NE(std::string::npos,
            t.find("No Solution!!!!\nThe shortest path from sector 12 to sector 15 is:\n\n\n"))
      << t;
  // The other way round is still open.
  EXPECT_NE(std::string::npos, play(sectorFinder, {{"Sector number ? ", "10\r"}}).find(" 12 - 11 - 10 \n"));
}

// --- lists ---

TEST_F(ShipComputerTest, StarbaseListingShowsTheTeamsBases) {
  addPlayer(2, "JANE DOE", "JANEY", 3);
  addPlayer(3, "BOB ROE", "BOBBY", 4);
  makeTeam(1, {2, 1});
  makeStarbase(1, 1, "A very long starbase name beyond");
  makeStarbase(2, 2, "Mate Base");
  makeStarbase(3, 3, "Stranger Base");
  sector(3).port = 10002;
  sector(8).port = 10002;  // the higher sector is shown
  sector(9).port = 10003;
  const std::string t = play(listTeamStarbases, {});
  EXPECT_EQ("<Starbase Listing>\n\n"
            "Starbase name            Sector      Ore      Org      Eqp  Fighters  Mines  O\n"
            "=======================  ======  =======  =======  =======  ========  =====  =\n"
            "A very long starbase na     ???      100      200      300      4000     50  *\n"
            "Mate Base                     8      100      200      300      4000     50\n",
            t);
  EXPECT_EQ((std::vector<std::string>{"begin 16", "end"}), link.events);
}

// The first list holds the player's planets, the second the team's with a star on the player's
// own. Planet 4 belongs to player 5, outside the team, and planet 5 has the player's code but is
// inactive, so neither appears. Planet 2 is entered in sectors 16 and 17, and the higher one is
// shown.
TEST_F(ShipComputerTest, PlanetStatusListsOwnPlanetsAndTeamStatusTheTeams) {
  addPlayer(2, "JANE DOE", "JANEY", 3);
  makeTeam(1, {1, 2});
  makePlanet(2, 201, "Mine");  // mode 2, owner 1
  makePlanet(3, 2, "Janes");
  makePlanet(4, 5, "Other");
  makePlanet(5, 1, "Lost").active = 0;
  sector(16).planet = 2;
  sector(17).planet = 2;
  sector(18).planet = 3;
  std::string t = play(planetStatus, {});
  EXPECT_EQ("<Planetary Status>\n\n"
            "Planet name              Sector      Ore      Org      Eqp  Fighters  Mines\n"
            "=======================  ======  =======  =======  =======  ========  =====\n"
            "Mine                         17        1       22      333      4444     55\n",
            t);
  t = play(teamPlanetStatus, {});
  EXPECT_EQ("<Planetary Status>\n\n"
            "Planet name              Sector      Ore      Org      Eqp  Fighters  Mines  O\n"
            "=======================  ======  =======  =======  =======  ========  =====  =\n"
            "Mine                         17        1       22      333      4444     55  *\n"
            "Janes                        18        1       22      333      4444     55\n",
            t);
  EXPECT_EQ((std::vector<std::string>{"begin 17", "end", "begin 18", "end"}), link.events);
}

TEST_F(ShipComputerTest, ListsFollowTheHexMode) {
  makePlanet(2, 1, "Mine");
  door->state().hexMode = true;
  const std::string t = play(planetStatus, {});
  EXPECT_NE(std::string::npos, t.find("Mine                        ???       1h      16h     14Dh     115Ch    37h\n"))
      << t;
}

// The last two digits of a program name the owner, so 1, 101 and 201 all count as player 1.
// Program 2 is the team mate's, and unlike the starbase listing this search leaves the team out.
// Fighters and mines of one sector share a line; the four blanks after the fighters are printed
// even when no mines follow.
TEST_F(ShipComputerTest, FindForcesListsOnlyThePlayersOwn) {
  addPlayer(2, "JANE DOE", "JANEY", 3);
  makeTeam(1, {1, 2});
  sector(9).fighters = 120, sector(9).fighterProgram = 101;
  sector(11).mines = 7, sector(11).mineProgram = 1;
  sector(15).fighters = 3, sector(15).fighterProgram = 1;
  sector(15).mines = 4, sector(15).mineProgram = 201;
  sector(16).fighters = 50, sector(16).fighterProgram = 2;  // a team mate's
  const std::string t = play(findForces, {});
  EXPECT_EQ("<Find Forces>\nSector 9: 120 fighters    \nSector 11: 7 mines\nSector 15: 3 fighters    4 mines\n", t);
}

// A missing file is a normal state with a message of its own. Once the locator has the file, its
// text is shown as it stands.
TEST_F(ShipComputerTest, HallOfFameShowsTheFileOrSaysNoOne) {
  std::string t = play(hallOfFame, {});
  EXPECT_EQ("<Greatest Warlords of All Time>\n\nNo one has overcome the challenge!\n", t);
  locator.files["WARLORDS.TXT"] = "JOHNNY won on 01/02/93\r\n";
  t = play(hallOfFame, {});
  EXPECT_EQ("<Greatest Warlords of All Time>\n\nJOHNNY won on 01/02/93\n", t);
}

// --- sector information ---

constexpr const char* kInfoPrompt = "Get info on what sector ? ";

TEST_F(ShipComputerTest, SectorInfoCostsATurnAndNamesPlanetAndPort) {
  makePlanet(2, 1, "Mine");
  sector(12).planet = 2;
  const int turns = me.turnsLeft;
  const std::string t = play(sectorInfo, {{kInfoPrompt, "12\r"}});
  EXPECT_EQ("<Sector info>\n\nGet info on what sector ? 12\n"
            "It'll take one turn to gather the info. One turn deducted.\n"
            "Planet: Mine\nPort: Dunmore Station, selling Selling: Equ\n",
            t);
  EXPECT_EQ(turns - 1, me.turnsLeft);
}

// In 16 the rival's fighters keep the planet from being named, and 15 is empty; both give the
// message. In 17 the starbase suppresses the message, yet nothing is printed about it. All three
// cost a turn, hence turns - 3.
TEST_F(ShipComputerTest, SectorInfoWithoutInformationStillCostsATurn) {
  addPlayer(2, "JANE DOE", "JANEY", 3);
  sector(16).planet = 1;
  sector(16).fighters = 1, sector(16).fighterProgram = 2;  // hostile fighters
  sector(17).port = 10004;                                 // a starbase alone
  const int turns = me.turnsLeft;
  std::string t = play(sectorInfo, {{kInfoPrompt, "16\r"}});
  EXPECT_NE(std::string::npos, t.find("deducted.\nNo information available.\n")) << t;
  t = play(sectorInfo, {{kInfoPrompt, "15\r"}});
  EXPECT_NE(std::string::npos, t.find("deducted.\nNo information available.\n")) << t;
  t = play(sectorInfo, {{kInfoPrompt, "17\r"}});
  EXPECT_EQ("<Sector info>\n\nGet info on what sector ? 17\n"
            "It'll take one turn to gather the info. One turn deducted.\n",
            t);
  EXPECT_EQ(turns - 3, me.turnsLeft);
}

// 0 and 21 are turned down before the cost is mentioned. Without turns the command stops after
// announcing it, and the count stays at 0 instead of going below.
TEST_F(ShipComputerTest, SectorInfoRefusals) {
  std::string t = play(sectorInfo, {{kInfoPrompt, "0\r"}});
  EXPECT_EQ("<Sector info>\n\nGet info on what sector ? 0\n<abort>\n", t);
  t = play(sectorInfo, {{kInfoPrompt, "21\r"}});
  EXPECT_EQ("<Sector info>\n\nGet info on what sector ? 21\nInvalid sector number !\n", t);
  me.turnsLeft = 0;
  t = play(sectorInfo, {{kInfoPrompt, "12\r"}});
  EXPECT_EQ("<Sector info>\n\nGet info on what sector ? 12\n"
            "It'll take one turn to gather the info.\nYou have no turns left! Aborted!\n",
            t);
  EXPECT_EQ(0, me.turnsLeft);
}

// --- port search and port information ---

TEST_F(ShipComputerTest, FindPortTakesANumberOrAChosenName) {
  // findPort() prints no question of its own, so answers are queued on an empty trigger, and its
  // result is the port number. Blanks before a number are skipped. For text, ports whose name
  // contains it are offered in turn, whatever the case of the letters. Both n and Enter go on to
  // the next, and y ends the search, here with port 6.
  GameContext c = ctx();
  long result = -1;
  after("", "12\r");
  run([&] { result = findPort(c); });
  EXPECT_EQ(12, result);
  after("", "  7\r");
  run([&] { result = findPort(c); });
  EXPECT_EQ(7, result);
  mark();
  after("", "e\r");  // every name with an "E" is offered in port order
  after("Interstel (Y/N) ? ", "n\r");
  after("The Rusty Nail (Y/N) ? ", "\r");
  after("Devices a (Y/N) ? ", "y\r");
  run([&] { result = findPort(c); });
  EXPECT_EQ(6, result);
  EXPECT_EQ("e\nInterstel (Y/N) ? n\nThe Rusty Nail (Y/N) ? \nDevices a (Y/N) ? y\n", textSinceMark());
}

// Declining the one match and typing nothing both give 0, the result that means no port.
TEST_F(ShipComputerTest, FindPortWithoutAChoiceIsNotFound) {
  GameContext c = ctx();
  long result = -1;
  mark();
  after("", "pike\r");
  after("Pike Market (Y/N) ? ", "n\r");
  run([&] { result = findPort(c); });
  EXPECT_EQ(0, result);
  EXPECT_EQ("pike\nPike Market (Y/N) ? n\nNOT FOUND\n", textSinceMark());
  after("", "\r");
  run([&] { result = findPort(c); });
  EXPECT_EQ(0, result);
}

constexpr const char* kPortPrompt = "Port name/number for report ? ";

// The number is that of the port and not of its sector: port 11 is Dunmore Station, which lies in
// sector 12. The clock is fixed because the heading prints date and time. The last column is the
// ship's own cargo.
TEST_F(ShipComputerTest, PortInformationReportsStockAndCargoForATurn) {
  setClock(DateTime{1993, 1, 2, 6, 13, 4, 5});
  me.cargoOre = 3, me.cargoOrg = 4, me.cargoEqp = 5;
  const int turns = me.turnsLeft;
  const std::string t = play(portInformation, {{kPortPrompt, "11\r"}});
  EXPECT_EQ("<Port Information>\nPort name/number for report ? 11\n"
            "It'll take one turn to gather the info. One turn deducted.\n\n"
            "Commerce report for Dunmore Station: 01/02/93 13:04:05\n\n"
            " Items     Status    # units  In holds\n"
            " =====     ======    =======  ========\n"
            "Ore....... Buying      5000        3\n"
            "Organics.. Buying      5000        4\n"
            "Equipment. Selling     5000        5\n",
            t);
  EXPECT_EQ(turns - 1, me.turnsLeft);
}

// 5000 would read 1388h if the table followed the mode.
TEST_F(ShipComputerTest, PortInformationFiguresIgnoreHexMode) {
  door->state().hexMode = true;
  const std::string t = play(portInformation, {{kPortPrompt, "11\r"}});
  EXPECT_NE(std::string::npos, t.find("Ore....... Buying      5000        0\n")) << t;
}

// Zero, an unknown port, a negative number, one too large for 64 bits and an empty line all end
// the command without a message or a charge. The expected text is the echo of the reply without
// its final CR.
TEST_F(ShipComputerTest, PortInformationEndsSilentlyOnNoPort) {
  const int turns = me.turnsLeft;
  for (const char* reply : {"0\r", "13\r", "-2\r", "99999999999999999999\r", "\r"}) {
    const std::string t = play(portInformation, {{kPortPrompt, reply}});
    EXPECT_EQ(std::string("<Port Information>\nPort name/number for report ? ") + std::string(reply, strlen(reply) - 1) + "\n",
              t);
  }
  EXPECT_EQ(turns, me.turnsLeft);
}

// --- complete port report ---

constexpr const char* kFilterPrompt = "Find ports selling [1]-Equipment, [2]-Organics, or [3]-Ore (ENTER = ANY) ? ";
constexpr const char* kStartPrompt = "Start at what sector? (Enter)=FIRST: ";
constexpr const char* kEndPrompt = "End at what sector? (Enter)=LAST: ";
constexpr const char* kReportHeader =
    "Sector  Port name             Price   Ore      Price   Org      Price   Eqp    \n"
    "------  --------------------  ------- -------  ------- -------  ------- -------\n";

// The end of 99 lies beyond the last sector and is cut down to it, while the start of 9 is itself
// included. Sectors without a port leave no line, which is why 11 and 13 are missing.
TEST_F(ShipComputerTest, CompletePortReportListsEveryPortInTheRange) {
  const std::string t =
      play(completePortReport, {{kFilterPrompt, "\r"}, {kStartPrompt, "9\r"}, {kEndPrompt, "99\r"}});
  EXPECT_EQ(std::string("<Complete port report>\n\n") + kFilterPrompt + "\n\n" + kStartPrompt + "9\n" + kEndPrompt +
                "99\n\n" + kReportHeader +
                "     9  Sanctuary             B 21.00    5000  B 22.00    5000  B 23.00    5000\n"
                "    10  Grand Exchange        B 21.00    5000  B 22.00    5000  B 23.00    5000\n"
                "    12  Dunmore Station       B 21.00    5000  B 22.00    5000  S 13.00    5000\n"
                "    14  Pike Market           B 11.00    5000  B 12.00    5000  B 13.00    5000\n",
            t);
  EXPECT_EQ((std::vector<std::string>{"begin 30", "end"}), link.events);
}

// The filter takes class numbers beyond the three its prompt offers: 5 picks out Pike Market
// alone.
TEST_F(ShipComputerTest, CompletePortReportFiltersByClass) {
  const std::string t = play(completePortReport, {{kFilterPrompt, "5\r"}, {kStartPrompt, "\r"}, {kEndPrompt, "\r"}});
  EXPECT_NE(std::string::npos,
            t.find(std::string(kReportHeader) +
                   "    14  Pike Market           B 11.00    5000  B 12.00    5000  B 13.00    5000\n"))
      << t;
  EXPECT_EQ(std::string::npos, t.find("Dunmore"));
  // A start beyond the universe is the last sector, an end before it the start.
  const std::string last = play(completePortReport, {{kFilterPrompt, "x\r"}, {kStartPrompt, "50\r"}, {kEndPrompt, "3\r"}});
  // The range has shrunk to sector 20, which has no port, so nothing follows the heading.
  EXPECT_TRUE(last.ends_with(kReportHeader)) << last;
}

TEST_F(ShipComputerTest, CompletePortReportQAborts) {
  const std::string t = play(completePortReport, {{kFilterPrompt, "q\r"}});
  EXPECT_EQ(std::string("<Complete port report>\n\n") + kFilterPrompt + "q\n<Abort>\n", t);
}

// The heading does not count towards the page: the question comes after 23 sectors and takes a
// single key without Enter. Going on opens screen 31 for the remaining 7, which need no second
// question. Stopping leaves one screen and no sector 24.
TEST_F(ShipComputerTest, CompletePortReportPagesEvery23Lines) {
  // 30 sectors, every one with port 10.
  universe.numSectors = 30;
  // Sectors are numbered from 1, so 30 of them need 31 entries.
  universe.sectors.resize(31);
  for (int s = 1; s <= 30; ++s) sector(s).port = 10;
  std::string t = play(completePortReport, {{kFilterPrompt, "\r"}, {kStartPrompt, "\r"}, {kEndPrompt, "\r"},
                                            {"[C]ontinue, [S]top ? ", "c"}});
  EXPECT_NE(std::string::npos, t.find("    23  Grand Exchange        B 21.00    5000  B 22.00    5000  B 23.00    5000\n"
                                      "[C]ontinue, [S]top ? \b \b"))
      << t;
  EXPECT_NE(std::string::npos, t.find("    30  Grand Exchange")) << t;
  EXPECT_EQ((std::vector<std::string>{"begin 30", "end", "begin 31", "end"}), link.events);
  // The link keeps adding to its list, so the entries of the first run must go before the second
  // is checked.
  link.events.clear();
  t = play(completePortReport, {{kFilterPrompt, "\r"}, {kStartPrompt, "\r"}, {kEndPrompt, "\r"},
                                {"[C]ontinue, [S]top ? ", "s"}});
  EXPECT_EQ(std::string::npos, t.find("    24  Grand"));
  EXPECT_EQ((std::vector<std::string>{"begin 30", "end"}), link.events);
}

// --- find closest port ---

constexpr const char* kContinue = "Continue (Y/N) ? ";

// The search starts with the ship's own sector at distance 0. Its report has a price column, which
// port information does not show.
TEST_F(ShipComputerTest, ClosestPortOffersThisSectorsPortFirst) {
  setClock(DateTime{1993, 1, 2, 6, 13, 4, 5});
  me.cargoEqp = 9;
  const std::string t = play(findClosestPort, {{kContinue, "n\r"}});
  EXPECT_EQ("<Find closest port>\n\nSector: 12, distance: 0\n\n"
            "Commerce report for Dunmore Station: 01/02/93 13:04:05\n\n"
            " Items     Status    Price  # units  In holds\n"
            " =====     ======    =====  =======  ========\n"
            "Ore....... Buying    21.00    5000        0\n"
            "Organics.. Buying    22.00    5000        0\n"
            "Equipment. Selling   13.00    5000        9\n"
            "\nContinue (Y/N) ? n\n",
            t);
}

// Seen from 13, sectors 12 and 14 are both at distance 1 and the lower number comes first; the
// next port is in 10, at distance 3. Enter counts as yes, and n stops the search before sector 9.
// With 12 excluded, 10 is out of reach because the path leads through 12. After 14 no port is
// left, and the search ends without another question.
TEST_F(ShipComputerTest, ClosestPortGoesOutwardAndNeverThroughExcludedSectors) {
  session.currentSector = 13;
  std::string t = play(findClosestPort, {{kContinue, "y\r"}, {kContinue, "\r"}, {kContinue, "n\r"}});
  const size_t a = t.find("Sector: 12, distance: 1"), b = t.find("Sector: 14, distance: 1"),
               c = t.find("Sector: 10, distance: 3");
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos && a < b && b < c) << t;
  EXPECT_EQ(std::string::npos, t.find("Sector: 9,"));

  session.excludedSectors[0] = 12;
  t = play(findClosestPort, {{kContinue, "y\r"}});
  EXPECT_NE(std::string::npos, t.find("Sector: 14, distance: 1")) << t;
  EXPECT_EQ(std::string::npos, t.find("Sector: 12,"));
  EXPECT_EQ(std::string::npos, t.find("Sector: 10,"));
  EXPECT_TRUE(t.ends_with("Continue (Y/N) ? y\n")) << t;
}

// --- warp map ---

constexpr const char* kMapStart = "Starting sector number [Enter = first] ? ";
constexpr const char* kMapEnd = "Ending sector number [Enter = last] ? ";
constexpr const char* kMapPorts = "Display only sectors with ports (Y/N) ? ";
constexpr const char* kMapHeader =
    "Sect     1     2     3     4     5     6     7     8  Port                  \n"
    "----  ----  ----  ----  ----  ----  ----  ----  ----  ----------------------\n";

// A line has eight columns for warps, and unused ones print 0. The name column stays blank without
// a port. Going through menu() also checks that the word mapper opens the map.
TEST_F(ShipComputerTest, WarpMapShowsWarpsAndPorts) {
  const std::string t = menu({{kPrompt, "mapper\r"}, {kMapStart, "11\r"}, {kMapEnd, "13\r"}, {kMapPorts, "n\r"},
                              {kPrompt, "Q\r"}});
  EXPECT_NE(std::string::npos,
            t.find(std::string("<Vextrion Map>\n\n") + kMapStart + "11\n" + kMapEnd + "13\n" + kMapPorts + "n\n" +
                   kMapHeader +
                   "  11    10    12     0     0     0     0     0     0  \n"
                   "  12    11    13     0     0     0     0     0     0  Dunmore Station       \n"
                   "  13    12    14     0     0     0     0     0     0  \n"))
      << t;
}

// Sectors 11 and 13 still occur as warps on the lines that are kept, so the searches for them
// begin with a line end and match the first column alone.
TEST_F(ShipComputerTest, WarpMapCanShowPortSectorsOnly) {
  sector(11).port = 0;
  const std::string t = play(warpMap, {{kMapStart, "\r"}, {kMapEnd, "\r"}, {kMapPorts, "Y\r"}});
  EXPECT_NE(std::string::npos, t.find("  10     9    11     0")) << t;
  EXPECT_NE(std::string::npos, t.find("\n  12    11    13")) << t;
  EXPECT_NE(std::string::npos, t.find("\n  14    13    15")) << t;
  EXPECT_EQ(std::string::npos, t.find("\n  11 "));
  EXPECT_EQ(std::string::npos, t.find("\n  13 "));
  EXPECT_EQ(std::string::npos, t.find("\n  20 "));
}

// Unlike the port report, the map refuses a bad range instead of adjusting it: 21 is past the last
// sector, and 6 to 5 runs backwards. The check comes after both numbers and before the question
// about ports.
TEST_F(ShipComputerTest, WarpMapRefusesABadRange) {
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"0\r", "5\r"}, {"x\r", "5\r"}, {"6\r", "5\r"}, {"1\r", "21\r"}, {"\r", "-1\r"}}) {
    const std::string t = play(warpMap, {{kMapStart, from}, {kMapEnd, to}});
    EXPECT_TRUE(t.ends_with("\n<Invalid>\n")) << from << to << t;
    EXPECT_EQ(std::string::npos, t.find(kMapPorts));
  }
}

// --- excludes ---

constexpr const char* kExcludePrompt = "Set which exclude [1..5], [L] to list, [Q] to quit ? ";
constexpr const char* kExcludeValue = "Exclude sector number ? ";

// An answer that is no sector from 1 to 20 is stored as 0, which frees the slot: 21, -3 and abc do
// this, and abc clears the 7 that slot 5 held. The last sector, 20, is accepted. Slot 6 and x are
// ignored, and the question returns. The list is printed on entry and again on l. Route finding
// reads the same array, so a change takes effect at once.
TEST_F(ShipComputerTest, TextExcludesSetAndClearEntries) {
  session.excludedSectors[4] = 7;
  const std::string t = play(setExcludes, {{kExcludePrompt, "1\r"}, {kExcludeValue, "13\r"},
                                           {kExcludePrompt, "2\r"}, {kExcludeValue, "21\r"},
                                           {kExcludePrompt, "3\r"}, {kExcludeValue, "-3\r"},
                                           {kExcludePrompt, "5\r"}, {kExcludeValue, "abc\r"},
                                           {kExcludePrompt, "4\r"}, {kExcludeValue, "20\r"},
                                           {kExcludePrompt, "6\r"}, {kExcludePrompt, "x\r"},
                                           {kExcludePrompt, "l\r"}, {kExcludePrompt, "q\r"}});
  EXPECT_EQ((std::array<uint16_t, 5>{13, 0, 0, 20, 0}), session.excludedSectors);
  EXPECT_TRUE(t.starts_with("<Set eXcludes>\n\n1. 0\n2. 0\n3. 0\n4. 0\n5. 7\n\n")) << t;
  EXPECT_NE(std::string::npos, t.find("? l\n\n1. 13\n2. 0\n3. 0\n4. 20\n5. 0\n\n")) << t;
  EXPECT_TRUE(t.ends_with("? q\n")) << t;
  // Route finding now avoids sector 13.
  EXPECT_NE(std::string::npos, play(sectorFinder, {{"Sector number ? ", "14\r"}}).find("No Solution!!!!"));
}

// When the terminal runs the menu, the command prints its title and asks nothing. The block has a
// length byte and then the title, and the slots start at byte 410 with two bytes each, so slot 5
// is at 410 + 4 * 2 = 418. The values taken back replace all five slots, and the old 3 and 9 are
// gone.
TEST_F(ShipComputerTest, RemoteExcludesAreSentAndTakenBack) {
  session.excludedSectors = {3, 0, 0, 0, 9};
  link.runsMenus = true;
  link.values = {11, 0, 4, 0, 0, 0, 0, 0};
  const std::string t = play(setExcludes, {});
  EXPECT_EQ("<Set eXcludes>\n", t);
  ASSERT_EQ(1u, link.sent.size());
  const RemoteMenuBytes& b = link.sent[0];
  EXPECT_EQ(1, b[0]);
  EXPECT_EQ(15, b[1]);
  EXPECT_EQ("Sector Excludes", std::string(b.begin() + 2, b.begin() + 17));
  EXPECT_EQ("Exclude #1 .... ", std::string(b.begin() + 35, b.begin() + 51));
  EXPECT_EQ(14, b[364]);
  EXPECT_EQ(8, b[370]);
  EXPECT_EQ(3, b[410]);
  EXPECT_EQ(9, b[418]);
  EXPECT_EQ((std::array<uint16_t, 5>{11, 0, 4, 0, 0}), session.excludedSectors);
}

// --- preferences ---

// The prompt's numbers follow the hexadecimal mode, so answers wait for its end.
constexpr const char* kPrefPrompt = "[L]ist, [Q]uit ? ";

// Both reports start switched on, so one answer turns each off. After 4 the list and the prompt
// number the items 1h to 4h, because menu numbers follow the mode as well. 9 is no item and
// changes nothing.
TEST_F(ShipComputerTest, TextPreferencesToggleAndList) {
  door->state().ansiEnabled = true;
  const std::string t = play(setPreferences, {{kPrefPrompt, "1\r"}, {kPrefPrompt, "2\r"}, {kPrefPrompt, "4\r"},
                                              {kPrefPrompt, "l\r"}, {kPrefPrompt, "9\r"}, {kPrefPrompt, "q\r"}});
  EXPECT_FALSE(session.starbaseReportOnDock);
  EXPECT_FALSE(session.planetReportOnLanding);
  EXPECT_TRUE(door->state().hexMode);
  EXPECT_TRUE(door->state().ansiEnabled);
  EXPECT_NE(std::string::npos, t.find("? 1\nStarbase report is OFF.\n")) << t;
  EXPECT_NE(std::string::npos, t.find("? 2\nPlanetary report is OFF.\n")) << t;
  EXPECT_NE(std::string::npos, t.find("? 4\nHexadecimal notation is activated.\n")) << t;
  EXPECT_NE(std::string::npos, t.find("? l\n\n 1h. Starbase report on Docking........ No\n"
                                      " 2h. Planet report on landing.......... No\n"
                                      " 3h. Color Activated................... Yes\n"
                                      " 4h. Hex mode.......................... Yes\n\n"))
      << t;
  EXPECT_TRUE(t.ends_with("? 9\n\nPreferences [1h..4h], [L]ist, [Q]uit ? q\n")) << t;
  EXPECT_EQ((std::vector<std::string>{"begin 82", "end"}), link.events);
}

// Choosing item 1 twice ends where it began, which shows that the answer toggles. Hexadecimal mode
// starts on here, so 4 turns it off, and the list that follows numbers its items without the h.
TEST_F(ShipComputerTest, TextPreferencesSwitchBack) {
  door->state().hexMode = true;
  door->state().ansiEnabled = false;
  const std::string t = play(setPreferences, {{kPrefPrompt, "1\r"}, {kPrefPrompt, "1\r"}, {kPrefPrompt, "3\r"},
                                              {kPrefPrompt, "4\r"}, {kPrefPrompt, "L\r"}, {kPrefPrompt, "Q\r"}});
  EXPECT_TRUE(session.starbaseReportOnDock);
  EXPECT_TRUE(door->state().ansiEnabled);
  EXPECT_FALSE(door->state().hexMode);
  EXPECT_NE(std::string::npos, t.find("Starbase report is OFF.\n")) << t;
  EXPECT_NE(std::string::npos, t.find("Starbase report is ON.\n")) << t;
  EXPECT_NE(std::string::npos, t.find("Color is activated.\n")) << t;
  EXPECT_NE(std::string::npos, t.find("Hexadecimal notation is deactivated.\n")) << t;
  EXPECT_NE(std::string::npos, t.find(" 4. Hex mode.......................... NO\n")) << t;
}

// For this caller's name the number of the hex item is 4 plus a draw below 90, and a plain 4 does
// nothing. A draw of 38 gives 42, which then switches the mode on. Opening the preferences again
// draws again: 2 gives 6, padded with a blank to two places.
TEST_F(ShipComputerTest, TalenMorvikHasADrawnHexItem) {
  door->state().userFirstName = "Talen";
  door->state().userLastName = "morvik";
  random.add(90, 38);  // 4 + 38 = 42
  std::string t = play(setPreferences, {{kPrefPrompt, "4\r"}, {kPrefPrompt, "L\r"}, {kPrefPrompt, "42\r"},
                                        {kPrefPrompt, "Q\r"}});
  EXPECT_TRUE(door->state().hexMode);
  EXPECT_EQ(std::string::npos, t.find("? 4\nHex"));
  EXPECT_NE(std::string::npos, t.find("42. Hex mode.......................... NO\n")) << t;
  random.add(90, 2);  // 6: one digit, led by a blank
  t = play(setPreferences, {{kPrefPrompt, "L\r"}, {kPrefPrompt, "Q\r"}});
  EXPECT_NE(std::string::npos, t.find("\n 6h. Hex mode.......................... Yes\n")) << t;
}

// The switches travel as bits: 1 starbase report, 2 planet report, 4 color, 8 hexadecimal mode.
// With color off, the block carries 1 + 2 + 8 = 11. The terminal answers 4 + 8 = 12, so both
// reports go off, color comes on and hexadecimal mode stays on.
TEST_F(ShipComputerTest, RemotePreferencesAreSentAndTakenBack) {
  door->state().hexMode = true;
  door->state().ansiEnabled = false;
  link.runsMenus = true;
  link.options = 4 | 8;
  const std::string t = play(setPreferences, {});
  EXPECT_EQ("<Set Preferences>\n", t);
  ASSERT_EQ(1u, link.sent.size());
  const RemoteMenuBytes& b = link.sent[0];
  EXPECT_EQ(1, b[0]);
  EXPECT_EQ("Preferences", std::string(b.begin() + 2, b.begin() + 13));
  EXPECT_EQ(1 | 2 | 8, b[426]);
  EXPECT_FALSE(session.starbaseReportOnDock);
  EXPECT_FALSE(session.planetReportOnLanding);
  EXPECT_TRUE(door->state().ansiEnabled);
  EXPECT_TRUE(door->state().hexMode);
}

// A session of its own is used, so the hook must come from the install call. It is checked for
// being set and is not run.
TEST_F(ShipComputerTest, InstalledBehindMainCommandC) {
  GameSession s;
  installShipComputerHooks(s);
  EXPECT_TRUE(static_cast<bool>(s.institutions.shipComputer));
}

}  // namespace
}  // namespace vx::test
