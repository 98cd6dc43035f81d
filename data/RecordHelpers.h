// The small helpers every game rule uses on the records: date and time texts, owners of
// program codes, team membership and friendship, owner names and the player search.
#pragma once
#include <string>

#include "data/Tables.h"
#include "platform/Clock.h"

namespace vx {

class DoorConsole;

// Month "/" day "/" year, two digits each ("07/04/91"); hour ":" minute ":" second.
std::string dateText(const DateTime& t);
std::string timeText(const DateTime& t);
inline std::string dateText(Clock& clock) { return dateText(clock.now()); }
inline std::string timeText(Clock& clock) { return timeText(clock.now()); }

// The owner code of a program code: code mod 100 (a negative code, which only a damaged
// record holds, has no owner: 0).
int ownerOf(int programCode);

// The highest-numbered team (1..30) listing the player among its valid members; 0 = none.
int teamOf(const Universe& u, int player);
// True when a = b, or when some team lists both among its valid members.
bool sameTeam(const Universe& u, int a, int b);
// True when a = b; for b = 99 (the Federation) true exactly when the current player is
// no enemy of the Federation (at most 1000 Federation fighters destroyed, and not the
// Cabal); otherwise as sameTeam.
bool isFriendly(const Universe& u, int currentPlayer, int a, int b);
// The current player's standing with the Federation, as isFriendly uses it.
bool isFederationEnemy(const Universe& u, int player);

// "nobody" for 0 and for codes outside 1..99 and 101..130; the team's name for 101..130;
// otherwise the player's alias. Names are capitalised as the console shows names.
std::string ownerName(const Universe& u, int ownerCode);

// Asks the caller for a player: a number (1..100; any other number gives 0), or a part
// of an alias, offered player by player with " (Y/N) ? " until one is taken with "Y".
// An empty line gives 0; no match prints "NOT FOUND" and gives 0.
int findUser(DoorConsole& console, const Universe& u);

}  // namespace vx
