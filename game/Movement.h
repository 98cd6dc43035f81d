// Flying the ship: the move command, the Federation transport of port 5, the turn tick
// every turn-spending action runs, the fight against a sector's guard fighters, and the
// hazards of a sector the ship enters (mines, deflectors, armour, the emergency warp).
#pragma once
#include <cstdint>

#include "game/GameContext.h"

namespace vx {

// The M command: reads its own "Move to what sector? " prompt.
void moveCommand(GameContext& ctx);

// Port 5's service: a jump to any sector for one transport pass.
void federationTransport(GameContext& ctx);

// Spends one turn of the current player and advances repairs and regeneration.
void turnTick(GameContext& ctx);

// The current player against a stack of enemy fighters, updated in place. Asks how many
// fighters to commit; true when the stack is beaten. A lost battle may end in the
// emergency warp or the ship's destruction.
bool fighterBattle(GameContext& ctx, int32_t& enemyFighters);

// The hazards of the current sector after the ship arrived: mines, then the cargo trim.
void enterSector(GameContext& ctx);

// One mine exploding against the current player (adds to ctx.session.volley).
void mineHit(GameContext& ctx);

// Armour and Red Cylinders absorb damage turns of the current player; turns is reduced
// in place (never below 0).
void deflectDamage(GameContext& ctx, int32_t& turns);

// Player's Emergency Warp: true when it saved the ship (the device is used up and the
// ship jumps to a random sector unless a landing is in progress).
bool emergencyWarp(GameContext& ctx, int player);

// Drops ore, then organics, then equipment until the cargo fits the holds.
void trimCargo(UserRecord& p);

// Sorts a sector's warps into ascending order in the first slots and clears empty
// force stacks; a sector without any warp is left unchanged.
void tidySector(SectorRecord& s);

// The system names of the messages: "Warp Engines have", ... (systems 1..6; "" else).
const char* systemName(int system);

}  // namespace vx
