// The autopilot (Y): the shortest route to a sector, shown and, when the player agrees,
// typed ahead as the move commands that fly it. Any refusal that discards stacked input
// on the way (a guarded sector declined, a mine field) ends the rest of the course.
#pragma once
#include <cstdint>
#include <string>

#include "data/Records.h"
#include "door/DoorConsole.h"
#include "game/GameContext.h"
#include "game/Route.h"

namespace vx {

// The Y command.
void autopilotCommand(GameContext& ctx);

// The stacked commands that fly a route: "M;" sector per warp hop, "R;" starbase per
// transporter hop, and a first transporter hop through the ship's Starbase Teleporter as
// "B;" slot ";" starbase ";Q"; joined by ";" without a last one.
std::string autopilotCourse(const UserRecord& p, const Route& route);

// The destination check of the Y and G prompts: 0 or beyond the universe "Invalid sector
// number!", the current sector "You are in that sector!", both in colour 12 after the
// stacked input is discarded (as link lines 27 and 28 when numbered). True when valid.
bool acceptDestination(GameContext& ctx, uint16_t target, bool numbered);

}  // namespace vx
