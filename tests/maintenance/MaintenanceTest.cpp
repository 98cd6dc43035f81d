// The daily run step by step on the small universe: players' turns and interest, ports,
// rents and kill payments, starbases, the player count that stops the run, vault
// charges, and the whole run's screen lines and MAINT.TXT.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "data/AuxFiles.h"
#include "maintenance/Maintenance.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Fills players, sectors, ports, starbases or vaults in memory, calls a maintenance step and
// compares the records, news and report with sums worked out by hand. The prices and payoff
// percentages set on construction are the base of the expected rents and kill payments. Steps
// called alone write to the report the fixture has opened, while the last tests call the whole
// run, which rewrites the same file. There a hook can stand in for the forces' move and record
// what the report held when it was reached. Random draws are queued beforehand in the order the
// run makes them.
class MaintenanceTest : public GameTest {
 protected:
  MaintenanceTest() {
    GeneralRecord& g = universe.general;
    // At 10 percent, a fighter priced at 98 earns its owner 9.80 in rent and a mine priced at
    // 15000 earns 1500.
    g.fighterCost = 98;
    g.sectorMineCost = 15000;
    g.fedKillPayoffPct.set(Real(10));
    g.fedKillMultiplier.set(Real(99));
    g.cabalKillPayoffPct.set(Real(10));
    g.cabalKillMultiplier.set(Real(99));
    report.rewrite();
  }

  std::string reportText() {
    // The report is closed before its file is read, so call this after the step under test.
    report.close();
    return fs.text(kMaintReportFile);
  }

  // The news records after the header, as (player, text).
  std::vector<std::pair<int, std::string>> news() {
    std::vector<std::pair<int, std::string>> out;
    for (int n = 1; n < files.news.count(); ++n) {
      UserNewsRecord r = files.news.read(n);
      out.emplace_back(r.player, r.text.str());
    }
    return out;
  }

  std::vector<std::string> logLines() { return splitTextLines(fs.text(kLogFile)); }

  void joinTeam(int team, int player) {
    TeamRecord& t = universe.teams[team];
    t.name.set("GOLD");
    // The count is raised before it is used, so members are numbered from 1. The player's own
    // record is not touched.
    t.members[++t.memberCount] = static_cast<int16_t>(player);
  }

  GameContext context = ctx();
  // Members are built before the constructor body runs, so the rewrite there finds the report
  // ready.
  MaintenanceReport report{fs, files.fault()};
};

using News = std::vector<std::pair<int, std::string>>;

// Headings are written even when no row follows; the whole-run tests compare them alone.
constexpr const char* kCreditHeading =
    "Credit Accounts:\r\n"
    "Name                       Account   Interest\r\n"
    "-------------------------  --------  --------\r\n";
constexpr const char* kPayoffHeading =
    "Cabal/Federation Kill Payoffs:\r\n"
    "Name                       Reason                     Amount  \r\n"
    "-------------------------  -------------------------  --------\r\n";
constexpr const char* kLotteryHeading =
    "Lottery:\r\n"
    "Name                       Qt  Desc\r\n"
    "-------------------------  --  -----------------------------------------\r\n";

// ---- kill payments ----------------------------------------------------------------

TEST(KillPayoff, FullBlocksShrinkByTheMultiplierAndTheRestIsPaidPerKill) {
  // Kills are paid in blocks of 500. The first block is worth 500 x 98 x pct / 100, each later one
  // is the multiplier's percentage of the block before, and the remainder earns its share of the
  // next block. The sum is rounded, not cut: 1200 kills come to 11671.996 and pay 11672.
  struct Case {
    int64_t kills;
    double pct, multiplier;
    int64_t expected;
  };
  const Case cases[] = {
      {1200, 10.0, 99.0, 11672},  // 4900 + 4851 + 200 x 4802.49 / 500
      {1000, 10.0, 99.0, 9751},   // the daily salary for 1000 Cabal kills
      {1250, 10.0, 99.0, 12152},  // 9751 + 4802.49 / 500 x 250 = 12152.245
      {499, 10.0, 99.0, 4890},    // no full block: 4900 / 500 x 499 = 4890.2
      {500, 5.0, 99.0, 2450},
      {1200, 10.0, 0.0, 4900},    // the block falls to 0: no further full block, nothing for the rest
      {0, 10.0, 99.0, 0},
      {-700, 10.0, 99.0, 0},      // a damaged negative count pays nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, killPayoff(c.kills, 98, Real::fromDouble(c.pct), Real::fromDouble(c.multiplier)))
        << c.kills << " kills at " << c.pct << "% x " << c.multiplier;
}

// ---- turns and credit accounts ----------------------------------------------------

TEST_F(MaintenanceTest, EveryActivePlayerGetsTheDaysTurnsAndInterest) {
  universe.general.turnsPerDay = 120;
  UserRecord& a = addPlayer(1, "ANN", "ALPHA");
  a.creditAccount = 1000;
  // Leftover turns are replaced, not added to: 3 becomes 120, not 123.
  a.turnsLeft = 3;
  UserRecord& b = addPlayer(2, "BOB", "BRAVO");
  // A debt grows at the same 5 percent, from -100 to -105. The account may stay negative, while
  // negative credits and fighters are raised to 0.
  b.creditAccount = -100;
  b.credits = -40;
  b.fighters = -3;
  // This 30-character name overruns the 25-column name field. It is not cut, so its figures stand
  // further right in the report.
  UserRecord& c = addPlayer(3, "CY", "CHARLIE THE MAGNIFICENT TRADER");
  c.creditAccount = 20;
  c.daysOnTeam = 4;
  // A team member gains a day, 4 to 5; Ann is in no team and stays at 0.
  joinTeam(1, 3);
  UserRecord& idle = universe.users[4];
  idle.turnsLeft = 7;
  idle.creditAccount = 500;
  // Negative credits are raised to 0 for active players; in a free slot even this value has to
  // survive.
  idle.credits = -9;

  giveTurns(context, report);

  EXPECT_EQ(120, a.turnsLeft);
  EXPECT_EQ(120, b.turnsLeft);
  EXPECT_EQ(1050, a.creditAccount);
  EXPECT_EQ(-105, b.creditAccount);
  EXPECT_EQ(21, c.creditAccount);
  EXPECT_EQ(0, b.credits);
  EXPECT_EQ(0, b.fighters);
  EXPECT_EQ(5, c.daysOnTeam);
  EXPECT_EQ(0, a.daysOnTeam);
  EXPECT_EQ(120, universe.users[kCabal].turnsLeft) << "the powers are players too";
  EXPECT_EQ(7, idle.turnsLeft) << "a free slot is left alone";
  EXPECT_EQ(500, idle.creditAccount);
  EXPECT_EQ(-9, idle.credits);
  // The account column shows the balance before the interest is added.
  EXPECT_EQ(std::string(kCreditHeading) +
                "Alpha                          1000        50\r\n"
                "Bravo                          -100        -5\r\n"
                "Charlie The Magnificent Trader        20         1\r\n",
            reportText());
}

TEST_F(MaintenanceTest, AnAccountNearTheLimitSaturates) {
  UserRecord& a = addPlayer(1, "ANN", "ALPHA");
  // Interest of 105,000,000 would make 2,205,000,000, more than a signed 32-bit field holds, so
  // the balance stops at the largest value instead of wrapping round.
  a.creditAccount = 2'100'000'000;
  giveTurns(context, report);
  EXPECT_EQ(2'147'483'647, a.creditAccount);
}

// ---- ports ------------------------------------------------------------------------

TEST_F(MaintenanceTest, PortsProduceTwiceTheirProductionUpToTenTimesIt) {
  PortRecord p = files.readPort(12);
  // 100 + 2 x 500 = 1100, well below the limit of 5000.
  p.ore = 100;
  p.oreProduction = 500;
  // The limit is 10 x 50 = 500, so a stock already above it is cut down, not just kept from
  // growing.
  p.org = 4900;
  p.orgProduction = 50;
  p.eqp = 0;
  p.eqpProduction = 0;
  files.writePort(12, p);

  updatePorts(context);

  const PortRecord full = files.readPort(11);  // 5000 of each at 500 a day: already at ten times
  EXPECT_EQ(5000, full.ore);
  EXPECT_EQ(5000, full.org);
  EXPECT_EQ(5000, full.eqp);
  const PortRecord q = files.readPort(12);
  EXPECT_EQ(1100, q.ore);
  EXPECT_EQ(500, q.org);
  EXPECT_EQ(0, q.eqp);
  // The step changes the stock and leaves the production rate alone.
  EXPECT_EQ(500, q.oreProduction);
}

// ---- rents and kill payments ------------------------------------------------------

TEST_F(MaintenanceTest, TheFederationPaysRentForModeTwoForcesAndForKills) {
  addPlayer(5, "ED", "ECHO");
  UserRecord& f = addPlayer(6, "FAY", "FOXTROT");
  // The counts match rows of the kill table above: 1200 pay 11672 and 1000 pay 9751. The Cabal
  // pays for Federation ships and the Federation for Cabal ships.
  f.fedsDestroyed = 1200;
  f.cabalDestroyed = 1000;
  // A dead player is paid nothing, although 500 kills would fill a block.
  UserRecord& dead = addPlayer(7, "GUS", "GOLF", kDeadSector);
  dead.fedsDestroyed = 500;
  // Copied before the run, because the payment changes the record in place.
  const int32_t credits = universe.users[5].credits;
  SectorRecord& s11 = universe.sectors[11];
  s11.fighters = 100;
  // The hundreds give the mode and the last two digits the player, so 205 is mode 2 for player 5.
  // The rent is 100 x 98 x 10% = 980.
  s11.fighterProgram = 205;
  // 3 x 15000 x 10% = 4500, paid and reported apart from the fighters.
  s11.mines = 3;
  s11.mineProgram = 205;
  universe.sectors[12].fighters = 50;  // the Federation's own: nobody to pay
  universe.sectors[12].fighterProgram = 299;
  universe.sectors[13].fighters = 10;  // 200 is not mode 2
  universe.sectors[13].fighterProgram = 200;
  universe.sectors[14].fighters = 7;
  // The same player in mode 3 earns no rent.
  universe.sectors[14].fighterProgram = 305;

  payRentalsAndKills(context, report);

  EXPECT_EQ(credits + 980 + 4500, universe.users[5].credits);
  EXPECT_EQ(universe.general.startingCredits + 11672 + 9751, f.credits);
  EXPECT_EQ(1200, f.fedsDestroyed) << "kill counts stay";
  EXPECT_EQ(universe.general.startingCredits, dead.credits);
  // Sector rents come first, fighters before mines, and the kill payments follow.
  EXPECT_EQ((News{{5, "The Federation paid you $980 for rental of defense forces in sector 11 ."},
                  {5, "The Federation paid you $4500 for rental of mines in sector 11 ."},
                  {6, "The Cabal gave you $11672 for killing federation ships."},
                  {6, "The Federation gave you $9751 for killing Cabal ships."}}),
            news());
  EXPECT_EQ(std::string(kPayoffHeading) +
                "Echo                       FTR Rental - Sec 11             980\r\n"
                "Echo                       Mine Rental - Sec 11           4500\r\n"
                "Foxtrot                    Killing Federation            11672\r\n"
                "Foxtrot                    Killing Cabal                  9751\r\n",
            reportText());
}

// ---- starbases --------------------------------------------------------------------

TEST_F(MaintenanceTest, StarbasesDrawTheirBanksAndProduce) {
  GeneralRecord& g = universe.general;
  // The limits are chosen so that both bases reach the cloak limit and the second also the mine
  // limit, while stuns stay below theirs.
  g.maxCloaks = 20;
  g.maxStuns = 300;
  g.maxMines = 1000;
  StarbaseRecord a;
  a.active = 1;
  a.name.set("ALPHA BASE");
  a.owner = 5;
  a.oreProduction = 4000;
  a.oreInc = 47;  // 4 units of production, 7 stay
  a.orgProduction = 10000;
  a.eqpProduction = 30000;
  // Ten banked units make one unit of production, so 9 convert to nothing and stay in the bank.
  a.eqpInc = 9;
  a.ore = 100;
  // The stock is 10,000 short of its limit of 1,500,000,000; the day's 30,000 fill it and the rest
  // is dropped.
  a.eqp = 1'499'990'000;
  a.mines = 5;
  a.fighters = 10;
  a.plasma = 99;
  files.writeStarbase(1, a);
  StarbaseRecord b;  // reaches the production limit
  b.active = 1;
  b.name.set("BIG");
  b.owner = 6;
  b.orgProduction = 2'499'990;
  b.orgInc = 500;
  files.writeStarbase(2, b);
  // This record is never made active, so its production must not run.
  StarbaseRecord idle;
  idle.oreProduction = 100;
  files.writeStarbase(3, idle);

  produceStarbases(context);

  // S = 30000 + 10000 / 2 + 4004 / 4 = 36001; D = 72002.
  const StarbaseRecord x = files.readStarbase(1);
  EXPECT_EQ(4004, x.oreProduction);
  EXPECT_EQ(7, x.oreInc);
  EXPECT_EQ(30000, x.eqpProduction);
  EXPECT_EQ(9, x.eqpInc);
  // The raised production already counts today: 100 + 4004 = 4104.
  EXPECT_EQ(4104, x.ore);
  EXPECT_EQ(10000, x.org);
  EXPECT_EQ(1'500'000'000, x.eqp);
  // The mines fit D / 1000 and the fighters below D / 5, both cut to whole numbers: 72 and 14400.
  // They are added to the stock, 5 + 72 = 77 mines.
  EXPECT_EQ(72, x.minesMadeToday);
  EXPECT_EQ(77, x.mines);
  EXPECT_EQ(14400, x.fightersMadeToday);
  EXPECT_EQ(14410, x.fighters);
  // D / 16000 is about 4.5, cut to 4.
  EXPECT_EQ(4, x.pulsars);
  EXPECT_EQ(20, x.cloaks) << "24 made, held at the limit";
  EXPECT_EQ(7, x.stuns);
  EXPECT_EQ(2, x.kryptons);
  EXPECT_EQ(7, x.plasma) << "set, not added";

  // The bank holds 500 units: 10 reach 2,500,000, 400 stay. S = 1,250,000; D = 2,500,000.
  const StarbaseRecord y = files.readStarbase(2);
  EXPECT_EQ(2'500'000, y.orgProduction);
  EXPECT_EQ(400, y.orgInc);
  EXPECT_EQ(2'500'000, y.org);
  // The day's count shows all 2500 mines made; the limit of 1000 holds for the stock alone.
  EXPECT_EQ(2500, y.minesMadeToday);
  EXPECT_EQ(1000, y.mines);
  EXPECT_EQ(32767, y.fightersMadeToday) << "500,000 does not fit the 16-bit field";
  // The limit of the day's count does not reduce the stock, which takes the full 500,000.
  EXPECT_EQ(500'000, y.fighters);
  EXPECT_EQ(156, y.pulsars);
  EXPECT_EQ(20, y.cloaks);
  EXPECT_EQ(250, y.stuns);
  EXPECT_EQ(83, y.kryptons);
  EXPECT_EQ(250, y.plasma);

  EXPECT_EQ(idle, files.readStarbase(3));
  // The owner hears of each limit reached, cloaks before mines. The 250 stuns of the second base
  // stay below 300 and cause no news.
  EXPECT_EQ((News{{5, "Starbase Alpha Base has reached max cloak capacity of 20."},
                  {6, "Starbase Big has reached max cloak capacity of 20."},
                  {6, "Starbase Big has reached max mine capacity of 1000."}}),
            news());
}

TEST_F(MaintenanceTest, APowersStarbaseBanksHalfSellsAQuarterAndBuysPhasers) {
  GeneralRecord& g = universe.general;
  // These prices turn the goods sold into the base's credits.
  g.buyBaseOre = 10;
  g.buyBaseOrg = 20;
  g.buyBaseEqp = 30;
  StarbaseRecord sb;
  sb.active = 1;
  sb.name.set("CABAL KEEP");
  // Ownership by a power brings on the banking and selling; the player-owned bases in the test
  // above keep their goods.
  sb.owner = kCabal;
  sb.ore = 1000;
  sb.org = 2000;
  sb.eqp = 4000;
  sb.phasers = 3;
  files.writeStarbase(7, sb);

  produceStarbases(context);

  const StarbaseRecord x = files.readStarbase(7);
  // The bank keeps all 500 instead of turning them into 50 units of production, so banking has to
  // come after that conversion.
  EXPECT_EQ(500, x.oreInc);
  EXPECT_EQ(1000, x.orgInc);
  EXPECT_EQ(2000, x.eqpInc);
  // Half of 1000 goes to the bank, then a quarter of the remaining 500 is sold: 500 - 125 = 375.
  EXPECT_EQ(375, x.ore);
  EXPECT_EQ(750, x.org);
  EXPECT_EQ(1500, x.eqp);
  // 125 x 10 + 250 x 20 + 500 x 30 = 21250 credits: 85 phasers, 85 x 125 paid.
  EXPECT_EQ(88, x.phasers);
  // Half of the 21250 credits is spent: 10625 / 125 = 85 phasers. The other half stays with the
  // base.
  EXPECT_EQ(10625, x.credits);
  EXPECT_TRUE(news().empty());
}

// ---- the player count -------------------------------------------------------------

TEST_F(MaintenanceTest, OnlyActiveLivingPlayersUpTo95Count) {
  addPlayer(1, "A", "A");
  addPlayer(2, "B", "B", kDeadSector);
  // The sanctuary counts as living and 95 is the last number counted, so this player and player 1
  // make the two.
  addPlayer(95, "C", "C", kSanctuarySector);
  addPlayer(96, "D", "D");
  // A sector number alone does not make a slot active.
  universe.users[3].sector = 5;  // a free slot
  EXPECT_EQ(2, countLivingPlayers(universe));
}

// ---- vaults -----------------------------------------------------------------------

TEST_F(MaintenanceTest, VaultsAreChargedAndTheSystemVaultsRestocked) {
  VaultRecord v;
  v.fighters = 100;
  v.mines = 2;
  v.plasmaDevices = 1;
  v.turns = 4;
  v.genesisDevices = 1;
  v.holds = 3;
  // The three goods are charged together, a quarter credit a unit: (10 + 20 + 10) / 4 = 10.
  v.eqp = 10;
  v.org = 20;
  v.ore = 10;
  v.transportPasses = 2;
  v.storedDevices[3] = 2;
  v.credits = 5000;
  // Neither the pulsar bombs nor the credits add to the charge.
  v.pulsarBombs = 9;
  v.rentDue.set(Real(50));
  files.writeVault(1, v);
  VaultRecord broken;
  // Negative counts and credits are raised to 0 and written back.
  broken.holds = -4;
  broken.storedDevices[9] = -1;
  broken.credits = -70;
  files.writeVault(9, broken);
  // Vaults 200 to 202 are emptied of credits, and their 100 + 200 + 300 = 600 go to vault 203.
  for (auto [n, credits] : {std::pair{200, 100}, {201, 200}, {202, 300}, {203, 50}}) {
    VaultRecord s;
    s.credits = credits;
    files.writeVault(n, s);
  }
  // The first draw is the number of devices; each device number is its draw plus one.
  random.add({{25, 2}, {53, 4}, {53, 52}});  // vault 202: two devices, numbers 5 and 53
  // The restock of vault 203 in drawing order: credits, fighters, mines, plasma devices, genesis
  // devices, holds, eqp, ore, org. A change of that order in the code needs the same change here.
  random.add({{2500, 7}, {50, 3}, {5, 1}, {1, 0}, {5, 2}, {10, 9}, {200, 10}, {200, 20}, {200, 30}});

  chargeVaults(context);

  // 100 + 15 x 2 + 15 + 5 x 4 + 15 + 10 x 3 + 40 / 4 + 15 x 2 + 250 x 2 = 750, on top of 50.
  const VaultRecord x = files.readVault(1);
  EXPECT_EQ((std::array<uint8_t, 6>{0x8A, 0x00, 0x00, 0x00, 0x00, 0x48}), x.rentDue.bytes) << "800 as a 6-byte real";
  // The charge is added to the rent due and not taken from the vault's credits.
  EXPECT_EQ(5000, x.credits);
  const VaultRecord y = files.readVault(9);
  EXPECT_EQ(0, y.holds);
  EXPECT_EQ(0, y.storedDevices[9]);
  EXPECT_EQ(0, y.credits);
  EXPECT_EQ(0, files.readVault(200).credits);
  EXPECT_EQ(0, files.readVault(201).credits);
  const VaultRecord salvage = files.readVault(202);
  EXPECT_EQ(0, salvage.credits);
  EXPECT_EQ(1, salvage.storedDevices[5]);
  EXPECT_EQ(1, salvage.storedDevices[53]);
  const VaultRecord donations = files.readVault(203);
  // Its own 50, the 7 drawn and the 600 from the other system vaults.
  EXPECT_EQ(50 + 7 + 600, donations.credits);
  EXPECT_EQ(3, donations.fighters);
  EXPECT_EQ(1, donations.mines);
  EXPECT_EQ(0, donations.plasmaDevices);
  EXPECT_EQ(2, donations.genesisDevices);
  EXPECT_EQ(9, donations.holds);
  EXPECT_EQ(10, donations.eqp);
  EXPECT_EQ(20, donations.ore);
  EXPECT_EQ(30, donations.org);
  EXPECT_EQ((std::array<uint8_t, 6>{}), donations.rentDue.bytes) << "valued before the restock";
  EXPECT_EQ(0u, random.remaining());
}

// ---- the whole run ----------------------------------------------------------------

// The pool of the lottery filled with prize after prize in cells 1, 2, 3, ...
void scriptPlainPool(ScriptedRandom& random) {
  // Each draw names a new cell, so there are no redraws and exactly 272 draws are used.
  for (int cell = 1; cell <= 272; ++cell) random.add(6499, cell - 1);
}

void scriptVaults(ScriptedRandom& random) {
  // The leading 0 means no devices for vault 202, so no device numbers are drawn. The nine zeros
  // after it add nothing to vault 203.
  random.add({{25, 0}, {2500, 0}, {50, 0}, {5, 0}, {1, 0}, {5, 0}, {10, 0}, {200, 0}, {200, 0}, {200, 0}});
}

// Records how often the forces' move was reached and the report text at that moment.
struct HookCalls {
  int forces = 0;
  std::string reportWhenForcesRan;
};

void installHooks(GameSession& session, MemFileSystem& fs, DataFiles& files, HookCalls& calls) {
  // The lambda holds references, so fs, files and calls must outlive the last run that uses this
  // session.
  session.maintenance.moveForces = [&](GameContext&) {
    ++calls.forces;
    // Read before the hook adds its own line, so the copy shows what the run alone has written.
    calls.reportWhenForcesRan = fs.text(kMaintReportFile);
    MaintenanceReport more(fs, files.fault());
    // Opened for appending, since a rewrite would erase the run's report.
    more.openForAppend();
    more.line("Moving Cabal:");
    more.close();
  };
}

// Both the stopped and the completed run begin with these lines, which end at the player count.
const char* const kRunTitles =
    "Running maintenance program\n"
    "---------------------------\n"
    " \xFE Increasing Planets\n"
    " \xFE Giving users their turns.\n"
    " \xFE Updating ports\n"
    " \xFE Paying users for Attack-cabal fighters\n"
    " \xFE Starbases are producing\n"
    " \xFE Checking for an insufficient number of players\n";

TEST_F(MaintenanceTest, WithFewerThanThreePlayersTheRunStopsAfterTheStarbases) {
  HookCalls calls;
  installHooks(session, fs, files, calls);
  addPlayer(1, "ANN", "ALPHA");
  addPlayer(2, "BOB", "BRAVO");
  // Ann and Bob are the only ones who count: Charlie is dead and player 96 lies above the counted
  // range. Two is one short of the three needed.
  addPlayer(3, "CY", "CHARLIE", kDeadSector);
  addPlayer(96, "DI", "DELTA");
  universe.general.todaysSpecial = 4;
  // The relinker is switched on but no draws are queued, because the run has to stop before it.
  universe.general.autoRelinker = 1;
  universe.users[1].turnsLeft = 0;
  PlanetRecord& vega = universe.planets[4];
  vega.active = 1;
  vega.name.set("VEGA");
  vega.defenseProgram = 1;
  vega.oreProduction = 100;
  vega.ore = 1400;
  universe.sectors[16].planet = 4;

  EXPECT_EQ(MaintenanceOutcome::tooFewPlayers, runMaintenance(context));

  EXPECT_EQ(std::string(kRunTitles) +
                "Maintenance was aborted due to an insufficient number of players. The game\n"
                "must have at least three or more players for maintenance to continue beyond\n"
                "this point.\n",
            text().substr(text().find("Running")));
  EXPECT_EQ(0, calls.forces) << "no computer-run force moves";
  EXPECT_EQ(universe.general.turnsPerDay, universe.users[1].turnsLeft) << "the steps before the count stand";
  EXPECT_EQ(150, vega.oreProduction) << "1500 ore after the day's production: production grows by 50";
  // The players start with 10 tickets, which a drawing would have used up.
  EXPECT_EQ(10, universe.users[1].lotteryTickets) << "no lottery";
  EXPECT_EQ(4, universe.general.todaysSpecial);
  // A blank line separates the sections, and the abort notice takes the place of the lottery
  // section.
  EXPECT_EQ(std::string(kCreditHeading) + "\r\n" + kPayoffHeading + "\r\nMaint abort due to insufficient players.\r\n",
            fs.text(kMaintReportFile));
  EXPECT_EQ("Maintenance was aborted due to an insufficient number of players.", logLines().back());
}

TEST_F(MaintenanceTest, AWholeRunWritesEveryStepInOrderAndHandsOverToTheForces) {
  HookCalls calls;
  installHooks(session, fs, files, calls);
  // The old text must be gone afterwards: the run starts the report afresh and the hook appends to
  // it.
  fs.putText(kMaintReportFile, "yesterday's report\r\n");
  // Without tickets the lottery makes just the 272 pool draws.
  for (int n : {1, 2, 3}) addPlayer(n, "P", std::string(1, static_cast<char>('A' + n - 1))).lotteryTickets = 0;
  universe.general.todaysSpecial = 4;
  // With the relinker off, its 500 skip draws need not be queued.
  universe.general.autoRelinker = 0;
  SectorRecord& s15 = universe.sectors[15];
  s15.warps = {};
  // The gaps and the wrong order are both put right: 14 and 16 end up in slots 1 and 2 and the
  // rest are 0.
  s15.warps[3] = 16;
  s15.warps[6] = 14;
  s15.mineProgram = 105;  // no mines left: the program goes
  std::string log;
  // These 80 lines and the lottery's two make 82; cutting to 75 drops the first seven, so event 8
  // leads.
  for (int k = 1; k <= 80; ++k) log += "event " + std::to_string(k) + "\r\n";
  fs.putText(kLogFile, log);
  MessageRecord old;
  old.lines[1].set("old news");
  old.year = 1990;
  old.month = 1;
  old.day = 1;
  appendMessage(fs, files.fault(), old);
  // Queued in the order of the run: the lottery comes before the vault charges.
  scriptPlainPool(random);
  scriptVaults(random);

  EXPECT_EQ(MaintenanceOutcome::completed, runMaintenance(context));

  EXPECT_EQ(std::string(kRunTitles) +
                " \xFE Lottery is being carried out\n"
                " \xFE Cutting the log file down to size\n"
                " \xFE Deleting old messages\n"
                " \xFE Sorting/Packing sector warp links\n"
                " \xFE Updating vault charges\n"
                " \xFE Auto-Relinker is DEACTIVATED.\n",
            text().substr(text().find("Running")));
  // Light green for the title and its line, then bright white.
  EXPECT_NE(std::string::npos, raw().find("\x1b[1;32mRunning maintenance program\r\n---------------------------\r\n\x1b[1;37m"))
      << raw();
  const std::string expected = std::string(kCreditHeading) + "\r\n" + kPayoffHeading + "\r\n" + kLotteryHeading;
  EXPECT_EQ(1, calls.forces);
  EXPECT_EQ(expected, calls.reportWhenForcesRan) << "the report is complete before the forces move";
  EXPECT_EQ(expected + "Moving Cabal:\r\n", fs.text(kMaintReportFile));
  EXPECT_EQ(0, universe.general.todaysSpecial);
  EXPECT_EQ(14, s15.warps[1]);
  EXPECT_EQ(16, s15.warps[2]);
  EXPECT_EQ(0, s15.warps[3]);
  EXPECT_EQ(0, s15.mineProgram);
  const auto lines = logLines();
  ASSERT_EQ(75u, lines.size()) << "the log is cut to its last 75 lines";
  EXPECT_EQ("event 8", lines.front());
  // The lottery logs before the cut, so its total survives, and nothing is logged after it in this
  // run.
  EXPECT_EQ("    Total lottery prize value for today: 0 credits.", lines.back());
  EXPECT_TRUE(readMessages(fs, files.fault()).empty());
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(MaintenanceTest, AFileFailureEndsTheRunAndNothingInMemoryIsSavedAfterIt) {
  for (int n : {1, 2, 3}) addPlayer(n, "P", std::string(1, static_cast<char>('A' + n - 1))).lotteryTickets = 0;
  // There are no tickets and so no prizes to store. No vault draws are queued, as the run is not
  // expected to reach the restock.
  scriptPlainPool(random);
  // The handler returns an error code to make an operation fail and 0 to let it pass, so writes to
  // the vault file alone fail, as on a full disk.
  fs.fault = [](MemFileSystem::Op op, const std::string& path) {
    return op == MemFileSystem::Op::Write && path == kVaultFile ? ENOSPC : 0;
  };
  bool raised = false;
  try {
    runMaintenance(context);
  } catch (const DataError& e) {
    raised = true;
    EXPECT_EQ(kVaultFile, e.file);
  }
  EXPECT_TRUE(raised);
  // The fault stays set after the exception has been caught.
  EXPECT_TRUE(files.dataFault()) << "saveAll writes nothing after this";
  EXPECT_EQ(std::string::npos, text().find("Auto-Relinker")) << "the run ends at the failure";
}

}  // namespace
}  // namespace vx::test
