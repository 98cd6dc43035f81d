// What players, teams and the universe are worth: the game's measure of wealth, used by
// the rankings, sanctuary, the Federation's prices and the heirs of starbases. Computed
// on demand in 6-byte reals from the tables and the starbase and vault files.
#pragma once
#include <array>

#include "data/Files.h"
#include "data/Real48.h"
#include "data/Tables.h"

namespace vx {

// 0 for a player who is not active or whose ship is destroyed.
Real playerValue(const Universe& u, DataFiles& files, int player);
// The values of players 0..100 at once, from one pass over the holdings (index = player).
std::array<Real, 101> allPlayerValues(const Universe& u, DataFiles& files);
// The sum of the values of players 1..96 on team t (1..30); 0 for another number.
Real teamValue(const Universe& u, DataFiles& files, int team);
// The average worth of the active living players 1..96; 0 when there are none.
Real universeAverageValue(const Universe& u, DataFiles& files);
// The player's own vault plus an equal share of the team's vault.
Real vaultShare(const Universe& u, DataFiles& files, int player);

}  // namespace vx
