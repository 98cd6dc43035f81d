// Forces stationed in a sector: taking and leaving fighters with their program (F),
// laying, programming and taking back sector mines, and force-detonating another
// owner's mines to make room (D).
#pragma once
#include <string>

#include "game/GameContext.h"

namespace vx {

// The F command.
void fightersCommand(GameContext& ctx);

// The D command.
void minesCommand(GameContext& ctx);

// What a program code means, as the F and D commands show it after "Program set to ":
// "<Attack all but self/team for player #1>", "<Attack Cabal>", "<Disabled>", ...;
// "" for a code outside 1..700.
std::string forceProgramText(int programCode);

}  // namespace vx
