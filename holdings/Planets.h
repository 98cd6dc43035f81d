// Planets: making one with a genesis device, landing on it (and invading it when it
// belongs to someone else), the planet menu that follows a landing, the rules that
// change a planet's production (cargo deposits, invasion damage, pulsar bombs), its
// collapse, and its daily production.
//
// Planet numbers are 1..500. A number that names no existing planet (out of range, or
// a free slot) is treated as "no planet" by every operation here.
#pragma once
#include <cstdint>
#include <string>

#include "data/Records.h"
#include "game/GameContext.h"

namespace vx {

// ---- main-menu commands -------------------------------------------------------------

// Command J: a new planet in the current sector for one genesis device.
void createPlanet(GameContext& ctx);

// Command L: the landing on the current sector's planet, with its defences when it is
// guarded, then the planet menu until the player leaves. session.onPlanet is set while
// the menu runs and clear on every way out.
void landOnPlanet(GameContext& ctx);

// Installs the two commands into the game's hooks (main-menu J and L).
void installPlanetHooks(HoldingsHooks& hooks);

// ---- planet-menu commands (the planet the player has landed on) --------------------

// Menu V, and the report after a landing: production, stock and the ship's holds.
void planetReport(GameContext& ctx, int planet);
// Menu C: the planet becomes the player's, after beating the fighters it holds.
void claimPlanet(GameContext& ctx, int planet);
// Menu B: the player's own planet loses production to pulsar bombs; it may collapse.
void bombPlanet(GameContext& ctx, int planet);
// Menu Z: cloaking devices and stun mines between the ship (or a Device Transport)
// and the planet.
void planetStunCloakTransfer(GameContext& ctx, int planet);

// ---- rules ---------------------------------------------------------------------------

// What a deposit raised each production by.
struct ProductionIncrease {
  int32_t ore = 0;
  int32_t org = 0;
  int32_t eqp = 0;
  bool any() const { return ore > 0 || org > 0 || eqp > 0; }
};

// Adds the cargo to the planet's stocks (saturating); a stock above ten times its
// production raises that production by a tenth of the excess. Then the fighter and
// mine production follow from the production rating.
ProductionIncrease depositCargo(PlanetRecord& planet, uint16_t ore, uint16_t org, uint16_t eqp);

// A stock above ten times its production raises the production by a tenth of the
// excess (saturating); returns the rise. Deposits and the daily run both grow by it.
int32_t growFromStock(int32_t stock, int32_t& production);

// eqpProduction + orgProduction div 2 + oreProduction div 4 (the planet report's
// rating for cloaks and stun mines).
int64_t productionRating(const PlanetRecord& planet);

// round(eqpProduction + orgProduction / 2 + oreProduction / 4) in the game's reals:
// what fighter and mine production, and the daily cloaks and stun mines, come from.
int64_t productionBase(const PlanetRecord& planet);

// An invasion in which the invader lost fightersLost fighters: from 2000 lost on, each
// production loses fightersLost div 20 (planets 1..3 take no damage). The planet
// collapses when all three productions reach 0.
void invasionDamage(GameContext& ctx, int planet, int64_t fightersLost);

// The collapse: the slot is freed and every sector naming the planet loses it.
void destroyPlanet(GameContext& ctx, int planet);

// The defence program's text as menu P shows it after "Current defenses are set to ":
// "<Attack all but self/team for player #5>", ...; "" for a code outside 1..700.
std::string planetProgramText(int programCode);

// The planet if it exists (active), else nullptr.
PlanetRecord* existingPlanet(Universe& u, int planet);

// ---- the daily run -------------------------------------------------------------------

// The planets' step of the daily maintenance: for every existing planet the stocks
// grow by their production, production grows from large stocks, fighter and mine
// production follow, cloaks and stun mines are made, the limits of the general record
// hold, and each owner (players 1..96) gets a production report in the news. Writes
// no progress line of its own.
void producePlanets(GameContext& ctx);

}  // namespace vx
