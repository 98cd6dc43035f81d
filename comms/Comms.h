// The communication library's entry points for the game: the hooks of GameSession
// filled with the message board, newspaper, rankings, universe report and team menu.
#pragma once
#include "game/GameContext.h"

namespace vx {

CommsHooks commsHooks();
inline void installCommsHooks(GameSession& session) { session.comms = commsHooks(); }

}  // namespace vx
