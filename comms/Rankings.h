// The player and team rankings, shown to the player and written to the rankings text
// file the general record names (rankingsFile; empty: no file) for the bulletin board.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "comms/Board.h"
#include "data/Real48.h"
#include "game/GameContext.h"

namespace vx {

inline constexpr int kRankedTeams = 20;  // teams 21..30 are never ranked
inline constexpr int kPlayerRankingsScreen = 14;
inline constexpr int kTeamRankingsScreen = 15;

// True when the rankings file's name is a plain file name in the game directory that
// is none of the game's own files: no "/" or "\", no "..", no control characters, at
// most 200 characters (so its temporary name fits).
bool rankingsFileNameAllowed(std::string_view name);

// The rankings, each line also collected for the rankings file while it is open.
class RankingsOutput {
 public:
  explicit RankingsOutput(GameContext& ctx);
  // Writes the line to the caller and adds it to the file's text.
  void rankingLine(std::string_view text);
  // Writes the rankings file (when a name is set and allowed) with the lines so far.
  void close();

 private:
  GameContext& ctx_;
  bool open_ = false;
  std::string name_;
  std::string text_;
};

// "<Rank Players>": every player of value, best first, then the team rankings. The
// full set adds the "Standby" link messages and link screens 14 and 15.
void rankPlayers(GameContext& ctx, BoardSet set);
// The team rankings (teams 1..20 of value), as part of rankPlayers, from the values of
// players 0..100 (index = player) that the player rankings used.
void rankTeams(GameContext& ctx, BoardSet set, RankingsOutput& out, const std::array<Real, 101>& values);

}  // namespace vx
