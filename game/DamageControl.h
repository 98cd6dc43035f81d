// The Damage Control screen (H): the state of the six ship systems and every installed
// device, the turns a full repair needs, and repairs paid for on the spot in turns.
#pragma once
#include <cstdint>
#include <string_view>

#include "door/DoorConsole.h"
#include "game/GameContext.h"

namespace vx {

// The H command.
void damageControlCommand(GameContext& ctx);

// One row of the screen: the label in colour 2, dots up to column 28, then the state of
// the counter ("Operational", "Stunned - 3 turns", "Damaged - 12 turns") and a line end.
// Raises need to the counter when the counter is larger.
void damageStatusRow(DoorConsole& door, std::string_view label, uint16_t counter, uint16_t& need);

}  // namespace vx
