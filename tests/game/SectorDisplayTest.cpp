// The sector display, the neighbour blocks of the scan, the planet marker and the cache
// slots that choose the display's link screen. Cloaked things are seen by a draw of
// random(0..99), scripted here.
#include "game/SectorDisplay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "combat/Devices.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

using ::testing::HasSubstr;

// Records the link markers the display sets.
class MarkerLink : public LinkHooks {
 public:
  void beginScreen(int n) override { events.push_back(n); }
  void endScreen() override { events.push_back(-1); }
  std::vector<int> events;
};

// Player 1 is the viewer in sector 12; player 2, Ada, waits in sector 19 and serves as the other
// owner of planets, fighters and bases. Tests change the universe or the session, queue the random
// draws, then compare the text that display() or neighbour() returns.
class SectorDisplayTest : public GameTest {
 protected:
  void SetUp() override {
    addPlayer(1, "JOHN SMITH", "JOHN", 12);
    addPlayer(2, "ADA BYRON", "ADA", 19);
    enter(1);
  }
  // The mark limits the result to this one display, so a test can call it repeatedly. The sector
  // shown is session.currentSector.
  std::string display() {
    mark();
    GameContext g = ctx();
    showCurrentSector(g);
    return textSinceMark();
  }
  std::string neighbour(int s) {
    mark();
    GameContext g = ctx();
    showNeighbour(g, s);
    return textSinceMark();
  }
  // Queues one result for a draw from a range of 100. Tests check that random.remaining() is 0 to
  // prove the queued draws were taken, and that random.drawn() is 0 to prove none was made.
  void draw(int value) { random.add(100, value); }
  // The owner argument is stored as the whole defense program, mode x 100 + player: 2 means player
  // 2 with mode 0, and 101 means player 1 with mode 1.
  PlanetRecord& planetIn(int sector, int number, const char* name, int cloaks, int owner) {
    universe.sectors[static_cast<size_t>(sector)].planet = static_cast<int16_t>(number);
    PlanetRecord& p = universe.planets[number];
    p.active = 1;
    p.name.set(name);
    p.cloaks = static_cast<int16_t>(cloaks);
    p.defenseProgram = static_cast<int16_t>(owner);
    return p;
  }
  // The base is written to its own file, and sector 12 refers to it by port number 10000 + n, so
  // starbase(3, ...) gives port 10003.
  void starbase(int n, int owner, int cloaks, bool cloakActive) {
    StarbaseRecord b;
    b.active = 1;
    b.name.set("Fort Ada");
    b.class_ = 5;
    b.owner = static_cast<uint8_t>(owner);
    b.cloaks = static_cast<int16_t>(cloaks);
    b.cloakActive = cloakActive ? 1 : 0;
    files.writeStarbase(n, b);
    universe.sectors[12].port = static_cast<int16_t>(10000 + n);
  }
  UserRecord& me() { return universe.users[1]; }
};

TEST_F(SectorDisplayTest, EarthsSectorInAFreshUniverse) {
  enter(1);
  session.currentSector = 1;
  draw(50);
  // Each warp is followed by a comma and a blank; two backspaces and two blanks then wipe the last
  // pair off the caller's screen. The text keeps those characters, so they belong in the expected
  // string.
  EXPECT_EQ(
      "Sector: 1\n"
      "Planet: Earth\n"
      "Port: SOL, Federation Operations\n"
      "Fighters in Sector: 5000 (Belong to The Federation )\n"
      "Warps lead to: 2, \b\b  \n",
      display());
  EXPECT_EQ(
      "\x1b[1;31mSector: 1\r\n\x1b[0;37mPlanet: Earth\r\n\x1b[0;32mPort: SOL, Federation Operations\r\n"
      "\x1b[1;31mFighters in Sector: 5000 (Belong to The Federation )\r\n\x1b[0;32mWarps lead to: 2, \b\b  \r\n"
      "\x1b[0;37m",
      raw());
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(SectorDisplayTest, AnUncloakedPlanetIsMissedOnceInAHundred) {
  session.currentSector = 1;
  // A planet is seen when the draw is greater than its cloak percentage. Without cloaks that is 0,
  // so draw 0 fails and the other 99 values succeed.
  draw(0);
  EXPECT_EQ("Sector: 1\nPort: SOL, Federation Operations\n"
            "Fighters in Sector: 5000 (Belong to The Federation )\nWarps lead to: 2, \b\b  \n",
            display());
}

struct MineCase {
  // Mode x 100 + player number: 402 is mode 4 aimed at player 2.
  int program;
  const char* shown;  // after "Mines: 40 set to "
};

TEST_F(SectorDisplayTest, MineProgramTexts) {
  const MineCase cases[] = {
      {2, "Attack all but Ada and team\n"},
      {102, "Attack all planet landings except player/team for Ada\n"},
      {250, "Attack Cabal\n"},
      {350, "Disabled\n"},
      {402, "Attack only player #2\n"},
      {507, "Attack only player #7\n"},
      {650, "Attack Anything!\n"},
      {0, "Port: Dunmore Station"},  // no text: the line is left open
      {701, "Port: Dunmore Station"},
  };
  universe.sectors[12].mines = 40;
  // The expected text is joined to the prefix, so for programs 0 and 701 the port line must follow
  // "set to " directly, without a line break.
  for (const MineCase& c : cases) {
    universe.sectors[12].mineProgram = static_cast<int16_t>(c.program);
    EXPECT_THAT(display(), HasSubstr(std::string("Sector: 12\nMines: 40 set to ") + c.shown)) << c.program;
  }
}

TEST_F(SectorDisplayTest, CloakedPlanetsAreSeenByChanceOrThroughTheAntiCloakingDevice) {
  // Three cloaks give 30 percent. The draw must exceed that, so 30 hides the planet and 31 shows
  // it.
  planetIn(12, 20, "Hideout", 3, 2);
  draw(30);
  EXPECT_THAT(display(), HasSubstr("Sector: 12\nPort: "));  // 30% cloak, draw 30: hidden
  draw(31);
  EXPECT_THAT(display(), HasSubstr("Sector: 12\nPlanet: Hideout (Cloaked 30%)\nPort: "));
  installDevice(me(), kAntiCloakingDevice);
  draw(0);  // drawn even when not needed
  EXPECT_THAT(display(), HasSubstr("Planet: Hideout (Cloaked 30%)\n"));
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(SectorDisplayTest, OwnPlanetsAreNeverHiddenAndCloaksStopAt95) {
  // Forty cloaks would come to 400 percent without the cap. Draw 0 loses against 95 percent, so
  // the sighting comes from ownership.
  planetIn(12, 20, "Home", 40, 101);  // program 1, owner 1: the viewer
  draw(0);
  EXPECT_THAT(display(), HasSubstr("Planet: Home (Cloaked 95%)\n"));
}

TEST_F(SectorDisplayTest, BadPlanetNumbersShowNoPlanet) {
  universe.sectors[12].planet = 900;
  EXPECT_THAT(display(), HasSubstr("Sector: 12\nPort: Dunmore Station, Selling: Equ\n"));
  EXPECT_EQ(0, random.drawn());
}

TEST_F(SectorDisplayTest, Starbases) {
  starbase(3, 2, 2, true);
  draw(20);
  EXPECT_THAT(display(), HasSubstr("Sector: 12\nWarps"));  // 20% cloak, draw 20: hidden
  draw(21);
  EXPECT_THAT(display(), HasSubstr("Sector: 12\nStarbase: Fort Ada, Selling: All (Cloaked 20%)\n"));
  starbase(3, 1, 2, true);  // the viewer's own
  draw(0);
  EXPECT_THAT(display(), HasSubstr("Starbase: Fort Ada, Selling: All (Cloaked 20%)\n"));
  // Draw 0 would miss even a planet without cloaks, yet the base shows: with cloakActive at 0 the
  // draw is still taken but does not count.
  starbase(3, 2, 2, false);  // cloaking switched off: always seen, no cloak text
  draw(0);
  EXPECT_THAT(display(), HasSubstr("Sector: 12\nStarbase: Fort Ada, Selling: All\nWarps"));
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(SectorDisplayTest, PortNumbersThatAreNoPortShowAsNone) {
  universe.sectors[12].port = 40;  // beyond the port file of 12 ports
  EXPECT_THAT(display(), HasSubstr("Sector: 12\nPort: None\n"));
  universe.sectors[12].port = 10250;  // no starbase above 200
  EXPECT_THAT(display(), HasSubstr("Sector: 12\nPort: None\n"));
  // Bad numbers come in two kinds: 40 and 10250 (base 250) print "Port: None", while 6000 prints
  // no port line at all.
  universe.sectors[12].port = 6000;  // 5000..10000: nothing
  EXPECT_THAT(display(), HasSubstr("Sector: 12\nWarps"));
  universe.sectors[12].port = 0;
  EXPECT_THAT(display(), HasSubstr("Sector: 12\nPort: None\n"));
  EXPECT_EQ(0, random.drawn());
}

TEST_F(SectorDisplayTest, OtherShipsWithTheirHolographicDecoys) {
  UserRecord& ada = universe.users[2];
  ada.sector = 12;
  ada.fighters = 300;
  installDevice(ada, kHolographicImager);
  // Bob's cloaking device keeps him off the list until the viewer has an anti-cloaking device;
  // chance plays no part for ships, so no draw is queued. Record 4 is inactive and stays out both
  // times.
  UserRecord& bob = addPlayer(3, "BOB STONE", "BOB", 12);
  installDevice(bob, kCloakingDevice);
  UserRecord& gone = addPlayer(4, "OLD TIMER", "GONE", 12);
  gone.active = 0;
  EXPECT_THAT(display(), HasSubstr("Port: Dunmore Station, Selling: Equ\nOther Ships:\n     Ada with 10300 fighters\n"
                                   "Warps"));
  EXPECT_THAT(raw(), HasSubstr("\x1b[0;37mOther Ships:\r\n\x1b[1;36m     Ada with"));
  installDevice(me(), kAntiCloakingDevice);
  EXPECT_THAT(display(), HasSubstr("Other Ships:\n     Ada with 10300 fighters\n     Bob with 200 fighters\nWarps"));
  // 2147483647 + 10000 = 2147493647 does not fit a signed 32-bit integer, so the sum has to be
  // made in a wider type.
  ada.fighters = 2147483647;  // the decoys are added without wrapping
  EXPECT_THAT(display(), HasSubstr("     Ada with 2147493647 fighters\n"));
}

TEST_F(SectorDisplayTest, FightersInTheSector) {
  SectorRecord& s = universe.sectors[12];
  s.fighters = 77;
  // The last two digits name the owner: 101 is the viewer, 302 is Ada, and 300 has owner 0, which
  // drops the line.
  s.fighterProgram = 101;  // mode 1, the viewer's
  EXPECT_THAT(display(), HasSubstr("Fighters in Sector: 77 (Belong to You)\n"));
  s.fighterProgram = 302;
  EXPECT_THAT(display(), HasSubstr("Fighters in Sector: 77 (Belong to Ada )\n"));
  s.fighterProgram = 300;  // nobody's: not shown
  EXPECT_THAT(display(), HasSubstr("Selling: Equ\nWarps"));
}

TEST_F(SectorDisplayTest, WarpsWithPlanetMarkersAndBadWarpsSkipped) {
  installDevice(me(), kPlanetaryAutodetect);
  planetIn(11, 20, "Nearby", 0, 0);
  universe.sectors[12].warps[2] = 9000;  // no sector of this universe
  universe.sectors[12].warps[3] = 13;
  // One draw is enough: of the sectors listed, only 11 holds a planet, and 50 beats its 0 percent
  // cloak, which earns the star. The bad warp in slot 2 does not end the list.
  draw(50);
  EXPECT_THAT(display(), HasSubstr("Warps lead to: *11, 13, \b\b  \n"));
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(SectorDisplayTest, NeighbourBlockShowsSlotOneAndSeesWithTheAnticloakSensor) {
  SectorRecord& s = universe.sectors[13];
  // The two views treat an empty slot 1 differently: the display skips the 0, the neighbour block
  // prints it. Slot 2, also 0, is left out by both.
  s.warps[1] = 0;
  s.warps[2] = 0;
  s.warps[3] = 7;
  session.currentSector = 13;
  EXPECT_THAT(display(), HasSubstr("Warps lead to: 7, \b\b  \n"));
  EXPECT_EQ("Sector: 13\nPort: None\nWarps lead to: 0, 7\n\n", neighbour(13));

  planetIn(13, 21, "Veiled", 3, 2);
  installDevice(me(), kAntiCloakingDevice);  // not what the scan sees with
  draw(10);
  EXPECT_EQ("Sector: 13\nPort: None\nWarps lead to: 0, 7\n\n", neighbour(13));
  installDevice(me(), kAnticloakSensor);
  draw(10);
  EXPECT_EQ("Sector: 13\nPlanet: Veiled (Cloaked 30%)\nPort: None\nWarps lead to: 0, 7\n\n", neighbour(13));
}

TEST_F(SectorDisplayTest, NeighbourWarpMarkersIgnoreTheAnticloakSensor) {
  installDevice(me(), kPlanetaryAutodetect);
  installDevice(me(), kAnticloakSensor);
  planetIn(14, 22, "Far", 5, 2);
  // The sensor reveals planet lines in a neighbour block but has no say over the star: draw 49
  // against 50 percent leaves 14 bare, and 51 marks it.
  draw(49);  // 50% cloak
  EXPECT_EQ("Sector: 13\nPort: None\nWarps lead to: 12, 14\n\n", neighbour(13));
  draw(51);
  EXPECT_EQ("Sector: 13\nPort: None\nWarps lead to: 12, *14\n\n", neighbour(13));
}

TEST_F(SectorDisplayTest, ScanShowsEveryNeighbourAndCostsNoTurn) {
  GameContext g = ctx();
  sensorScan(g);
  EXPECT_EQ(
      "<Scan>\n"
      "\n"
      "[-------------------------------------]\n"
      "Sector: 11\nPort: None\nWarps lead to: 10, 12\n\n"
      "Sector: 13\nPort: None\nWarps lead to: 12, 14\n\n"
      "[-------------------------------------]\n",
      text());
  EXPECT_THAT(raw(), HasSubstr("\x1b[1;36m<Scan>\r\n"));
  EXPECT_THAT(raw(), HasSubstr("\x1b[1;34m[-------------------------------------]\r\n"));
  EXPECT_EQ(250, me().turnsLeft);
}

TEST_F(SectorDisplayTest, DamagedSensorsRefuseTheScan) {
  me().systemDamage[3] = 4;
  GameContext g = ctx();
  sensorScan(g);
  EXPECT_EQ("<Scan>\nSensors damaged.... Please see Damage Control from more information....\n", text());
}

TEST_F(SectorDisplayTest, TheDisplayIsALinkScreenOfItsCacheSlot) {
  MarkerLink link;
  door->setLink(&link);
  session.currentSector = 12;
  display();
  session.currentSector = 13;
  display();
  session.currentSector = 14;
  display();
  session.currentSector = 14;
  display();
  // The link is a local object while the door belongs to the fixture and outlives it, so it is
  // detached before its pointer dangles.
  door->setLink(nullptr);
  // The screen number is 109 + the cache slot: sectors 12 and 13 share slot 1 (110), 14 takes slot
  // 2 (111), and showing 14 again reuses 111. Each -1 is the end of the screen before it.
  EXPECT_EQ((std::vector<int>{110, -1, 110, -1, 111, -1, 111, -1}), link.events);
}

TEST(DisplayCache, NewSectorsTakeTheOldestSlotAndShownOnesKeepTheirs) {
  GameSession s;
  // The first two sectors share slot 1 (every age is equal at the start); from then on
  // each new sector takes the slot that was filled longest ago.
  std::vector<int> slots;
  for (uint16_t sector = 100; sector < 132; ++sector) slots.push_back(displayCacheSlot(s, sector));
  std::vector<int> expected{1, 1};
  for (int slot = 2; slot <= 30; ++slot) expected.push_back(slot);
  expected.push_back(1);  // the 32nd: sector 101's slot, filled longest ago
  EXPECT_EQ(expected, slots);
  EXPECT_EQ(5, displayCacheSlot(s, 105));  // still cached
  EXPECT_EQ(2, displayCacheSlot(s, 200));  // sector 102 was next oldest
}

}  // namespace
}  // namespace vx::test
