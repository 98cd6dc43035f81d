// The daily maintenance run ("/M"): production of planets, ports and starbases, new
// turns and interest, rents and kill payments, the lottery, the trims of the log, news
// and messages, the sector tidy-up, vault charges and the relinking of cut-off sectors,
// with its report in MAINT.TXT. The computer-run forces follow through the session's
// moveForces hook.
#pragma once
#include <cstdint>

#include "data/Real48.h"
#include "data/Tables.h"
#include "game/GameContext.h"
#include "maintenance/MaintenanceReport.h"

namespace vx {

enum class MaintenanceOutcome {
  completed,     // every step ran, then the forces' hook
  tooFewPlayers  // stopped after the starbases: fewer than three players
};

// The whole run, in order, on the screen and in a new MAINT.TXT.
MaintenanceOutcome runMaintenance(GameContext& ctx);

// Fills the session's hook for the "/M" run (the other maintenance hooks are left as
// they are).
void installMaintenanceHooks(GameSession& session);

// The payment for kills: per full block of 500 a sum that starts at fighterCost x pct
// / 100 x 500 and shrinks by the multiplier (percent) from block to block, no further
// blocks once it is below 5, and the rest of the kills at the last block's rate per
// kill; rounded. Real arithmetic throughout. Pays the daily salary for Cabal kills too.
int64_t killPayoff(int64_t kills, int32_t fighterCost, const Real& pct, const Real& multiplier);

// ---- the steps, each after its progress line ---------------------------------------

// New turns, days on a team, 5% interest on credit accounts, negative credits and
// fighters cleared (players 1..100).
void giveTurns(GameContext& ctx, MaintenanceReport& report);
// Ports 1..N produce twice their production, each stock kept to ten times it.
void updatePorts(GameContext& ctx);
// The Federation's rent for fighters and mines in mode 2, and the payments for
// Federation and Cabal kills.
void payRentalsAndKills(GameContext& ctx, MaintenanceReport& report);
// Starbases 1..200: banks into production, stocks, fighters, mines and devices made,
// the limits of the general record, and the computer-run powers' sale of goods.
void produceStarbases(GameContext& ctx);
// Active players 1..95 whose ship is not destroyed.
int countLivingPlayers(const Universe& u);
// The sector tidy-up for every sector 1..N.
void tidySectors(Universe& u);
// Vaults 1..255: rent charged on what they hold, the system vaults restocked.
void chargeVaults(GameContext& ctx);
// Every sector made reachable from sector 1, with its progress line per sector.
void relinkSectors(GameContext& ctx);

}  // namespace vx
