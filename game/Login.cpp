/*
 * Takes a caller from the user list to the command loop, and handles the ways a ship leaves play
 * and comes back. playGame runs login first because it sets session.currentPlayer, which the news
 * steps read. login finds or creates the record, applies the play window, and then sends a dead
 * ship either to a restart or to the dead player's menu. For a known caller the stored date of the
 * last logon decides both, so it is overwritten only after them. Sanctuary and starbase stays are
 * kept as special sector numbers, which resumePlacement turns back into real sectors.
 */
#include "game/Login.h"

#include <algorithm>
#include <array>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "data/Real48.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/MainLoop.h"
#include "game/Values.h"

namespace vx {
namespace {

constexpr int kExplainColour = 3;
constexpr int kPressReturnColour = 2;
constexpr int kSearchColour = 2;
constexpr int kHeadingColour = 11;
constexpr int kRefusalColour = 12;
constexpr int kPromptColour = 14;
constexpr int kAnswerColour = 15;
constexpr int kNewsHeaderColour = 9;
constexpr int kNewsLogonColour = 2;
constexpr int kNewsColour = 15;
constexpr int kSanctuaryMenu = 7;
constexpr int kSanctuaryRefusalScreen = 8;
constexpr int kFusionCellQuestionLine = 93;
constexpr int32_t kSanctuaryValueLimit = 1000000;
constexpr int kFusionCellLimit = 32767;  // deviceData is a signed 16-bit number on disk

void normalColour(GameContext& ctx) { ctx.door.doorSetColor(ctx.door.state().defaultFore); }

std::string num(int64_t v) { return decimalText(v); }

// A prompt in the prompt colour, the answer read in the answer colour.
std::string ask(GameContext& ctx, std::string_view prompt, int colour = kPromptColour) {
  // The default colour is in force again on return, so callers can write plain text straight after
  // a question.
  ctx.door.doorSetColor(colour);
  ctx.door.doorWrite(prompt);
  ctx.door.doorSetColor(kAnswerColour);
  std::string reply = ctx.door.doorReadLine();
  normalColour(ctx);
  return reply;
}

void pressReturn(GameContext& ctx) {
  ctx.door.doorWriteLine();
  ctx.door.doorSetColor(kPressReturnColour);
  ctx.door.doorWrite("PRESS RETURN");
  ctx.door.doorReadLine();
  normalColour(ctx);
}

uint8_t clockByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Holds are an unsigned 16-bit count: 70,000 becomes 65,535 here, where a bare cast would wrap it
// to 4,464.
uint16_t holdsValue(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535)); }

// Clears everything a new or restarted ship starts without.
void clearShip(UserRecord& p) {
  // Holds, fighters, credits, turns, lottery tickets and sector are not touched, so the caller
  // must set them. timesDied is left alone too: createPlayer zeroes it, while restartShip has to
  // keep it because the penalty grows with it.
  p.cargoEqp = p.cargoOre = p.cargoOrg = 0;
  p.mines = 0;
  p.pulsarBombs = p.daysOnTeam = p.genesisDevices = p.plasmaDevices = p.transportPasses = 0;
  p.fedsDestroyed = p.cabalDestroyed = 0;
  p.minutesUsed = 0;
  p.creditAccount = 0;
  p.shares.fill(0);
  p.deviceType.fill(0);
  p.deviceData.fill(0);
  p.deviceDamage.fill(0);
  p.systemDamage.fill(0);
}

void startWindowNow(GameContext& ctx, UserRecord& p) {
  // Only the time of day is stored. playWindowLimits relies on the date of the last logon to
  // notice that a window belongs to another day.
  const DateTime now = ctx.clock.now();
  p.windowHour = clockByte(now.hour);
  p.windowMinute = clockByte(now.minute);
}

// ---- creating a player ------------------------------------------------------------

void showNewPlayerWelcome(GameContext& ctx, const std::string& name) {
  DoorConsole& d = ctx.door;
  d.doorSetColor(kExplainColour);
  d.doorWriteLine();
  d.doorWriteLine("   Welcome to the world of Vextrion, " + name + ". The");
  d.doorWriteLine("Intervextrion Traders Guild extends its greetings and best wishes");
  d.doorWriteLine("for your success. Although the Galaxy is a bit dangerous with the war");
  d.doorWriteLine("going on right now, if you play your cards right, you should be able");
  d.doorWriteLine("to survive and prosper. ");
  d.doorWriteLine("   Your ship has been created and placed in the Federations home");
  d.doorWriteLine("base sector, #1. Your Vextrion Instructional Manual (VXIM)");
  d.doorWriteLine("has been placed linked into your On-Board Computer System and is");
  d.doorWriteLine("accessable with the \"Z\" command. It is our suggestion that you");
  d.doorWriteLine("immediately review all of the material contained in the VXIM before");
  d.doorWriteLine("you explore to deep. It's a dangerous universe out there.");
  d.doorWriteLine("   Alpha Centauri has been generous to give you 10 FREE LOTTERY");
  d.doorWriteLine("TICKETS which will be drawn in the daily lottery.");
  pressReturn(ctx);
}

// Asks until the caller settles on a name nobody else has.
std::string chooseAlias(GameContext& ctx, int record, const std::string& realName) {
  for (;;) {
    std::string alias;
    const std::string wants = ask(ctx, "Would you like to use an alias? ");
    // Only the first letter counts, so "yes" works here; an empty or different answer falls back
    // to the real name.
    if (!wants.empty() && (wants[0] == 'Y' || wants[0] == 'y')) {
      ctx.door.doorSetColor(kPromptColour);
      ctx.door.doorWrite("What would you like your alias to be? (20 chars max) ?");
      ctx.door.doorSetColor(kAnswerColour);
      alias = trimText(upperText(ctx.door.doorReadField(20, true)));
      normalColour(ctx);
    } else {
      // The real name is cut to the same 20 characters that the alias field allows.
      alias = trimText(std::string_view(realName).substr(0, std::min<size_t>(realName.size(), 20)));
    }
    const std::string correct = ask(ctx, "Your name in the game will be " + properCase(alias) + ". Correct? ");
    // Unlike the first question, this one takes nothing but a single Y in either case; "yes"
    // starts the questions over.
    if (upperText(correct) != "Y") continue;
    // A name in use also goes back to the first question, without a message. The player's own
    // record is left out of the check, since it already holds the real name and would otherwise
    // refuse it as an alias.
    if (nameIsTaken(ctx.universe, alias, record)) continue;
    return alias;
  }
}

void createPlayer(GameContext& ctx, const std::string& callerName) {
  Universe& u = ctx.universe;
  int record = 0;
  // Takes the lowest free record among the callers' slots; the loop ends as soon as record is set.
  for (int n = 1; n <= kMaxCallers && record == 0; ++n)
    if (u.users[n].active == 0) record = n;
  if (record == 0) {
    ctx.door.doorSetColor(kRefusalColour);
    ctx.door.doorWriteLine("The users file is full. Sorry. Try again some other day.");
    normalColour(ctx);
    // The code below counts on doorExit not returning, since record is still 0 here and stands for
    // no player.
    ctx.door.doorExit(0);
  }
  UserRecord& p = u.users[record];
  // login looks callers up by this name, so it must be stored in the same form that login builds.
  // chooseAlias is also given the stored text rather than the caller's original string.
  p.realName.set(callerName);
  const std::string alias = chooseAlias(ctx, record, p.realName.str());
  p.alias.set(alias);

  const GeneralRecord& g = u.general;
  p.active = 1;
  // The starting values come from the general record, so a changed setting applies to the next
  // ship created or restarted, not to ships already flying.
  p.holds = holdsValue(g.startingHolds);
  p.fighters = g.startingFighters;
  p.credits = g.startingCredits;
  p.turnsLeft = g.turnsPerDay;
  clearShip(p);
  p.lotteryTickets = 10;
  p.timesDied = 0;
  p.sector = 1;
  startWindowNow(ctx, p);
  // The session has to point at the new record before returning, because login goes on with
  // ctx.player().
  ctx.session.currentPlayer = record;
  ctx.session.currentSector = 1;
  showNewPlayerWelcome(ctx, properCase(alias));
}

// ---- the second chance ------------------------------------------------------------

void restartShip(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  d.doorSetColor(kExplainColour);
  d.doorWriteLine();
  d.doorWriteLine("The Traders Guild is most upset with your loss of your ship.");
  // A damaged count below 1 is taken as a first death.
  if (p.timesDied < 1) p.timesDied = 1;
  // A first death keeps the full starting equipment. A fifth gives a penalty of 52 and a factor of
  // 0.48, so 1,000 starting credits become 480.
  Real factor = 1;
  if (p.timesDied == 1) {
    d.doorWriteLine("They will agree to give you a second chance with no penalty, but");
    d.doorWriteLine("should you die again, the Traders Guild will not be as forgiving.");
  } else {
    const int penalty = restartPenalty(p.timesDied);
    d.doorWriteLine("Due to the fact that investment in a trader who has a recurring");
    d.doorWriteLine("habit of death is not profitable to the traders guild, we have");
    d.doorWriteLine("decided to issue a " + num(penalty) + "% penalty on your starting equipment.");
    d.doorWriteLine("THE TRADERS GUILD WILL NOT PERMIT FAILURE!");
    factor = Real(100 - penalty) / Real(100);
  }
  // The factor stays within 0..1 whatever the count held.
  if (factor < Real(0)) factor = 0;
  if (factor > Real(1)) factor = 1;
  pressReturn(ctx);

  const GeneralRecord& g = ctx.universe.general;
  p.active = 1;
  // Each product is rounded and then limited to the width of its field. With 20 starting holds and
  // a penalty of 43 the result is 20 * 0.57 = 11.4, stored as 11.
  p.holds = holdsValue((Real(g.startingHolds) * factor).round());
  p.fighters = saturateToInt32((Real(g.startingFighters) * factor).round());
  p.credits = saturateToInt32((Real(g.startingCredits) * factor).round());
  clearShip(p);
  p.lotteryTickets = 0;
  // Turns are not reduced by the penalty; a restarted ship gets the full daily number.
  p.turnsLeft = g.turnsPerDay;
  p.sector = 1;
  startWindowNow(ctx, p);
  // login copied the dead sector into the session before calling this, so the session must be
  // moved along with the record.
  ctx.session.currentSector = 1;
}

// ---- the time rules ----------------------------------------------------------------

void playWindowLimits(GameContext& ctx, const std::string& today) {
  const int maxSession = ctx.session.maxSession;
  const int waitTime = ctx.session.waitTime;
  // A zero in either setting switches the whole rule off, including its notice.
  if (maxSession == 0 || waitTime == 0) return;
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  d.doorWriteLine("This system allows you to play for up to " + num(maxSession) + " minutes, then you");
  d.doorWriteLine("must wait " + num(waitTime) + " minutes before you may play for another " + num(maxSession) +
                  " minutes.");
  const DateTime now = ctx.clock.now();
  // Minutes between two times of day, without the date: a window begun at 10:00 and checked at
  // 11:30 gives 90, and one begun before midnight can give a negative number.
  const int elapsed = (now.hour * 60 + now.minute) - (p.windowHour * 60 + p.windowMinute);
  // A new window opens on another date, or once strictly more than the waiting time has passed
  // since the old one began. With a wait of 120 and a start at 10:00, a call at 12:00 still falls
  // in the old window and one at 12:01 opens a new one.
  if (p.lastDateOn.str() != today || (elapsed >= 0 && elapsed > waitTime)) {
    p.minutesUsed = 0;
    p.windowHour = clockByte(now.hour);
    p.windowMinute = clockByte(now.minute);
  }
  // minutesUsed is only read and reset here; a call in the same window carries on with what the
  // earlier ones left.
  const int remaining = maxSession - p.minutesUsed;
  if (remaining <= 0) {
    // The wait runs from the start of the window, not from the last logoff: 50 minutes into a wait
    // of 120, the caller is told 70.
    d.doorWriteLine("You do not have any time left. You may call back in " + num(waitTime - elapsed) + " minutes.");
    d.doorExit(0);
  }
  const int left = d.doorMinutesLeft();
  if (remaining < left) {
    DoorState& s = d.state();
    // The allowance is only ever cut, by the difference between the two limits. With 60 minutes
    // left on the door and 45 in the window it falls by 15; if the door's own limit is the shorter
    // one, it stays as it is.
    s.minutesAllowed = static_cast<int16_t>(std::clamp(s.minutesAllowed - (left - remaining), -32768, 32767));
  }
}

// ---- the dead player's menu ---------------------------------------------------------

// Its entries come with the message board, the newspaper and the rankings; until then
// a letter of the menu answers nothing.
struct DeadMenuEntry {
  char letter;
  // A pointer to a member of CommsHooks rather than a hook itself, so the table can be constant
  // while the hook is looked up in the session when the key is pressed.
  CommsHooks::Hook CommsHooks::*run;
};
// The entries live in the communication library, reached through the session's hooks
// (an entry whose hook is not installed does nothing).
constexpr std::array<DeadMenuEntry, 5> kDeadMenu{{
    {'L', &CommsHooks::rankPlayersPlain},  // rank players
    {'N', &CommsHooks::newspaperPlain},    // newspaper
    {'R', &CommsHooks::readMail},          // read mail
    {'S', &CommsHooks::sendMessage},       // send message
    {'U', &CommsHooks::universeReport},    // universe specs
}};

}  // namespace

// ---- public operations -----------------------------------------------------------------

std::string trimText(std::string_view text) {
  // Strips spaces only; tabs and other blanks stay. Text made up of spaces comes back empty,
  // because both loops stop where first meets last.
  size_t first = 0, last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return std::string(text.substr(first, last - first));
}

bool nameIsTaken(const Universe& u, std::string_view alias, int own) {
  // Upper-casing both sides makes the comparison ignore case. Aliases and real names are both
  // checked, over all players and not just callers, so nobody can pass under another's real name
  // or the name of a computer-run power.
  const std::string wanted = upperText(alias);
  for (int n = 1; n <= kMaxPlayers; ++n) {
    if (n == own) continue;
    const UserRecord& r = u.users[n];
    if (upperText(r.alias.str()) == wanted || upperText(r.realName.str()) == wanted) return true;
  }
  return false;
}

int restartPenalty(int timesDied) {
  // Also keeps the division below away from zero.
  const int n = std::max(timesDied, 1);
  // The penalty climbs towards 65 without passing it: 0 for one death, 43 for three (0.65 * 66.67
  // = 43.3), 49 for four (48.75) and 52 for five.
  const Real penalty = Real::fromDouble(0.65) * (Real(100) - Real(100) / Real(n));
  return static_cast<int>(std::clamp<int64_t>(penalty.round(), 0, 100));
}

void login(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  Universe& u = ctx.universe;
  d.doorClearScreen();
  d.doorSetColor(kSearchColour);
  d.doorWriteLine("Standby. Searching user list........");
  d.doorWriteLine();

  // First and last name joined by one space; the match below is exact, including case.
  const std::string callerName = d.state().userFirstName + " " + d.state().userLastName;
  // Only callers' records: a board user named like a computer-run power never plays it.
  int found = 0;
  for (int n = 1; n <= kMaxCallers; ++n)
    if (u.users[n].realName.str() == callerName) found = n;
  const std::string today = dateText(ctx.clock);
  if (found != 0) {
    ctx.session.currentPlayer = found;
    d.doorSetColor(kHeadingColour);
    d.doorWriteLine("Welcome, " + ownerName(u, found));
    normalColour(ctx);
  } else {
    d.doorSetColor(kHeadingColour);
    d.doorWriteLine("Couldn't find your user record. Assuming you are a new player.");
    normalColour(ctx);
    createPlayer(ctx, callerName);
    // A new record gets today's date at once, so the window check below does not take it for one
    // from an earlier day.
    ctx.player().lastDateOn.set(today);
  }
  UserRecord& p = ctx.player();
  ctx.session.currentSector = p.sector;

  if (d.doorMinutesLeft() < 1) {
    d.doorWriteLine("Sorry, but you are out of time for today. Please call back tomorrow.");
    d.doorExit(0);
  }
  // Must come before lastDateOn is updated below, because it compares that date with today to
  // decide whether a new window opens.
  playWindowLimits(ctx, today);

  if (p.sector == kDeadSector) {
    // The date is that of the last logon, not of the death. A player destroyed while away since
    // yesterday gets a new ship at once; one who has already logged on today has to wait.
    if (p.lastDateOn.str() != today) {
      restartShip(ctx);
    } else {
      d.doorSetColor(kExplainColour);
      d.doorWriteLine();
      d.doorWriteLine("You appear to be quite dead. I suggest calling back tomorrow.");
      d.doorWriteLine("However, you may still preform a few tasks.");
      d.doorWriteLine();
      normalColour(ctx);
      deadPlayerMenu(ctx);
      // A dead player never goes past this point into the game: leaving the menu ends the session.
      d.doorExit(0);
    }
  }
  d.doorWriteLine();
  // Neither the window check nor the restart test works once this is written, so it stays behind
  // both.
  p.lastDateOn.set(today);
  logLine(ctx.files, ownerName(u, ctx.session.currentPlayer) + " logged on.");
}

void playGame(GameContext& ctx) {
  login(ctx);
  if (ctx.session.comms.loginMail) ctx.session.comms.loginMail(ctx);
  showPlayerNews(ctx, false);
  const DateTime now = ctx.clock.now();
  // Written after showPlayerNews, so the line is still unread when this session begins and appears
  // at the next logon instead.
  newsLine(ctx.files, ctx.session.currentPlayer, "You logged on " + dateText(now) + " " + timeText(now));
  ctx.door.doorSetColor(kPromptColour);
  ctx.door.doorWriteLine();
  commandLoop(ctx);
}

void deadPlayerMenu(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  for (;;) {
    const std::string reply = upperText(ask(ctx, "You are dead: command (?=Help) ? "));
    if (reply == "Q") return;
    if (reply == "?") {
      d.doorSetColor(kHeadingColour);
      d.doorWriteLine("<Help>");
      normalColour(ctx);
      for (const char* line : {"[L] Rank players", "[N] Newspaper", "[Q] Quit/Logoff", "[R] Read mail",
                               "[S] Send message", "[U] Universe Specs"})
        d.doorWriteLine(line);
      continue;
    }
    bool known = false;
    for (const DeadMenuEntry& e : kDeadMenu) {
      // The length is tested first, so an empty reply never has its first character read.
      if (reply.size() != 1 || reply[0] != e.letter) continue;
      // Set even when the hook is not installed: the letter counts as a valid command and the
      // input stacked behind it is kept.
      known = true;
      if (const CommsHooks::Hook& run = ctx.session.comms.*e.run; run) run(ctx);
    }
    // After an unknown command the rest of a stacked line is dropped, so its remaining parts are
    // not taken as further answers.
    if (!known) discardStackedInput(d);
  }
}

void showPlayerNews(GameContext& ctx, bool showAll) {
  DoorConsole& d = ctx.door;
  const int me = ctx.session.currentPlayer;
  d.doorWriteLine();
  d.doorSetColor(kNewsHeaderColour);
  d.doorWriteLine("What happened to you since your last logon: ");
  d.doorSetColor(kNewsColour);
  bool shown = false;
  RecordFile<UserNewsRecord>& news = ctx.files.news;
  if (!news.isOpen()) ctx.files.openNews();
  // Record 0 is the file's header, never news. Only unread records (players 1..96) are
  // marked read, so a record read before never grows past its reader's number + 100.
  const int count = news.count();
  // With a count of 5, records 1 to 4 are read. The range test on the player number keeps other
  // numbers from matching or marking anything.
  for (int n = 1; n < count && me >= 1 && me <= kMaxCallers; ++n) {
    UserNewsRecord r = news.read(n);
    const bool unread = r.player == me;
    // For player 7, unread records carry 7 and read ones 107; the latter are shown only when
    // showAll is set.
    if (!unread && !(showAll && r.player == me + 100)) continue;
    const std::string text = r.text.str();
    // Matches the line that playGame writes at each logon, which sets the sessions apart in the
    // list.
    if (text.starts_with("You logged")) {
      d.doorSetColor(kNewsLogonColour);
      d.doorWriteLine(text);
    } else {
      d.doorSetColor(kNewsColour);
      d.doorWriteLine("  " + text);
    }
    shown = true;
    // Records shown again through showAll are not rewritten, or their number would rise by another
    // 100.
    if (unread) {
      r.player = static_cast<int16_t>(me + 100);
      news.write(n, r);
    }
  }
  if (!shown) d.doorWriteLine("Nothing");
  d.doorWriteLine();
  normalColour(ctx);
}

void resumePlacement(GameContext& ctx) {
  Universe& u = ctx.universe;
  const uint16_t at = ctx.session.currentSector;
  if (at == kSanctuarySector) {
    uint16_t to = 1;
    // Leaving sanctuary puts the ship in the lowest-numbered sector whose port is 9, or in sector
    // 1 if there is none.
    for (int s = 1; s <= u.numSectors; ++s) {
      if (u.sectors[static_cast<size_t>(s)].port == 9) {
        to = static_cast<uint16_t>(s);
        break;
      }
    }
    ctx.session.currentSector = to;
    return;
  }
  // Numbers above kStarbasePortBase mean a ship inside a starbase, and the excess is the
  // starbase's number. The sector holding that starbase carries the same value in its port field,
  // which is what the search looks for.
  if (at > kStarbasePortBase && at < 11000) {
    uint16_t to = 1;
    bool found = false;
    const bool starbase = at - kStarbasePortBase <= kMaxStarbases;  // above 200 there is none
    // Searches from the highest sector down, the opposite of the sanctuary case. An impossible
    // starbase number skips the loop and leaves sector 1.
    for (int s = u.numSectors; s >= 1 && starbase; --s) {
      if (u.sectors[static_cast<size_t>(s)].port == static_cast<int16_t>(at)) {
        to = static_cast<uint16_t>(s);
        found = true;
        break;
      }
    }
    ctx.session.currentSector = to;
    // The sector is set first, so the maintenance hook runs with the ship already placed. A
    // starbase that no sector holds has nothing to maintain and is passed over.
    if (found && ctx.session.holdings.starbaseMaintenance) ctx.session.holdings.starbaseMaintenance(ctx);
    return;
  }
  // A sector number that is no sector of this universe (a damaged record) would leave
  // the ship nowhere: it starts again from Earth's sector.
  if (!u.isSector(at)) ctx.session.currentSector = 1;
}

void sanctuaryLogoff(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kSanctuaryMenu);
  const int me = ctx.session.currentPlayer;
  const int team = teamOf(ctx.universe, me);
  // Either value alone is enough to refuse. Team 0 means no team, so its value is not asked for.
  const bool tooRich = playerValue(ctx.universe, ctx.files, me) > Real(kSanctuaryValueLimit) ||
                       (team != 0 && teamValue(ctx.universe, ctx.files, team) > Real(kSanctuaryValueLimit));
  if (tooRich) {
    LinkScreen screen(d, kSanctuaryRefusalScreen);
    d.doorSetColor(kRefusalColour);
    d.doorWriteLine("Sanctuary is only available to players whose value is rated at less");
    d.doorWriteLine("than 1,000,000 points and whose team value is rated at less than");
    d.doorWriteLine("1,000,000 points. You application for sanctuary has been turned");
    d.doorWriteLine("down.");
    normalColour(ctx);
    return;
  }
  if (upperText(ask(ctx, "Log off in sanctuary (Y/N) ? ", kExplainColour)) == "Y") {
    // The session and the record are both moved so that they agree, and the next login copies the
    // record's number back into the session for resumePlacement to resolve. The session is ended
    // by a flag, so control returns normally to the caller.
    ctx.session.currentSector = kSanctuarySector;
    ctx.player().sector = kSanctuarySector;
    ctx.session.endRequested = true;
  }
}

void bankExcessTurns(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  if (p.turnsLeft <= 0) return;
  int cell = 0;
  // A damaged cell is passed over; of several working ones, the one in the highest slot is used.
  for (int slot = 1; slot <= kDeviceSlots; ++slot)
    if (p.deviceType[slot] == kFusionCell && p.deviceDamage[slot] == 0) cell = slot;
  if (cell == 0) return;
  d.doorWriteNumbered(kFusionCellQuestionLine, "Do you wish to place your excess turns in your fusion cell (Y/N) ? ");
  d.doorSetColor(kAnswerColour);
  const std::string reply = upperText(d.doorReadLine());
  normalColour(ctx);
  if (reply != "Y") return;
  d.doorWriteLine("Done.");
  // The cell holds what fits up to 32767; the rest stays with the ship.
  const int stored = static_cast<int16_t>(p.deviceData[cell]);
  const int room = std::max(0, kFusionCellLimit - std::max(0, stored));
  // With 32,700 stored and 100 turns left there is room for 67: the cell ends at 32,767 and the
  // ship keeps 33.
  const int moved = std::min<int>(room, p.turnsLeft);
  p.deviceData[cell] = static_cast<uint16_t>(std::max(0, stored) + moved);
  p.turnsLeft = static_cast<int16_t>(p.turnsLeft - moved);
}

}  // namespace vx
