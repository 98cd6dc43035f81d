// The rules that change what a planet produces: cargo deposits, invasion damage and
// the collapse, and the defence program's texts.
#include <algorithm>
#include <cstdint>

#include "data/AuxFiles.h"
#include "data/Real48.h"
#include "holdings/PlanetScreen.h"
#include "holdings/Planets.h"

namespace vx {
namespace {

using namespace planet_screen;

// Keeps production and stock in step around one ratio: a stock above ten times its production
// raises the production, and a production that is cut takes the stock down with it. depositCargo
// and the daily run reach the first rule through growFromStock, invasionDamage the second through
// cutProduction. When damage leaves all three productions at 0, destroyPlanet frees the slot,
// after which existingPlanet no longer returns the planet.
constexpr int kSpecialPlanets = 3;  // Earth, the Cabal's home and The Wanderer
constexpr int kCollapseLine = 53;
constexpr int kCollapsePauseMs = 500;

// The production loses up to `loss` (never below 0, never raised by a damaged negative
// value) and the stock is cut to ten times what is left. Returns the loss.
int64_t cutProduction(int32_t& production, int32_t& stock, int64_t loss) {
  // With a production of 1,000, a stock of 9,500 and a loss of 250, 750 remain and the stock is
  // cut to 7,500.
  const int64_t lost = std::clamp<int64_t>(std::min<int64_t>(production, loss), 0, INT32_MAX);
  production = static_cast<int32_t>(production - lost);
  const int64_t most = 10 * int64_t{production};
  if (stock > most) stock = saturateToInt32(most);
  return lost;
}

}  // namespace

int32_t growFromStock(int32_t stock, int32_t& production) {
  const int64_t excess = int64_t{stock} - 10 * int64_t{production};
  if (excess <= 0) return 0;
  const int32_t before = production;
  // Whole-number division drops a small surplus: a stock of 1,009 at a production of 100 has an
  // excess of 9 and adds 0. The real difference is returned, so a sum held at the 32-bit maximum
  // isn't overstated.
  production = satAdd32(production, excess / 10);
  return production - before;
}

PlanetRecord* existingPlanet(Universe& u, int planet) {
  PlanetRecord* p = u.planetAt(planet);
  return p != nullptr && p->active != 0 ? p : nullptr;
}

int64_t productionRating(const PlanetRecord& p) {
  return int64_t{p.eqpProduction} + p.orgProduction / 2 + p.oreProduction / 4;
}

int64_t productionBase(const PlanetRecord& p) {
  // Fractions are kept until the end, unlike in productionRating: equipment 10, organics 5 and ore
  // 3 give 10 + 2.5 + 0.75 = 13.25, rounded to 13, where the rating gives 10 + 2 + 0 = 12.
  return (Real(p.eqpProduction) + Real(p.orgProduction) / Real(2) + Real(p.oreProduction) / Real(4)).round();
}

ProductionIncrease depositCargo(PlanetRecord& p, uint16_t ore, uint16_t org, uint16_t eqp) {
  p.ore = satAdd32(p.ore, ore);
  p.org = satAdd32(p.org, org);
  p.eqp = satAdd32(p.eqp, eqp);
  ProductionIncrease inc;
  inc.ore = growFromStock(p.ore, p.oreProduction);
  inc.org = growFromStock(p.org, p.orgProduction);
  inc.eqp = growFromStock(p.eqp, p.eqpProduction);
  const int64_t base = productionBase(p);
  p.fighterProduction = saturateToInt32(base / 5);
  p.mineProduction = saturateToInt32(base / 1000);
  return inc;
}

void invasionDamage(GameContext& ctx, int planet, int64_t fightersLost) {
  PlanetRecord* p = existingPlanet(ctx.universe, planet);
  if (p == nullptr || planet <= kSpecialPlanets) return;
  // A loss of 1,999 fighters gives 99 and does nothing; 5,000 take up to 250 off each production.
  const int64_t d = fightersLost / 20;
  if (d < 100) return;
  const int64_t a = cutProduction(p->oreProduction, p->ore, d);
  const int64_t b = cutProduction(p->orgProduction, p->org, d);
  const int64_t c = cutProduction(p->eqpProduction, p->eqp, d);
  const std::string name = p->name.str();
  logLine(ctx.files, "    " + name + " lost : " + num(a) + " ore, " + num(b) + " org, " + num(c) + " eqp production!");
  DoorConsole& door = ctx.door;
  door.doorSetColor(kRefusalColour);
  door.doorWriteLine("Planet has been damaged by invasion: ");
  door.doorWriteLine("   " + num(a) + " production of ore");
  door.doorWriteLine("   " + num(b) + " production of organics");
  door.doorWriteLine("   " + num(c) + " production of equipment");
  normalColour(door);
  if (p->oreProduction == 0 && p->orgProduction == 0 && p->eqpProduction == 0) destroyPlanet(ctx, planet);
}

void destroyPlanet(GameContext& ctx, int planet) {
  PlanetRecord* p = ctx.universe.planetAt(planet);
  if (p == nullptr) return;
  logLine(ctx.files, "    " + p->name.str() + " destroyed!");
  ctx.door.doorSetColor(kRefusalColour);
  ctx.door.doorWriteLineNumbered(kCollapseLine, "Planetary structure is not holding! Gravitational field collapsing!");
  normalColour(ctx.door);
  ctx.clock.pauseMs(kCollapsePauseMs);
  p->active = 0;
  // The loop runs through all sectors instead of stopping at the first match, so no sector keeps
  // the number of a freed slot.
  for (int s = 1; s <= ctx.universe.numSectors; ++s) {
    SectorRecord* sector = ctx.universe.sectorAt(s);
    if (sector != nullptr && sector->planet == planet) sector->planet = 0;
  }
}

std::string planetProgramText(int code) {
  if (code < 1 || code > 700) return "";
  // Subtracting 1 first keeps multiples of 100 in the lower group: 205 gives mode 2, and 700 gives
  // 6, the last one.
  const int mode = (code - 1) / 100;
  const std::string who = num(code % 100);  // the owner
  switch (mode) {
    case 0: return "<Attack all but self/team for player #" + who + ">";
    case 1: return "<Attack anyone who takes products except player/team for player #" + who + ">";
    case 2: return "<Attack Cabal>";
    case 3: return "<Disabled>";
    case 4:
    case 5: return "<Attack only player #" + who + ">";
    default: return "<Attack Anything!>";
  }
}

}  // namespace vx
