// The computer-run powers on the small universe (sectors in a line, s warping to s - 1
// and s + 1): groups along their routes, what they meet, the Cabal's waiting days,
// share prices and the strength report, each checked in MAINT.TXT and the records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "data/AuxFiles.h"
#include "maintenance/Forces.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Binds one report and one ForcesRun to the base fixture's game. The base is built first and the
// members follow in declaration order, so context and report must stay above run, which is built
// from both. The constructor starts MAINT.TXT afresh, so a test can call a mover straight away and
// compare the whole report.
class ForcesTest : public GameTest {
 protected:
  ForcesTest() { report.rewrite(); }

  // Closes the report before reading it, so the text is that of the finished file. Call it after
  // the last step that may write a row.
  std::string reportText() {
    report.close();
    return fs.text(kMaintReportFile);
  }
  std::vector<std::string> logLines() { return splitTextLines(fs.text(kLogFile)); }
  // Reads the news in file order as pairs of player number and text. Counting starts at 1, so
  // record 0 is left out and an empty result means that no message was filed.
  std::vector<std::pair<int, std::string>> news() {
    std::vector<std::pair<int, std::string>> out;
    for (int n = 1; n < files.news.count(); ++n) {
      UserNewsRecord r = files.news.read(n);
      out.emplace_back(r.player, r.text.str());
    }
    return out;
  }
  SectorRecord& sector(int n) { return universe.sectors[static_cast<size_t>(n)]; }

  GameContext context = ctx();
  MaintenanceReport report{fs, files.fault()};
  ForcesRun run{context, report};
};

// The random script holds pairs of range and result, used up in the order in which the code draws,
// so the order of the add calls mirrors the route. The second group starts from the 1000 fighters
// that the first one brought to sector 12: 500 stay there, and the 500 that move on are in neither
// sector 11 nor sector 8 afterwards.
TEST_F(ForcesTest, CabalGroupStaysBeyondSectorTenAndVanishesInsideIt) {
  sector(15).fighters = 3000;
  sector(15).fighterProgram = 98;
  // 14, 13, 12: no mines there, so a laying draw each (none laid: above 10).
  random.add({{100, 50}, {100, 11}, {100, 99}});
  sendGroup(run, kCabal, 1000, 15, 12);
  // 11 draws, 10..8 do not (the Cabal lays no mines in sectors 1..10).
  random.add({{100, 50}});
  sendGroup(run, kCabal, 500, 12, 8);
  EXPECT_EQ(sector(15).fighters, 2000);
  EXPECT_EQ(sector(12).fighters, 500);
  EXPECT_EQ(sector(12).fighterProgram, 98);
  EXPECT_EQ(sector(8).fighters, 0);
  EXPECT_EQ(sector(11).fighters, 0);
  // The group number runs on from one sendGroup call to the next within one run, and the group
  // that vanished keeps its row.
  EXPECT_EQ(reportText(),
            "  1    15    12        1000\r\n"
            "  2    12     8         500\r\n");
}

TEST_F(ForcesTest, FederationGroupEndingOnAStrangersStackGoesBack) {
  addPlayer(5, "ANN LEE", "ANN", 20);
  sector(9).fighters = 700;
  sector(9).fighterProgram = 5;  // a friend of the Federation: not fought
  // Sector 1 already holds fighters from the fixture, so both checks compare with this count,
  // which has to be read before the first group leaves.
  int32_t home = sector(1).fighters;
  for (int c = 2; c <= 9; ++c) random.add(100, 99);  // a laying draw in every sector without mines
  sendGroup(run, kFederation, 400, 1, 9);
  EXPECT_EQ(sector(1).fighters, home);
  EXPECT_EQ(sector(9).fighters, 700);
  EXPECT_EQ(sector(9).fighterProgram, 5);
  // An empty end sector takes the group with program 299.
  for (int c = 2; c <= 10; ++c) random.add(100, 99);
  // This route passes sector 9, where Ann's 700 still stand, and the group gets through to sector
  // 10. A stranger's stack turns a group back where the route ends, not on the way.
  sendGroup(run, kFederation, 400, 1, 10);
  EXPECT_EQ(sector(10).fighters, 400);
  EXPECT_EQ(sector(10).fighterProgram, 299);
  EXPECT_EQ(sector(1).fighters, home - 400);
}

// Ann's 600 fighters exceed half of the group (1000 div 2 = 500), so joining is possible and one
// draw decides it: 89 is the highest result that still joins. The merged stack of 1600 keeps Ann's
// program 5, and no laying draw is scripted, since the group ends by joining.
TEST_F(ForcesTest, RenegadesJoinABigEnoughStackNineTimesInTen) {
  addPlayer(5, "ANN LEE", "ANN", 20);
  sector(13).fighters = 5000;
  sector(13).fighterProgram = 97;
  sector(12).fighters = 600;
  sector(12).fighterProgram = 5;
  random.add({{100, 89}});
  sendGroup(run, kRenegades, 1000, 13, 12);
  EXPECT_EQ(sector(12).fighters, 1600);
  EXPECT_EQ(sector(12).fighterProgram, 5);
  EXPECT_EQ(sector(13).fighters, 4000);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"    1000 renegade fighters joined Ann's defense force."}));
}

// The order of the two draws matters: the laying draw for sector 15 comes before the cloak's. 94
// is the highest result with which the cloak works. The group then settles in the sector as if no
// planet were there, and the owner gets the news.
TEST_F(ForcesTest, CloakedPlanetTricksTheGroup) {
  addPlayer(5, "ANN LEE", "ANN", 20);
  PlanetRecord& q = universe.planets[10];
  q.active = 1;
  q.name.set("Haven");
  q.fighters = 50;
  q.defenseProgram = 5;
  q.cloaks = 10;
  sector(15).planet = 10;
  sector(16).fighters = 2000;
  sector(16).fighterProgram = 97;
  random.add({{100, 50}, {100, 94}});  // no mines laid; the cloak works (below 95)
  sendGroup(run, kRenegades, 1000, 16, 15);
  EXPECT_EQ(q.fighters, 50);
  EXPECT_EQ(q.defenseProgram, 5);
  EXPECT_EQ(sector(15).fighters, 1000);
  EXPECT_EQ(sector(15).fighterProgram, 97);
  EXPECT_EQ(news(), (std::vector<std::pair<int, std::string>>{{5, "The Renegades were tricked by Haven's cloak!"}}));
}

// A draw of 50 or 0 costs the planet a fighter and 51 costs the group one. The planet's two
// fighters are gone after three exchanges with 999 attackers left, and the mine brings those down
// to 699.
TEST_F(ForcesTest, PlanetAttackWonByTheCabal) {
  addPlayer(5, "ANN LEE", "ANN", 20);
  PlanetRecord& q = universe.planets[10];
  q.active = 1;
  q.name.set("Haven");
  q.fighters = 2;
  q.mines = 1;
  q.defenseProgram = 5;
  sector(15).planet = 10;
  sector(16).fighters = 2000;
  sector(16).fighterProgram = 98;
  // No mine laid; exchanges: planet loses, group loses, planet loses; the mine hits 300.
  random.add({{100, 50}, {100, 50}, {100, 51}, {100, 0}, {200, 0}});
  sendGroup(run, kCabal, 1000, 16, 15);
  EXPECT_EQ(q.fighters, 141);  // round(699 x 0.2 + 1)
  EXPECT_EQ(q.mines, 0);
  EXPECT_EQ(q.defenseProgram, 98);
  // The new garrison of 141 is not taken out of the group: all 699 survivors still stand in the
  // sector.
  EXPECT_EQ(sector(15).fighters, 699);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"    The Cabal attacked planet Haven"}));
  EXPECT_EQ(news(), (std::vector<std::pair<int, std::string>>{{5, "The cabal attacked Haven!"},
                                                              {5, "The cabal defeated your defenses on Haven!"}}));
}

// The counter drops before it is shown, so a start of 3 prints 2, 1 and 0. The day that reaches 0
// is still a waiting day: nothing is mustered and not even the report's headings are written.
TEST_F(ForcesTest, CabalWaitsItsDays) {
  universe.general.daysUntilCabal = 3;
  for (int expected : {2, 1, 0}) {
    mark();
    cabalDay(run);
    EXPECT_EQ(universe.general.daysUntilCabal, expected);
    EXPECT_EQ(textSinceMark(), " \xFE " + std::to_string(expected) + " days remain until cabal activation\n");
  }
  EXPECT_EQ(reportText(), "");
}

// Builds the fifteen report rows that federationDay should write, all from sector 1: one group to
// each of sectors 2 to 10 in order, then six more to sector 3, the target that the test scripts
// for the random ones. The widths must match the report's columns exactly, because the text is
// compared as a whole.
std::string groupRows(int32_t size) {
  std::string rows;
  const std::vector<int> targets{2, 3, 4, 5, 6, 7, 8, 9, 10, 3, 3, 3, 3, 3, 3};
  for (size_t i = 0; i < targets.size(); ++i) {
    char row[64];
    std::snprintf(row, sizeof row, "%3zu  %4d  %4d  %10d\r\n", i + 1, 1, targets[i], size);
    rows += row;
  }
  return rows;
}

// In both cases the total F splits into 35% for Earth, 20% for the garrison of sector 1 and 45%
// for the groups. With F = 40000 that is 14000, 8000 and 18000, so 1200 a group. Sector 3 gets one
// fixed group and six random ones: 7 x 1200 = 8400, or 7 x 15 = 105 in the small case.
TEST_F(ForcesTest, FederationDayMustersAtSectorOneAndSendsFifteenGroups) {
  struct Case {
    const char* name;
    int32_t outlying, sectorOne, earth;  // fighters of sectors 2..7, of sector 1, of Earth
    int32_t earthAfter, groupSize, sectorOneAfter, sectorThreeAfter;
  };
  const std::vector<Case> cases{
      // F = 30000 + 5000 + 5000: Earth 14000, garrison 8000, groups of 18000 / 15.
      {"full", 5000, 5000, 5000, 14000, 1200, 8000, 8400},
      // F = 100, raised to 500: Earth 175, garrison 100, groups of 225 / 15.
      {"raised to 500", 0, 100, 0, 175, 15, 100, 105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an untouched universe, news and random script, so it builds its own fixture,
    // and the local context, report and run hide the members of the same name.
    GameFixture f;
    // Removing the log here lets the later check compare the whole file with the one line that
    // this day writes.
    f.files.fs().remove(kLogFile);
    for (int s = 2; s <= 7; ++s) f.universe.sectors[static_cast<size_t>(s)].fighters = c.outlying;
    f.universe.sectors[1].fighters = c.sectorOne;
    PlanetRecord& earth = f.universe.planets[1];
    earth.fighters = c.earth;
    earth.mines = 0;
    // A mine-laying draw in every sector of a route (the Federation lays in 1..10 too,
    // none laid: above 10); the six random targets are sector 3.
    for (int to = 2; to <= 10; ++to)
      for (int s = 2; s <= to; ++s) f.random.add(100, 99);
    // A random group draws its target first (2 gives sector 3) and then makes a laying draw in
    // sectors 2 and 3. These 18 draws must follow the 45 of the nine fixed routes, because the
    // fixed groups leave first.
    for (int i = 0; i < 6; ++i) f.random.add({{19, 2}, {100, 99}, {100, 99}});
    GameContext context = f.ctx();
    MaintenanceReport report{f.fs, f.files.fault()};
    // The fixture's constructor started its own report, not this local one, so it must be started
    // here before the run writes to it.
    report.rewrite();
    ForcesRun run{context, report};
    federationDay(run);
    report.close();
    EXPECT_EQ(f.fs.text(kMaintReportFile),
              "Federation Planets:\r\n"
              "Sector  Name                       Ships       Launched\r\n"
              "------  -------------------------  ----------  ----------\r\n"
              "\r\n"
              "Moving Federation:\r\n"
              "GRP  From  To    Ships\r\n"
              "---  ----  ----  ----------\r\n" +
                  groupRows(c.groupSize));
    EXPECT_EQ(earth.fighters, c.earthAfter);
    EXPECT_EQ(f.universe.sectors[1].fighters, c.sectorOneAfter);
    EXPECT_EQ(f.universe.sectors[1].fighterProgram, 399) << "the garrison keeps its program";
    EXPECT_EQ(f.universe.sectors[3].fighters, c.sectorThreeAfter);
    EXPECT_EQ(f.universe.sectors[3].fighterProgram, 299);
    // These sectors lie on the routes of later groups, yet each ends with exactly one group:
    // groups passing through leave nothing behind.
    for (int s : {2, 4, 10}) EXPECT_EQ(f.universe.sectors[static_cast<size_t>(s)].fighters, c.groupSize);
    EXPECT_EQ(splitTextLines(f.fs.text(kLogFile)), (std::vector<std::string>{"Moving the Federation"}));
    EXPECT_EQ(f.text(),
              " \xFE All feds are retreating to sector 1\n"
              " \xFE Sending out protection groups\n");
  }
}

// Port 10001 in the sector leads the group to starbase record 1. Phasers are met before shields
// and the base's fighters: 5000 phasers wipe out a group of 4000, which leaves nothing in the
// sector. Shields of 10000 hold off 8000, but that group survives and stays in sector 15 beside
// the base.
TEST_F(ForcesTest, StarbasePhasersAndShieldsStopTheCabal) {
  addPlayer(5, "ANN LEE", "ANN", 20);
  sector(15).port = 10001;
  sector(16).fighters = 20000;
  sector(16).fighterProgram = 98;
  StarbaseRecord base;
  base.active = 1;
  base.name.set("Fort");
  base.owner = 5;
  base.fighters = 300;
  base.phasers = 5000;
  files.writeStarbase(1, base);
  sendGroup(run, kCabal, 4000, 16, 15);  // all destroyed by the phasers: no draw at all
  EXPECT_EQ(sector(15).fighters, 0);

  // The local record still has the values from before the first attack, so writing it back also
  // undoes whatever that attack changed in the file. The second attack thus meets shields alone.
  base.phasers = 0;
  base.shields = 10000;
  files.writeStarbase(1, base);
  random.add(100, 50);  // the group goes on: no mines laid
  sendGroup(run, kCabal, 8000, 16, 15);
  StarbaseRecord after = files.readStarbase(1);
  EXPECT_EQ(after.fighters, 300);
  EXPECT_EQ(after.owner, 5);
  EXPECT_EQ(sector(15).fighters, 8000);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"    The Cabal attacked starbase Fort",
                                                  "    Cabal invaders destroyed by phaser sweep.",
                                                  "    The Cabal attacked starbase Fort",
                                                  "    Cabal invaders repelled by shields."}));
}

// The old report in sector 12 causes one verification flight, numbered 1, and the 50 new groups
// bring the count to 51. A draw of 4 sends a new group to sector 5. Since each flight starts in
// sector 4, Ann's 3000 fighters there catch all of them at once.
TEST_F(ForcesTest, SpyCaughtInTheFirstSectorFilesOneReport) {
  addPlayer(5, "ANN LEE", "ANN", 20);
  files.openSpy();
  SpyRecord old;
  old.subject = 5;
  old.report.set("old news");
  old.spySector = 12;
  files.spy.append(old);
  sector(4).fighters = 3000;  // the bar's sector, where every flight starts
  sector(4).fighterProgram = 5;
  for (int i = 0; i < 50; ++i) random.add(19, 4);  // 1 verification, then 50 new groups to sector 5
  moveSpies(run);
  // Record 0, the old report and one new report make three. The 51 flights see the same stack, but
  // its report is filed once.
  ASSERT_EQ(files.spy.count(), 3);
  SpyRecord r = files.spy.read(2);
  EXPECT_EQ(r.subject, 5);
  EXPECT_EQ(r.report.str(), "3000 fighters.");
  EXPECT_EQ(r.spySector, 4);
  EXPECT_EQ(reportText(),
            "Spy Reports\r\n"
            "Sector  Name                  Info\r\n"
            "------  --------------------  -------------------------------------------\r\n"
            "     4  Ann                   3000 fighters.\r\n");
  auto n = news();
  // Sightings are not merged as reports are: the player gets one message for each of the 51
  // flights.
  ASSERT_EQ(n.size(), 51u);
  EXPECT_EQ(n[0], (std::pair<int, std::string>{5, "Your defense force in sector 4 reports sighting of a SPY fighter!"}));
  const std::string shown = text();
  EXPECT_NE(shown.find(" \xFE Spies are moving about... (GRP #1 from 4 to 12 -=- Verify)    "), std::string::npos);
  EXPECT_NE(shown.find(" \xFE Spies are moving about... (GRP #51 from 4 to 5 -=- NewGrp)    \n"), std::string::npos);
}

// A player's weight is the top value divided by his own, and his share is his weight over the sum
// of weights. With weights 3 and 1, Erin gets 3/4 of 1001 = 750.75, cut to 750, and Frank gets
// 250.25, cut to 250. The 1 credit left over stays in the donation vault.
TEST_F(ForcesTest, DonationsGoToTheWeakerPlayersMost) {
  // Two players worth exactly their credits: weights 3000/1000 = 3 and 3000/3000 = 1.
  for (auto [n, alias, credits] : {std::tuple{5, "ERIN", 1000}, std::tuple{6, "FRANK", 3000}}) {
    UserRecord& p = universe.users[n];
    // Clearing the record first makes the credits the player's whole worth, which the weights
    // depend on.
    p = UserRecord{};
    p.active = 1;
    p.alias.set(alias);
    p.sector = 20;
    p.credits = credits;
  }
  VaultRecord donations;
  donations.credits = 1001;
  files.writeVault(kDonationVault, donations);
  distributeDonations(run);
  EXPECT_EQ(files.readVault(5).credits, 750);
  EXPECT_EQ(files.readVault(6).credits, 250);
  EXPECT_EQ(files.readVault(kDonationVault).credits, 1);  // what the truncation left
  EXPECT_EQ(reportText(),
            "Distributed Donations:\r\n"
            "Name                       PlayerVal  Percent  Amount\r\n"
            "-------------------------  ---------  -------  --------\r\n"
            "Frank                           3000    25.00       250\r\n"
            "Erin                            1000    75.00       750\r\n");
  // One donation takes two news records, because its sentence runs over two lines, and both go to
  // the same player.
  EXPECT_EQ(news(), (std::vector<std::pair<int, std::string>>{
                        {6, "The federation donated 250 credits worth of cargo at your personal"},
                        {6, "vault in sector 8."},
                        {5, "The federation donated 750 credits worth of cargo at your personal"},
                        {5, "vault in sector 8."}}));
}

TEST_F(ForcesTest, GatedPlanetAtAQuarterOfTheTopValueNotAtAThird) {
  GeneralRecord& g = universe.general;
  g.sectorMineCost = 15000;
  g.maxMines = 100;
  for (auto [n, alias, credits] : {std::tuple{5, "ERIN", 3000}, std::tuple{98, "THE CABAL", 1000}}) {
    UserRecord& p = universe.users[n];
    p = UserRecord{};
    p.active = 1;
    p.alias.set(alias);
    p.sector = 20;
    p.credits = credits;
  }
  // Of the players 97 to 99 this leaves 98 alone active, so the ratio under test is simply that
  // player's credits against Erin's.
  universe.users[97].active = 0;
  universe.users[99].active = 0;
  // Counting down and overwriting leaves the lowest free planet number, which is where gatedPlanet
  // is expected to build. The assertion below guards the later indexing, as 0 would mean that no
  // slot was free.
  int slot = 0;
  for (int n = 400; n >= 1; --n)
    if (universe.planets[n].active == 0) slot = n;
  ASSERT_NE(slot, 0);

  // No draws are scripted yet, so this call has to give up on the ratio alone, before it picks a
  // name or a sector.
  gatedPlanet(run);  // round(1000 / 3000 x 100) = 33: none
  EXPECT_EQ(universe.planets[slot].active, 0);
  EXPECT_EQ(fs.text(kLogFile), "");

  universe.users[5].credits = 4000;  // 25
  // The name, one round of growth (its worth then passes 34%), the sector (15).
  random.add({{8, 0}, {25000, 0}, {25000, 1}, {25000, 2}, {25000, 3}, {19, 14}});
  mark();
  gatedPlanet(run);
  const PlanetRecord& q = universe.planets[slot];
  EXPECT_EQ(q.name.str(), "Cabal Command Center");
  EXPECT_EQ(q.active, 1);
  // The growth draws are used in the order fighters, ore, org, eqp. The draw of 0 gives 20000
  // fighters, while 1, 2 and 3 are added to 12500 for the other three. The last draw, 14, gives
  // sector 15.
  EXPECT_EQ(q.fighters, 20000);
  EXPECT_EQ(q.ore, 12501);
  EXPECT_EQ(q.org, 12502);
  EXPECT_EQ(q.eqp, 12503);
  EXPECT_EQ(q.oreProduction, 1250);
  EXPECT_EQ(q.eqpProduction, 1250);
  EXPECT_EQ(q.mines, 28);
  EXPECT_EQ(q.defenseProgram, 98);
  EXPECT_EQ(q.cloaks, 20);
  EXPECT_EQ(sector(15).planet, slot);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"    The Cabal gate in a planet from dimension Y!"}));
  EXPECT_EQ(textSinceMark(), " \xFE Building gated planet production 0\n");
}

// All shares are taken from the mustered F = 1000 + 3000. What remains for mayhem is 4000 - 400 -
// 800 - 400 - 99 = 2301, and half of that rounds up to 1151. The top player's share is drawn
// before any group moves, so its draw heads the script; each mayhem group then draws its target
// just before its route.
TEST_F(ForcesTest, CabalDayMustersAtItsBaseAndSendsItsGroups) {
  GeneralRecord& g = universe.general;
  g.daysUntilCabal = 0;
  g.cabalBase = 15;
  g.cabalHqPlanet = 2;
  g.cabalStayOnHqPlanetPct = 10;
  g.cabalStayInHqSectorPct = 20;
  g.cabalAttackEarthPct = 10;
  g.cabalAttackTopPlayerPct = 10;
  g.cabalMayhemGroups = 2;
  for (int p = 97; p <= 99; ++p) universe.users[p].sector = 0;
  universe.users[98].credits = 2000000000;  // strong enough: no gated planet
  // Empty sectors on the way to sector 1 keep the Earth group from a fight, which would need
  // exchange draws that are not scripted.
  for (int s = 1; s <= 7; ++s) sector(s).fighters = 0;
  PlanetRecord& earth = universe.planets[1];
  earth.defenseProgram = 98;  // nothing to fight on the way to sector 1
  earth.fighters = 0;
  earth.oreProduction = earth.orgProduction = earth.eqpProduction = 0;
  PlanetRecord& hq = universe.planets[2];
  hq = PlanetRecord{};
  hq.active = 1;
  hq.name.set("Cabal HQ");
  hq.defenseProgram = 98;
  hq.fighters = 1000;
  hq.eqpProduction = 10;
  sector(15).planet = 2;
  sector(15).fighters = 3000;
  sector(15).fighterProgram = 98;
  // F = 4000: planet 400, sector 800, Earth 400, top player random(0..399) = 99,
  // mayhem 2301 in two groups of 1151. Laying draws in 14..11 and 16, targets 16.
  random.add({{400, 99}, {100, 99}, {100, 99}, {100, 99}, {100, 99}});
  random.add({{19, 15}, {100, 99}, {19, 15}, {100, 99}});
  cabalDay(run);
  EXPECT_EQ(reportText(),
            "Cabal Planets:\r\n"
            "Sector  Name                       Ships       Launched\r\n"
            "------  -------------------------  ----------  ----------\r\n"
            "\r\n"
            "Moving Cabal:\r\n"
            "GRP  From  To    Ships\r\n"
            "---  ----  ----  ----------\r\n"
            "  1    15     1         400\r\n"
            "  2    15    16        1151\r\n"
            "  3    15    16        1151\r\n");
  EXPECT_EQ(hq.fighters, 400);
  // The muster leaves 3600 here beside the planet's 400. The groups take 400 and 2 x 1151, so 898
  // remain: the 800 meant to stay plus the 99 of the top player's share, for which the report has
  // no row, less 1 for the rounding up.
  EXPECT_EQ(sector(15).fighters, 898);
  EXPECT_EQ(sector(16).fighters, 2302);
  EXPECT_EQ(sector(16).fighterProgram, 98);
  // The Earth group ends inside sectors 1 to 10, where Cabal fighters are not left standing.
  EXPECT_EQ(sector(1).fighters, 0);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"Moving the Cabal"}));
  EXPECT_EQ(text(),
            " \xFE All cabal are retreating to sector ginfo.cabal_base_sector\n"
            " \xFE Attacking federation\n"
            " \xFE Sending out mayhem groups\n"
            " \xFE Cabal are attacking highest player\n");
}

// Each draw of 0 costs the ship one fighter and the group none, so 400 draws empty the ship and
// all 1000 attackers arrive. The laying draw comes after the fight and must be scripted last.
TEST_F(ForcesTest, RenegadesAttackAShipWithTooFewFightersToJoin) {
  UserRecord& ann = addPlayer(5, "ANN LEE", "ANN", 12);
  ann.fighters = 400;  // not above 1000 div 2: no joining, no draw for it
  sector(13).fighters = 5000;
  sector(13).fighterProgram = 97;
  for (int i = 0; i < 400; ++i) random.add(100, 0);  // the ship loses every exchange
  random.add(100, 99);                               // no mines laid in sector 12
  sendGroup(run, kRenegades, 1000, 13, 12);
  // A destroyed ship is marked by sector 64000, which lies outside the universe.
  EXPECT_EQ(ann.sector, 64000);
  EXPECT_EQ(sector(12).fighters, 1000);
  EXPECT_EQ(sector(12).fighterProgram, 97);
  const std::vector<std::string> log = logLines();
  // Log and news may go on after these lines, so a minimum length is asserted before the first two
  // are indexed.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "    1000 renegade fighters attacked Ann!");
  EXPECT_EQ(log[1], "    Ann was destroyed.");
  const auto n = news();
  ASSERT_GE(n.size(), 2u);
  EXPECT_EQ(n[0], (std::pair<int, std::string>{5, "1000 Renegade ships attacked you."}));
  EXPECT_EQ(n[1], (std::pair<int, std::string>{5, "You were killed by the renegades."}));
}

// Resets the Wanderer's record and links it to the sector. It unlinks no sector that held the
// planet before, so use it once on a fresh universe. The returned reference is to the live record,
// which lets the caller add fighters.
PlanetRecord& placeWanderer(Universe& u, int sector) {
  PlanetRecord& w = u.planets[kWandererPlanet];
  w = PlanetRecord{};
  w.active = 1;
  w.name.set("THE WANDERER");
  w.defenseProgram = 97;
  u.sectors[static_cast<size_t>(sector)].planet = kWandererPlanet;
  return w;
}

// F gathers the planet's 1000, the 500 in its sector and the 300 from sector 18. 40% stay on the
// planet and 20% in the sector, and the other 40% leave as 20 groups of 36. The groups must leave
// before the planet moves, as their rows start from sector 12.
TEST_F(ForcesTest, RenegadeDayMustersAtTheWandererThenMovesIt) {
  for (int p = 97; p <= 99; ++p) universe.users[p].sector = 0;
  PlanetRecord& w = placeWanderer(universe, 12);
  w.fighters = 1000;
  sector(12).fighters = 500;
  sector(12).fighterProgram = 97;
  sector(18).fighters = 300;
  sector(18).fighterProgram = 97;
  universe.general.wandererTarget = 9;
  // F = 1800: the Wanderer 720, the sector 360 + 720, groups of 720 / 20 to sector 13
  // (a laying draw there each time), then the Wanderer's new sector 17.
  for (int i = 0; i < 20; ++i) random.add({{19, 12}, {100, 99}});
  random.add(19, 16);
  renegadeDay(run);
  std::string rows;
  for (int i = 1; i <= 20; ++i) rows += (i < 10 ? "  " : " ") + std::to_string(i) + "    12    13          36\r\n";
  EXPECT_EQ(reportText(),
            "Renegade Planets:\r\n"
            "Sector  Name                       Ships       Launched\r\n"
            "------  -------------------------  ----------  ----------\r\n"
            "\r\n"
            "Moving Renegades:\r\n"
            "GRP  From  To    Ships\r\n"
            "---  ----  ----  ----------\r\n" +
                rows);
  EXPECT_EQ(w.fighters, 720);
  EXPECT_EQ(sector(12).fighters, 360);
  EXPECT_EQ(sector(13).fighters, 720);
  EXPECT_EQ(sector(13).fighterProgram, 97);
  EXPECT_EQ(sector(18).fighters, 0);
  EXPECT_EQ(sector(12).planet, 0);
  // The planet goes to the drawn sector (16 gives 17) and not to the stored target 9, and that
  // target is cleared.
  EXPECT_EQ(sector(17).planet, kWandererPlanet);
  EXPECT_EQ(universe.general.wandererTarget, 0);
  EXPECT_EQ(text(),
            " \xFE All renegades are retreating to 12\n"
            " \xFE Sending out renegade groups\n"
            " \xFE Moving the wanderer\n");
}

// A refused move must leave the old link standing, which is why sector 12 is checked after each
// bad target. An accepted one has to clear the old sector as well as set the new one, or the
// planet would be in two places.
TEST_F(ForcesTest, WandererMovesOnlyToAFreeSectorOfTheUniverse) {
  placeWanderer(universe, 12);
  for (int refused : {0, 1, 21, -5}) {  // none, Earth's sector, beyond the universe
    moveWandererTo(run, refused);
    EXPECT_EQ(sector(12).planet, kWandererPlanet) << refused;
  }
  moveWandererTo(run, 15);
  EXPECT_EQ(sector(12).planet, 0);
  EXPECT_EQ(sector(15).planet, kWandererPlanet);
  EXPECT_EQ(sector(1).planet, 1);
}

// The base defends itself in a fixed order: fighters, then krypton bombs, then mines. In the first
// attack the bomb ends the group, so the mine is not used and the base keeps its owner. In the
// second the bomb is spent, and the 7700 who outlast the mine capture the base.
TEST_F(ForcesTest, StarbaseKryptonsDestroyTheCabalOrTheBaseIsTaken) {
  UserRecord& ann = addPlayer(5, "ANN LEE", "ANN", 10001);  // logged off in the base
  ann.active = 0;  // put out into the sector, but not fought there (only active ships are)
  sector(15).port = 10001;
  sector(16).fighters = 20000;
  sector(16).fighterProgram = 98;
  StarbaseRecord base;
  base.active = 1;
  base.name.set("Fort");
  base.owner = 5;
  base.fighters = 1;
  base.kryptons = 1;
  base.mines = 1;
  files.writeStarbase(1, base);
  // The base's one fighter falls, the krypton bomb destroys 15000 (all 8000).
  random.add({{100, 0}, {10000, 0}});
  sendGroup(run, kCabal, 8000, 16, 15);
  StarbaseRecord after = files.readStarbase(1);
  EXPECT_EQ(after.kryptons, 0);
  EXPECT_EQ(after.mines, 1);
  EXPECT_EQ(after.owner, 5);

  universe.planets[2].active = 1;  // the Cabal HQ planet sends mines to a taken base
  universe.planets[2].defenseProgram = 98;
  universe.planets[2].mines = 40;
  universe.general.cabalHqPlanet = 2;
  // The record read back has lost its fighter and its bomb. One fighter is put back and the bomb
  // is not, so the second attack gets past the stage that stopped the first.
  after.fighters = 1;
  files.writeStarbase(1, after);
  // Its fighter falls, its mine takes 300, 7700 take it; 12 mines move over; no mines
  // laid in sector 15.
  random.add({{100, 0}, {200, 0}, {40, 11}, {100, 99}});
  sendGroup(run, kCabal, 8000, 16, 15);
  after = files.readStarbase(1);
  EXPECT_EQ(after.owner, 98);
  EXPECT_EQ(after.fighters, 5775);  // round(7700 x 0.75)
  // The base's own mine went off in the fight, so these 12 all come from the HQ planet: a draw of
  // 11 moves 12 of its 40 and leaves 28.
  EXPECT_EQ(after.mines, 12);
  EXPECT_EQ(universe.planets[2].mines, 28);
  // Ann's ship stood inside the base as sector 10001, and the capture puts it out into the sector
  // around it.
  EXPECT_EQ(ann.sector, 15);
  EXPECT_EQ(sector(15).fighters, 7700);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"    The Cabal attacked starbase Fort",
                                                  "    Cabal hit by 1 krypton bombs!",
                                                  "    The cabal invaders were destroyed!",
                                                  "    The Cabal attacked starbase Fort",
                                                  "    Invasion successful!"}));
}

// Both homes carry a stranger's program, so there is nowhere to muster and the day ends before any
// draw. The headings are written all the same, with no rows under them.
TEST_F(ForcesTest, FederationWithHomeSectorAndEarthLostIsInactive) {
  for (int s = 2; s <= 7; ++s) sector(s).fighters = 0;
  sector(1).fighterProgram = 5;
  universe.planets[1].defenseProgram = 5;
  federationDay(run);
  EXPECT_EQ(text(),
            " \xFE All feds are retreating to sector 1\n"
            " \xFE Federation HQ sector has been captured!\n"
            " \xFE Federation HQ planet has been captured!\n"
            " \xFE Federation is no longer active.\n");
  EXPECT_EQ(logLines(), (std::vector<std::string>{"Moving the Federation", "    All federation are inactive"}));
  EXPECT_EQ(reportText(),
            "Federation Planets:\r\n"
            "Sector  Name                       Ships       Launched\r\n"
            "------  -------------------------  ----------  ----------\r\n"
            "\r\n"
            "Moving Federation:\r\n"
            "GRP  From  To    Ships\r\n"
            "---  ----  ----  ----------\r\n");
}

// The last revenue sits in the first four bytes of reserved61, in the machine's byte order.
// Copying the bytes avoids reading an int32_t through a pointer that may not be aligned. Keep this
// in step with setPreviousRevenue, which writes the same bytes.
int32_t previousRevenue(const CompanyEntry& c) {
  int32_t v = 0;
  std::memcpy(&v, c.reserved61.data(), 4);
  return v;
}
void setPreviousRevenue(CompanyEntry& c, int32_t v) { std::memcpy(c.reserved61.data(), &v, 4); }

// The new price is the old one times revenue over previous revenue, with that factor held between
// a third and three, and then capped. Company 4 would fall to 900 x 10 / 100 = 90 but stops at
// 300. Company 5 triples to 120000 and is cut to 64000.
TEST_F(ForcesTest, SharePricesFollowRevenue) {
  auto& cs = universe.general.companies;
  struct Case {
    int company;
    int32_t price, revenue, previous, expected;
  };
  const std::vector<Case> cases{
      {1, 1000, 200, 100, 2000},    // doubled
      {3, 1000, 1000, 100, 3000},   // at most three times
      {4, 900, 10, 100, 300},       // at least a third
      {5, 40000, 300, 100, 64000},  // kept to 64000
  };
  for (const Case& c : cases) {
    cs[c.company].sharePrice = c.price;
    cs[c.company].revenue = c.revenue;
    setPreviousRevenue(cs[c.company], c.previous);
    // History entries 1 to 4 start as 11 to 14, all different, so that a shift shows: afterwards
    // the old price is in entry 1, 11 and 13 have moved up to 2 and 4, and 14 has dropped out.
    for (int d = 1; d <= 4; ++d) cs[c.company].priceHistory[d] = 10 + d;
  }
  updateStocks(run);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.company);
    EXPECT_EQ(cs[c.company].sharePrice, c.expected);
    // The update stores this revenue as the base for the next comparison, so it has to work out
    // the price before overwriting the old figure.
    EXPECT_EQ(previousRevenue(cs[c.company]), c.revenue);
    EXPECT_EQ(cs[c.company].priceHistory[1], c.price);
    EXPECT_EQ(cs[c.company].priceHistory[2], 11);
    EXPECT_EQ(cs[c.company].priceHistory[4], 13);
  }
}

// Strength adds up fighters on planets and in sectors by their program, while production comes
// from planets. The Cabal has 800 + 200 = 1000. The Federation's 36234 is Earth's 1234 plus 35000
// that the fixture already has in sectors, so a change to the fixture's stacks changes this line.
// A power with nothing still gets its line.
TEST_F(ForcesTest, StrengthsGoToReportAndLog) {
  universe.planets[1].fighters = 1234;
  universe.planets[1].fighterProduction = 50;
  sector(12).fighters = 800;
  sector(12).fighterProgram = 98;
  universe.planets[2].active = 1;
  universe.planets[2].defenseProgram = 98;
  universe.planets[2].fighters = 200;
  universe.planets[2].fighterProduction = 30;
  reportStrengths(run);
  const std::vector<std::string> lines{"Calculating Cabal/Fed/Renegade strengths:",
                                       "    Federation Fighters = 36234, daily production = 50",
                                       "    Cabal Fighters = 1000, daily production = 30",
                                       "    Renegade Fighters = 0, daily production = 0"};
  EXPECT_EQ(logLines(), lines);
  // The report has the same lines as the log, set off from what stands before them by an empty
  // line.
  EXPECT_EQ(reportText(), "\r\n" + lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3] + "\r\n");
}

}  // namespace
}  // namespace vx::test
