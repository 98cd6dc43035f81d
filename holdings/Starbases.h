// Starbases: building one, trading at it, the transport between starbases and its list,
// the status report, and the maintenance menu of its owner's team. The invasion and the
// weapons (menu B, D, E, Z) are reached through the session's holdings hooks.
//
// Starbase numbers are 1..200; a sector's port 10000 + n names starbase n. Records are
// read from STARBA7.VX when needed and written back whole, one record per write.
#pragma once
#include <cstdint>
#include <string>

#include "data/Records.h"
#include "game/GameContext.h"

namespace vx {

// Offered by the maintenance menu in a sector without a port. True when built.
bool buildStarbase(GameContext& ctx);

// Trading at the current sector's starbase after docking (command P).
void starbaseCommerce(GameContext& ctx);

// Main-menu R, maintenance M, and the Starbase Teleporter (teleporter set: from any
// sector). The destination sector, or 0.
uint16_t starbaseTransport(GameContext& ctx, bool teleporter);

// The transport's "?".
void listStarbases(GameContext& ctx);

// Maintenance V and the report on entry.
void starbaseReport(GameContext& ctx, int number, const StarbaseRecord& base);

// Main-menu U (and on resuming inside a starbase).
void starbaseMaintenance(GameContext& ctx);

// Installs maintenance (U), trading after docking and the transport (R).
void installStarbaseHooks(HoldingsHooks& hooks);

// ---- rules ---------------------------------------------------------------------------

enum class BaseTrade { sells, buys, none };
// What a starbase of the class does with ore (0), organics (1), equipment (2).
BaseTrade baseTrade(int baseClass, int item);

// The highest-numbered sector whose port names starbase n, or 0 ("no-mans land").
int starbaseSector(const Universe& u, int number);

// The sector of the transport office (port 5), or 0.
int transportOfficeSector(const Universe& u);

}  // namespace vx
