/*
 * Moves fighters and mines between the player's ship and the current sector, and sets the code
 * that tells who owns them and how they act. Both commands change the sector and player records
 * directly, so each step stands once made, even if a later answer is refused. Fighters are first
 * picked up and then put back in the number asked for, while mines are added to the field or taken
 * back whole. Foreign fighters end the command; foreign mines may first be set off against the
 * ship, with the losses counted in the session's shared volley state.
 */
#include "game/Forces.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/CombatCommon.h"
#include "game/Hazards.h"
#include "game/MainLoop.h"
#include "game/Movement.h"

namespace vx {
namespace {

constexpr uint8_t kFightersMenu = 8;
constexpr uint8_t kMinesMenu = 9;
// Applies to a sector and to a ship alike, and must stay within 65,535 because both counts are
// stored as uint16_t.
constexpr int kMaxMines = 64000;
constexpr int kLawSectors = 10;  // sectors 1..10 hold no player forces

std::string num(int64_t v) { return decimalText(v); }

// "1".."4": the program code it sets for the player (owner + 0, 100, 200, 300); 0 else.
int programChoice(const std::string& reply, int player) {
  // A reply of another length or character gives 0, which the callers take as no choice. For
  // player 7, "3" gives 7 + 100 * 2 = 207, which forceProgramText reads back as mode 2.
  if (reply.size() != 1 || reply[0] < '1' || reply[0] > '4') return 0;
  return player + 100 * (reply[0] - '1');
}

// Another owner's mines going off one by one against the player. False: the ship did
// not come through (saved by the emergency warp or destroyed) and the command ends.
bool forceDetonate(GameContext& ctx, SectorRecord& s) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  const int me = ctx.session.currentPlayer;
  const std::string name = playerName(ctx, me);
  logLine(ctx.files, "    " + name + " hit mines!");
  VolleyState& v = ctx.session.volley;
  // The session shares these totals, so what an earlier volley left must go before this one is
  // added up.
  v.fightersLost = 0;
  v.holdsLost = 0;
  // A ship without fighters meets the first mine with one, so it is not destroyed
  // without being hit.
  if (p.fighters <= 0) p.fighters = 1;
  // The short form is chosen once, from the counts before the first hit: 26 mines against 10,001
  // fighters use it, 25 mines do not. It then lasts for the whole volley, however few fighters
  // remain.
  if (s.mines > 25 && p.fighters > 10000) {
    v.compact = true;
    d.doorSetColor(12);
    d.doorWriteLineNumbered(81, "You are hitting mines! Each \".\" represents one mine hit!");
  }
  d.doorSetColor(12);
  while (p.fighters > 0 && s.mines > 0) {
    // The mine is used up before its hit is worked out, so the loop cannot run for more rounds
    // than there were mines.
    --s.mines;
    mineHit(ctx);
  }
  // If the ship gives out first, the remaining mines keep their owner and program.
  if (s.mines == 0) s.mineProgram = 0;
  const std::string total = num(v.fightersLost) + " fighters and " + num(v.holdsLost) + " holds!";
  logLine(ctx.files, "    Lost a total of " + total);
  lineEndIfNotFirstColumn(d);
  d.doorSetColor(4);
  d.doorWriteLine("You lost a total of " + total);
  // Switched off again because other volleys print by the same flag.
  v.compact = false;
  normalColour(d);
  trimCargo(p);
  // With fighters left, the loop can only have stopped for lack of mines, so true also tells
  // minesCommand that the field is empty.
  if (p.fighters > 0) return true;
  if (emergencyWarp(ctx, me)) return false;
  logLine(ctx.files, "    " + name + " was destroyed!");
  d.doorWriteLine("Your ship has been destroyed.");
  d.doorWriteLine("You may start again tomorrow with a new ship.");
  playerNews(ctx, me, "You were destroyed by mines in sector " + num(ctx.session.currentSector));
  playerDeath(ctx, me);
  return false;
}

}  // namespace

// Taking 1 off before dividing keeps player 100 in the first group: code 100 gives mode 0 and
// player 100, while 101 gives mode 1 and player 1. Codes 401 and 501 read the same, and 601 to 700
// reach the default.
std::string forceProgramText(int code) {
  if (code < 1 || code > 700) return "";
  const int mode = (code - 1) / 100;
  const std::string who = num(code - 100 * mode);
  switch (mode) {
    case 0: return "<Attack all but self/team for player #" + who + ">";
    case 1: return "<Attack all planet landings except player/team for player #" + who + ">";
    case 2: return "<Attack Cabal>";
    case 3: return "<Disabled>";
    case 4:
    case 5: return "<Attack only player #" + who + ">";
    default: return "<Attack Anything!>";
  }
}

void fightersCommand(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kFightersMenu);
  d.doorSetColor(11);
  d.doorWriteLineNumbered(5, "<Take/Leave fighters>");
  normalColour(d);
  d.doorWriteLine();
  SectorRecord* s = ctx.universe.sectorAt(ctx.session.currentSector);
  if (s == nullptr) return;
  UserRecord& p = ctx.player();
  const int me = ctx.session.currentPlayer;

  // Empty and ownerless stacks are cleared away.
  if (s->fighters <= 0 || ownerOf(s->fighterProgram) == 0) {
    // Done before the owner test below, so that an ownerless stack does not count as somebody
    // else's and end the command.
    s->fighterProgram = 0;
    s->fighters = 0;
  }
  if (s->fighters > 0 && ownerOf(s->fighterProgram) != me) {
    discardStackedInput(d);
    d.doorSetColor(12);
    d.doorWriteLine("Somebody else already has fighters here!");
    normalColour(d);
    return;
  }

  // Everything comes aboard; what would pass the ship's 32-bit count stays behind.
  const int64_t aboard = std::min<int64_t>(s->fighters, int64_t{INT32_MAX} - std::max<int32_t>(p.fighters, 0));
  // With 2,147,483,000 aboard and 1,000 in the sector there is room for 647, so 353 stay behind. A
  // negative ship count is taken as 0.
  p.fighters = static_cast<int32_t>(std::max<int32_t>(p.fighters, 0) + aboard);
  s->fighters = static_cast<int32_t>(s->fighters - aboard);
  const int32_t leftBehind = s->fighters;

  d.doorSetColor(2);
  d.doorWriteLine("You have [" + num(p.fighters) + "] fighters. How many do you want");
  d.doorWrite("to defend this sector? ");
  d.doorSetColor(15);
  // A negative answer counts as 0, which means keeping the fighters aboard.
  int64_t n = std::max<int32_t>(readSaturatedLong(d), 0);
  normalColour(d);
  // The fighters have already come aboard, so a refusal here or under the sector law below leaves
  // them on the ship.
  if (n > p.fighters) {
    discardStackedInput(d);
    d.doorWriteLineNumbered(6, "You don't have that many fighters!");
    return;
  }
  // An answer of 0 passes this test, so fighters can still be picked up in these sectors.
  if (n > 0 && ctx.session.currentSector <= kLawSectors) {
    discardStackedInput(d);
    d.doorSetColor(12);
    d.doorWriteLineNumbered(7, "Vextrion law prevents anyone except the federation from leaving fighters");
    d.doorWriteLineNumbered(8, "in sectors 1 through 10.");
    normalColour(d);
    return;
  }
  // Keeps the sum with those left behind within 32 bits. The ship is charged this reduced number
  // below, so the excess stays aboard.
  n = std::min<int64_t>(n, int64_t{INT32_MAX} - leftBehind);
  s->fighters = static_cast<int32_t>(leftBehind + n);
  // The bare player number is the first program, so leaving fighters replaces whatever program the
  // stack had before.
  s->fighterProgram = static_cast<int16_t>(s->fighters > 0 ? me : 0);
  if (n <= 0) return;
  p.fighters = static_cast<int32_t>(p.fighters - n);
  d.doorWriteLine(num(s->fighters) + " fighters. Program set to " + forceProgramText(s->fighterProgram));
  for (;;) {
    d.doorWriteNumbered(9, "Fighter command (?=help) ?");
    const std::string reply = d.doorReadLine();
    if (reply == "Q" || reply == "q") break;
    if (reply == "?") {
      LinkScreen screen(d, 5);
      d.doorWriteLine();
      d.doorWriteLine("1 - Set fighters to <Attack all but self/team>");
      d.doorWriteLine("2 - Set fighters to <Attack any planetary landings except self/team>");
      d.doorWriteLine("3 - Set fighters to <Attack cabal>");
      d.doorWriteLine("4 - Set fighters to <Disabled>");
      d.doorWriteLine("Q - Quit");
      d.doorWriteLine();
    } else if (int code = programChoice(reply, me); code != 0) {
      d.doorWriteLineNumbered(10, "Fighter program set");
      // Written to the sector at once; Q only leaves the loop and undoes nothing.
      s->fighterProgram = static_cast<int16_t>(code);
    }
  }
}

void minesCommand(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kMinesMenu);
  d.doorSetColor(11);
  d.doorWriteLineNumbered(11, "<Leave/Program sector mine>");
  SectorRecord* s = ctx.universe.sectorAt(ctx.session.currentSector);
  if (s == nullptr) {
    normalColour(d);
    return;
  }
  UserRecord& p = ctx.player();
  const int me = ctx.session.currentPlayer;

  if (s->mines > 0 && ownerOf(s->mineProgram) != me) {
    discardStackedInput(d);
    std::string reply;
    {
      // The inner braces end the link screen's lifetime before the answer is read.
      LinkScreen screen(d, 6);
      d.doorSetColor(12);
      d.doorWriteLineNumbered(12, "Somebody else has already left sector mines here. If you wish, you may");
      d.doorWriteLineNumbered(13, "force-detonate them in order to make room for your own mines. Force-");
      d.doorWriteLineNumbered(14, "detonation may result in damage to your ship.");
      d.doorSetColor(14);
      d.doorWriteLine();
      d.doorWriteNumbered(15, "Force-Detonate these mines (Y/N) ? ");
    }
    d.doorSetColor(15);
    reply = upperText(d.doorReadLine());
    normalColour(d);
    if (reply != "Y") return;
    if (!forceDetonate(ctx, *s)) return;
  }

  d.doorSetColor(14);
  d.doorWriteLine();
  d.doorWriteNumbered(16, "Drop how many mines ? ");
  d.doorSetColor(15);
  const int n = readSaturatedWord(d);
  d.doorWriteLine();
  // An answer of 0 passes, which lets the owner reach the program menu or T without laying more.
  // The tests run in order, so a count beyond the ship's stock is reported first.
  if (n > p.mines) {
    d.doorSetColor(12);
    d.doorWriteLine("You don't have that many!!");
  } else if (int{s->mines} + n > kMaxMines) {
    // The whole drop is refused rather than cut to fit: 63,990 in the sector plus 20 is 64,010,
    // and nothing is laid.
    d.doorSetColor(12);
    d.doorWriteLineNumbered(17, "A sector can only hold a maximum of 64,000 mines!");
  } else if (ctx.session.currentSector <= kLawSectors) {
    discardStackedInput(d);
    d.doorSetColor(2);
    d.doorWriteLineNumbered(18, "Mines do not operate correctly in sectors 1-10.");
  } else {
    normalColour(d);
    p.mines = static_cast<uint16_t>(p.mines - n);
    s->mines = static_cast<uint16_t>(s->mines + n);
    // Any earlier program is replaced, even when no mines were added: player 7's field set to 307
    // goes back to 7 until a new choice is made.
    s->mineProgram = static_cast<int16_t>(me);
    d.doorWriteLine(num(s->mines) + " mines. Program set to " + forceProgramText(s->mineProgram));
    for (;;) {
      d.doorSetColor(14);
      d.doorWrite("Sector mine command (?=help) ?");
      d.doorSetColor(15);
      const std::string reply = upperText(d.doorReadLine());
      normalColour(d);
      if (reply == "Q") break;
      if (reply == "?") {
        LinkScreen screen(d, 7);
        d.doorSetColor(11);
        d.doorWriteLine("<Help>");
        d.doorSetColor(15);
        d.doorWriteLine();
        d.doorWriteLine("T - Take all sector mines");
        d.doorWriteLine("1 - Set sector mine to <Attack all but self/team>");
        d.doorWriteLine("2 - Set sector mine to <Attack any planetary landings except self/team>");
        d.doorWriteLine("3 - Set sector mine to <Attack cabal>");
        d.doorWriteLine("4 - Set sector mine to <Disabled>");
        d.doorWriteLine("Q - Quit");
        d.doorWriteLine();
        normalColour(d);
      } else if (reply == "T") {
        // Taking is all or nothing; when the sum passes the limit, both counts stay as they are
        // and the prompt returns.
        if (int{p.mines} + s->mines > kMaxMines) {
          d.doorSetColor(12);
          d.doorWriteLine("Your ship can only hold a maximum of 64,000 mines!");
          normalColour(d);
        } else {
          d.doorWriteLine("Taken.");
          p.mines = static_cast<uint16_t>(p.mines + s->mines);
          s->mines = 0;
          s->mineProgram = 0;
          // Nothing is left to program, so the command ends here.
          break;
        }
      } else if (int code = programChoice(reply, me); code != 0) {
        d.doorWriteLine("Mine program set");
        s->mineProgram = static_cast<int16_t>(code);
      }
    }
  }
  // The refusals above leave their own colour set, and this restores the normal one for them.
  normalColour(d);
}

}  // namespace vx
