// The message board: four-line messages in MESSAGES.VX to everybody (0), to one player
// (1..100) or to a team (100 + team), written, replied to and read; and the new mail
// shown at login, which counts each showing in the message's readFlag.
#pragma once
#include "data/Records.h"
#include "data/Tables.h"
#include "game/GameContext.h"

namespace vx {

inline constexpr int kMessageLines = 4;
inline constexpr int kMessageLineLength = 72;  // characters typed per line

// True when the message is for the player: to him, or to his team.
bool isAddressedTo(const Universe& u, const MessageRecord& m, int player);

// Asks for a part of an alias or team name (empty: everybody, at once) and offers each
// matching active player, then each matching team in use, until one is taken with "Y".
// 0 (everybody, after "NOT FOUND") when none is taken; else a player or 100 + team.
int findRecipient(GameContext& ctx);

// "<Send Message>": recipient, up to four lines, and the question before it is sent.
void sendMessage(GameContext& ctx);
// "<Send Reply>" to player r: keys typed ahead on the line are dropped first.
void replyMessage(GameContext& ctx, int recipient);
// "<Read Mail>": every message to everybody, to the player or his team, and his own.
void readMail(GameContext& ctx);
// The new mail at login: messages to everybody, to the player or his team, each
// counted as shown in the file before it is shown. Silent when there is none.
void loginMail(GameContext& ctx);

}  // namespace vx
