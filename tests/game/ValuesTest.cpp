// Player, team and universe values against their terms at the creation prices.
#include <gtest/gtest.h>

#include "combat/Devices.h"
#include "game/Values.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

class ValuesTest : public GameTest {
 protected:
  // A player worth exactly the sum below, at the creation prices.
  UserRecord& bare(int n) {
    UserRecord& p = addPlayer(n, "PLAYER", "P" + std::to_string(n), 3);
    p.credits = 0;
    p.holds = 0;
    p.fighters = 0;
    p.lotteryTickets = 0;
    return p;
  }
  Real value(int n) { return playerValue(universe, files, n); }
};

TEST_F(ValuesTest, APlayersValueSumsShipHoldingsAndVaults) {
  UserRecord& p = bare(1);
  p.credits = 1000;
  p.creditAccount = 100;
  p.fighters = 10;                      // x 98
  p.holds = 25;                         // x 500
  p.lotteryTickets = 10;                // x 500
  p.cargoOre = 4;                       // x 5
  p.transportPasses = 1;                // x 17500
  installDevice(p, kEmergencyWarp);     // 27000
  EXPECT_EQ(Real(1000 + 100 + 980 + 12500 + 5000 + 20 + 17500 + 27000), value(1));

  Real ship = value(1);
  PlanetRecord& pl = universe.planets[2];
  pl.active = 1;
  pl.defenseProgram = 201;  // a mode with owner 1
  pl.fighters = 5;          // + genesis 10000 + 490
  pl.cloaks = 1;            // + 18000
  universe.sectors[15].fighters = 100;  // x 98
  universe.sectors[15].fighterProgram = 1;
  universe.sectors[16].mines = 2;  // x 15000
  universe.sectors[16].mineProgram = 101;
  StarbaseRecord sb = files.readStarbase(3);
  sb.active = 1;
  sb.owner = 1;
  sb.credits = 500;
  sb.phasers = 2;  // x 125
  files.writeStarbase(3, sb);
  VaultRecord v = files.readVault(1);
  v.credits = 300;
  files.writeVault(1, v);
  EXPECT_EQ(ship + Real(10490 + 18000 + 9800 + 30000 + 200000 + 500 + 250 + 300), value(1));
}

TEST_F(ValuesTest, TeamVaultsAreSharedAndTeamValueSumsItsMembers) {
  bare(1).credits = 100;
  bare(2).credits = 40;
  bare(3).credits = 7;
  TeamRecord& t = universe.teams[4];
  t.name.set("ROVERS");
  t.members[1] = 1;
  t.members[2] = 2;
  t.memberCount = 2;
  VaultRecord v = files.readVault(104);
  v.credits = 1000;
  files.writeVault(104, v);
  EXPECT_EQ(Real(600), value(1));
  EXPECT_EQ(Real(540), value(2));
  EXPECT_EQ(Real(500), vaultShare(universe, files, 2));
  EXPECT_EQ(Real(1140), teamValue(universe, files, 4));
  EXPECT_EQ(Real(0), teamValue(universe, files, 5));
  EXPECT_EQ(Real(0), teamValue(universe, files, 31));
}

TEST_F(ValuesTest, DeadOrInactivePlayersAreWorthNothing) {
  UserRecord& p = bare(1);
  p.credits = 5000;
  universe.planets[2].active = 1;
  universe.planets[2].defenseProgram = 1;
  p.sector = kDeadSector;
  EXPECT_EQ(Real(0), value(1));
  p.sector = 3;
  p.active = 0;
  EXPECT_EQ(Real(0), value(1));
  EXPECT_EQ(Real(0), value(0));
  EXPECT_EQ(Real(0), value(101));
}

TEST_F(ValuesTest, TheUniverseAverageSharesAmongTheLivingActiveCallers) {
  EXPECT_EQ(Real(0), universeAverageValue(universe, files));  // nobody plays yet
  bare(1).credits = 300;
  bare(2).credits = 100;
  UserRecord& dead = bare(3);
  dead.credits = 9000;
  dead.sector = kDeadSector;
  UserRecord& gone = bare(4);
  gone.active = 0;
  universe.sectors[18].fighters = 1000;  // an inactive record's forces do not count
  universe.sectors[18].fighterProgram = 4;
  universe.sectors[17].fighters = 10;  // a living caller's forces do
  universe.sectors[17].fighterProgram = 2;
  // The powers' holdings (Earth, the Federation's fighters) do not count either.
  EXPECT_EQ(Real(300 + 100 + 980) / Real(2), universeAverageValue(universe, files));
}

}  // namespace
}  // namespace vx::test
