// The end of a ship, which every kind of destruction leads to, and the lines that
// announce it.
#pragma once
#include "game/GameContext.h"

namespace vx {

// Death of a player: the vaults go to the pool, the ship is marked destroyed, the
// player leaves the team, and the forces, planets, starbases and homing signals pass on.
void playerDeath(GameContext& ctx, int player);

// "Your ship has been destroyed. " / "You may start again tomorrow with a new ship."
void showShipDestroyed(GameContext& ctx);

}  // namespace vx
