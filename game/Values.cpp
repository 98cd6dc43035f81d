/*
 * Prices what players own and adds it up into one wealth figure. A player's worth has three parts:
 * goods carried and money banked, holdings (planets, sector forces, starbases), and vault shares.
 * Holdings come from one pass over the tables and the starbase file that sums them by owner, so
 * code needing many players runs the pass once and looks each one up. A starbase or vault file
 * that is not open counts as zero.
 */
#include "game/Values.h"

#include <array>

#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"

namespace vx {
namespace {

// A count times a price, formed in 64 bits (no product of two 32-bit numbers overflows).
Real times(int64_t count, int64_t price) { return Real(count * price); }

int32_t devicePrice(const GeneralRecord& g, int type) { return g.devicePrices.get(type, 0); }

// A destroyed ship leaves the record active but in kDeadSector, so both tests are needed.
bool alive(const UserRecord& p) { return p.active && p.sector != kDeadSector; }

// What a player carries and holds in the bank.
Real personalTerms(const GeneralRecord& g, const UserRecord& p) {
  Real v = p.credits;
  // A slot holding 0 is empty; a filled one adds its type's price once.
  for (int s = 1; s <= 15; ++s)
    if (p.deviceType[s] != 0) v += devicePrice(g, p.deviceType[s]);
  v += times(p.fighters, g.fighterCost);
  v += times(p.holds, g.cargoHoldCost);
  v += times(p.plasmaDevices, g.plasmaDeviceCost);
  v += times(p.genesisDevices, g.genesisCost);
  v += times(p.transportPasses, g.transportPassCost);
  v += times(p.lotteryTickets, g.lotteryTicketCost);
  v += times(p.mines, g.sectorMineCost);
  v += times(p.pulsarBombs, g.pulsarBombCost);
  // Cargo is added on top of the holds that carry it: 10 holds full of ore count 10 hold prices
  // plus 10 ore base prices.
  v += times(p.cargoOre, g.sellBaseOre);
  v += times(p.cargoOrg, g.sellBaseOrg);
  v += times(p.cargoEqp, g.sellBaseEqp);
  v += p.creditAccount;
  return v;
}

// Even a bare planet is worth one genesis device, so making a planet moves that price from the
// carried goods to the holdings.
Real planetWorth(const GeneralRecord& g, const PlanetRecord& pl) {
  Real v = g.genesisCost;
  v += times(pl.fighters, g.fighterCost);
  v += times(pl.mines, g.sectorMineCost);
  v += times(pl.ore, g.sellBaseOre);
  v += times(pl.org, g.sellBaseOrg);
  v += times(pl.eqp, g.sellBaseEqp);
  v += times(pl.cloaks, devicePrice(g, 11));
  v += times(pl.stuns, devicePrice(g, 19));
  return v;
}

Real starbaseWorth(const GeneralRecord& g, const StarbaseRecord& sb) {
  Real v = g.starbaseCost;
  // One operand is widened first, so stock and increment are added in 64 bits.
  v += times(int64_t{sb.ore} + sb.oreInc, g.sellBaseOre);
  v += times(int64_t{sb.org} + sb.orgInc, g.sellBaseOrg);
  v += times(int64_t{sb.eqp} + sb.eqpInc, g.sellBaseEqp);
  v += times(sb.fighters, g.fighterCost);
  // Phasers and shields have fixed unit prices here; the general record does not change them.
  v += times(sb.phasers, 125);
  v += times(sb.shields, 75);
  v += times(sb.mines, g.sectorMineCost);
  v += sb.credits;
  v += times(sb.kryptons, devicePrice(g, 14));
  v += times(sb.stuns, devicePrice(g, 19));
  return v;
}

// The planets, sector forces and starbases of every owner 0..99, in one pass.
using OwnerSums = std::array<Real, 100>;
OwnerSums holdingsByOwner(const Universe& u, DataFiles& files) {
  const GeneralRecord& g = u.general;
  OwnerSums sums{};
  for (int n = 1; n <= kMaxPlanets; ++n) {
    const PlanetRecord& pl = u.planets[n];
    if (pl.active) sums[static_cast<size_t>(ownerOf(pl.defenseProgram))] += planetWorth(g, pl);
  }
  // The second test keeps the index inside the table if numSectors is larger than it.
  for (int n = 1; n <= u.numSectors && static_cast<size_t>(n) < u.sectors.size(); ++n) {
    const SectorRecord& s = u.sectors[static_cast<size_t>(n)];
    // Fighters and mines in one sector may belong to different owners, so each is credited by its
    // own program code.
    if (s.fighters != 0) sums[static_cast<size_t>(ownerOf(s.fighterProgram))] += times(s.fighters, g.fighterCost);
    if (s.mines != 0) sums[static_cast<size_t>(ownerOf(s.mineProgram))] += times(s.mines, g.sectorMineCost);
  }
  if (files.starbases.isOpen()) {
    for (int n = 1; n <= kMaxStarbases; ++n) {
      StarbaseRecord sb = files.readStarbase(n);
      // The owner is used directly as an index, so numbers from 100 up are skipped to stay inside
      // the array.
      if (sb.active && sb.owner < 100) sums[sb.owner] += starbaseWorth(g, sb);
    }
  }
  return sums;
}

Real vaultOf(const Universe& u, DataFiles& files, int vault) {
  if (!files.vaults.isOpen()) return Real(0);
  return vaultValue(files, u.general, vault);
}

}  // namespace

// Team t's vault has number 100 + t, so team 3 uses vault 103. With 9000 in it and 3 valid
// members, each share is 3000; a team with no valid members adds nothing and avoids a division by
// zero.
Real vaultShare(const Universe& u, DataFiles& files, int player) {
  Real v = vaultOf(u, files, player);
  int t = teamOf(u, player);
  if (const TeamRecord* team = u.teamAt(t)) {
    int members = validMemberCount(*team);
    if (members > 0) v += vaultOf(u, files, 100 + t) / Real(members);
  }
  return v;
}

// Runs the full holdings pass for a single player; for several, allPlayerValues does it once.
Real playerValue(const Universe& u, DataFiles& files, int player) {
  const UserRecord* p = u.userAt(player);
  if (p == nullptr || !alive(*p)) return Real(0);
  OwnerSums holdings = holdingsByOwner(u, files);
  // The sums have slots 0..99 only, so player 100 gets no holdings.
  Real held = player < 100 ? holdings[static_cast<size_t>(player)] : Real(0);
  return personalTerms(u.general, *p) + held + vaultShare(u, files, player);
}

std::array<Real, 101> allPlayerValues(const Universe& u, DataFiles& files) {
  OwnerSums holdings = holdingsByOwner(u, files);
  std::array<Real, 101> values{};
  for (int p = 1; p <= kMaxPlayers; ++p) {
    const UserRecord& r = u.users[p];
    // Skipped players keep the 0 the array starts with, as does index 0.
    if (!alive(r)) continue;
    values[static_cast<size_t>(p)] = personalTerms(u.general, r) + (p < 100 ? holdings[static_cast<size_t>(p)] : Real(0)) +
                                     vaultShare(u, files, p);
  }
  return values;
}

Real teamValue(const Universe& u, DataFiles& files, int team) {
  if (!Universe::isTeam(team)) return Real(0);
  std::array<Real, 101> values = allPlayerValues(u, files);
  Real v;
  for (int p = 1; p <= kMaxCallers; ++p)
    if (teamOf(u, p) == team) v += values[static_cast<size_t>(p)];
  return v;
}

// Only callers whose record is active count: their carried goods and bank while their
// ship lives, their holdings and vault shares in any case. The sum is shared among the
// active callers whose ship lives.
Real universeAverageValue(const Universe& u, DataFiles& files) {
  // Example: one living caller worth 600 in all and one destroyed caller with 300 in holdings give
  // 900 / 1 = 900.
  OwnerSums holdings = holdingsByOwner(u, files);
  Real sum;
  int living = 0;
  for (int p = 1; p <= kMaxCallers; ++p) {
    const UserRecord& r = u.users[p];
    if (!r.active) continue;
    if (alive(r)) {
      sum += personalTerms(u.general, r);
      ++living;
    }
    sum += holdings[static_cast<size_t>(p)];
    sum += vaultShare(u, files, p);
  }
  // Holdings of destroyed callers alone still give 0, since there is nobody to divide by.
  if (living == 0) return Real(0);
  return sum / Real(living);
}

}  // namespace vx
