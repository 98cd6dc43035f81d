/*
 * Runs the team menu, in which each one-letter command works directly on the team table in the
 * universe. A team's members stand in places 1 to memberCount without gaps, and place 1 carries
 * the captain's rights. Creating, joining and quitting keep that order, and the captain's
 * commands, the lists and the team value depend on it. The commands find the current player's team
 * through teamOf, so a player must leave one team before creating or joining another. daysOnTeam
 * links them too: creating and joining reset it, and quitting tests it.
 */
#include "comms/Teams.h"

#include <string>
#include <string_view>

#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/CombatCommon.h"
#include "game/MainLoop.h"
#include "game/Values.h"

namespace vx {
namespace {

constexpr int kHeadingColour = 11;
constexpr int kPromptColour = 14;
constexpr int kAnswerColour = 15;
constexpr int kExplainColour = 2;
constexpr int kRefusalColour = 12;
constexpr int kValueColour = 3;
constexpr int kMemberColour = 11;
// The letters after which stacked input is kept. "?" is not among them, so asking for help
// discards it. A new command needs its letter here as well as in the switch of teamMenu.
constexpr const char* kTeamLetters = "CJLMNPTQZ";

// Returns void, so that a void command can refuse and leave in one statement.
void refuse(DoorConsole& d, std::string_view text) {
  d.doorSetColor(kRefusalColour);
  d.doorWriteLine(text);
  normalColour(d);
}

std::string padLeft(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string padRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void showHelp(DoorConsole& d) {
  LinkScreen screen(d, kTeamHelpScreen);
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Help>");
  d.doorSetColor(kAnswerColour);
  d.doorWriteLine();
  for (const char* line : {"[C] Create a team", "[J] Join a team", "[L] List active teams", "[M] List team members",
                           "[N] Rename your team", "[P] Change team password", "[T] Team value",
                           "[Q] Quit team menu", "[Z] Quit your team"})
    d.doorWriteLine(line);
  normalColour(d);
}

std::string readTeamField(DoorConsole& d, std::string_view prompt, int length) {
  d.doorSetColor(kExplainColour);
  d.doorWrite(prompt);
  return d.doorReadField(length, true);
}

void createTeam(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  Universe& u = ctx.universe;
  const int me = ctx.session.currentPlayer;
  if (teamOf(u, me) != 0) return refuse(d, "You are already on a team!");
  int slot = 0;
  // Counting down without stopping leaves the lowest free number: with teams 2 and 5 free, slot
  // becomes 5 and then 2. It stays 0 when every team has members.
  for (int t = kMaxTeams; t >= 1; --t)
    if (u.teams[t].memberCount == 0) slot = t;
  if (slot == 0) return refuse(d, "There is no room for another team!");
  // Starts the waiting time that quitTeam checks.
  ctx.player().daysOnTeam = 0;
  TeamRecord& team = u.teams[slot];
  team.name.set(readTeamField(d, "Enter a name for your team : ", kTeamNameLength));
  // Stored in upper case, the form in which teamPasswordMatches compares it.
  team.password.set(upperText(readTeamField(d, "Please enter an 8-character password : ", kTeamPasswordLength)));
  d.doorSetColor(kRefusalColour);
  d.doorWriteLine("Team created!");
  normalColour(d);
  // Set after both prompts, so the slot does not count as in use while the name and password are
  // still being typed.
  team.memberCount = 1;
  team.members[1] = static_cast<int16_t>(me);
  // Clears whatever an earlier team may have left in the other places.
  for (int i = 2; i <= kMaxTeamMembers; ++i) team.members[i] = 0;
  logLine(ctx.files, "    " + ownerName(u, me) + " created the " + team.name.str());
}

void joinTeam(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  Universe& u = ctx.universe;
  const int me = ctx.session.currentPlayer;
  if (teamOf(u, me) != 0) return refuse(d, "You are already on a team!");
  d.doorWrite("Join which team number ? ");
  const int number = d.doorReadWord();
  // Must come before the table is indexed, since the number is whatever the player typed.
  if (!Universe::isTeam(number)) {
    d.doorWriteLine("Invalid team number!");
    return;
  }
  TeamRecord& team = u.teams[number];
  // Keeps the increment below within the member places.
  if (team.memberCount >= kMaxTeamMembers) return refuse(d, "That team is full!");
  ctx.player().daysOnTeam = 0;
  const std::string typed = upperText(readTeamField(d, "Please enter team password : ", kTeamPasswordLength));
  d.doorSetColor(kRefusalColour);
  if (!teamPasswordMatches(team, typed)) {
    d.doorWriteLine("Incorrect password!");
  } else {
    logLine(ctx.files, "    " + ownerName(u, me) + " joined the " + team.name.str());
    d.doorWriteLine("You are now a member of " + team.name.str());
    // Counted up first because the places start at 1: the newcomer to a team of three goes to
    // place 4, behind the others, and the captain stays in place 1.
    ++team.memberCount;
    team.members[team.memberCount] = static_cast<int16_t>(me);
  }
  normalColour(d);
}

// The captain's commands: the team, or nothing after the refusal.
TeamRecord* captainsTeam(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const int me = ctx.session.currentPlayer;
  const int t = teamOf(ctx.universe, me);
  if (t == 0) {
    refuse(d, "You are not on a team");
    return nullptr;
  }
  TeamRecord& team = ctx.universe.teams[t];
  if (team.members[1] != me) {
    refuse(d, "You are not team captain!");
    return nullptr;
  }
  // Points into the universe's own table, so a new name or password takes effect without being
  // copied back.
  return &team;
}

void renameTeam(GameContext& ctx) {
  TeamRecord* team = captainsTeam(ctx);
  if (!team) return;
  DoorConsole& d = ctx.door;
  const std::string name = readTeamField(d, "Enter new team name : ", kTeamNameLength);
  normalColour(d);
  // Logged before the change, while the record still holds the old name.
  logLine(ctx.files, "    " + ownerName(ctx.universe, ctx.session.currentPlayer) + " renamed the " + team->name.str() +
                         " to the " + name);
  team->name.set(name);
}

void changePassword(GameContext& ctx) {
  TeamRecord* team = captainsTeam(ctx);
  if (!team) return;
  DoorConsole& d = ctx.door;
  team->password.set(upperText(readTeamField(d, "Enter new password : ", kTeamPasswordLength)));
  normalColour(d);
}

void listTeams(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const Universe& u = ctx.universe;
  for (int t = 1; t <= kMaxTeams; ++t) {
    const TeamRecord& team = u.teams[t];
    if (team.memberCount == 0) continue;
    d.doorSetColor(kAnswerColour);
    d.doorWrite(decimalText(t) + ". ");
    d.doorSetColor(kExplainColour);
    d.doorWrite(team.name.str() + ":    ");
    d.doorSetColor(kMemberColour);
    // Loops to validMemberCount rather than the raw memberCount, and passes over an entry for
    // which userAt finds no user, so one bad entry does not end the list.
    for (int i = 1; i <= validMemberCount(team); ++i)
      if (const UserRecord* member = u.userAt(team.members[i])) d.doorWrite(member->alias.str() + "    ");
    normalColour(d);
    d.doorWriteLine();
  }
}

void listMembers(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const Universe& u = ctx.universe;
  const int t = teamOf(u, ctx.session.currentPlayer);
  if (t == 0) return refuse(d, "You are not on a team!");
  d.doorSetColor(kAnswerColour);
  const TeamRecord& team = u.teams[t];
  for (int i = 1; i <= validMemberCount(team); ++i)
    if (const UserRecord* member = u.userAt(team.members[i])) d.doorWriteLine(member->alias.str());
  normalColour(d);
}

void quitTeam(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  Universe& u = ctx.universe;
  const int me = ctx.session.currentPlayer;
  const int t = teamOf(u, me);
  if (t == 0) {
    d.doorWriteLine("You are not on a team!");
    return;
  }
  TeamRecord& team = u.teams[t];
  const int count = validMemberCount(team);
  // The wait applies only while others remain on the team; a sole member may leave at once.
  if (count > 1 && ctx.player().daysOnTeam < 1) {
    d.doorSetColor(kRefusalColour);
    d.doorWriteLine("Sorry, but it will take one day to process the necessary paperwork to remove");
    d.doorWriteLine("you from your team.");
    normalColour(d);
    return;
  }
  logLine(ctx.files, "    " + ownerName(u, me) + " quit the " + team.name.str());
  // Finds his place, which decides who moves. With members 7, 12 and 30, if 7 quits, at is 1 and
  // the list becomes 12, 30, 30; the last place is then cleared and the count drops to 2, which
  // makes 12 the captain.
  int at = 1;
  while (at <= count && team.members[at] != me) ++at;
  // The members after him move up; a departing captain is followed by the next member.
  for (int i = at; i < count; ++i) team.members[i] = team.members[i + 1];
  team.members[count] = 0;
  // When the last member leaves this becomes 0, which is how createTeam recognises a free slot.
  team.memberCount = static_cast<uint8_t>(count - 1);
}

}  // namespace

bool teamPasswordMatches(const TeamRecord& team, std::string_view typed) {
  const std::string wanted = upperText(typed);
  // Testing one side for emptiness is enough, since the other must equal it.
  return !wanted.empty() && wanted == upperText(team.password.str());
}

void showTeamValue(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const Universe& u = ctx.universe;
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Team Value>");
  const int t = teamOf(u, ctx.session.currentPlayer);
  if (t == 0) return refuse(d, "You are not on a team!");
  const std::array<Real, 101> values = allPlayerValues(u, ctx.files);
  Real total(0);
  // Adds up callers by teamOf, the same sum that rankTeams makes, so the total agrees with the
  // team rankings. The rows below come from the member list instead.
  for (int p = 1; p <= kMaxCallers; ++p)
    if (teamOf(u, p) == t) total += values[static_cast<size_t>(p)];
  const TeamRecord& team = u.teams[t];
  d.doorSetColor(kValueColour);
  for (int i = 1; i <= validMemberCount(team); ++i) {
    const int member = team.members[i];
    // The check keeps a bad member number from indexing outside the values; such a member is shown
    // with a value of 0.
    const Real value = Universe::isPlayer(member) ? values[static_cast<size_t>(member)] : Real(0);
    // A team worth nothing gives every member a share of 0.
    const Real share = total.isZero() ? Real(0) : value / total * Real(100);
    // The name is cut to 23 characters and padded to 25, so two spaces always separate it from the
    // value. Shares are rounded one by one and need not add up to 100: three equal members show
    // 33% each.
    d.doorWriteLine(padRight(ownerName(u, member).substr(0, 23), 25) + padLeft(d.realText(value.toDouble()), 10) + "  " +
                    padLeft(decimalText(share.round()), 3) + "%");
  }
  d.doorSetColor(kExplainColour);
  d.doorWriteLine(std::string(40, '-'));
  d.doorSetColor(kAnswerColour);
  d.doorWriteLine(padRight("Total: ", 25) + padLeft(d.realText(total.toDouble()), 10));
  normalColour(d);
}

void teamMenu(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  // Lives until the function returns, so the menu code covers every command run from the loop.
  MenuScope menu(d, kTeamMenuCode);
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Team menu>");
  normalColour(d);
  for (;;) {
    d.doorWriteLine();
    d.doorSetColor(kPromptColour);
    d.doorWrite("Team menu (?=help) ? ");
    d.doorSetColor(kAnswerColour);
    const std::string reply = upperText(d.doorReadLine());
    normalColour(d);
    if (reply == "?") showHelp(d);
    // The empty reply needs its own test, because find reports an empty string as found at
    // position 0.
    if (reply.empty() || std::string_view(kTeamLetters).find(reply) == std::string_view::npos) discardStackedInput(d);
    // Longer replies run no command, even when they begin with a valid letter.
    if (reply.size() != 1) continue;
    switch (reply[0]) {
      case 'T': showTeamValue(ctx); break;
      case 'C': createTeam(ctx); break;
      case 'J': joinTeam(ctx); break;
      case 'N': renameTeam(ctx); break;
      case 'P': changePassword(ctx); break;
      case 'L': listTeams(ctx); break;
      case 'M': listMembers(ctx); break;
      case 'Z': quitTeam(ctx); break;
      // The one return in the loop; every other reply leads back to the prompt.
      case 'Q': return;
      default: break;
    }
  }
}

}  // namespace vx
