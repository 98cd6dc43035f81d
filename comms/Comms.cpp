/*
 * Builds the table of callbacks through which the game session reaches the communication screens.
 * Each entry passes the context on to one function.
 */
#include "comms/Comms.h"

#include "comms/Messages.h"
#include "comms/Newspaper.h"
#include "comms/Rankings.h"
#include "comms/Teams.h"
#include "comms/UniverseReport.h"

namespace vx {

CommsHooks commsHooks() {
  CommsHooks h;
  h.loginMail = [](GameContext& ctx) { loginMail(ctx); };
  h.teamMenu = [](GameContext& ctx) { teamMenu(ctx); };
  h.sendMessage = [](GameContext& ctx) { sendMessage(ctx); };
  h.readMail = [](GameContext& ctx) { readMail(ctx); };
  // The newspaper and the rankings fill two hooks each, because a hook takes only the context and
  // the board set must be fixed here.
  h.newspaper = [](GameContext& ctx) { showNewspaper(ctx, BoardSet::Full); };
  h.newspaperPlain = [](GameContext& ctx) { showNewspaper(ctx, BoardSet::Plain); };
  h.rankPlayers = [](GameContext& ctx) { rankPlayers(ctx, BoardSet::Full); };
  h.rankPlayersPlain = [](GameContext& ctx) { rankPlayers(ctx, BoardSet::Plain); };
  h.universeReport = [](GameContext& ctx) { universeReport(ctx); };
  return h;
}

}  // namespace vx
