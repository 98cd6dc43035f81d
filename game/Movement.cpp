#include "game/Movement.h"

namespace vx {

void moveCommand(GameContext&) {}
void federationTransport(GameContext&) {}
void turnTick(GameContext& ctx) { ctx.player().turnsLeft = static_cast<int16_t>(ctx.player().turnsLeft - 1); }
bool fighterBattle(GameContext&, int32_t&) { return false; }
void enterSector(GameContext&) {}
void mineHit(GameContext&) {}
void deflectDamage(GameContext&, int32_t&) {}
bool emergencyWarp(GameContext&, int) { return false; }
void trimCargo(UserRecord&) {}
void tidySector(SectorRecord&) {}
const char* systemName(int) { return ""; }

}  // namespace vx
