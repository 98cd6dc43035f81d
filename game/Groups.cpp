/*
 * Sends some of the ship's fighters along the shortest route to a sector, and reports and fights
 * what they meet on the way. battleGroupCommand checks the order, takes the fighters off the ship
 * and calls groupVisit for each sector after the first; survivors rejoin the ship at the end. A
 * visit reports places, then meets fighters, mines and ships in that order, all lowering one
 * shared group count until it reaches 0. Losses are written straight into the sector and player
 * records. The destination answer also passes through hiddenGrants, which compares it with numbers
 * from the control file.
 */
#include "game/Groups.h"

#include <algorithm>
#include <string>

#include "combat/Devices.h"
#include "combat/Engagement.h"
#include "data/AuxFiles.h"
#include "data/Real48.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/Autopilot.h"
#include "game/CombatCommon.h"
#include "game/Hazards.h"
#include "game/MainLoop.h"
#include "game/Movement.h"
#include "game/Route.h"

namespace vx {
namespace {

constexpr uint8_t kGroupMenu = 12;
constexpr int kHeadingColour = 11;
constexpr int kTextColour = 2;
constexpr int kAnswerColour = 15;
constexpr int kRefusalColour = 12;
constexpr int kComputingColour = 9;
constexpr int kRouteColour = 11;
constexpr int kPromptColour = 14;
constexpr int kOutOfTurnsColour = 4;
constexpr int kReportColour = 15;
constexpr int kEnemyColour = 12;
constexpr int kBattleGroupSystem = 4;
constexpr int kMostCloak = 95;
constexpr int kAnticloakStep = 25;
constexpr int kMostAnticloak = 90;
constexpr int kMinesThatGoOff = 150;  // a smaller group slips through a mine field
constexpr int kMostPortNumber = 4999;

std::string num(int64_t v) { return decimalText(v); }

void normalColour(GameContext& ctx) { ctx.door.doorSetColor(ctx.door.state().defaultFore); }

// Looks at the team alone. Starbases and planets use this test, while fighters and mines use
// friendlyForce, which also weighs the player's standing with the Federation.
bool friendlyOwner(GameContext& ctx, int owner) { return sameTeam(ctx.universe, owner, ctx.session.currentPlayer); }

// Forces the group leaves alone: the player's, the team's, and the Federation's while
// the player is no enemy of the Federation.
bool friendlyForce(GameContext& ctx, int owner) {
  const int me = ctx.session.currentPlayer;
  return isFriendly(ctx.universe, me, me, owner);
}

// Each cloak counts 10 percent up to the cap: 3 give 30, and 10 or more give 95. The bonus is left
// out because this is the figure shown to the player.
int cloakPercent(int64_t cloaks) { return static_cast<int>(std::clamp<int64_t>(cloaks * 10, 0, kMostCloak)); }

// A cloaked thing the group may pass unseen: -1 is never hidden; the draw is made only
// for a cloak that can hide.
bool seen(GameContext& ctx, int cloak) { return cloak < 0 || cloak < ctx.random.range(0, 99); }

// Damaged devices add nothing. Two working ones give 50; four would give 100 and are held at 90.
int anticloakBonus(const UserRecord& p) {
  int bonus = 0;
  for (int s = 1; s <= kDeviceSlots; ++s)
    if (p.deviceType[s] == kBGroupACloak && p.deviceDamage[s] == 0) bonus += kAnticloakStep;
  return std::min(bonus, kMostAnticloak);
}

// The "Sector n -=- " line, written once before the first thing the group reports there.
class VisitHeader {
 public:
  VisitHeader(GameContext& ctx, int sector) : ctx_(ctx), sector_(sector) {}
  // Called before each report line; only the first call writes. A sector where nothing is noticed
  // therefore prints no heading at all.
  void show() {
    if (shown_) return;
    shown_ = true;
    ctx_.door.doorSetColor(kReportColour);
    ctx_.door.doorWriteLine("Sector " + num(sector_) + " -=- ");
  }

 private:
  GameContext& ctx_;
  int sector_;
  bool shown_ = false;
};

void news(GameContext& ctx, int owner, const std::string& text) {
  if (owner >= 1) newsLine(ctx.files, owner, text);  // nobody (owner 0) gets no news
}

void reportPlaces(GameContext& ctx, const SectorRecord& s, VisitHeader& header, int bonus) {
  DoorConsole& d = ctx.door;
  if (s.port >= 1 && s.port <= kMostPortNumber) {
    // A port number that portOf cannot place in the port file is passed over without a message.
    if (const auto port = portOf(s, ctx.files.portCount())) {
      const PortRecord p = ctx.files.readPort(*port);
      header.show();
      d.doorWriteLine("    Port: " + p.name.str() + ", " + std::string(portClassText(p.class_)) + "   ");
    }
  }
  if (const auto base = starbaseOf(s); base && ctx.files.starbases.isOpen()) {
    const StarbaseRecord b = ctx.files.readStarbase(*base);
    // The bonus comes off the cloak before the draw: 6 cloaks against a bonus of 50 leave 10, and
    // a draw of 10 or less then hides the base. A bonus above the cloak gives 0, not a negative
    // number, since -1 has its own meaning in seen().
    int cloak = static_cast<int>(std::clamp<int64_t>(int64_t{b.cloaks} * 10 - bonus, 0, kMostCloak));
    // Overrides the figure just worked out, so a friendly base, or one with its cloak off, is
    // shown without a draw.
    if (friendlyOwner(ctx, b.owner) || !b.cloakActive) cloak = -1;
    if (seen(ctx, cloak)) {
      header.show();
      std::string line = "    Starbase: " + b.name.str() + ", " + std::string(portClassText(b.class_));
      // Shows the cloak before the bonus, so the base in the example above, once noticed, still
      // reads 60%.
      const int shown = b.cloakActive ? cloakPercent(b.cloaks) : 0;
      if (shown != 0) line += " (Cloaked " + num(shown) + "%)";
      d.doorWriteLine(line);
    }
  }
  if (const PlanetRecord* planet = ctx.universe.planetAt(s.planet)) {
    int cloak = static_cast<int>(std::clamp<int64_t>(int64_t{planet->cloaks} * 10 - bonus, 0, kMostCloak));
    // A planet's side is judged by the owner in its defense program. Unlike a starbase, it has no
    // switch here for its cloak.
    if (friendlyOwner(ctx, ownerOf(planet->defenseProgram))) cloak = -1;
    if (seen(ctx, cloak)) {
      header.show();
      std::string line = "    Planet: " + planet->name.str();
      if (planet->cloaks > 0) line += " (Cloaked " + num(cloakPercent(planet->cloaks)) + "%)";
      d.doorWriteLine(line);
    }
  }
}

// The sector's fighters, when they are not friendly. False when the group is gone.
bool fightDefenseForce(GameContext& ctx, SectorRecord& s, int sector, VisitHeader& header, int32_t& group) {
  // Returns true when there is nothing to fight, so the visit goes on. A scout that meets an
  // unfriendly force is lost every time, because groupEngagement counts at least one loss for the
  // group.
  const int owner = ownerOf(s.fighterProgram);
  if (s.fighters <= 0 || friendlyForce(ctx, owner)) return true;
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  const std::string me = ownerName(ctx.universe, ctx.session.currentPlayer);
  const std::string them = ownerName(ctx.universe, owner);
  header.show();
  logLine(ctx.files, "    " + me + "'s battle group attacked " + them + "'s defense force !");
  d.doorSetColor(kEnemyColour);
  d.doorWriteLine("    " + num(s.fighters) + " fighters belonging to " + them);
  const GroupExchange e = groupEngagement(ctx.random, group, s.fighters);
  // Kills against these two owners also go into the player's running totals, which stop at the
  // 32-bit limit instead of wrapping.
  if (owner == kFederation) p.fedsDestroyed = satAdd32(p.fedsDestroyed, e.killed);
  if (owner == kCabal) p.cabalDestroyed = satAdd32(p.cabalDestroyed, e.killed);
  // groupEngagement caps both results at the strengths passed in, so neither count can go below 0.
  s.fighters -= e.killed;
  group -= e.lost;
  d.doorWriteLine("    Your battle group lost " + num(e.lost) + " ships and destroyed " + num(e.killed) +
                  " enemy ships.");
  news(ctx, owner, me + "'s battle group attacked your defense force in sector #" + num(sector));
  news(ctx, owner, "He lost a total of " + num(e.lost) + " ships and destroyed " + num(e.killed) + " ships.");
  return group > 0;
}

// The sector's mines, when they are not friendly. False when the group is gone.
bool crossMines(GameContext& ctx, SectorRecord& s, int sector, VisitHeader& header, int32_t& group) {
  const int owner = ownerOf(s.mineProgram);
  if (s.mines == 0 || friendlyForce(ctx, owner)) return true;
  DoorConsole& d = ctx.door;
  const std::string me = ownerName(ctx.universe, ctx.session.currentPlayer);
  const std::string them = ownerName(ctx.universe, owner);
  header.show();
  d.doorSetColor(kEnemyColour);
  d.doorWriteLine("    " + num(s.mines) + " mines belonging to " + them);
  // Tested once, before the first hit. A smaller group passes and the mines stay; a larger one
  // worn down below 150 on the way keeps being hit.
  if (group < kMinesThatGoOff) {
    d.doorWriteLine("     They DID NOT go off!");
    return true;
  }
  int64_t total = 0;
  int used = 0;
  while (s.mines > 0 && group > 0) {
    // A hit is at least 300 unless fewer ships remain, so the last one cannot push the group below
    // 0. For example, 800 ships may lose 350, then 420, then the last 30: three mines used and 800
    // lost.
    const int32_t hit = std::min<int32_t>(300 + ctx.random.range(0, 199), group);
    --s.mines;
    ++used;
    d.doorWriteLine("    Mine Hit! " + num(hit) + " ships destroyed!");
    group -= hit;
    total += hit;
  }
  logLine(ctx.files, "    " + me + "'s battle group hit mines belonging to " + them + ".");
  news(ctx, owner, me + "'s battle group hit your mines in sector #" + num(sector));
  news(ctx, owner, "He lost a total of " + num(total) + " fighters and destroyed " + num(used) + " mines.");
  return group > 0;
}

// The ships in the sector that no cloak hides; a group of more than one attacks those
// not on the player's team.
void meetShips(GameContext& ctx, int sector, VisitHeader& header, int32_t& group) {
  DoorConsole& d = ctx.door;
  Universe& u = ctx.universe;
  const int me = ctx.session.currentPlayer;
  const std::string myName = ownerName(u, me);
  for (int n = 1; n <= kMaxPlayers; ++n) {
    UserRecord& other = u.users[n];
    // A working cloaking device hides a ship completely here: there is no draw, and the anticloak
    // bonus plays no part.
    if (n == me || other.active == 0 || other.sector != sector || hasWorkingDevice(other, kCloakingDevice)) continue;
    const std::string name = ownerName(u, n);
    header.show();
    d.doorSetColor(kEnemyColour);
    // The number shown includes holographic fighters, but the fight below uses the real ones, so a
    // ship can look stronger than it is.
    d.doorWriteLine("    " + name + " with " + num(int64_t{other.fighters} + holoFighters(other)) + " fighters!");
    // A scout only looks. A group worn down by earlier ships in this loop to one or none stops
    // attacking as well.
    if (group <= 1 || sameTeam(u, n, me)) continue;
    logLine(ctx.files, "    " + myName + "'s battle group attacked " + name + "!");
    // A ship without fighters goes in as 0, so no exchange is drawn and it moves straight on to
    // the warp test below.
    const GroupExchange e = groupEngagement(ctx.random, group, std::max<int32_t>(other.fighters, 0));
    other.fighters = std::max<int32_t>(other.fighters, 0) - e.killed;
    group -= e.lost;
    d.doorWriteLine("    Your battle group lost " + num(e.lost) + " fighters and destroyed " + num(e.killed) +
                    " enemy fighters.");
    // The warp is tried only once the fighters are gone; a ship it saves is not destroyed and gets
    // no news of the attack.
    if (other.fighters > 0 || emergencyWarp(ctx, n)) continue;
    logLine(ctx.files, "    " + name + " was destroyed !");
    d.doorWriteLine("    You destroyed his ship !");
    playerDeath(ctx, n);
    newsLine(ctx.files, n, myName + "'s battle group attacked your ship in sector #" + num(sector));
    newsLine(ctx.files, n, "You were killed by " + myName + "'s battle group");
  }
}

// Added in 64 bits and then capped, so 65,000 holds plus 1,000 become 65,535 instead of wrapping
// round to a small number.
uint16_t addHolds(uint16_t holds, int64_t more) { return static_cast<uint16_t>(std::min<int64_t>(holds + more, 65535)); }

uint16_t addMines(uint16_t mines, int64_t more) {
  constexpr int64_t kMostMines = 64000;
  // A count already at or over the limit is returned unchanged, not cut down to it; 63,980 plus 50
  // stops at 64,000.
  if (mines >= kMostMines) return mines;
  return static_cast<uint16_t>(std::min<int64_t>(mines + more, kMostMines));
}

}  // namespace

// Neither loss can exceed the strength passed in, and callers subtract the results without
// checking. If either side has nothing, it returns before drawing a random number.
GroupExchange groupEngagement(Random& random, int32_t group, int32_t enemy) {
  GroupExchange e;
  if (group <= 0 || enemy <= 0) return e;
  // Each side counts one lost before the first exchange, and one exchange is always
  // made; from there on it is the common engagement over what is left.
  int64_t lost = 1, killed = 1;
  // The ship already counted on each side is left out of engage(): 100 against 40 is fought as 99
  // against 39, and one is added back to both results. When either side has a single ship, one
  // draw decides which side loses another.
  if (group > 1 && enemy > 1) {
    const Exchange rest = engage(random, int64_t{group} - 1, int64_t{enemy} - 1);
    lost += rest.lost;
    killed += rest.killed;
  } else if (random.range(0, 99) <= 50) {
    ++killed;
  } else {
    ++lost;
  }
  // Needed because the counts can pass a small side: one against one always ends as 1 and 2, or 2
  // and 1, and both are cut to 1, so both ships are gone.
  e.lost = static_cast<int32_t>(std::min<int64_t>(lost, group));
  e.killed = static_cast<int32_t>(std::min<int64_t>(killed, enemy));
  return e;
}

// The arming numbers set flags that last for the session, so they may be given at separate prompts
// and in either order. The tests are independent: one answer can arm and grant in the same call,
// and settings with equal numbers all apply.
void hiddenGrants(GameContext& ctx, uint16_t answer) {
  GameSession& s = ctx.session;
  const GroupGrantNumbers& g = s.groupGrants;
  if (answer == 0) return;  // 0 is how a number is switched off
  if (answer == g.armFirst || answer == g.armFirstAlso) s.hiddenGrantFirst = true;
  if (answer == g.armSecond) s.hiddenGrantSecond = true;
  // Until both flags are set, a grant number has no effect.
  if (!s.hiddenGrantFirst || !s.hiddenGrantSecond) return;
  UserRecord& p = ctx.player();
  if (answer == g.holds) p.holds = addHolds(p.holds, 1000);
  if (answer == g.mines) p.mines = addMines(p.mines, 50);
  if (answer == g.mine) p.mines = addMines(p.mines, 1);
  if (answer == g.fighters) p.fighters = satAdd32(p.fighters, 1000);
  if (answer == g.credits) p.credits = satAdd32(p.credits, 50000);
  if (answer == g.fighters10k) p.fighters = satAdd32(p.fighters, 10000);
  if (answer == g.fighters100k) p.fighters = satAdd32(p.fighters, 100000);
}

// The group count is passed by reference and lowered by each step. The order matters: mines are
// met only by what the fighters left, and ships only by what the mines left. Places are reported
// first, so they are seen even if the group is then lost.
void groupVisit(GameContext& ctx, int sector, int32_t& group) {
  SectorRecord* s = ctx.universe.sectorAt(sector);
  if (s == nullptr || group <= 0) return;
  VisitHeader header(ctx, sector);
  reportPlaces(ctx, *s, header, anticloakBonus(ctx.player()));
  if (!fightDefenseForce(ctx, *s, sector, header, group)) return;
  if (!crossMines(ctx, *s, sector, header, group)) return;
  meetShips(ctx, sector, header, group);
}

void battleGroupCommand(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kGroupMenu);
  d.doorSetColor(kHeadingColour);
  d.doorWriteLineNumbered(33, "<Scout/Battle-Group>");
  UserRecord& p = ctx.player();
  if (p.systemDamage[kBattleGroupSystem] != 0) {
    d.doorSetColor(kRefusalColour);
    d.doorWriteLineNumbered(34, "Battle-Group Computer damaged... Please see Damage Control from more info...");
    normalColour(ctx);
    return;
  }
  d.doorSetColor(kTextColour);
  d.doorWriteLine();
  d.doorWriteNumbered(35, "What sector do you wish to send a battle group to ? ");
  d.doorSetColor(kAnswerColour);
  const uint16_t target = readSaturatedWord(d);
  normalColour(ctx);
  // Runs before the destination is checked, so an answer acts here even if it is then refused as a
  // sector.
  hiddenGrants(ctx, target);
  if (!acceptDestination(ctx, target, false)) {
    normalColour(ctx);
    return;
  }

  const int from = ctx.session.currentSector;
  d.doorWriteLine();
  d.doorSetColor(kComputingColour);
  d.doorWriteLineNumbered(29, "Computing shortest path.");
  d.doorWriteLine();
  // One search gives both forms: the listing shows transporter hops as starbases, the
  // group flies the plain sectors.
  const RouteResult r = findRoute(ctx, from, target);
  if (!r.found()) {
    normalColour(ctx);
    return;
  }
  d.doorSetColor(kTextColour);
  d.doorWriteLine("The shortest path from sector " + num(from) + " to sector " + num(target) + " is:");
  d.doorSetColor(kRouteColour);
  d.doorWriteLine(routeText(r.route));
  d.doorWriteLine();

  d.doorSetColor(kPromptColour);
  d.doorWrite("How many ships do you wish to send (1=scout) ? ");
  d.doorSetColor(kAnswerColour);
  const int32_t ships = readSaturatedLong(d);
  normalColour(ctx);
  // Sending every fighter is allowed. Zero and negative answers count as a change of mind, not as
  // an error.
  if (ships <= 0 || ships > p.fighters) {
    d.doorSetColor(kRefusalColour);
    d.doorWriteLine(ships <= 0 ? "<Abort>" : "Invalid number of ships!");
    normalColour(ctx);
    return;
  }
  if (p.turnsLeft <= 0) {
    d.doorSetColor(kOutOfTurnsColour);
    d.doorWriteLine();
    d.doorWriteLine("You're out of turns!");
    normalColour(ctx);
    return;
  }

  // Reached only after the refusals above, so an abandoned or invalid order does not come this
  // far.
  turnTick(ctx);
  d.doorWriteLine();
  d.doorWriteLine("One turn deducted.");
  d.doorWriteLine();
  d.doorSetColor(kReportColour);
  int32_t group = ships;
  // The ships leave before the first visit and are not counted aboard while it lasts. With 500
  // aboard, sending 200 leaves 300; if 120 survive, the ship ends with 420.
  p.fighters -= group;
  // Index 0 is skipped, so the group's first visit is the second entry of the route. The survivors
  // make no return flight: they rejoin from wherever the route ends, and no sector is visited
  // twice for it.
  for (size_t k = 1; k < r.sectors.size() && group > 0; ++k) groupVisit(ctx, r.sectors[k], group);
  p.fighters = satAdd32(p.fighters, group);
  // Testing for exactly 0 is enough because the fights and the mines cap their losses at the
  // group's size.
  if (group == 0) {
    d.doorSetColor(kRefusalColour);
    d.doorWriteLine("    Your battle group has been destroyed!");
  }
  normalColour(ctx);
}

}  // namespace vx
