#include "game/Hazards.h"

namespace vx {

void playerDeath(GameContext& ctx, int player) {
  if (UserRecord* p = ctx.universe.userAt(player)) p->sector = kDeadSector;
}
void showShipDestroyed(GameContext& ctx) {
  ctx.door.doorWriteLine("Your ship has been destroyed. ");
  ctx.door.doorWriteLine("You may start again tomorrow with a new ship.");
}

}  // namespace vx
