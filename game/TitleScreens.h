// The game's title screen, title menu texts, version screen and statistics block.
#pragma once
#include <cstdint>

#include "door/DoorConsole.h"

namespace vx {

// The colour the game returns to after each coloured passage.
inline constexpr int kNormalColour = 7;

void showTitleScreen(DoorConsole& door);
// Writes the menu line without line end, ending in the colour of the reply.
void showTitleMenuPrompt(DoorConsole& door);
void showVersionScreen(DoorConsole& door);

struct ActivityStatistics {
  int32_t minutesToday = 0, minutesTotal = 0;
  int32_t timesToday = 0, timesTotal = 0;
  int32_t daysActivated = 0;
};
void showStatisticsBlock(DoorConsole& door, const ActivityStatistics& stats);

}  // namespace vx
