/*
 * Turns sector records into the coloured text a player sees, for their own sector and for the
 * sectors its warps lead to. Both go through one block routine; the view passed down decides which
 * device defeats cloaks and which warp line is written. Cloaked planets and starbases are tested
 * against a fresh random draw, so two displays of the same sector can differ. The current sector
 * also gets a slot in a 30-entry session cache, which picks its link screen.
 */
#include "game/SectorDisplay.h"

#include <algorithm>

#include "combat/Devices.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/MainLoop.h"

namespace vx {
namespace {

constexpr int kSectorColour = 12;
constexpr int kMinesColour = 9;
constexpr int kPlanetColour = 7;
constexpr int kPortColour = 2;
constexpr int kShipsHeadColour = 7;
constexpr int kShipsColour = 11;
constexpr int kFightersColour = 12;
constexpr int kWarpsColour = 2;
constexpr int kHeadingColour = 11;
constexpr int kRefusalColour = 12;
constexpr int kScanFrameColour = 9;
constexpr int kFirstCacheScreen = 110;  // link screens 110..139 hold the cache slots
constexpr int kScanFrameLine = 1;
constexpr int kSensorsSystem = 3;
constexpr int kMostCloak = 95;

void normalColour(GameContext& ctx) { ctx.door.doorSetColor(ctx.door.state().defaultFore); }

std::string num(int64_t v) { return decimalText(v); }

// Each cloak adds 10 percent up to a ceiling of 95: 3 cloaks give 30, 10 give 95 instead of 100,
// so some chance of being seen remains. The product is taken in 64 bits so that a huge count
// cannot overflow before the cap.
int cloakPercent(int cloaks) { return static_cast<int>(std::min<int64_t>(int64_t{cloaks} * 10, kMostCloak)); }

// True when a thing hidden by cloak (-1: not hidden) is seen: r = random(0..99) is drawn
// whether it is needed or not.
bool seenThrough(GameContext& ctx, int cloak) {
  // Drawing before the test keeps the random sequence independent of whether the viewer sees
  // through cloaks. With cloak 30 the draws 31 to 99 reveal the thing, 69 in 100; with 95 only 96
  // to 99 do.
  const int r = ctx.random.range(0, 99);
  return cloak < 0 || cloak < r;
}

bool friendlyOwner(GameContext& ctx, int owner) {
  const int me = ctx.session.currentPlayer;
  return owner == me || sameTeam(ctx.universe, owner, me);
}

// The current-sector display sees with the AntiCloaking Device, a neighbour's block with
// the Anticloak sensor.
enum class View { current, neighbour };

bool seesCloaked(GameContext& ctx, View view) {
  return hasWorkingDevice(ctx.player(), view == View::current ? kAntiCloakingDevice : kAnticloakSensor);
}

void showMines(GameContext& ctx, const SectorRecord& s) {
  if (s.mines == 0) return;
  ctx.door.doorSetColor(kMinesColour);
  ctx.door.doorWrite("Mines: " + num(s.mines) + " set to ");
  const std::string text = mineProgramText(ctx.universe, s.mineProgram);
  if (!text.empty()) ctx.door.doorWriteLine(text);
}

void showPlanet(GameContext& ctx, const SectorRecord& s, View view) {
  if (s.planet == 0) return;
  const PlanetRecord* planet = ctx.universe.planetAt(s.planet);
  if (!planet) return;  // not a planet number: nothing to show
  int cloak = cloakPercent(planet->cloaks);
  // The -1 only switches off the chance. The line below still quotes the percentage from the
  // record, so a friend sees the planet and also how well it is hidden.
  if (seesCloaked(ctx, view) || friendlyOwner(ctx, ownerOf(planet->defenseProgram))) cloak = -1;
  if (!seenThrough(ctx, cloak)) return;
  ctx.door.doorSetColor(kPlanetColour);
  std::string line = "Planet: " + planet->name.str();
  if (planet->cloaks > 0) line += " (Cloaked " + num(cloakPercent(planet->cloaks)) + "%)";
  ctx.door.doorWriteLine(line);
}

void showPort(GameContext& ctx, const SectorRecord& s, View view) {
  DoorConsole& d = ctx.door;
  d.doorSetColor(kPortColour);
  if (s.port == 0) {
    d.doorWriteLine("Port: None");
    return;
  }
  if (s.port >= 1 && s.port <= 4999) {
    // A port beyond the port file shows as no port.
    const auto port = portOf(s, ctx.files.portCount());
    if (!port) {
      d.doorWriteLine("Port: None");
      return;
    }
    const PortRecord p = ctx.files.readPort(*port);
    d.doorWriteLine("Port: " + p.name.str() + ", " + std::string(portClassText(p.class_)));
    return;
  }
  if (s.port > kStarbasePortBase) {
    const auto number = starbaseOf(s);
    if (!number) {  // above 200: no starbase, so no port
      d.doorWriteLine("Port: None");
      return;
    }
    const StarbaseRecord b = ctx.files.readStarbase(*number);
    // Two figures are kept apart: shownCloak is what the label prints, 0 while the cloak is off,
    // and cloak is what the draw is tested against, -1 for friends, for viewers with the right
    // device and while the cloak is off.
    const int shownCloak = b.cloakActive ? cloakPercent(b.cloaks) : 0;
    int cloak = cloakPercent(b.cloaks);
    if (friendlyOwner(ctx, b.owner) || seesCloaked(ctx, view) || !b.cloakActive) cloak = -1;
    if (!seenThrough(ctx, cloak)) return;
    std::string line = "Starbase: " + b.name.str() + ", " + std::string(portClassText(b.class_));
    if (shownCloak >= 1) line += " (Cloaked " + num(shownCloak) + "%)";
    d.doorWriteLine(line);
  }
  // 5000..10000 (and a damaged negative number) show nothing.
}

void showShips(GameContext& ctx, int sector, View view) {
  const Universe& u = ctx.universe;
  const int me = ctx.session.currentPlayer;
  const bool seesCloak = seesCloaked(ctx, view);
  bool any = false;
  for (int n = 1; n <= kMaxPlayers; ++n) {
    const UserRecord& other = u.users[n];
    if (n == me || other.active == 0 || other.sector != sector) continue;
    // Ships with a working cloak are hidden outright, not by chance, and team mates get no
    // exception here, unlike with planets and starbases.
    if (!seesCloak && hasWorkingDevice(other, kCloakingDevice)) continue;
    if (!any) {
      ctx.door.doorSetColor(kShipsHeadColour);
      ctx.door.doorWriteLine("Other Ships:");
      ctx.door.doorSetColor(kShipsColour);
      any = true;
    }
    const int64_t fighters = int64_t{other.fighters} + holoFighters(other);  // never wraps
    ctx.door.doorWriteLine("     " + ownerName(u, n) + " with " + num(fighters) + " fighters");
  }
}

void showFighters(GameContext& ctx, const SectorRecord& s) {
  const int owner = ownerOf(s.fighterProgram);
  if (s.fighters == 0 || owner == 0) return;
  ctx.door.doorSetColor(kFightersColour);
  std::string line = "Fighters in Sector: " + num(s.fighters) + " (Belong to ";
  line += owner == ctx.session.currentPlayer ? "You)" : ownerName(ctx.universe, owner) + " )";
  ctx.door.doorWriteLine(line);
}

void showCurrentWarps(GameContext& ctx, const SectorRecord* s) {
  DoorConsole& d = ctx.door;
  d.doorSetColor(kWarpsColour);
  d.doorWrite("Warps lead to: ");
  bool any = false;
  for (int k = 1; k <= 8 && s; ++k) {
    const int w = ctx.universe.warpTarget(*s, k);  // a warp to no sector is skipped
    if (w == 0) continue;
    d.doorWrite((planetMarker(ctx, w, true) ? "*" : "") + num(w) + ", ");
    any = true;
  }
  // Each number was written with a comma and a space after it, so two backspaces and two blanks
  // wipe out the last pair. With no warp written, this would eat the end of the heading instead.
  if (any) d.doorWrite("\b\b  ");
  d.doorWriteLine();
}

void showNeighbourWarps(GameContext& ctx, const SectorRecord* s) {
  DoorConsole& d = ctx.door;
  d.doorSetColor(kWarpsColour);
  std::string line = "Warps lead to: " + num(s ? ctx.universe.warpTarget(*s, 1) : 0);
  for (int k = 2; k <= 8 && s; ++k) {
    const int w = ctx.universe.warpTarget(*s, k);
    if (w == 0) continue;
    line += planetMarker(ctx, w, false) ? ", *" : ", ";
    line += num(w);
  }
  d.doorWriteLine(line);
  d.doorWriteLine();
}

void showSectorBlock(GameContext& ctx, int sector, View view) {
  DoorConsole& d = ctx.door;
  // A number without a sector record still gets its heading and a warp line; both warp routines
  // accept the null pointer and skip their loops.
  const SectorRecord* s = ctx.universe.sectorAt(sector);
  d.doorSetColor(kSectorColour);
  d.doorWriteLine("Sector: " + num(sector));
  if (s) {
    showMines(ctx, *s);
    showPlanet(ctx, *s, view);
    showPort(ctx, *s, view);
    showShips(ctx, sector, view);
    showFighters(ctx, *s);
  }
  if (view == View::current) {
    showCurrentWarps(ctx, s);
  } else {
    showNeighbourWarps(ctx, s);
  }
  normalColour(ctx);
}

}  // namespace

// The band of a hundred picks the text and the remainder names the player: 105 spares player 5,
// while 407 and 507 both give player #7. Bands start at 1, so 200 still belongs to the second one.
std::string mineProgramText(const Universe& u, int code) {
  if (code >= 1 && code <= 100) return "Attack all but " + ownerName(u, ownerOf(code)) + " and team";
  if (code >= 101 && code <= 200) return "Attack all planet landings except player/team for " + ownerName(u, code - 100);
  if (code >= 201 && code <= 300) return "Attack Cabal";
  if (code >= 301 && code <= 400) return "Disabled";
  if (code >= 401 && code <= 500) return "Attack only player #" + num(code - 400);
  if (code >= 501 && code <= 600) return "Attack only player #" + num(code - 500);
  if (code >= 601 && code <= 700) return "Attack Anything!";
  return {};
}

int displayCacheSlot(GameSession& session, uint16_t sector) {
  int slot = 0;
  for (int i = 0; i < 30; ++i) {
    if (session.displayCache[static_cast<size_t>(i)] == sector) {
      slot = i + 1;
    } else {
      // Every entry but the match ages on each call, so a sector shown repeatedly grows young
      // compared with the rest although its own age is not reset.
      ++session.displayCacheAge[static_cast<size_t>(i)];
    }
  }
  if (slot != 0) return slot;
  // Reached only on a miss, after all 30 ages have grown. The strict comparison leaves ties to the
  // lowest slot.
  int oldest = 0;
  for (int i = 1; i < 30; ++i)
    if (session.displayCacheAge[static_cast<size_t>(i)] > session.displayCacheAge[static_cast<size_t>(oldest)]) oldest = i;
  session.displayCacheAge[static_cast<size_t>(oldest)] = 1;
  session.displayCache[static_cast<size_t>(oldest)] = sector;
  return oldest + 1;
}

void showCurrentSector(GameContext& ctx) {
  const int slot = displayCacheSlot(ctx.session, ctx.session.currentSector);
  // Slot 1 becomes screen 110 and slot 30 becomes 139. The object lives to the end of the
  // function, so the whole block is written within its lifetime.
  LinkScreen screen(ctx.door, kFirstCacheScreen - 1 + slot);
  showSectorBlock(ctx, ctx.session.currentSector, View::current);
}

void showNeighbour(GameContext& ctx, int sector) { showSectorBlock(ctx, sector, View::neighbour); }

// Without the Autodetect or a planet it returns before any draw, so random numbers are spent only
// on warps that lead to a planet. The answer is itself a matter of chance: call it once per
// printed number, as a second call may disagree.
bool planetMarker(GameContext& ctx, int sector, bool anticloakSensor) {
  const UserRecord& me = ctx.player();
  if (!hasWorkingDevice(me, kPlanetaryAutodetect)) return false;
  const SectorRecord* s = ctx.universe.sectorAt(sector);
  if (!s || s->planet == 0) return false;
  const PlanetRecord* planet = ctx.universe.planetAt(s->planet);
  if (!planet) return false;
  int cloak = cloakPercent(planet->cloaks);
  if ((anticloakSensor && hasWorkingDevice(me, kAnticloakSensor)) || friendlyOwner(ctx, ownerOf(planet->defenseProgram)))
    cloak = -1;
  return seenThrough(ctx, cloak);
}

void sensorScan(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Scan>");
  normalColour(ctx);
  if (ctx.player().systemDamage[kSensorsSystem] != 0) {
    d.doorSetColor(kRefusalColour);
    d.doorWriteLine("Sensors damaged.... Please see Damage Control from more information....");
    normalColour(ctx);
    return;
  }
  d.doorWriteLine();
  d.doorSetColor(kScanFrameColour);
  d.doorWriteLineNumbered(kScanFrameLine, "[-------------------------------------]");
  if (const SectorRecord* s = ctx.universe.sectorAt(ctx.session.currentSector)) {
    for (int k = 1; k <= 8; ++k) {
      const int w = ctx.universe.warpTarget(*s, k);
      if (w != 0) showNeighbour(ctx, w);
    }
  }
  d.doorSetColor(kScanFrameColour);
  d.doorWriteLineNumbered(kScanFrameLine, "[-------------------------------------]");
  normalColour(ctx);
}

}  // namespace vx
