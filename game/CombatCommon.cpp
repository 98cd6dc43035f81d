/*
 * Gives the game commands their shared handling of numeric answers, player names, news and the
 * cursor column. Typed numbers go through saturatedNumber, so a caller gets a value inside its
 * range whatever was entered.
 */
#include "game/CombatCommon.h"

#include <algorithm>

#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"

namespace vx {

int64_t saturatedNumber(std::string_view text, int64_t lo, int64_t hi) {
  constexpr int64_t kCap = int64_t{1} << 40;  // beyond every field's range
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  if (i == text.size()) return std::clamp<int64_t>(0, lo, hi);
  for (; i < text.size(); ++i) {
    // One bad character voids the whole answer: "12a" is 0, not 12, and is then held to the range.
    if (text[i] < '0' || text[i] > '9') return std::clamp<int64_t>(0, lo, hi);
    // Capping at every digit keeps the product far inside 64 bits, however long the answer is.
    value = std::min(value * 10 + (text[i] - '0'), kCap);
  }
  if (negative) value = -value;
  return std::clamp(value, lo, hi);
}

int64_t readSaturated(DoorConsole& door, int64_t lo, int64_t hi) {
  return saturatedNumber(door.doorReadLine(), lo, hi);
}

std::string playerName(const GameContext& ctx, int player) { return ownerName(ctx.universe, player); }

void playerNews(GameContext& ctx, int player, std::string_view text) {
  if (player < 1 || player > kMaxCallers) return;
  newsLine(ctx.files, player, text);
}

int outputColumn(DoorConsole& door) { return door.screen().whereX(); }

void lineEndIfNotFirstColumn(DoorConsole& door) {
  if (outputColumn(door) != 1) door.doorWriteLine();
}

}  // namespace vx
