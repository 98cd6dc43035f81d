// The turn of the computer-run powers after the daily run: the donation vault shared
// out, the Cabal, the Federation and the Renegades launching from their holdings,
// mustering at home and sending groups of fighters along routes, the Wanderer moved,
// share prices, the spies, and the powers' strength, all reported in MAINT.TXT.
#pragma once
#include <cstdint>
#include <vector>

#include "game/GameContext.h"
#include "game/Route.h"
#include "maintenance/MaintenanceReport.h"

namespace vx {

inline constexpr int kDonationVault = 203;
inline constexpr int kWandererPlanet = 3;

// The state of one forces run: the report, the route search and the group counter.
struct ForcesRun {
  ForcesRun(GameContext& c, MaintenanceReport& r) : ctx(c), report(r), index(c.universe) {}
  GameContext& ctx;
  MaintenanceReport& report;
  RouteIndex index;
  RouteFinder finder;
  int groupNumber = 0;
};

// The whole turn, in order, appended to MAINT.TXT.
void moveForces(GameContext& ctx);

// The steps.
void distributeDonations(ForcesRun& run);
void cabalDay(ForcesRun& run);
// A new Cabal planet when the Cabal is worth at most 30% of the top player.
void gatedPlanet(ForcesRun& run);
void federationDay(ForcesRun& run);
void renegadeDay(ForcesRun& run);
void moveWandererTo(ForcesRun& run, int sector);
void updateStocks(ForcesRun& run);
void moveSpies(ForcesRun& run);
void reportStrengths(ForcesRun& run);

// One group of count fighters of the power from one sector to another.
void sendGroup(ForcesRun& run, int power, int32_t count, int from, int to);

// The program code fighters and mines of the power carry: 98, 299 or 97.
int powerProgram(int power);

}  // namespace vx
