// What the message board, the newspaper and the rankings share: the two sets in which
// they are offered. The ship computer, the login and the end of play use the full set
// (link screens, "Standby" link messages, a newspaper that can be stopped); the dead
// player's menu uses the plain set.
#pragma once

namespace vx {

enum class BoardSet { Full, Plain };

}  // namespace vx
