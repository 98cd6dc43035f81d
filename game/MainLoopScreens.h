// The main loop's own screens: the player information ("I"), the CTRL-N macro recorder
// ("V") and the memory report (the hidden word "MEM").
#pragma once
#include "game/GameContext.h"

namespace vx {

void showPlayerInfo(GameContext& ctx);
void recordMacroCommand(GameContext& ctx);
void memoryReport(GameContext& ctx);

// The memory report's notional figures: the table sizes and the code buffer.
inline constexpr int32_t kSectorRecordMemory = 34;  // bytes per sector in memory
inline constexpr int32_t kUserTableMemory = 34100;
inline constexpr int32_t kPlanetTableMemory = 39000;
inline constexpr int32_t kCodeBufferMemory = 65536;

}  // namespace vx
