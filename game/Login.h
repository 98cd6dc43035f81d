// Turning the caller into a player: finding or creating the user record, the daily and
// play-window time rules, the second chance of a destroyed ship, the player's news; and
// the player's ways out of the game: sanctuary, banking turns in a fusion cell, and the
// resumption of a ship that logged off in sanctuary or inside a starbase.
#pragma once
#include <string>
#include <string_view>

#include "data/Tables.h"
#include "game/GameContext.h"

namespace vx {

// Finds or creates the caller's player and applies the time rules. Leaves the current
// player and sector set, or ends the program (users file full, out of time, play window
// used up, ship destroyed earlier today).
void login(GameContext& ctx);

// The whole hand-over to play after the title menu's "P": login, the player's news,
// the "You logged on" news line, then the command loop.
void playGame(GameContext& ctx);

// True when any record 1..100 other than own (in use or not) has this alias or real
// name, compared without regard to case.
bool nameIsTaken(const Universe& u, std::string_view alias, int own);

// The text without leading and trailing blanks.
std::string trimText(std::string_view text);

// The penalty in percent for a ship restarted after its n-th death (n >= 2), figured in
// 6-byte reals: round(0.65 x (100 - 100 / n)). 2 -> 32, 3 -> 43, 4 -> 49, 10 -> 58.
int restartPenalty(int timesDied);

// The player's news: unread records (and with showAll those read before), marked read.
void showPlayerNews(GameContext& ctx, bool showAll);

// Where a ship that logged off in sanctuary or in a starbase reappears; run once when
// the command loop starts.
void resumePlacement(GameContext& ctx);

// The sanctuary port's offer to log off (port 9).
void sanctuaryLogoff(GameContext& ctx);

// Offers to store the turns left in the working fusion cell.
void bankExcessTurns(GameContext& ctx);

// The menu a player whose ship was destroyed today still has.
void deadPlayerMenu(GameContext& ctx);

}  // namespace vx
