// The main prompt's help menu ("?").
#pragma once
#include <string_view>

#include "door/DoorConsole.h"
#include "game/GameContext.h"

namespace vx {

// The "?" command: "<Help>" and the menu.
void helpCommand(GameContext& ctx);

// The command menu, as link screen 1.
void showHelpMenu(DoorConsole& door);

// One menu line with highlighting: the text in colour 11, "[" and "]" in colour 3 and
// what stands between them in colour 15, then a line end.
void writeMenuLine(DoorConsole& door, std::string_view line);

}  // namespace vx
