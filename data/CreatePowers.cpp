/*
 * Puts the computer-run players, their planets and the sectors they guard into a Universe already
 * in memory. It works by copying templates: Earth is filled in first and the other planets derive
 * from it, directly or through the outpost, while the Federation's user record serves the other
 * two powers. A field set on a template before the copy therefore shows up in the copies. Sectors
 * are claimed along the way, fixed places before random ones, because the later searches look for
 * sectors whose planet is still 0.
 */
#include "data/CreatePowers.h"

#include "data/CreateUniverse.h"

namespace vx {
namespace {

// Takes the planet by value, so the template passed in stays unchanged.
PlanetRecord named(PlanetRecord p, const char* name, int defenseProgram) {
  p.name.set(name);
  p.defenseProgram = static_cast<int16_t>(defenseProgram);
  return p;
}

// Resets only the fields named here; the rest of the user slot keeps what it held.
void makePower(UserRecord& p, const char* name) {
  p.active = 1;
  p.realName.set(name);
  p.alias.set(name);
  p.sector = kSanctuarySector;
  p.holds = p.cargoEqp = p.cargoOre = p.cargoOrg = 0;
  p.fighters = p.credits = p.creditAccount = 0;
  for (int i = 1; i <= 5; ++i) p.shares[i] = 0;
  p.mines = 0;
  p.pulsarBombs = p.lotteryTickets = p.genesisDevices = p.plasmaDevices = 0;
  p.timesDied = p.transportPasses = 0;
  p.fedsDestroyed = p.cabalDestroyed = 0;
  p.deviceType.fill(0);
  p.deviceData.fill(0);
  p.deviceDamage.fill(0);
}

}  // namespace

void setupPowers(Universe& u, int cabalBase, Random& random) {
  const int n = u.numSectors;
  u.general.cabalBase = static_cast<int16_t>(cabalBase);
  u.general.cabalHqPlanet = 2;

  for (int s = 1; s <= 7 && s <= n; ++s) {
    u.sectors[static_cast<size_t>(s)].fighters = 5000;
    u.sectors[static_cast<size_t>(s)].fighterProgram = 399;
  }

  // Starts from the slot's present contents, so fields not set below keep their values and pass on
  // to planets 2..10.
  PlanetRecord earth = u.planets[1];
  earth.active = 1;
  earth.name.set("Earth");
  earth.ore = earth.org = earth.eqp = 25000;
  earth.oreProduction = earth.orgProduction = earth.eqpProduction = 2500;
  earth.fighters = 15000;
  earth.fighterProduction = 300;
  earth.mines = 10;
  earth.mineProduction = 1;
  earth.defenseProgram = 99;
  earth.cloaks = 0;
  earth.stuns = 5;
  u.planets[1] = earth;
  u.sectors[1].planet = 1;

  // Must be complete before the two copies below, which change nothing but the names.
  makePower(u.users[kFederation], "THE FEDERATION");
  u.users[kCabal] = u.users[kFederation];
  u.users[kCabal].realName.set("THE CABAL");
  u.users[kCabal].alias.set("THE CABAL");
  u.users[kRenegades] = u.users[kFederation];
  u.users[kRenegades].realName.set("RENEGADES");
  u.users[kRenegades].alias.set("RENEGADES");

  u.planets[2] = named(earth, "CABAL HQ", 98);
  u.planets[3] = named(earth, "THE WANDERER", 97);

  PlanetRecord outpost = earth;
  outpost.name.set("Federation Outpost #1");
  outpost.ore = outpost.org = outpost.eqp = 2500;
  outpost.oreProduction = outpost.orgProduction = outpost.eqpProduction = 250;
  outpost.fighters = 2500;
  outpost.fighterProduction = 20;
  outpost.mines = 5;
  outpost.mineProduction = 1;
  u.planets[4] = outpost;
  u.planets[5] = named(outpost, "Federation Outpost #2", outpost.defenseProgram);
  u.planets[6] = named(outpost, "Federation Outpost #3", outpost.defenseProgram);
  u.planets[7] = named(outpost, "Cabal Reserve Base", 98);
  u.planets[8] = named(u.planets[7], "Cabal Command Outpost", 98);
  u.planets[9] = named(u.planets[7], "Cabal Death Zone", 98);
  u.planets[10] = named(outpost, "Renegade Resort", 97);

  // Claimed before the searches below so that they see it as taken. A base within 2..7 loses the
  // 5000 fighters set above and gets 35000.
  SectorRecord& hq = u.sectors[static_cast<size_t>(cabalBase)];
  hq.planet = 2;
  hq.fighters = 35000;
  hq.fighterProgram = 98;

  // Only the Cabal base can be in the way in a new universe; over the sectors of an
  // older one, the next free sector (all taken: the sector itself).
  const int start = wandererSector(n);
  int w = start;
  // The step w % n + 1 goes from sector N back to 1, and after n tries every sector has been
  // looked at.
  for (int tries = 0; tries < n && u.sectors[static_cast<size_t>(w)].planet != 0; ++tries) w = w % n + 1;
  if (u.sectors[static_cast<size_t>(w)].planet != 0) w = start;
  SectorRecord& wanderer = u.sectors[static_cast<size_t>(w)];
  wanderer.planet = 3;
  wanderer.fighters = 1000;
  wanderer.fighterProgram = 97;
  wanderer.mines = 3;
  wanderer.mineProgram = 97;

  for (int planet = 4; planet <= 10; ++planet) {
    // Drawing stops only at a free sector; a universe without one gets no more planets.
    bool anyFree = false;
    // Checks 1..N-1, the same range the draw covers; a free sector N would not help, as it is
    // never drawn.
    for (int s = 1; s <= n - 1 && !anyFree; ++s) anyFree = u.sectors[static_cast<size_t>(s)].planet == 0;
    if (!anyFree) break;
    int s;
    do s = random.below(n - 1) + 1;
    while (u.sectors[static_cast<size_t>(s)].planet != 0);
    u.sectors[static_cast<size_t>(s)].planet = static_cast<int16_t>(planet);
  }
}

}  // namespace vx
