// Ship against ship: the attack command, the winner's salvage, the explosives a
// destroyed ship carried, and the krypton and stun blasts that damage a ship. The death
// of a player is playerDeath (game/Hazards.h); the fighter engagement is engage
// (combat/Engagement.h).
#pragma once
#include "game/GameContext.h"

namespace vx {

// The A command: attack another ship in the current sector.
void attackCommand(GameContext& ctx);

// The current player has destroyed the victim's ship: the log, the salvage of holds and
// devices into the winner's vault, the victim's explosives against the winner, and the
// victim's death with the news of who killed them.
void destroyShip(GameContext& ctx, int victim);

// The krypton bombs, stun mines and cargo mines of a destroyed ship going off against
// the current player. The current player may be destroyed by them.
void victimExplosives(GameContext& ctx, int victim);

// A krypton bomb going off against the current player: fighters, holds, devices and
// systems damaged, softened by Krypton Deflect 10% and Invasion Packs and by armour.
void kryptonBlast(GameContext& ctx);

// A stun mine going off against the current player: devices and systems damaged.
void stunBlast(GameContext& ctx);

}  // namespace vx
