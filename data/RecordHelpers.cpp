// Record helpers shared by every game rule.
#include "data/RecordHelpers.h"

#include <cstdio>

#include "door/DoorConsole.h"
#include "door/TextUtil.h"

namespace vx {

namespace {

// Keeps the last two digits, so 1991 gives "91" and 7 gives "07". A C++ remainder takes the sign
// of the dividend, so a negative one is raised by 100: -1 becomes 99.
std::string twoDigits(int v) {
  v %= 100;
  if (v < 0) v += 100;
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

bool listsMember(const TeamRecord& t, int player) {
  // The scan stops at the valid count, so a number left in a later slot does not make its player a
  // member.
  int n = validMemberCount(t);
  for (int i = 1; i <= n; ++i)
    if (t.members[i] == player) return true;
  return false;
}

// Optional blanks, an optional sign, then one or more digits and nothing else.
bool readsAsNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  return digits > 0 && i == text.size();
}

}  // namespace

std::string dateText(const DateTime& t) { return twoDigits(t.month) + "/" + twoDigits(t.day) + "/" + twoDigits(t.year); }

std::string timeText(const DateTime& t) {
  return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

int ownerOf(int programCode) { return programCode >= 0 ? programCode % 100 : 0; }

int teamOf(const Universe& u, int player) {
  // Counts down so that the highest team wins when two teams list the player.
  for (int t = kMaxTeams; t >= 1; --t)
    if (listsMember(u.teams[t], player)) return t;
  return 0;
}

bool sameTeam(const Universe& u, int a, int b) {
  if (a == b) return true;
  // Looks for one team that lists both; comparing two teamOf results would miss a shared lower
  // team when a player is listed in several.
  for (int t = 1; t <= kMaxTeams; ++t)
    if (listsMember(u.teams[t], a) && listsMember(u.teams[t], b)) return true;
  return false;
}

bool isFederationEnemy(const Universe& u, int player) {
  if (player == kCabal) return true;
  const UserRecord* p = u.userAt(player);
  return p != nullptr && p->fedsDestroyed > 1000;
}

bool isFriendly(const Universe& u, int currentPlayer, int a, int b) {
  if (a == b) return true;
  // Asks about currentPlayer, not about a: whichever other a is passed, the answer is the same.
  if (b == kFederation) return !isFederationEnemy(u, currentPlayer);
  return sameTeam(u, a, b);
}

std::string ownerName(const Universe& u, int ownerCode) {
  if (ownerCode >= 1 && ownerCode <= 99) return properCase(u.users[ownerCode].alias.str());
  if (ownerCode >= 101 && ownerCode <= 100 + kMaxTeams) return properCase(u.teams[ownerCode - 100].name.str());
  return "nobody";
}

int findUser(DoorConsole& console, const Universe& u) {
  std::string line = console.doorReadLine();
  if (line.empty()) return 0;
  line = upperText(line);
  if (readsAsNumber(line)) {
    auto n = parseNumber(line, 1, kMaxPlayers);
    // A number out of range, such as 101, ends here with 0, without an alias search or "NOT
    // FOUND".
    return n ? static_cast<int>(*n) : 0;
  }
  for (int p = 1; p <= kMaxPlayers; ++p) {
    const UserRecord& user = u.users[p];
    // find compares case exactly and line is upper case by now, so lower-case letters in a stored
    // alias do not match.
    if (!user.active || user.alias.str().find(line) == std::string::npos) continue;
    console.doorWrite(ownerName(u, p) + " (Y/N) ? ");
    if (upperText(console.doorReadLine()) == "Y") return p;
  }
  console.doorWriteLine("NOT FOUND");
  return 0;
}

}  // namespace vx
