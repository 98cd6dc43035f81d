// The nightly lottery: the fourteen prizes, the drawing pool they are spread over, and
// the drawing of every ticket the players bought.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "data/Records.h"
#include "game/GameContext.h"
#include "maintenance/MaintenanceReport.h"

namespace vx {

inline constexpr int kLotteryPoolCells = 6500;  // cells 1..6499 are drawn
inline constexpr int kLotteryPrizes = 14;
inline constexpr int kRemovedPrize = 8;  // gives nothing

enum class PrizeKind { fighters, holds, device, genesis, mine, plasma, nothing };

struct LotteryPrize {
  std::string_view name;  // as the winner reads it
  int odds;               // T: the prize takes 6500 div T cells of the pool
  PrizeKind kind;
  int amount;  // fighters or holds added, or the device number
};

// Prize i (1..14) at index i - 1.
inline constexpr std::array<LotteryPrize, kLotteryPrizes> kLotteryPrizeTable{{
    {"25 fighters", 60, PrizeKind::fighters, 25},
    {"10 holds", 120, PrizeKind::holds, 10},
    {"an Interstel Link", 190, PrizeKind::device, 15},
    {"a Genesis Device", 240, PrizeKind::genesis, 1},
    {"a Sector Mine", 400, PrizeKind::mine, 1},
    {"250 fighters", 640, PrizeKind::fighters, 250},
    {"75 holds", 930, PrizeKind::holds, 75},
    {"<removed>", 1240, PrizeKind::nothing, 0},
    {"a plasma device", 1390, PrizeKind::plasma, 1},
    {"an Early Warning Sensor", 2050, PrizeKind::device, 2},
    {"1000 Fighters", 2450, PrizeKind::fighters, 1000},
    {"a Mine Deflector", 2730, PrizeKind::device, 10},
    {"250 holds", 3390, PrizeKind::holds, 250},
    {"a Krypton Bomb", 6570, PrizeKind::device, 14},
}};

inline const LotteryPrize& lotteryPrize(int i) { return kLotteryPrizeTable[static_cast<size_t>(i - 1)]; }
// The cells of the pool prize i (1..14) occupies.
inline int lotteryPrizeCells(int i) { return kLotteryPoolCells / lotteryPrize(i).odds; }
// What prize i (1..14) is worth at the general record's prices, in credits.
int64_t lotteryPrizeValue(int i, const GeneralRecord& g);
// Adds prize i (1..14) to a vault, saturating.
void addLotteryPrize(VaultRecord& v, int i);

// The drawing pool: cell c (1..6499) holds the prize placed there, 0 for none.
using LotteryPool = std::array<uint8_t, kLotteryPoolCells>;
// Clears the pool and places each prize's cells, prize 1 first, at random free cells.
LotteryPool fillLotteryPool(Random& random);

// The lottery step of the daily run: fills the pool, then draws every ticket of the
// active living callers (1..96), sends the winnings to their personal vaults and tells
// the log, their news and the report. Every player's tickets are used up.
void runLottery(GameContext& ctx, MaintenanceReport& report);

}  // namespace vx
