// Scouts and battle groups: the G command's screens and refusals, every encounter of a
// group visit with its random draws scripted (places seen through cloaks, defence
// forces, mines, ships), and the hidden numbers of the destination prompt.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "game/Groups.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Stands in for the link and only records what it is told. group() compares the two totals after
// its run, so a path through the command that returns without popMenu() fails whichever test takes
// it.
class MenuLink : public LinkHooks {
 public:
  void pushMenu(uint8_t code) override { pushed.push_back(code); }
  void popMenu() override { ++popped; }
  std::vector<uint8_t> pushed;
  int popped = 0;
};

// The caller is record 1 in sector 12. Bob's record 3 starts in sector 9999, away from the route,
// until a test moves him. Both references are the records the game works on, so a test sets them
// directly and reads the results back from them.
class GroupsTest : public GameTest {
 protected:
  GroupsTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", 12)), bob(addPlayer(3, "BOB JONES", "BOB", 9999)) {
    enter(1);
    door->setLink(&link);
  }
  // The door comes from the base fixture and outlives link, so it has to let go of the pointer
  // before the members are destroyed.
  ~GroupsTest() override { door->setLink(nullptr); }

  // Runs G with the destination and, when given, the group size.
  void group(const std::string& target, const std::string& ships = "") {
    // Replies are tied to the prompt they answer and must be queued before run(). Leave ships
    // empty when the command ends at the destination prompt, since the second prompt then never
    // comes.
    after("What sector do you wish to send a battle group to ? ", target);
    if (!ships.empty()) after("How many ships do you wish to send (1=scout) ? ", ships);
    auto c = ctx();
    // run() gives -1 when the command simply returns; an end of the program would give its exit
    // code instead.
    EXPECT_EQ(-1, run([&] { battleGroupCommand(c); }));
    EXPECT_EQ(link.pushed.size(), static_cast<size_t>(link.popped));
  }
  // Just the visits of a group of n sent to sector 13 (one hop).
  std::string visit13(int ships) {
    // Callers use mark() first, because the result is cut from the text since the mark. The
    // prompts and the route are dropped up to the turn message, so an uneventful visit gives an
    // empty string. If that message never came, all the text is returned and shows up in the
    // failed comparison.
    group("13\r", std::to_string(ships) + "\r");
    const std::string all = textSinceMark();
    const std::string start = "One turn deducted.\n\n";
    const size_t at = all.find(start);
    return at == std::string::npos ? all : all.substr(at + start.size());
  }
  SectorRecord& sector(int n) { return universe.sectors[static_cast<size_t>(n)]; }
  std::string log() { return fs.text(kLogFile); }
  std::vector<std::string> newsOf(int player) {
    std::vector<std::string> lines;
    // Starts at 1 because record 0 of the news file is its header.
    for (int n = 1; n < files.news.count(); ++n) {
      UserNewsRecord r = files.news.read(n);
      if (r.player == player) lines.push_back(r.text.str());
    }
    return lines;
  }
  // Scripts a run of draws from a range of 100. In an exchange a draw of 0 is a kill, so
  // singles(n, 0) is n kills in a row.
  void singles(int count, int value) {
    for (int i = 0; i < count; ++i) random.add(100, value);
  }

  UserRecord& me;
  UserRecord& bob;
  MenuLink link;
};

// Sector 13 and the destination 15 have nothing to show and are passed in silence; 14 is printed
// for its port alone. Nothing hostile is met, so no draw is made, all 10 ships come back and only
// the turn is spent, 250 to 249.
TEST_F(GroupsTest, AQuietRouteReportsWhatItSeesAndTheGroupReturns) {
  group("15\r", "10\r");
  EXPECT_EQ(
      "<Scout/Battle-Group>\n"
      "\n"
      "What sector do you wish to send a battle group to ? 15\n"
      "\n"
      "Computing shortest path.\n"
      "\n"
      "The shortest path from sector 12 to sector 15 is:\n"
      " 12 - 13 - 14 - 15 \n"
      "\n"
      "How many ships do you wish to send (1=scout) ? 10\n"
      "\n"
      "One turn deducted.\n"
      "\n"
      "Sector 14 -=- \n"
      "    Port: Pike Market, Selling: All   \n",
      text());
  EXPECT_EQ(200, me.fighters);
  EXPECT_EQ(249, me.turnsLeft);
  EXPECT_EQ((std::vector<uint8_t>{12}), link.pushed);
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(GroupsTest, RefusalsChangeNothing) {
  struct Case {
    // Only the end of the output is compared with tail, so a row holds just the refusal and enough
    // of the prompt to tie it to the reply.
    std::string target, ships, tail;
  };
  // 21 is refused while 20 is a valid destination in another test, and 201 is one more than the
  // 200 fighters aboard. Zero, negative, blank and non-numeric counts abort. A count too long for
  // 32 bits is reported as invalid and must not wrap round into the allowed range.
  const std::vector<Case> cases{
      {"0\r", "", "What sector do you wish to send a battle group to ? 0\nInvalid sector number!\n"},
      {"21\r", "", "? 21\nInvalid sector number!\n"},
      {"-1\r", "", "? -1\nInvalid sector number!\n"},
      {"x\r", "", "? x\nInvalid sector number!\n"},
      {"\r", "", "? \nInvalid sector number!\n"},
      {"99999\r", "", "? 99999\nInvalid sector number!\n"},
      {"12\r", "", "? 12\nYou are in that sector!\n"},
      {"13\r", "0\r", "(1=scout) ? 0\n<Abort>\n"},
      {"13\r", "-5\r", "(1=scout) ? -5\n<Abort>\n"},
      {"13\r", "many\r", "(1=scout) ? many\n<Abort>\n"},
      {"13\r", "\r", "(1=scout) ? \n<Abort>\n"},
      {"13\r", "201\r", "(1=scout) ? 201\nInvalid number of ships!\n"},
      {"13\r", "99999999999\r", "(1=scout) ? 99999999999\nInvalid number of ships!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + c.ships);
    mark();
    group(c.target, c.ships);
    const std::string out = textSinceMark();
    // The min keeps the start position from underflowing when the output is shorter than the tail;
    // the whole output is then compared and the mismatch is shown.
    EXPECT_EQ(c.tail, out.substr(out.size() - std::min(out.size(), c.tail.size())));
  }
  EXPECT_EQ(200, me.fighters);
  EXPECT_EQ(250, me.turnsLeft);

  mark();
  // The check for turns comes after the ship count has been accepted, so both replies have to be
  // scripted.
  me.turnsLeft = 0;
  group("13\r", "5\r");
  EXPECT_NE(std::string::npos, textSinceMark().find("(1=scout) ? 5\n\nYou're out of turns!\n"));
  EXPECT_EQ(200, me.fighters);

  mark();
  me.turnsLeft = 10;
  // A damaged computer stops the command before its first prompt, so it is run directly with no
  // replies queued.
  me.systemDamage[4] = 3;
  auto c = ctx();
  EXPECT_EQ(-1, run([&] { battleGroupCommand(c); }));
  EXPECT_EQ("<Scout/Battle-Group>\nBattle-Group Computer damaged... Please see Damage Control from more info...\n",
            textSinceMark());
  EXPECT_EQ(10, me.turnsLeft);
  EXPECT_EQ(0u, random.remaining());
  // group() was not used for the last run, so the balance of pushes and pops is checked here once
  // more.
  EXPECT_EQ(link.pushed.size(), static_cast<size_t>(link.popped));
}

// Each side's count starts at 1, so a single kill draw gives 2 enemy ships destroyed against 1
// lost. That leaves 10 - 2 = 8 defenders and, with the scout gone, 200 - 1 = 199 fighters.
TEST_F(GroupsTest, AScoutIsLostToADefenseForce) {
  sector(13).fighters = 10;
  sector(13).fighterProgram = 3;  // Bob's
  random.add(100, 0);             // the one exchange the scout makes: a kill
  mark();
  EXPECT_EQ(
      "Sector 13 -=- \n"
      "    10 fighters belonging to Bob\n"
      "    Your battle group lost 1 ships and destroyed 2 enemy ships.\n"
      "    Your battle group has been destroyed!\n",
      visit13(1));
  EXPECT_EQ(8, sector(13).fighters);
  EXPECT_EQ(199, me.fighters);
  EXPECT_NE(std::string::npos, log().find("    Johnny's battle group attacked Bob's defense force !\r\n"));
  // The owner gets two records in this order, first the event with its sector, then the totals.
  EXPECT_EQ((std::vector<std::string>{"Johnny's battle group attacked your defense force in sector #13",
                                      "He lost a total of 1 ships and destroyed 2 ships."}),
            newsOf(3));
  EXPECT_EQ(0u, random.remaining());
}

// The kills add up as 1 + 100 + 904 = 1005 and the losses as 1 + 1 = 2, the first 1 on each side
// being the starting count. The survivors rejoin the 300 ships that stayed behind, which makes
// 1500 - 2 = 1498.
TEST_F(GroupsTest, BulkExchangesAndTheCabalsKills) {
  sector(13).fighters = 1005;
  sector(13).fighterProgram = kCabal;
  me.fighters = 1500;
  random.add({{100, 0}, {100, 99}});  // 100 destroyed at once, then one ship lost
  singles(904, 0);                    // one by one to the last
  mark();
  EXPECT_EQ(
      "Sector 13 -=- \n"
      "    1005 fighters belonging to The Cabal\n"
      "    Your battle group lost 2 ships and destroyed 1005 enemy ships.\n",
      visit13(1200));
  EXPECT_EQ(0, sector(13).fighters);
  // The whole 1005 goes to the player's tally, including the kill that no draw was made for.
  EXPECT_EQ(1005, me.cabalDestroyed);
  EXPECT_EQ(1498, me.fighters);
  EXPECT_EQ(0u, random.remaining());
}

// The cases use sector 13 in turn, so each one sets again what the fight before it changed. An
// empty result means that the force was not even shown, let alone fought.
TEST_F(GroupsTest, WhichDefenseForcesAreFought) {
  // The Federation's guards are friendly to a player who is no enemy of it.
  sector(13).fighters = 50;
  sector(13).fighterProgram = kFederation;
  mark();
  EXPECT_EQ("", visit13(5));
  // A Federation enemy fights them, and the kills count.
  me.fedsDestroyed = 1001;
  singles(49, 0);  // one kill a draw, from the 1 each side starts with up to all 50
  mark();
  EXPECT_EQ(
      "Sector 13 -=- \n"
      "    50 fighters belonging to The Federation\n"
      "    Your battle group lost 1 ships and destroyed 50 enemy ships.\n",
      visit13(5));
  EXPECT_EQ(1051, me.fedsDestroyed);
  // A stack of nobody's fighters is fought but nobody gets news; an empty stack is not.
  sector(13).fighters = 3;
  sector(13).fighterProgram = 0;
  // Two draws finish three fighters, because the first kill is the starting count.
  singles(2, 0);
  mark();
  EXPECT_EQ(
      "Sector 13 -=- \n"
      "    3 fighters belonging to nobody\n"
      "    Your battle group lost 1 ships and destroyed 3 enemy ships.\n",
      visit13(5));
  sector(13).fighters = 0;
  sector(13).fighterProgram = 3;
  mark();
  EXPECT_EQ("", visit13(5));
  // The team's guards are left alone.
  universe.teams[2].members[1] = 1;
  universe.teams[2].members[2] = 3;
  universe.teams[2].memberCount = 2;
  sector(13).fighters = 40;
  mark();
  // Bob's 40 fighters are passed without a draw now that he and the caller are both members of
  // team 2.
  EXPECT_EQ("", visit13(5));
  EXPECT_EQ(0u, random.remaining());
  // The fight with nobody's stack must not have left a news record addressed to player 0.
  for (int n = 1; n < files.news.count(); ++n) EXPECT_NE(0, files.news.read(n).player);
}

// A group of 149 passes the field without setting it off, and the mines, the fighters and the log
// stay as they were. The group of 500 further down does set it off.
TEST_F(GroupsTest, MineFields) {
  sector(13).mines = 2;
  sector(13).mineProgram = 3;
  mark();
  EXPECT_EQ(
      "Sector 13 -=- \n"
      "    2 mines belonging to Bob\n"
      "     They DID NOT go off!\n",
      visit13(149));
  EXPECT_EQ(2, sector(13).mines);
  EXPECT_EQ(200, me.fighters);
  EXPECT_EQ(std::string::npos, log().find("hit mines"));

  me.fighters = 1000;
  // A hit destroys 300 ships plus the draw, so 300 to 499. The first takes 400 of the 500; the
  // second would take 499 but is cut to the 100 that are left.
  random.add({{200, 100}, {200, 199}});
  mark();
  EXPECT_EQ(
      "Sector 13 -=- \n"
      "    2 mines belonging to Bob\n"
      "    Mine Hit! 400 ships destroyed!\n"
      "    Mine Hit! 100 ships destroyed!\n"
      "    Your battle group has been destroyed!\n",
      visit13(500));
  EXPECT_EQ(0, sector(13).mines);
  EXPECT_EQ(500, me.fighters);
  EXPECT_NE(std::string::npos, log().find("    Johnny's battle group hit mines belonging to Bob.\r\n"));
  // Both hits are summed into one report for the owner, 400 + 100 ships against the 2 mines used
  // up.
  EXPECT_EQ((std::vector<std::string>{"Johnny's battle group hit your mines in sector #13",
                                      "He lost a total of 500 fighters and destroyed 2 mines."}),
            newsOf(3));

  // A group that outlasts the field goes on to the next sector.
  sector(13).mines = 1;
  sector(13).mineProgram = 3;
  sector(14).fighters = 1;
  sector(14).fighterProgram = 3;
  me.fighters = 1000;
  // The mine takes 300 ships and 600 fly on. Against a single fighter one draw is still made; the
  // kill count goes from 1 to 2 and is cut back to 1.
  random.add({{200, 0}, {100, 0}});
  mark();
  group("14\r", "900\r");
  EXPECT_NE(std::string::npos, textSinceMark().find("    Mine Hit! 300 ships destroyed!\nSector 14 -=- \n"
                                                    "    Port: Pike Market, Selling: All   \n"
                                                    "    1 fighters belonging to Bob\n"
                                                    "    Your battle group lost 1 ships and destroyed 1 enemy ships.\n"));
  EXPECT_EQ(1000 - 300 - 1, me.fighters);
  EXPECT_EQ(0u, random.remaining());
}

// Bob is the only ship here that can be fought: Carl is cloaked and Dan is a team-mate. Bob's
// fight is printed under his own line before Dan is listed, so each ship is dealt with as it is
// reached.
TEST_F(GroupsTest, ShipsAreShownAndAttacked) {
  bob.sector = 13;
  bob.fighters = 3;
  UserRecord& carl = addPlayer(4, "CARL DOE", "CARL", 13);
  carl.fighters = 7;
  ASSERT_TRUE(installDevice(carl, kCloakingDevice));  // not seen
  UserRecord& dan = addPlayer(5, "DAN DOE", "DAN", 13);
  dan.fighters = 2;
  // The imager inflates what others see: Dan's 2 fighters are shown as 10002.
  ASSERT_TRUE(installDevice(dan, kHolographicImager));
  universe.teams[2].members[1] = 1;
  universe.teams[2].members[2] = 5;  // a team-mate: shown, never attacked
  universe.teams[2].memberCount = 2;

  // A scout sees them and attacks nobody.
  mark();
  EXPECT_EQ(
      "Sector 13 -=- \n"
      "    Bob with 3 fighters!\n"
      "    Dan with 10002 fighters!\n",
      visit13(1));
  // A scout makes no draw on meeting ships, although it does fight a defence force that stands in
  // its way.
  EXPECT_EQ(0u, random.remaining());

  // A group destroys Bob: three kills and no loss beyond the first.
  singles(2, 0);
  mark();
  EXPECT_EQ(
      "Sector 13 -=- \n"
      "    Bob with 3 fighters!\n"
      "    Your battle group lost 1 fighters and destroyed 3 enemy fighters.\n"
      "    You destroyed his ship !\n"
      "    Dan with 10002 fighters!\n",
      visit13(10));
  EXPECT_EQ(kDeadSector, bob.sector);
  EXPECT_EQ(1, bob.timesDied);
  // The scout came back whole, so only the one ship lost against Bob is missing from the 200.
  EXPECT_EQ(199, me.fighters);
  EXPECT_NE(std::string::npos, log().find("    Johnny's battle group attacked Bob!\r\n    Bob was destroyed !\r\n"));
  EXPECT_EQ((std::vector<std::string>{"Johnny's battle group attacked your ship in sector #13",
                                      "You were killed by Johnny's battle group"}),
            newsOf(3));
  EXPECT_EQ(0u, random.remaining());
}

// With no fighters on one side the exchange is skipped, so no draw from 100 is scripted and the
// starting count of 1 is not reported either. The ship still counts as beaten, which is what sets
// off the warp.
TEST_F(GroupsTest, AShipWithoutFightersMakesNoExchangeAndAnEmergencyWarpSavesIt) {
  bob.sector = 13;
  bob.fighters = 0;
  ASSERT_TRUE(installDevice(bob, kEmergencyWarp));
  random.add(19, 4);  // the warp's landing sector: 1 + 4
  mark();
  EXPECT_EQ(
      "Sector 13 -=- \n"
      "    Bob with 0 fighters!\n"
      "    Your battle group lost 0 fighters and destroyed 0 enemy fighters.\n"
      "His Emergency Warp Device is activating!\n",
      visit13(10));
  EXPECT_EQ(5, bob.sector);
  // The warp device is used up by this one escape.
  EXPECT_EQ(0, bob.deviceType[1]);
  EXPECT_EQ(200, me.fighters);
  EXPECT_EQ(0u, random.remaining());
}

// A place hides with 10% per cloak less what the group sees through, and a draw up to and
// including that figure hides it. The starbase is drawn for before the planet, so the scripted
// pairs follow that order.
TEST_F(GroupsTest, CloakedPlacesAreSeenByChance) {
  StarbaseRecord base;
  base.active = 1;
  base.name.set("Far Keep");
  base.class_ = 2;
  base.owner = 3;
  base.cloaks = 5;  // 50%
  base.cloakActive = 1;
  files.writeStarbase(6, base);
  // A sector names its starbase through its port value, the constant plus the starbase's number.
  sector(13).port = kStarbasePortBase + 6;
  // This refers to the record in the universe itself, so later edits act at once. The starbase is
  // a local copy and has to go through writeStarbase() after each change.
  PlanetRecord& planet = universe.planets[7];
  planet.active = 1;
  planet.name.set("Ruby");
  planet.cloaks = 3;  // 30%
  planet.defenseProgram = 3;
  sector(13).planet = 7;
  ASSERT_TRUE(installDevice(me, kBGroupACloak));  // the group sees 25 points through

  // 50% - 25 = 25 hides from a draw of 25, and 30% - 25 = 5 from a draw of 5.
  random.add({{100, 25}, {100, 5}});
  mark();
  EXPECT_EQ("", visit13(1));
  // One above each limit, 26 against 25 and 6 against 5, so both places are seen.
  random.add({{100, 26}, {100, 6}});
  mark();
  EXPECT_EQ(
      "Sector 13 -=- \n"
      "    Starbase: Far Keep, Selling: Org (Cloaked 50%)\n"
      "    Planet: Ruby (Cloaked 30%)\n",
      visit13(1));
  // Four cloaking devices reach at most 90; the player's own planet and a starbase with
  // its cloaking off are never hidden (and nothing is drawn for them).
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(installDevice(me, kBGroupACloak));
  base.cloaks = 20;
  files.writeStarbase(6, base);
  planet.defenseProgram = 1;
  random.add(100, 10);  // 200 - 90 is cut to 95, which hides from a draw of 10
  mark();
  EXPECT_EQ("Sector 13 -=- \n    Planet: Ruby (Cloaked 30%)\n", visit13(1));
  base.cloakActive = 0;
  files.writeStarbase(6, base);
  mark();
  EXPECT_EQ("Sector 13 -=- \n    Starbase: Far Keep, Selling: Org\n    Planet: Ruby (Cloaked 30%)\n", visit13(1));
  EXPECT_EQ(0u, random.remaining());
}

// The route leads through the starbase in sector 13 to BASE7 and on to 20. The printed route names
// that starbase, while the group reports it under its sector, 19.
TEST_F(GroupsTest, TheGroupFliesThePlainSectorsOfATransporterRoute) {
  StarbaseRecord base;
  base.active = 1;
  base.name.set("Hub");
  base.class_ = 1;
  base.owner = 1;
  files.writeStarbase(4, base);
  sector(13).port = kStarbasePortBase + 4;
  // The same local record is changed and written again for starbase 7, so both are called Hub and
  // only the sector numbers tell them apart in the output.
  base.owner = 9;
  base.transportPrice = 100;
  files.writeStarbase(7, base);
  sector(19).port = kStarbasePortBase + 7;
  ASSERT_TRUE(installDevice(me, kSbAwareAutopilot));
  me.deviceData[1] = 1000;
  group("20\r", "5\r");  // starbases without cloaking draw nothing
  EXPECT_NE(std::string::npos,
            text().find(" 12 - 13 - BASE7 - 20 \n\nHow many ships do you wish to send (1=scout) ? 5\n\nOne turn deducted.\n\n"
                        "Sector 13 -=- \n    Starbase: Hub, Selling: Equ\nSector 19 -=- \n    Starbase: Hub, Selling: Equ\n"));
}

// A grant number works only once both flags are set. All the numbers used here lie beyond the last
// sector, so the command acts on them and then refuses them as destinations, and no ship count is
// needed.
TEST_F(GroupsTest, HiddenNumbersArmAndGrantQuietly) {
  const std::string logBefore = log();
  group("3172\r");  // not armed: just a bad destination
  EXPECT_EQ(25, me.holds);
  group("50914\r");
  group("3172\r");  // one flag is not enough
  EXPECT_EQ(25, me.holds);
  group("60382\r");
  EXPECT_TRUE(session.hiddenGrantFirst);
  EXPECT_TRUE(session.hiddenGrantSecond);
  mark();
  group("3172\r");
  EXPECT_EQ("<Scout/Battle-Group>\n\nWhat sector do you wish to send a battle group to ? 3172\nInvalid sector number!\n",
            textSinceMark());
  EXPECT_EQ(1025, me.holds);
  group("4086\r");
  group("6810\r");
  EXPECT_EQ(51, me.mines);
  group("5817\r");
  group("6024\r");
  group("7326\r");
  // Three numbers with three sizes of grant, all added to the starting 200.
  EXPECT_EQ(200 + 1000 + 10000 + 100000, me.fighters);
  group("9462\r");
  EXPECT_EQ(35000 + 50000, me.credits);

  // What they grant saturates.
  me.holds = 65000;
  me.mines = 63990;
  // Five below the signed 32-bit limit, so adding the grant without a check would overflow. Holds
  // stop at 65535, the 16-bit limit, while mines stop at a cap of their own, 64000.
  me.fighters = INT32_MAX - 5;
  me.credits = INT32_MAX - 5;
  group("3172\r");
  group("4086\r");
  group("7326\r");
  group("9462\r");
  EXPECT_EQ(65535, me.holds);
  EXPECT_EQ(64000, me.mines);
  EXPECT_EQ(INT32_MAX, me.fighters);
  EXPECT_EQ(INT32_MAX, me.credits);
  me.mines = 64500;  // above the cap already: left as it is
  group("6810\r");
  EXPECT_EQ(64500, me.mines);
  EXPECT_EQ(logBefore, log());  // nothing reaches the newspaper
}

TEST_F(GroupsTest, HiddenNumbersAreSettings) {
  session.groupGrants.armFirst = 0;  // switched off
  session.groupGrants.armFirstAlso = 0;
  // 17, and later 16 and 15, are real sectors, so the command goes on after taking them as hidden
  // numbers and asks for ships. The reply 0 then aborts before a turn is spent.
  session.groupGrants.armSecond = 17;
  session.groupGrants.holds = 15;
  group("31650\r");
  group("17\r", "0\r");
  EXPECT_FALSE(session.hiddenGrantFirst);
  EXPECT_TRUE(session.hiddenGrantSecond);
  session.groupGrants.armFirst = 16;
  group("16\r", "0\r");
  group("15\r", "0\r");  // a grant number that is a sector: granted, then the route is shown
  EXPECT_EQ(1025, me.holds);
  EXPECT_NE(std::string::npos, text().find("The shortest path from sector 12 to sector 15 is:"));
}

// A size of zero on either side ends the exchange before any draw, which is why an empty script is
// enough for the first two checks.
TEST(GroupEngagement, CountsAndLimits) {
  ScriptedRandom none;
  EXPECT_EQ(0, groupEngagement(none, 0, 10).lost);
  EXPECT_EQ(0, groupEngagement(none, 10, 0).killed);
  // 51 is a loss: lost goes from 1 to 2 and is cut to the single ship there is, while killed keeps
  // its starting 1.
  ScriptedRandom lose{{100, 51}};
  GroupExchange e = groupEngagement(lose, 1, 10);
  EXPECT_EQ(1, e.lost);
  EXPECT_EQ(1, e.killed);  // the count each side starts with
  // With one ship on each side both counts end at 1 whichever way the draw falls, because the side
  // that is raised to 2 is cut back.
  ScriptedRandom win{{100, 50}};
  e = groupEngagement(win, 1, 1);
  EXPECT_EQ(1, e.lost);  // cut to the sizes
  EXPECT_EQ(1, e.killed);
  EXPECT_EQ(0u, win.remaining());
}

}  // namespace
}  // namespace vx::test
