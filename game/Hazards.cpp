/*
 * Announces the loss of a ship and settles everything a dead player leaves behind. playerDeath
 * works straight through the shared universe tables and the data files: vaults and team come
 * first, because the team supplies the heir, then property, and last the homing beacons and the
 * company entry. Planets and starbases go to the heir if there is one, while fighters and mines
 * lying in sectors turn renegade in either case.
 */
#include "game/Hazards.h"

#include <string>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/Values.h"

namespace vx {

void showShipDestroyed(GameContext& ctx) {
  ctx.door.doorWriteLine("Your ship has been destroyed. ");
  ctx.door.doorWriteLine("You may start again tomorrow with a new ship.");
}

void playerDeath(GameContext& ctx, int dead) {
  Universe& u = ctx.universe;
  UserRecord* d = u.userAt(dead);
  if (d == nullptr) return;
  const int team = teamOf(u, dead);
  TeamRecord* t = u.teamAt(team);

  if (ctx.files.vaults.isOpen()) {
    reclaimVault(ctx.files, dead);
    // The team's vault is numbered 100 + team and goes only when the team is down to one member.
    // The test needs the count from before the death, so it must run ahead of the removal below.
    if (t != nullptr && validMemberCount(*t) == 1) reclaimVault(ctx.files, 100 + team);
  }
  d->timesDied = satAdd16(d->timesDied, 1);
  d->sector = kDeadSector;

  int heir = 0;
  if (t != nullptr) {
    for (int m = 1; m <= validMemberCount(*t); ++m) {
      // The heir is the teammate with the highest number: if 12 dies in a team of 4, 12 and 9, the
      // heir is 9.
      int member = t->members[m];
      if (member != dead && member >= 1 && member <= kRenegades && member > heir) heir = member;
    }
    int count = validMemberCount(*t);
    for (int m = 1; m <= count; ++m) {
      if (t->members[m] != dead) continue;
      // Moves the later members down so the list stays packed from slot 1: 4, 12, 9 becomes 4, 9.
      for (int k = m; k < kMaxTeamMembers; ++k) t->members[k] = t->members[k + 1];
      t->members[kMaxTeamMembers] = 0;
      t->memberCount = static_cast<uint8_t>(count - 1);
      break;
    }
  }

  for (int n = 1; n <= u.numSectors && static_cast<size_t>(n) < u.sectors.size(); ++n) {
    SectorRecord& s = u.sectors[static_cast<size_t>(n)];
    if (ownerOf(s.fighterProgram) == dead) s.fighterProgram = kRenegades;
    if (ownerOf(s.mineProgram) == dead) s.mineProgram = kRenegades;
  }

  for (int n = 1; n <= kMaxPlanets; ++n) {
    PlanetRecord& pl = u.planets[n];
    // Only planets that exist revolt; a free record keeps what it holds.
    if (!pl.active || ownerOf(pl.defenseProgram) != dead) continue;
    if (heir != 0) {
      pl.defenseProgram = static_cast<int16_t>(heir);
      continue;
    }
    int owner;
    if (n == 1) owner = kFederation;
    else if (n == 2) owner = kCabal;
    else if (n == 3) owner = kRenegades;
    else owner = ctx.random.range(0, 99) <= 50 ? kFederation : kCabal;
    pl.defenseProgram = static_cast<int16_t>(owner);
    logLine(ctx.files, "    Planet " + pl.name.str() + " revolted to the " + ownerName(u, owner));
  }

  if (ctx.files.starbases.isOpen()) {
    for (int n = 1; n <= kMaxStarbases; ++n) {
      StarbaseRecord sb = ctx.files.readStarbase(n);
      if (!sb.active || sb.owner != dead) continue;
      if (heir != 0) {
        sb.owner = static_cast<uint8_t>(heir);
      } else {
        // The weaker power inherits; weighed anew for each starbase, as each changes it.
        auto values = allPlayerValues(u, ctx.files);
        // Equal values favour the Federation.
        bool toFederation = values[kFederation] <= values[kCabal];
        sb.owner = toFederation ? kFederation : kCabal;
        logLine(ctx.files, "    Starbase " + sb.name.str() + (toFederation ? " revolted to the Federation!" : " revolted to the Cabal!"));
      }
      ctx.files.writeStarbase(n, sb);
    }
  }

  for (int p = 1; p <= kMaxPlayers; ++p) {
    UserRecord& r = u.users[p];
    for (int s = 1; s <= kDeviceSlots; ++s) {
      if (r.deviceType[s] != kHomingBeacon || r.deviceData[s] != dead) continue;
      // The beacon stays in its slot without a target, and its holder p gets the news.
      r.deviceData[s] = 0;
      newsLine(ctx.files, p, "Homing signal on " + ownerName(u, dead) + " was lost!");
    }
  }

  if (dead <= 49) {
    // Player 1 resets entry 6 and player 49 entry 54; higher numbers leave the companies alone.
    CompanyEntry& c = u.general.companies[dead + 5];
    c.sharePrice = 5000;
    c.sharesAvailable = 250;
  }
}

}  // namespace vx
