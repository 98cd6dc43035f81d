// The death of a destroyed ship's owner, reached through the winner's destroyShip: the
// vaults emptied into the pool, the team left, the sector forces, planets and starbases
// passed on, homing signals lost, the company's stock reset, with the log and news.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "game/Combat.h"
#include "game/Hazards.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Sets up a small universe in which player 2 owns things, kills that player and checks who holds
// them afterwards. The helpers seed records through universe or files, destroy() runs the kill,
// and log() and news() read back what was written. Scripted draws are consumed in the order they
// were added, so when destroyShip runs, a planet's draw has to come after the one for the salvage.
// The last two digits of a program give the owner: 2, 102, 202, 302 and 402 all belong to player
// 2.
class CombatDeathTest : public GameTest {
 protected:
  CombatDeathTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", 12)), him(addPlayer(2, "JANE DOE", "JANEY", 12)) {
    enter(1);
    him.fighters = 0;
    // Any salvage percentage of zero holds is zero, so the fixed draw in destroy() puts nothing
    // into the winner's vault.
    him.holds = 0;
  }

  void destroy() {
    random.add(70, 0);  // the salvage of no holds
    auto c = ctx();
    EXPECT_EQ(-1, run([&] { destroyShip(c, 2); }));
  }
  void team(int t, const std::string& name, std::vector<int16_t> members) {
    TeamRecord& r = universe.teams[t];
    r.name.set(name);
    // Members are stored from index 1, so the first entry of the list goes to members[1].
    for (size_t k = 0; k < members.size(); ++k) r.members[static_cast<int>(k) + 1] = members[k];
    r.memberCount = static_cast<uint8_t>(members.size());
  }
  PlanetRecord& planet(int n, const std::string& name, int16_t program, bool active = true) {
    PlanetRecord& p = universe.planets[n];
    p.active = active;
    p.name.set(name);
    p.defenseProgram = program;
    return p;
  }
  void starbase(int n, const std::string& name, int owner, bool active = true) {
    // Reading the record first means the write changes these three fields and keeps the rest.
    StarbaseRecord sb = files.readStarbase(n);
    sb.active = active;
    sb.name.set(name);
    sb.owner = static_cast<uint8_t>(owner);
    files.writeStarbase(n, sb);
  }
  SectorRecord& sector(int n) { return universe.sectors[static_cast<size_t>(n)]; }
  std::string log() { return fs.text(kLogFile); }
  std::vector<std::pair<int, std::string>> news() {
    std::vector<std::pair<int, std::string>> out;
    // Starts at 1, so entry 0 never appears in the result.
    for (int n = 1; n < files.news.count(); ++n) {
      auto r = files.news.read(n);
      out.emplace_back(r.player, r.text.str());
    }
    return out;
  }

  // Members are initialised in declaration order, so player 1 must stay declared before player 2.
  UserRecord& me;
  UserRecord& him;
};

TEST_F(CombatDeathTest, ALonePlayersHoldingsRevoltAndTheVaultsGoToThePool) {
  team(3, "RAIDERS", {2});
  // A player's own vault has the player's number and a team's has 100 plus the team number, so
  // team 3 uses 103. Both must end up in vault 200.
  VaultRecord own = files.readVault(2);
  own.credits = 1000;
  own.storedDevices[kCloakingDevice] = 2;
  files.writeVault(2, own);
  VaultRecord shared = files.readVault(103);
  shared.fighters = 50;
  files.writeVault(103, shared);

  sector(15) = SectorRecord{};
  sector(15).fighters = 300;
  sector(15).fighterProgram = 102;  // landing guards of player 2
  sector(16).mines = 40;
  sector(16).mineProgram = 302;
  sector(17).fighters = 10;
  sector(17).fighterProgram = 1;

  planet(2, "Ceres", 2);
  planet(5, "Pluto", 102);
  planet(6, "Vesta", 202);
  planet(7, "GONE", 2, false);
  starbase(4, "Fort", 2);
  starbase(5, "RUIN", 2, false);

  UserRecord& tracker = addPlayer(3, "BOB ROE", "BOBBY", 19);
  // One beacon follows player 2, the other player 4. Only the first may lose its target, and the
  // device itself stays fitted.
  tracker.deviceType[2] = kHomingBeacon;
  tracker.deviceData[2] = 2;
  tracker.deviceType[3] = kHomingBeacon;
  tracker.deviceData[3] = 4;

  random.add(70, 0);
  // Planets take their draws in number order, 5 before 6: 50 still gives the Federation, 51 the
  // Cabal. Ceres, planet 2, takes no draw.
  random.add({{100, 50}, {100, 51}});  // Pluto to the Federation, Vesta to the Cabal
  auto c = ctx();
  EXPECT_EQ(-1, run([&] { destroyShip(c, 2); }));

  EXPECT_EQ(kDeadSector, him.sector);
  EXPECT_EQ(1, him.timesDied);
  // Player 2 was the only member, so the team is left empty and its vault is cleared along with
  // the private one.
  EXPECT_EQ(0, universe.teams[3].memberCount);
  EXPECT_EQ(0, universe.teams[3].members[1]);

  VaultRecord pool = files.readVault(200);
  EXPECT_EQ(1000, pool.credits);
  EXPECT_EQ(2, pool.storedDevices[kCloakingDevice]);
  EXPECT_EQ(50, pool.fighters);
  EXPECT_EQ(0, files.readVault(2).credits);
  EXPECT_EQ(0, files.readVault(103).fighters);

  // Only the program changes hands, the forces keep their strength. Sector 17 belongs to the
  // winner and is untouched.
  EXPECT_EQ(97, sector(15).fighterProgram);
  EXPECT_EQ(300, sector(15).fighters);
  EXPECT_EQ(97, sector(16).mineProgram);
  EXPECT_EQ(1, sector(17).fighterProgram);

  EXPECT_EQ(98, universe.planets[2].defenseProgram);
  EXPECT_EQ(99, universe.planets[5].defenseProgram);
  EXPECT_EQ(98, universe.planets[6].defenseProgram);
  EXPECT_EQ(2, universe.planets[7].defenseProgram);  // no planet: nothing revolts
  EXPECT_EQ(kCabal, files.readStarbase(4).owner);    // the Federation is worth more
  EXPECT_EQ(2, files.readStarbase(5).owner);

  EXPECT_EQ(0, tracker.deviceData[2]);
  EXPECT_EQ(kHomingBeacon, tracker.deviceType[2]);
  EXPECT_EQ(4, tracker.deviceData[3]);
  EXPECT_EQ(5000, universe.general.companies[7].sharePrice);
  EXPECT_EQ(250, universe.general.companies[7].sharesAvailable);

  EXPECT_EQ(
      "    Janey was destroyed !\r\n"
      "    Planet Ceres revolted to the The Cabal\r\n"
      "    Planet Pluto revolted to the The Federation\r\n"
      "    Planet Vesta revolted to the The Cabal\r\n"
      "    Starbase Fort revolted to the Cabal!\r\n",
      log());
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{3, "Homing signal on Janey was lost!"},
                                                       {2, "You were killed by Johnny"}}),
            news());
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(CombatDeathTest, TheHighestNumberedTeammateInheritsQuietly) {
  team(4, "TRADERS", {5, 2, 9});
  addPlayer(5, "ANN POE", "ANNIE", 3);
  addPlayer(9, "MAX ROE", "MAXIE", 3);
  VaultRecord shared = files.readVault(104);
  shared.credits = 777;
  files.writeVault(104, shared);
  planet(5, "Pluto", 402);
  starbase(4, "Fort", 2);
  destroy();
  const TeamRecord& t = universe.teams[4];
  EXPECT_EQ(2, t.memberCount);
  // Taking player 2 out of the middle closes the gap, so the list stays packed from slot 1.
  EXPECT_EQ((std::vector<int16_t>{5, 9, 0, 0}), (std::vector<int16_t>{t.members[1], t.members[2], t.members[3], t.members[4]}));
  // Program 402 becomes plain 9, without the leading 4. With an heir there is no draw for Pluto,
  // which needed one in the test before.
  EXPECT_EQ(9, universe.planets[5].defenseProgram);
  EXPECT_EQ(9, files.readStarbase(4).owner);
  EXPECT_EQ(777, files.readVault(104).credits);  // the team lives on
  EXPECT_EQ("    Janey was destroyed !\r\n", log());
}

TEST_F(CombatDeathTest, ARicherCabalLeavesTheStarbaseToTheFederation) {
  // Makes the Cabal the richer power, the reverse of the first test, so the starbase now goes to
  // the Federation.
  universe.users[kCabal].credits = 2000000000;
  universe.users[kCabal].sector = 19;
  starbase(4, "Fort", 2);
  // A second starbase shows that receiving the first does not tip the choice for the next.
  starbase(9, "Keep", 2);
  destroy();
  EXPECT_EQ(kFederation, files.readStarbase(4).owner);
  EXPECT_EQ(kFederation, files.readStarbase(9).owner);
  EXPECT_EQ(
      "    Janey was destroyed !\r\n    Starbase Fort revolted to the Federation!\r\n"
      "    Starbase Keep revolted to the Federation!\r\n",
      log());
}

TEST_F(CombatDeathTest, TheFirstThreePlanetsAlwaysGoToTheirPowers) {
  // With Ceres in the first test this covers planets 1, 2 and 3, which go to 99, 98 and 97 without
  // a draw.
  planet(1, "Earth", 2);
  planet(3, "Mars", 2);
  destroy();  // no draws for these
  EXPECT_EQ(99, universe.planets[1].defenseProgram);
  EXPECT_EQ(97, universe.planets[3].defenseProgram);
  EXPECT_NE(std::string::npos, log().find("    Planet Mars revolted to the Renegades\r\n"));
}

TEST_F(CombatDeathTest, DeathWritesNothingOnTheScreen) {
  team(3, "RAIDERS", {2});
  planet(5, "Pluto", 2);
  // Calling playerDeath directly skips the salvage, so the only draw is the one for Pluto.
  random.add(100, 0);
  auto c = ctx();
  EXPECT_EQ(-1, run([&] { playerDeath(c, 2); }));
  EXPECT_EQ("", text());
  EXPECT_EQ(kDeadSector, him.sector);
}

}  // namespace
}  // namespace vx::test
