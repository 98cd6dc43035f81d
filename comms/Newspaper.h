// The newspaper: the game log LOG.VX shown to the player, 23 lines a page.
#pragma once
#include "comms/Board.h"
#include "game/GameContext.h"

namespace vx {

inline constexpr int kNewspaperPageLines = 23;
inline constexpr int kNewspaperFirstScreen = 30;  // link screens 30, 31, ... (full set)

// Full set: pages are link screens and "[C]ontinue,[S]top ? " can stop the listing.
// Plain set: "<More>" and any key, no stop, no link screens.
void showNewspaper(GameContext& ctx, BoardSet set);

}  // namespace vx
