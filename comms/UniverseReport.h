// "<Universe Specifics>": the size of the universe, its ports and players, the kill
// payoffs and the base prices.
#pragma once
#include <string>

#include "data/Real48.h"
#include "game/GameContext.h"

namespace vx {

inline constexpr int kUniverseReportScreen = 81;  // the ship computer's bracket around it

// The payoff row's value: "10 credits/ftr (diminishing by 1.00 %/500 ftrs)".
std::string killPayoffText(const DoorConsole& door, int32_t fighterCost, const Real& payoffPct, const Real& multiplier);

void universeReport(GameContext& ctx);

}  // namespace vx
