// Small pieces the combat, forces and damage-control commands share: numeric answers
// that saturate at their field's range, the normal colour, and news that only reaches
// players.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "door/DoorConsole.h"
#include "game/GameContext.h"

namespace vx {

// The number value of an answer (optional leading blanks, an optional sign, then only
// digits), held to [lo, hi]: a value beyond the range gives the nearer end instead of
// wrapping. An answer that is not such a number (an empty one too) is 0, held likewise.
int64_t saturatedNumber(std::string_view text, int64_t lo, int64_t hi);
// Reads a line and gives its saturated number value.
int64_t readSaturated(DoorConsole& door, int64_t lo, int64_t hi);
inline int32_t readSaturatedLong(DoorConsole& door) {
  return static_cast<int32_t>(readSaturated(door, INT32_MIN, INT32_MAX));
}
inline uint16_t readSaturatedWord(DoorConsole& door) { return static_cast<uint16_t>(readSaturated(door, 0, 65535)); }

inline void normalColour(DoorConsole& door) { door.doorSetColor(door.state().defaultFore); }

// A player's alias as the game shows names.
std::string playerName(const GameContext& ctx, int player);

// A news line for a player 1..96; nobody else has news.
void playerNews(GameContext& ctx, int player, std::string_view text);

// The cursor's column on the caller's line as the console tracks it (from 1).
int outputColumn(DoorConsole& door);
// A line end unless the cursor is in column 1.
void lineEndIfNotFirstColumn(DoorConsole& door);

}  // namespace vx
