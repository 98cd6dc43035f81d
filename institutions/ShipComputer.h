// The ship computer, main-menu command C: reports on the universe and the player's
// holdings, the message board and rankings, and the settings of this visit (the five
// sectors route finding avoids, the reports on docking and landing, colour and
// hexadecimal numbers).
#pragma once
#include <string>

#include "game/GameContext.h"

namespace vx {

// The menu; refused while the ship computer is damaged.
void computerMenu(GameContext& ctx);

// Reads a port: a number as typed (leading blanks allowed), or a part of a name offered
// port by port with " (Y/N) ? " until one is taken. An empty line, or a name search
// without a "Y" ("NOT FOUND"), gives 0. A number is returned as typed (the caller checks
// it against the ports there are).
long findPort(GameContext& ctx);

// The single commands, as the menu runs them.
void sectorFinder(GameContext& ctx);
void setPreferences(GameContext& ctx);
void completePortReport(GameContext& ctx);
void portInformation(GameContext& ctx);
void findForces(GameContext& ctx);
void findClosestPort(GameContext& ctx);
void hallOfFame(GameContext& ctx);
void sectorInfo(GameContext& ctx);
void warpMap(GameContext& ctx);
void planetStatus(GameContext& ctx);
void teamPlanetStatus(GameContext& ctx);
void setExcludes(GameContext& ctx);
void listTeamStarbases(GameContext& ctx);

// The text the player types to switch the hexadecimal mode in the preferences: "4", or
// for the caller TALEN MORVIK a number 4..93 drawn anew each time.
std::string hexItemNumber(GameContext& ctx);

// Puts the menu behind main-menu command C.
void installShipComputerHooks(GameSession& session);

}  // namespace vx
