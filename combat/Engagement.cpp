/*
 * Fights one fighter engagement by repeated random draws, applies its losses to both sides and
 * prints the outcome. engage only counts; fight calls it and changes the caller's totals.
 */
#include "combat/Engagement.h"

#include <algorithm>

#include "door/TextUtil.h"

namespace vx {

Exchange engage(Random& random, int64_t pool, int64_t defenders) {
  Exchange e;
  if (pool <= 0 || defenders <= 0) return e;
  while (e.lost < pool && e.killed < defenders) {
    // Having more than 1000 on both sides keeps a bulk step of 100 from overshooting, so no loss
    // exceeds its side's number.
    if (pool - e.lost > 1000 && defenders - e.killed > 1000) {
      // 0 to 50 is 51 of 100 values, a slight edge for the attacker.
      if (random.range(0, 99) <= 50) {
        e.killed += 100;
      } else {
        e.lost += 100;
      }
    }
    if (random.range(0, 99) <= 50) {
      e.killed += 1;
    } else {
      e.lost += 1;
    }
  }
  return e;
}

Exchange fight(Random& random, int64_t pool, int32_t& attackerFighters, int32_t& defenders) {
  Exchange e = engage(random, pool, defenders);
  // Only the pool is at risk: 1000 sent out of 5000 leaves at least 4000.
  attackerFighters = static_cast<int32_t>(std::max<int64_t>(int64_t{attackerFighters} - e.lost, 0));
  defenders = static_cast<int32_t>(std::max<int64_t>(int64_t{defenders} - e.killed, 0));
  return e;
}

void showExchange(DoorConsole& door, const Exchange& e, int64_t attackerLeft, int64_t defendersLeft) {
  door.doorWriteLine();
  door.doorWriteLine("You lost " + decimalText(e.lost) + " fighters, " + decimalText(attackerLeft) + " remain.");
  door.doorWriteLine("You destroyed " + decimalText(e.killed) + " enemy fighters, " + decimalText(defendersLeft) +
                     " remain.");
  door.doorWriteLine();
}

}  // namespace vx
