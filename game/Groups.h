// Scouts and battle groups (G): part of the ship's fighters flies the shortest route to
// a sector, one sector a step, reports what it sees, fights what is hostile there, and
// the survivors come back at once. A scout (a group of one) is lost to any hostile
// defence force, passes mine fields untouched and never attacks ships.
#pragma once
#include <cstdint>

#include "game/GameContext.h"
#include "platform/Random.h"

namespace vx {

// The G command.
void battleGroupCommand(GameContext& ctx);

// One sector of a group's route: the port, starbase and planet seen there, then the
// defence force, the mines and the ships it meets. group is the number of fighters
// left (0: the group is gone and the route ends).
void groupVisit(GameContext& ctx, int sector, int32_t& group);

// A group's fight against a stack of fighters: single exchanges of one fighter, won by
// the group 51 times in 100, and exchanges of 100 at once while both sides have more
// than 1,000 to commit, until one side is spent. Each side counts 1 lost before the
// first exchange; the results are cut to the sizes of the sides. Either side of 0
// fighters makes no exchange (nothing lost, nothing destroyed).
struct GroupExchange {
  int32_t lost = 0;    // of the group
  int32_t killed = 0;  // of the enemy
};
GroupExchange groupEngagement(Random& random, int32_t group, int32_t enemy);

// The hidden numbers of the destination prompt (GRANT... settings): the arming numbers
// set their flag for the rest of the run; with both flags armed the grant numbers add
// holds (to 65535), sector mines (to 64000), fighters and credits (to the 32-bit limit).
// Nothing is shown or logged.
void hiddenGrants(GameContext& ctx, uint16_t answer);

}  // namespace vx
