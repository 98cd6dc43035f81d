// The computer-run powers of a new universe: the Federation, the Cabal and the
// Renegades as players 99, 98 and 97, the ten first planets, and the guarded sectors.
#pragma once
#include "data/Tables.h"
#include "platform/Random.h"

namespace vx {

// Runs right after the planet table is made free. cabalBase must be a sector of the
// universe other than 1. The Wanderer's planet goes to wandererSector(N), or, when that
// is the Cabal base, to the next sector without a planet. Planets 4..10 go to random
// sectors without a planet, drawn in that order (over an older sector table in which
// every sector already has a planet, they are not placed: the draws could never end).
void setupPowers(Universe& u, int cabalBase, Random& random);

}  // namespace vx
