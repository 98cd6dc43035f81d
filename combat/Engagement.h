// The fighter engagement every fight uses: the fighter battle against a sector's guard
// stack, ship against ship, and the groups. Pure rules over a random source, and the
// lines that report one engagement to the player.
#pragma once
#include <cstdint>

#include "door/DoorConsole.h"
#include "platform/Random.h"

namespace vx {

// What one engagement cost each side.
struct Exchange {
  int64_t lost = 0;    // the attacker's fighters lost
  int64_t killed = 0;  // the defenders destroyed
};

// The attacker's pool against the defenders until one side is spent: while both have
// more than 1000 left a bulk exchange of 100 (won by the attacker when random(0..99) is
// 50 or less), then one single exchange of 1 by the same rule, repeated. When either side
// has no fighters there is nothing to fight: no draw, no exchange.
Exchange engage(Random& random, int64_t pool, int64_t defenders);

// Runs an engagement of `pool` of the attacker's fighters against the defenders and
// takes the losses from both counts, neither below 0.
Exchange fight(Random& random, int64_t pool, int32_t& attackerFighters, int32_t& defenders);

// The four lines after an engagement: a blank line, "You lost " lost " fighters, " F
// " remain.", "You destroyed " killed " enemy fighters, " D " remain." and a blank line,
// with the counts after the engagement.
void showExchange(DoorConsole& door, const Exchange& e, int64_t attackerLeft, int64_t defendersLeft);

}  // namespace vx
