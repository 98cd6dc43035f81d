// The planets' daily production, run by the maintenance.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/RecordHelpers.h"
#include "holdings/PlanetScreen.h"
#include "holdings/Planets.h"

namespace vx {
namespace {

using namespace planet_screen;

// Runs one day for the existing planets in number order: stocks first grow by the productions
// stored so far, surplus stock then raises those productions, and the new productions set fighter
// and mine output, cloaks and stun mines. Limits on cloaks, stun mines and mines are applied last,
// and the outcome goes to the owner's news as one row. The order matters, since the later steps
// read what the earlier ones wrote.
constexpr int64_t kStockCap = 1'500'000'000;

// The sum is formed in 64 bits, so it can't wrap before the cap; a stock already above the cap is
// brought down to it.
int32_t addCapped(int32_t stock, int64_t production) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{stock} + production, kStockCap));
}

// A report column of the last three: "MAX" when the limit held it, "OVR" from 1000 on.
std::string limitedColumn(int64_t value, bool capped, size_t width) {
  if (capped) return padLeft("MAX", width);
  if (value >= 1000) return padLeft("OVR", width);
  return padLeft(num(value), width);
}

}  // namespace

void producePlanets(GameContext& ctx) {
  Universe& u = ctx.universe;
  const GeneralRecord& g = u.general;

  // The sector that holds each planet (the first one naming it), 0 for none.
  std::array<int, kMaxPlanets + 1> sectorOf{};
  for (int s = 1; s <= u.numSectors; ++s) {
    const SectorRecord* sector = u.sectorAt(s);
    if (sector != nullptr && Universe::isPlanet(sector->planet) && sectorOf[static_cast<size_t>(sector->planet)] == 0)
      sectorOf[static_cast<size_t>(sector->planet)] = s;
  }

  std::array<bool, kMaxPlayers + 1> reported{};
  for (int n = 1; n <= kMaxPlanets; ++n) {
    PlanetRecord& p = u.planets[n];
    if (p.active == 0) continue;
    const int owner = ownerOf(p.defenseProgram);

    p.ore = addCapped(p.ore, p.oreProduction);
    p.org = addCapped(p.org, p.orgProduction);
    p.eqp = addCapped(p.eqp, p.eqpProduction);
    p.fighters = addCapped(p.fighters, p.fighterProduction);
    p.mines = satAdd32(p.mines, p.mineProduction);

    // The stock includes today's output: 950 ore with a production of 100 becomes 1,050, which is
    // 50 above ten times 100, so production rises by 5 to 105.
    const int32_t oreUp = growFromStock(p.ore, p.oreProduction);
    const int32_t orgUp = growFromStock(p.org, p.orgProduction);
    const int32_t eqpUp = growFromStock(p.eqp, p.eqpProduction);

    const int64_t base = productionBase(p);
    p.fighterProduction = saturateToInt32(base / 5);
    p.mineProduction = saturateToInt32(base / 1000);
    const int64_t cloaksAdded = base / 3000;
    const int64_t stunsAdded = base / 10000;
    p.cloaks = satAdd16(p.cloaks, cloaksAdded);
    p.stuns = satAdd16(p.stuns, stunsAdded);

    // The flag is taken before the cut, as afterwards the count alone couldn't tell a planet that
    // passed the limit from one that just reached it.
    const bool cloaksCapped = p.cloaks > g.maxCloaks;
    if (cloaksCapped) p.cloaks = g.maxCloaks;
    const bool stunsCapped = p.stuns > g.maxStuns;
    if (stunsCapped) p.stuns = g.maxStuns;
    const bool minesCapped = p.mines > g.maxMines;
    if (minesCapped) p.mines = g.maxMines;

    // Planets without an owner in this range have grown by now too; they just get no report.
    if (owner < 1 || owner > kMaxCallers) continue;
    if (!reported[static_cast<size_t>(owner)]) {
      // Set at the owner's first planet, so the heading comes once, above the rows.
      reported[static_cast<size_t>(owner)] = true;
      playerNews(ctx, owner, "Planet production report:");
      playerNews(ctx, owner, "Sect  Name            Equ       Org       Ore       Fighter  Mines  Clk  Stn");
      playerNews(ctx, owner, "----  --------------  --------  --------  --------  -------  -----  ---  ---");
    }
    const int sector = sectorOf[static_cast<size_t>(n)];
    const std::string line = padRight(sector != 0 ? num(sector) : "????", 4) + "  " + padRight(p.name.str(), 14) +
                             padLeft(num(eqpUp), 10) + padLeft(num(orgUp), 10) + padLeft(num(oreUp), 10) +
                             padLeft(num(p.fighterProduction), 9) + limitedColumn(p.mineProduction, minesCapped, 7) +
                             limitedColumn(cloaksAdded, cloaksCapped, 5) + limitedColumn(stunsAdded, stunsCapped, 5);
    playerNews(ctx, owner, line);
  }
}

}  // namespace vx
