// Teams: the main-menu team menu (create, join, rename, change password, list, members,
// quit) and the team value, on the in-memory team table. A team is in use while its
// memberCount is not 0; member 1 is its captain.
#pragma once
#include <string_view>

#include "data/Records.h"
#include "game/GameContext.h"

namespace vx {

inline constexpr uint8_t kTeamMenuCode = 19;
inline constexpr int kTeamHelpScreen = 84;
inline constexpr int kTeamNameLength = 30;
inline constexpr int kTeamPasswordLength = 8;

// The password typed to join, against the team's: compared in upper case. An empty
// password never matches, so a slot that was never used cannot be joined.
bool teamPasswordMatches(const TeamRecord& team, std::string_view typed);

// The team menu (main-menu command T), until "Q".
void teamMenu(GameContext& ctx);
// "<Team Value>": each member's value and share, and the team's total.
void showTeamValue(GameContext& ctx);

}  // namespace vx
