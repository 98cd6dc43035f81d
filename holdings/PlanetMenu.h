// The menu a player gets after landing on a planet.
#pragma once
#include "game/GameContext.h"

namespace vx {

// Repeats "Planet command ? " until "L", the planet is gone or the ship is destroyed.
void planetMenu(GameContext& ctx, int planet);

}  // namespace vx
