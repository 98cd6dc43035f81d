/*
 * Runs one maintenance day for the three computer powers (Cabal, Federation, Renegades), together
 * with the donation vault, company prices and spy flights. A power's day launches fighters from
 * its planets, gathers its scattered fighters at home, wins back a lost half of that home, then
 * splits the total and sends groups out. sendGroup walks a group along a found route, and visit
 * settles what it meets in each sector. Records of the universe are changed in place, while
 * starbases, vaults and spy reports are read from and written to files. ForcesRun carries the
 * context, report, path finder and group counter, and the session's current player follows the
 * power being moved.
 */
#include "maintenance/Forces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"
#include "data/Save.h"
#include "game/CombatCommon.h"
#include "game/Groups.h"
#include "game/Hazards.h"
#include "game/Movement.h"
#include "game/Values.h"
#include "door/TextUtil.h"

namespace vx {
namespace {

// How often a draw is repeated before a search for a free sector gives up.
constexpr int kMaxPlacementDraws = 100000;

int32_t sat32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
// Adds in 64 bits and limits the result to the 32-bit range, so a huge stack stops growing instead
// of turning negative: 2,000,000,000 plus 500,000,000 gives 2,147,483,647.
int32_t satAdd(int32_t a, int64_t b) { return sat32(static_cast<int64_t>(a) + b); }

void progress(DoorConsole& door, const std::string& text) { door.doorWriteLine(" \xFE " + text); }

std::string num(int64_t v) { return std::to_string(v); }

// A news line for an owner; nobody (0) and the codes of no player get none.
void newsFor(DataFiles& files, int owner, const std::string& text) {
  if (Universe::isPlayer(owner)) newsLine(files, owner, text);
}

// The text padded or cut to the width.
std::string fitted(const std::string& text, size_t width) {
  return maint::padRight(text.substr(0, std::min(text.size(), width)), width);
}

// Changes ASCII letters only. gatedPlanet uses it to compare planet names without regard to case.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A program left on a sector with no fighters does not count as holding it; retreat leaves such
// sectors behind.
bool holdsFighters(const SectorRecord& s, int owner) { return s.fighters > 0 && ownerOf(s.fighterProgram) == owner; }

// The last sector whose planet is n (0: none), for planets 1..500.
std::array<int, kMaxPlanets + 1> planetSectors(const Universe& u) {
  // The index is the planet number, so entry 0 stays unused and a planet lying in no sector keeps
  // the value 0.
  std::array<int, kMaxPlanets + 1> at{};
  for (int s = 1; s <= u.numSectors; ++s) {
    int p = u.sectors[static_cast<size_t>(s)].planet;
    if (p >= 1 && p <= kMaxPlanets) at[static_cast<size_t>(p)] = s;
  }
  return at;
}

// The Cabal's home can change, because relocateHq rewrites cabalHqPlanet, so it is read from the
// general record at each call. The other two powers have fixed planet numbers.
int homePlanet(const Universe& u, int power) {
  if (power == kCabal) return u.general.cabalHqPlanet;
  if (power == kFederation) return 1;
  return kWandererPlanet;
}

std::string powerTitle(int power) {
  return power == kCabal ? "Cabal" : power == kFederation ? "Federation" : "Renegades";
}

// Starts the report table that sendGroup fills and sets the counter back, so the groups of each
// power are numbered from 1.
void groupHeader(ForcesRun& run, int power) {
  run.report.section("Moving " + powerTitle(power) + ":", "GRP  From  To    Ships", "---  ----  ----  ----------");
  run.groupNumber = 0;
}

// The group against a stack of fighters: both updated in place.
void groupBattle(ForcesRun& run, int32_t& group, int32_t& stack) {
  GroupExchange x = groupEngagement(run.ctx.random, group, stack);
  // The losses may exceed what is there, so both sides stop at 0 and no negative count reaches a
  // record.
  group = std::max(0, group - x.lost);
  stack = std::max(0, stack - x.killed);
}

// Single exchanges until one side is spent: the defender loses one with random(0..99)
// at most 50, the group otherwise.
void singleExchanges(Random& random, int32_t& group, int32_t& defender) {
  // The draws 0 to 50 are 51 of 100, so the defender loses slightly more often. When both sides
  // start above zero exactly one of them ends at zero; when either starts at zero nothing happens.
  // Callers therefore raise an empty defender to 1 first, or the group would win without an
  // exchange.
  while (group > 0 && defender > 0) {
    if (random.range(0, 99) <= 50)
      --defender;
    else
      --group;
  }
}

void mineHits(ForcesRun& run, SectorRecord& c, int32_t& group) {
  // A mine is used up by its hit even when fewer fighters are left than it could destroy. A group
  // of 700 with draws of 450 and 400 falls to 250 and then to 0, spending two mines; further mines
  // stay in the sector.
  while (group > 0 && c.mines > 0) {
    --c.mines;
    group -= std::min(group, static_cast<int32_t>(run.ctx.random.range(300, 499)));
  }
}

// ---- planets report and launch ------------------------------------------------------

void launchInto(ForcesRun& run, int power, SectorRecord& s, int32_t launched) {
  // Fighters of the same power are reinforced, and a sector without fighters is taken over along
  // with its program. The owner is compared through ownerOf because the stored program need not
  // equal the power's number.
  if (s.fighters > 0 && ownerOf(s.fighterProgram) == power) {
    s.fighters = satAdd(s.fighters, launched);
  } else if (s.fighters > 0) {
    groupBattle(run, launched, s.fighters);
  } else {
    s.fighters = launched;
    s.fighterProgram = static_cast<int16_t>(powerProgram(power));
  }
}

void planetsReport(ForcesRun& run, int power) {
  Universe& u = run.ctx.universe;
  const char* title = power == kCabal ? "Cabal Planets:" : power == kFederation ? "Federation Planets:" : "Renegade Planets:";
  run.report.section(title, "Sector  Name                       Ships       Launched",
                     "------  -------------------------  ----------  ----------");
  auto at = planetSectors(u);
  int home = power == kCabal ? 2 : power == kFederation ? 1 : kWandererPlanet;
  for (int n = 1; n <= kMaxPlanets; ++n) {
    PlanetRecord& q = u.planets[n];
    int s = at[static_cast<size_t>(n)];
    // Planets that lie in no sector have nowhere to launch to and are passed over. The floor of
    // 100 fighters means a launch has at least 25.
    if (n == home || s == 0 || ownerOf(q.defenseProgram) != power || q.fighters < 100) continue;
    // A quarter, rounded down by the integer division: of 130 fighters 32 are launched and 98
    // stay.
    int32_t launched = q.fighters / 4;
    run.report.line(maint::numberColumn(s, 6) + "  " + fitted(q.name.str(), 25) + "  " + maint::numberColumn(q.fighters, 10) +
                    "  " + maint::numberColumn(launched, 10));
    q.fighters -= launched;
    launchInto(run, power, u.sectors[static_cast<size_t>(s)], launched);
  }
  if (!run.ctx.files.starbases.isOpen()) return;
  for (int n = 1; n <= kMaxStarbases; ++n) {
    int sector = 0;
    // A starbase is found through its sector's port number, 10000 plus the starbase number. A base
    // that no sector refers to is skipped.
    for (int s = 1; s <= u.numSectors; ++s)
      if (u.sectors[static_cast<size_t>(s)].port == 10000 + n) sector = s;
    if (sector == 0) continue;
    // This is a copy of the file record, unlike the planets, which are changed in place. The
    // reduced fighter count has to be written back after the launch or it would be lost.
    StarbaseRecord b = run.ctx.files.readStarbase(n);
    if (b.active == 0 || b.owner != power || b.fighters < 100) continue;
    int32_t launched = b.fighters / 4;
    b.fighters -= launched;
    launchInto(run, power, u.sectors[static_cast<size_t>(sector)], launched);
    run.ctx.files.writeStarbase(n, b);
  }
}

// ---- the fights of a group ----------------------------------------------------------

const char* killedText(int power) {
  return power == kCabal ? "You were killed by the Cabal." : power == kFederation ? "You were killed by the Federation." : "You were killed by the renegades.";
}

// Fights the group against one player's ship. A player who runs out of fighters may still escape
// through emergencyWarp; otherwise the loss is logged and playerDeath carries it out. The group
// keeps its survivors and can go on to the next ship in the sector.
void shipFight(ForcesRun& run, int power, int32_t& group, int p) {
  GameContext& ctx = run.ctx;
  UserRecord& player = ctx.universe.users[p];
  // A ship without fighters defends with one, so that singleExchanges has something to fight and
  // the group can still lose ships.
  if (player.fighters <= 0) player.fighters = 1;
  singleExchanges(ctx.random, group, player.fighters);
  // Set before emergencyWarp and playerDeath, so that both run with the power as the current
  // player.
  ctx.session.currentPlayer = power;
  if (player.fighters > 0) return;
  if (emergencyWarp(ctx, p)) return;
  logLine(ctx.files, "    " + ownerName(ctx.universe, p) + " was destroyed.");
  newsLine(ctx.files, p, killedText(power));
  playerDeath(ctx, p);
  // Set again after the death, so the rest of the group's route runs under the power's number
  // whatever the calls above left there.
  ctx.session.currentPlayer = power;
}

// Attacks in a fixed order: the cloak may hide the planet, then its fighters defend, then its
// mines strike, and a group that survives takes it over. The group is changed in place; if it
// reaches zero the planet keeps its owner and whatever defenses are left.
void planetAttack(ForcesRun& run, int power, int32_t& group, PlanetRecord& q) {
  GameContext& ctx = run.ctx;
  int o = ownerOf(q.defenseProgram);
  std::string name = q.name.str();
  if (q.cloaks > 0) {
    // Ten percent for each cloak, and 95 from ten cloaks on, so no number of cloaks is certain to
    // work. With 7 cloaks the draws 0 to 69 trick the attacker, which leaves both group and planet
    // unchanged.
    int chance = q.cloaks >= 10 ? 95 : 10 * q.cloaks;
    if (ctx.random.range(0, 99) < chance) {
      const char* t = power == kCabal ? "The cabal were tricked by " : power == kFederation ? "The Federation was tricked by " : "The Renegades were tricked by ";
      newsFor(ctx.files, o, t + name + "'s cloak!");
      return;
    }
  }
  logLine(ctx.files, std::string(power == kCabal ? "    The Cabal attacked planet " : power == kFederation ? "    The Federation attacked planet " : "    The Renegades attacked planet ") + name);
  newsFor(ctx.files, o, std::string(power == kCabal ? "The cabal attacked " : power == kFederation ? "The Federation attacked " : "The Renegades attacked ") + name + "!");
  if (q.fighters <= 0) q.fighters = 1;
  singleExchanges(ctx.random, group, q.fighters);
  if (group == 0) return;
  while (q.mines > 0 && group > 0) {
    --q.mines;
    group -= std::min(group, static_cast<int32_t>(ctx.random.range(300, 499)));
  }
  if (group == 0) return;
  newsFor(ctx.files, o, std::string(power == kCabal ? "The cabal defeated your defenses on " : power == kFederation ? "The Federation defeated your forces on " : "The Renegades defeated your forces on ") + name + "!");
  // Renegades garrison the planet with the full strength of the group. The other powers leave a
  // fifth plus one, limited to the group's size: 1000 attackers give 201, and a single attacker
  // gives 1.
  if (power == kRenegades)
    q.fighters = group;
  else
    q.fighters = static_cast<int32_t>(std::min<int64_t>(std::llround(group * 0.2 + 1), group));
  // The plain number of the power is stored here, not the 299 used for Federation fighters in
  // sectors. planetHeld compares a planet's program with this plain number for the Cabal and the
  // Federation.
  q.defenseProgram = static_cast<int16_t>(power);
}

// Spends krypton bombs until the group or the supply is gone, at 15000 to 24999 fighters a bomb.
// The flag is set only when the bombs finish the group, which lets starbaseAttack choose the right
// closing message. With no group or no bombs it does nothing and logs nothing.
void kryptonStep(ForcesRun& run, StarbaseRecord& b, int32_t& group, bool& destroyed) {
  if (group <= 0 || b.kryptons <= 0) return;
  int used = 0;
  while (b.kryptons > 0 && group > 0) {
    --b.kryptons;
    ++used;
    group -= std::min(group, static_cast<int32_t>(run.ctx.random.range(15000, 24999)));
  }
  logLine(run.ctx.files, "    Cabal hit by " + num(used) + " krypton bombs!");
  if (group == 0) destroyed = true;
}

// A Cabal attack on starbase n, lying in the given sector. The defenses answer in order: phasers,
// shields, fighters, then mines and krypton bombs in the order the base has set. Later steps check
// for a remaining group themselves, so a group lost early simply falls through to the final write.
void starbaseAttack(ForcesRun& run, int32_t& group, int n, int sector) {
  GameContext& ctx = run.ctx;
  if (!ctx.files.starbases.isOpen()) return;
  StarbaseRecord b = ctx.files.readStarbase(n);
  if (b.owner == kCabal) return;
  logLine(ctx.files, "    The Cabal attacked starbase " + b.name.str());
  if (b.fighters <= 0) b.fighters = 1;
  // The phaser value is the number of fighters destroyed, limited to the group; a negative value
  // counts as 0.
  group -= static_cast<int32_t>(std::min<int64_t>(group, std::max(0, b.phasers)));
  bool destroyedByKryptons = false;
  if (group == 0) {
    // Shields only turn the group away and do not reduce it. If 5000 attackers meet phasers of
    // 1000 and shields of 4500, the remaining 4000 are repelled but fly on along their route.
    logLine(ctx.files, "    Cabal invaders destroyed by phaser sweep.");
  } else if (group < b.shields) {
    logLine(ctx.files, "    Cabal invaders repelled by shields.");
  } else {
    singleExchanges(ctx.random, group, b.fighters);
    if (group == 0) logLine(ctx.files, "    Cabal invaders destroyed by defense forces.");
    // kryptonsAfterMines decides which of the two calls takes effect; the other is skipped, so the
    // bombs are used in one place per attack.
    if (b.kryptonsAfterMines == 0) kryptonStep(run, b, group, destroyedByKryptons);
    // Remembers whether anyone was left before the mines, so that they are not credited with a
    // group the fighters or bombs had already destroyed.
    bool hadGroup = group > 0;
    while (b.mines > 0 && group > 0) {
      --b.mines;
      group -= std::min(group, static_cast<int32_t>(ctx.random.range(300, 499)));
    }
    if (hadGroup && group == 0) logLine(ctx.files, "    Cabal invaders destroyed by mines.");
    if (b.kryptonsAfterMines != 0) kryptonStep(run, b, group, destroyedByKryptons);
    if (destroyedByKryptons) {
      logLine(ctx.files, "    The cabal invaders were destroyed!");
    } else if (group > 0) {
      logLine(ctx.files, "    Invasion successful!");
      // Players docked at the base are put out into the sector around it, since the base now
      // belongs to the Cabal.
      for (int p = 1; p <= kRenegades; ++p)
        if (ctx.universe.users[p].sector == 10000 + n) ctx.universe.users[p].sector = static_cast<uint16_t>(sector);
      b.owner = kCabal;
      // Three quarters of the survivors, rounded, become the garrison: 1001 attackers leave 751.
      b.fighters = static_cast<int32_t>(std::llround(group * 0.75));
      PlanetRecord* hq = ctx.universe.planetAt(ctx.universe.general.cabalHqPlanet);
      // Mines for the new base come from the headquarters planet, provided the Cabal still holds
      // it. The base's own mines are used up at this point, because the mine loop ends with a
      // surviving group only when none remain, so the assignment below overwrites nothing.
      if (hq && ownerOf(hq->defenseProgram) == kCabal && hq->mines > 0) {
        int32_t k = static_cast<int32_t>(ctx.random.range(1, hq->mines));
        hq->mines -= k;
        b.mines = static_cast<int16_t>(std::min<int32_t>(k, std::numeric_limits<int16_t>::max()));
      }
    }
  }
  // Written for a lost or repelled attack as well, because the base may have spent fighters, mines
  // or bombs.
  ctx.files.writeStarbase(n, b);
}

// Mines come from the stock on the power's home planet, so a power that has lost that planet or
// has fewer than 10 mines there lays none. visit calls this only for a sector without mines, which
// is why the count and owner can be overwritten.
void mineLaying(ForcesRun& run, int power, SectorRecord& c) {
  PlanetRecord* h = run.ctx.universe.planetAt(homePlanet(run.ctx.universe, power));
  if (!h || ownerOf(h->defenseProgram) != power || h->mines < 10) return;
  // Takes 0 to 14 percent of the stock plus one, so at least one mine is laid. From 200 mines a
  // draw of 7 gives 14 plus 1, that is 15.
  int64_t n = std::llround(h->mines * static_cast<double>(run.ctx.random.range(0, 14)) / 100.0) + 1;
  n = std::min<int64_t>(n, h->mines);
  c.mines = static_cast<uint16_t>(std::min<int64_t>(n, 65535));
  c.mineProgram = static_cast<int16_t>(powerProgram(power));
  h->mines -= static_cast<int32_t>(n);
}

// Property of nobody is never an enemy. The Federation has its own test of who is hostile, while
// the Cabal and the Renegades fight everybody but themselves.
bool isEnemyOf(const Universe& u, int power, int owner) {
  if (owner == 0 || owner == power) return false;
  if (power == kFederation) return isFederationEnemy(u, owner);
  return true;
}

// What the group meets in sector c. False when the group joined another's forces.
bool visit(ForcesRun& run, int power, int32_t& group, int c) {
  GameContext& ctx = run.ctx;
  Universe& u = ctx.universe;
  SectorRecord& s = u.sectors[static_cast<size_t>(c)];
  const std::string who = power == kCabal ? " cabal fighters attacked " : power == kFederation ? " federation fighters attacked " : " renegade fighters attacked ";
  int fo = ownerOf(s.fighterProgram);
  if (s.fighters > 0 && isEnemyOf(u, power, fo)) {
    // Renegades join a player rather than fight when the player's stack is larger than half the
    // group, in 90 of 100 draws. A group of 1000 may join 501 fighters but attacks 500. Owner
    // numbers above 96 are not joined.
    if (power == kRenegades && fo <= 96 && s.fighters > group / 2 && ctx.random.range(0, 99) < 90) {
      s.fighters = satAdd(s.fighters, group);
      logLine(ctx.files, "    " + num(group) + " renegade fighters joined " + ownerName(u, fo) + "'s defense force.");
      group = 0;
      return false;
    }
    logLine(ctx.files, "    " + num(group) + who + ownerName(u, fo) + "'s defense force.");
    groupBattle(run, group, s.fighters);
  }
  if (group > 0 && s.mines > 0 && isEnemyOf(u, power, ownerOf(s.mineProgram))) {
    if (power == kCabal) logLine(ctx.files, "    The Cabal hit mines in sector " + num(c));
    mineHits(run, s, group);
  }
  if (group > 0 && power == kCabal && s.port >= 10001 && s.port <= 10000 + kMaxStarbases)
    starbaseAttack(run, group, s.port - 10000, c);
  // The group is tested before each ship, so the players after the one that destroyed it are left
  // alone.
  for (int p = 1; p <= kMaxPlayers && group > 0; ++p) {
    UserRecord& pl = u.users[p];
    // Inactive players and those elsewhere are passed over. A docked player has the starbase's
    // number as sector and so does not match here.
    if (p == power || pl.active == 0 || pl.sector != c) continue;
    if (power == kFederation && !isFederationEnemy(u, p)) continue;
    // The same rule as for a defense force, now measured against the fighters on the ship. Joining
    // empties the group and ends its route.
    if (power == kRenegades && p <= 96 && pl.fighters > group / 2 && ctx.random.range(0, 99) < 90) {
      pl.fighters = satAdd(pl.fighters, group);
      logLine(ctx.files, "    " + num(group) + " renegade ships joined " + ownerName(u, p) + "!");
      newsLine(ctx.files, p, num(group) + " Renegade ships joined you.");
      group = 0;
      return false;
    }
    const char* line = power == kCabal ? " cabal fighters attacked " : power == kFederation ? " Federation fighters attacked " : " renegade fighters attacked ";
    const char* news = power == kCabal ? " cabal fighters attacked you." : power == kFederation ? " Federation fighters attacked you." : " Renegade ships attacked you.";
    logLine(ctx.files, "    " + num(group) + line + ownerName(u, p) + "!");
    newsLine(ctx.files, p, num(group) + news);
    shipFight(run, power, group, p);
  }
  // The draws 0 to 10 lay mines, 11 in 100. Sectors 1 to 10 are open to the Federation's mines but
  // not to those of the Cabal or the Renegades.
  if (group > 0 && s.mines == 0 && (power == kFederation || c > 10) && ctx.random.range(0, 99) <= 10)
    mineLaying(run, power, s);
  PlanetRecord* q = u.planetOf(s);
  if (group > 0 && q && q->active != 0) {
    // isEnemyOf would spare a planet belonging to nobody, so the Cabal and the Renegades compare
    // the planet's program directly and attack unowned planets too. The Federation keeps to its
    // enemies.
    bool attack = power == kCabal ? q->defenseProgram != kCabal : isEnemyOf(u, power, ownerOf(q->defenseProgram));
    if (power == kRenegades) attack = ownerOf(q->defenseProgram) != kRenegades;
    if (attack) planetAttack(run, power, group, *q);
  }
  return true;
}

// ---- the daily parts of the powers --------------------------------------------------

// The planet and sector of a power's home: held when the planet's owner is the power
// and the sector holds its fighters. Reclaims what is lost; false when the day stops.
struct Home {
  int sector;
  // Points into the universe's planet records, so changes take effect at once. It is null when the
  // planet number is not valid, and planetHeld then reports the planet as lost.
  PlanetRecord* planet;
};

bool planetHeld(int power, const PlanetRecord* q) {
  if (!q) return false;
  return power == kCabal ? q->defenseProgram == kCabal
       : power == kFederation ? q->defenseProgram == kFederation
       : ownerOf(q->defenseProgram) == kRenegades;
}

// Fills the two flags that the day functions and reclaim decide by, and tells the console what is
// lost. The sector is used as an index without a check, so callers must have made sure it exists.
void reportCapture(ForcesRun& run, int power, const Home& h, bool& sectorHeld, bool& planetOk) {
  SectorRecord& s = run.ctx.universe.sectors[static_cast<size_t>(h.sector)];
  sectorHeld = holdsFighters(s, power);
  planetOk = planetHeld(power, h.planet);
  DoorConsole& door = run.ctx.door;
  if (!sectorHeld)
    progress(door, power == kCabal ? "Cabal HQ sector has been captured!" : power == kFederation ? "Federation HQ sector has been captured!" : "The Wanderer's sector has been captured!");
  if (!planetOk)
    progress(door, power == kCabal ? "Cabal HQ planet has been captured!" : power == kFederation ? "Federation HQ planet has been captured!" : "The Wanderer has been captured!");
}

// Whichever half of the home is still held tries to win back the other. The flags are copies, so
// the caller learns the outcome only from the return value. With both halves lost neither attempt
// runs, which is why the callers deal with that case first.
bool reclaim(ForcesRun& run, int power, const Home& h, bool sectorHeld, bool planetOk) {
  GameContext& ctx = run.ctx;
  SectorRecord& s = ctx.universe.sectors[static_cast<size_t>(h.sector)];
  if (!planetOk && sectorHeld && h.planet) {
    progress(ctx.door, power == kCabal ? "Cabal are reclaiming planet cabal" : power == kFederation ? "Feds are reclaiming planet Earth" : "Renegades are reclaiming the wanderer");
    int32_t group = s.fighters;
    planetAttack(run, power, group, *h.planet);
    // The sector's whole stack was the attacking group, so its survivors go back. A cloak may have
    // turned the attack away, hence the fresh check of the planet below.
    s.fighters = group;
    planetOk = planetHeld(power, h.planet);
  }
  if (planetOk && !sectorHeld) {
    progress(ctx.door, power == kCabal ? "Cabal are reclaiming sector ginfo.cabal_base_sector" : power == kFederation ? "Feds are reclaiming sector 1" : "Renegades are reclaiming sector " + num(h.sector));
    if (s.fighters > 0) groupBattle(run, h.planet->fighters, s.fighters);
    // The sector is regained only if the enemy stack is gone and the planet has fighters left. The
    // sector may stand empty for the moment, because muster moves the planet's fighters into it
    // next.
    if (h.planet->fighters > 0 && s.fighters == 0) {
      s.fighterProgram = static_cast<int16_t>(powerProgram(power));
      sectorHeld = true;
    }
  }
  if (!planetOk || !sectorHeld) {
    progress(ctx.door, "Unsuccessful");
    return false;
  }
  return true;
}

// The home planet's fighters join the sector's (at least 500); the sector's count.
int32_t muster(ForcesRun& run, int power, const Home& h) {
  SectorRecord& s = run.ctx.universe.sectors[static_cast<size_t>(h.sector)];
  s.fighters = satAdd(s.fighters, h.planet->fighters);
  h.planet->fighters = 0;
  // Guarantees a minimum force for the day, even if the fights for the home used up nearly
  // everything.
  if (s.fighters < 500) s.fighters = 500;
  if (ownerOf(s.fighterProgram) != power) s.fighterProgram = static_cast<int16_t>(powerProgram(power));
  return s.fighters;
}

// Makes the Cabal planet with the best production the headquarters and moves the base to its
// sector. If the Cabal holds no active planet both stay as they are.
void relocateHq(Universe& u) {
  int best = 0;
  int64_t bestScore = -1;
  for (int n = 1; n <= kMaxPlanets; ++n) {
    const PlanetRecord& q = u.planets[n];
    if (q.active == 0 || q.defenseProgram != kCabal) continue;
    // Equipment counts in full, organics half and ore a quarter: a production of 1000 in each
    // scores 1750. Starting from -1 lets a planet that produces nothing qualify, and on a tie the
    // lower planet number wins.
    int64_t score = static_cast<int64_t>(q.eqpProduction) + q.orgProduction / 2 + q.oreProduction / 4;
    if (score > bestScore) {
      bestScore = score;
      best = n;
    }
  }
  if (best == 0) return;
  u.general.cabalHqPlanet = static_cast<int16_t>(best);
  auto at = planetSectors(u);
  if (at[static_cast<size_t>(best)] != 0) u.general.cabalBase = static_cast<int16_t>(at[static_cast<size_t>(best)]);
}

int randomSector(ForcesRun& run) { return run.ctx.random.range(1, run.ctx.universe.numSectors - 1); }

// A random sector without a planet (0 when none is found).
int freeSector(ForcesRun& run) {
  for (int tries = 0; tries < kMaxPlacementDraws; ++tries) {
    int s = randomSector(run);
    SectorRecord* r = run.ctx.universe.sectorAt(s);
    if (r && r->planet == 0) return s;
  }
  return 0;
}

// Empties the power's other sectors into the home sector, starting from firstSector. The programs
// stay on the emptied sectors, where a count of zero means that nobody holds them.
void retreat(ForcesRun& run, int power, int home, int firstSector) {
  Universe& u = run.ctx.universe;
  SectorRecord* h = u.sectorAt(home);
  for (int s = firstSector; s <= u.numSectors; ++s) {
    if (s == home || !h) continue;
    SectorRecord& r = u.sectors[static_cast<size_t>(s)];
    bool mine = power == kCabal ? r.fighterProgram == kCabal : ownerOf(r.fighterProgram) == power;
    if (!mine || r.fighters <= 0) continue;
    h->fighters = satAdd(h->fighters, r.fighters);
    r.fighters = 0;
  }
}

}  // namespace

// Gives a weak Cabal a new, well stocked planet. It acts only when the Cabal's value is at most 30
// percent of the highest value found, and builds the planet up until the two together pass 34
// percent. A free planet record among 1 to 400 is needed.
void gatedPlanet(ForcesRun& run) {
  GameContext& ctx = run.ctx;
  Universe& u = ctx.universe;
  const GeneralRecord& g = u.general;
  auto values = allPlayerValues(u, ctx.files);
  // A worthless Cabal counts as 1, so its share is still a positive number.
  Real v = values[kCabal].isZero() ? Real(1) : values[kCabal];
  Real top;
  for (int p = 1; p <= kFederation; ++p)
    if (values[static_cast<size_t>(p)] > top) top = values[static_cast<size_t>(p)];
  if (top.isZero() || (v / top * Real(100)).round() > 30) return;
  int slot = 0;
  for (int n = 1; n <= 400 && slot == 0; ++n)
    if (u.planets[n].active == 0) slot = n;
  if (slot == 0) return;
  logLine(ctx.files, "    " + ownerName(u, kCabal) + " gate in a planet from dimension Y!");
  static constexpr std::array<const char*, 8> kNames{"Cabal Command Center", "Cabal Base Delta", "Cabal Defense Base IV",
                                                     "Cabal Reserve Force", "Cabal Base Alpha", "Cabal Command Outpost",
                                                     "Cabal Doom", "Cabal War Operations"};
  std::string name = kNames[0];
  bool found = false;
  // Tries up to 20 random names for one that no active planet carries. If every draw is taken the
  // first name of the list is used, even as a duplicate.
  for (int draw = 0; draw < 20 && !found; ++draw) {
    std::string candidate = kNames[static_cast<size_t>(ctx.random.below(8))];
    bool taken = false;
    for (int n = 1; n <= kMaxPlanets; ++n)
      if (u.planets[n].active != 0 && upper(u.planets[n].name.str()) == upper(candidate)) taken = true;
    if (!taken) {
      name = candidate;
      found = true;
    }
  }
  PlanetRecord q;
  q.name.set(name);
  q.active = 1;
  q.ore = q.org = q.eqp = 7500;
  q.oreProduction = q.orgProduction = q.eqpProduction = 1000;
  q.fighters = 15000;
  q.fighterProduction = 300;
  q.mines = 25;
  q.mineProduction = 1;
  q.cloaks = 20;
  q.stuns = 10;
  q.defenseProgram = kCabal;
  Real added;
  // Each round adds random goods and fighters and then prices the whole planet anew. A Cabal at 20
  // percent of the top value therefore gets a planet worth about 15 percent of it. The limit on
  // equipment ends the loop when prices are too low to reach the goal.
  while ((( v + added) / top * Real(100)).round() <= 34 && q.eqp <= 24999999) {
    ctx.door.doorWrite("\r \xFE Building gated planet production " + num((added).round()));
    q.fighters = satAdd(q.fighters, ctx.random.range(5000, 29999));
    q.ore = satAdd(q.ore, ctx.random.range(5000, 29999));
    q.org = satAdd(q.org, ctx.random.range(5000, 29999));
    q.eqp = satAdd(q.eqp, ctx.random.range(5000, 29999));
    q.mines = satAdd(q.mines, 3);
    added = Real(q.mines) * Real(g.sectorMineCost) + Real(q.eqp) * Real(g.sellBaseEqp) + Real(q.org) * Real(g.sellBaseOrg) +
            Real(q.ore) * Real(g.sellBaseOre) + Real(q.fighters) * Real(g.fighterCost);
  }
  q.mines = std::min<int32_t>(q.mines, std::max<int16_t>(0, g.maxMines));
  ctx.door.doorWriteLine("");
  // Production follows from the stock that was built up, replacing the starting 1000: 60000 ore
  // gives 6000 a day.
  q.oreProduction = q.ore / 10;
  q.orgProduction = q.org / 10;
  q.eqpProduction = q.eqp / 10;
  u.planets[slot] = q;
  int s = freeSector(run);
  if (s != 0) u.sectors[static_cast<size_t>(s)].planet = static_cast<int16_t>(slot);
}

// The program that marks a power's fighters and mines in sectors: 299 for the Federation,
// otherwise the power's own number.
int powerProgram(int power) { return power == kFederation ? 299 : power; }

// Takes a group out of the start sector, lets it meet each sector of the route through visit, and
// stations the survivors at the end. The report line shows the number asked for, which can be
// higher than the number that actually leaves.
void sendGroup(ForcesRun& run, int power, int32_t count, int from, int to) {
  Universe& u = run.ctx.universe;
  SectorRecord* start = u.sectorAt(from);
  if (!start) return;
  ++run.groupNumber;
  run.report.line(maint::numberColumn(run.groupNumber, 3) + "  " + maint::numberColumn(from, 4) + "  " +
                  maint::numberColumn(to, 4) + "  " + maint::numberColumn(count, 10));
  // A group never takes more fighters than its sector holds (shares of more than 100
  // percent would otherwise make fighters out of nothing).
  int32_t group = std::clamp<int32_t>(count, 0, std::max(0, start->fighters));
  start->fighters -= group;
  run.ctx.session.currentPlayer = power;
  // The route begins with just the start sector. If the target is not a sector or no path is
  // found, it stays that way and no sector is visited.
  Route route{static_cast<uint16_t>(from)};
  if (u.isSector(to)) {
    RouteResult r = run.finder.find(u, power, from, to, {}, nullptr, &run.index);
    if (r.found()) route = r.sectors;
  }
  bool joined = false;
  // Starts at 1 because the group is already in the first sector of the route.
  for (size_t i = 1; i < route.size() && group > 0; ++i) {
    if (!u.isSector(route[i])) break;
    if (!visit(run, power, group, route[i])) joined = true;
  }
  if (joined || group <= 0) return;
  int last = route.back();
  SectorRecord& end = u.sectors[static_cast<size_t>(last)];
  if (power == kCabal) {
    // The Cabal does not station fighters in sectors 1 to 10, so a group that ends there is not
    // kept.
    if (last <= 10) return;
    if (end.fighters <= 0) {
      end.fighters = group;
      end.fighterProgram = kCabal;
    } else {
      end.fighters = satAdd(end.fighters, group);
    }
  } else if (power == kFederation) {
    // The Federation passes fighters that are not its enemies without a fight, so a foreign stack
    // may still stand at the target. The group then returns to its start instead of mixing with
    // it.
    if (end.fighters > 0 && ownerOf(end.fighterProgram) != kFederation) {
      start->fighters = satAdd(start->fighters, group);
    } else {
      end.fighters = satAdd(std::max(0, end.fighters), group);
      end.fighterProgram = 299;
    }
  } else if (last > 10) {
    end.fighters = satAdd(std::max(0, end.fighters), group);
    end.fighterProgram = kRenegades;
  }
}

void cabalDay(ForcesRun& run) {
  GameContext& ctx = run.ctx;
  Universe& u = ctx.universe;
  GeneralRecord& g = u.general;
  // While the countdown runs, a day only lowers it. The day on which it goes from 1 to 0 is still
  // idle, and the Cabal first moves on the next run.
  if (g.daysUntilCabal != 0) {
    --g.daysUntilCabal;
    progress(ctx.door, num(g.daysUntilCabal) + " days remain until cabal activation");
    return;
  }
  ctx.session.currentPlayer = kCabal;
  logLine(ctx.files, "Moving the Cabal");
  // Launching comes before the retreat, so fighters launched into Cabal sectors are gathered at
  // the base the same day.
  planetsReport(run, kCabal);
  // Called after the launches, so the new planet keeps its fighters today, but before relocateHq,
  // so it can become the headquarters at once.
  gatedPlanet(run);
  groupHeader(run, kCabal);
  // The headquarters may move to a better planet only while the present one is held. A captured
  // one keeps its place for now, so that reclaim can try to win it back.
  if (planetHeld(kCabal, u.planetAt(g.cabalHqPlanet))) relocateHq(u);
  if (!u.isSector(g.cabalBase)) return;
  progress(ctx.door, "All cabal are retreating to sector ginfo.cabal_base_sector");
  retreat(run, kCabal, g.cabalBase, 1);
  Home h{g.cabalBase, u.planetAt(g.cabalHqPlanet)};
  bool sectorHeld = false, planetOk = false;
  reportCapture(run, kCabal, h, sectorHeld, planetOk);
  if (!sectorHeld && !planetOk) {
    progress(ctx.door, "Cabal are no longer active.");
    logLine(ctx.files, "    All cabal are inactive");
    relocateHq(u);
    return;
  }
  if (!reclaim(run, kCabal, h, sectorHeld, planetOk)) {
    // After a failed attempt the headquarters goes to a planet the Cabal still owns, if there is
    // one, so the next day starts from there.
    relocateHq(u);
    return;
  }
  int32_t f = muster(run, kCabal, h);
  auto pct = [f](int p) { return std::llround(static_cast<double>(f) * p / 100.0); };
  int64_t onPlanet = pct(g.cabalStayOnHqPlanetPct);
  int64_t inSector = pct(g.cabalStayInHqSectorPct);
  int64_t earth = pct(g.cabalAttackEarthPct);
  // The group for the strongest player gets a random part of its configured share, so its size
  // differs from day to day.
  int64_t top = ctx.random.below(static_cast<int>(std::min<int64_t>(pct(g.cabalAttackTopPlayerPct), std::numeric_limits<int>::max())));
  // Whatever the other shares leave over. With 10000 fighters, shares of 20, 30 and 10 percent and
  // a draw of 500, the mayhem groups get 3500.
  int64_t mayhem = f - onPlanet - inSector - earth - top;
  onPlanet = std::min<int64_t>(onPlanet, f);
  h.planet->fighters = sat32(onPlanet);
  SectorRecord& base = u.sectors[static_cast<size_t>(h.sector)];
  // Everything not on the planet is put in the base sector first, because sendGroup takes its
  // fighters from there. What is not sent remains as the garrison.
  base.fighters = sat32(f - onPlanet);
  progress(ctx.door, "Attacking federation");
  sendGroup(run, kCabal, sat32(earth), h.sector, 1);
  SectorRecord& one = u.sectors[1];
  if (one.fighterProgram == kCabal && h.sector != 1) sendGroup(run, kCabal, one.fighters, 1, h.sector);
  progress(ctx.door, "Sending out mayhem groups");
  // With no mayhem groups configured the body does not run, so the division by their number is
  // never reached with zero.
  for (int i = 0; i < g.cabalMayhemGroups; ++i)
    sendGroup(run, kCabal, sat32(std::llround(static_cast<double>(mayhem) / g.cabalMayhemGroups)), h.sector, randomSector(run));
  progress(ctx.door, "Cabal are attacking highest player");
  // Values are computed after the earlier attacks, so their losses already count in the choice of
  // the strongest. On a tie the lower number stays the target.
  auto values = allPlayerValues(u, ctx.files);
  int target = 1;
  for (int p = 2; p <= kRenegades; ++p)
    if (values[static_cast<size_t>(p)] > values[static_cast<size_t>(target)]) target = p;
  int sector = 0;
  uint16_t at = u.users[target].sector;
  if (at >= 1 && at <= u.numSectors) {
    sector = at;
  } else if (at >= 10001 && at <= 10000 + kMaxStarbases) {
    for (int s = 1; s <= u.numSectors; ++s)
      if (u.sectors[static_cast<size_t>(s)].port == at) sector = s;
  }
  if (sector != 0) sendGroup(run, kCabal, sat32(top), h.sector, sector);
}

// Follows the same course as the Cabal's day, with sector 1 and planet 1 as a fixed home. When the
// home is lost the day ends without choosing another.
void federationDay(ForcesRun& run) {
  GameContext& ctx = run.ctx;
  Universe& u = ctx.universe;
  ctx.session.currentPlayer = kFederation;
  logLine(ctx.files, "Moving the Federation");
  planetsReport(run, kFederation);
  groupHeader(run, kFederation);
  if (!u.isSector(1)) return;
  progress(ctx.door, "All feds are retreating to sector 1");
  retreat(run, kFederation, 1, 2);
  Home h{1, u.planetAt(1)};
  bool sectorHeld = false, planetOk = false;
  reportCapture(run, kFederation, h, sectorHeld, planetOk);
  if (!sectorHeld && !planetOk) {
    progress(ctx.door, "Federation is no longer active.");
    logLine(ctx.files, "    All federation are inactive");
    return;
  }
  if (!reclaim(run, kFederation, h, sectorHeld, planetOk)) return;
  int32_t f = muster(run, kFederation, h);
  int64_t earth = std::llround(f * 0.35);
  int64_t garrison = std::llround(f * 0.2);
  int64_t rest = f - earth - garrison;
  h.planet->fighters = sat32(earth);
  u.sectors[1].fighters = sat32(garrison + rest);
  progress(ctx.door, "Sending out protection groups");
  // Fifteen equal groups: nine for sectors 2 to 10 and six for random ones. Of 10000 fighters,
  // 3500 go to the planet and 2000 stay as garrison, so each group gets 300.
  int32_t size = sat32(std::llround(static_cast<double>(rest) / 15));
  for (int s = 2; s <= 10; ++s) sendGroup(run, kFederation, size, 1, s);
  for (int i = 0; i < 6; ++i) sendGroup(run, kFederation, size, 1, randomSector(run));
}

// The home of the Renegades is wherever the wanderer planet lies, so it is looked up before
// anything moves. After the groups are out the planet itself changes sector.
void renegadeDay(ForcesRun& run) {
  GameContext& ctx = run.ctx;
  Universe& u = ctx.universe;
  ctx.session.currentPlayer = kRenegades;
  int home = planetSectors(u)[kWandererPlanet];
  logLine(ctx.files, "Moving the Renegades");
  progress(ctx.door, "All renegades are retreating to " + num(home));
  planetsReport(run, kRenegades);
  groupHeader(run, kRenegades);
  // With the wanderer in no sector there is nowhere to gather, so the day ends after the planets'
  // launches.
  if (home == 0) return;
  retreat(run, kRenegades, home, 2);
  Home h{home, u.planetAt(kWandererPlanet)};
  bool sectorHeld = false, planetOk = false;
  reportCapture(run, kRenegades, h, sectorHeld, planetOk);
  if (!sectorHeld && !planetOk) {
    progress(ctx.door, "Renegades are no longer active.");
    logLine(ctx.files, "    All renegades are inactive");
    return;
  }
  if (!reclaim(run, kRenegades, h, sectorHeld, planetOk)) return;
  int32_t f = muster(run, kRenegades, h);
  int64_t onPlanet = std::llround(f * 0.4);
  int64_t kept = std::llround(f * 0.2);
  int64_t rest = f - onPlanet - kept;
  h.planet->fighters = sat32(onPlanet);
  u.sectors[static_cast<size_t>(home)].fighters = sat32(kept + rest);
  progress(ctx.door, "Sending out renegade groups");
  // Of 10000 fighters, 4000 go to the planet and 2000 stay in the sector, which leaves 4000 for
  // twenty groups of 200.
  int32_t size = sat32(std::llround(static_cast<double>(rest) / 20));
  for (int i = 0; i < 20; ++i) sendGroup(run, kRenegades, size, home, randomSector(run));
  progress(ctx.door, "Moving the wanderer");
  int s = freeSector(run);
  // The wanderer takes the fighters on it along, while those in the old sector stay there until
  // the next retreat. If no free sector was found it remains where it is.
  if (s != 0) {
    u.sectors[static_cast<size_t>(home)].planet = 0;
    u.sectors[static_cast<size_t>(s)].planet = kWandererPlanet;
  }
  u.general.wandererTarget = 0;
}

void moveWandererTo(ForcesRun& run, int sector) {
  Universe& u = run.ctx.universe;
  progress(run.ctx.door, "Moving the wanderer");
  SectorRecord* to = u.sectorAt(sector);
  // The checks come before the old sector is cleared, so an invalid or occupied target leaves the
  // wanderer in place.
  if (!to || to->planet != 0) return;
  int from = planetSectors(u)[kWandererPlanet];
  if (from != 0) u.sectors[static_cast<size_t>(from)].planet = 0;
  to->planet = kWandererPlanet;
}

// Shares out the donation vault so that weaker players receive more. A player's weight is the top
// value divided by his own, and his share is that weight over the sum of weights. For values of
// 300 and 100 the weights are 1 and 3, giving 25 and 75 percent.
void distributeDonations(ForcesRun& run) {
  GameContext& ctx = run.ctx;
  Universe& u = ctx.universe;
  progress(ctx.door, "Distributing Donations");
  if (!ctx.files.vaults.isOpen()) return;
  auto values = allPlayerValues(u, ctx.files);
  struct Entry {
    int player;
    Real value;
  };
  std::vector<Entry> list;
  for (int i = 1; i <= kMaxPlayers; ++i) {
    Real v = values[static_cast<size_t>(i)];
    int t = teamOf(u, i);
    // Team members are rated by their team's average, so a poor member of a rich team does not
    // count as weak.
    if (t != 0 && !v.isZero() && u.teams[t].memberCount > 0) v = teamValue(u, ctx.files, t) / Real(u.teams[t].memberCount);
    // Players without value are left out, which also keeps the divisions by value below from
    // meeting zero.
    if (v.isZero()) continue;
    list.push_back({i, v});
  }
  // Puts the strongest first in the report; equal values keep the order of player numbers. The
  // shares themselves do not depend on the order.
  std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.value > b.value; });
  Real top;
  for (const Entry& e : list)
    if (e.player <= 96 && e.value > top) top = e.value;
  Real total;
  for (const Entry& e : list)
    if (e.player <= 96) total = total + top / e.value;
  run.report.section("Distributed Donations:", "Name                       PlayerVal  Percent  Amount",
                     "-------------------------  ---------  -------  --------");
  // Shares are computed from this unchanged copy while pool is drawn down. Otherwise each player
  // would get a part of what the earlier ones had left.
  const VaultRecord original = ctx.files.readVault(kDonationVault);
  VaultRecord pool = original;
  for (const Entry& e : list) {
    if (e.player > 96 || total.isZero()) continue;
    double f = (top / e.value / total).toDouble();
    VaultRecord mine = ctx.files.readVault(e.player);
    Real before = vaultValue(mine, u.general);
    bool gave = false;
    auto share = [&](int32_t amount, int32_t& to, int32_t& from) {
      // Fractions are cut off and stay in the pool. Ten fighters at 75 and 25 percent give 7 and
      // 2, and one remains for a later day.
      int64_t part = static_cast<int64_t>(static_cast<double>(amount) * f);
      if (part == 0) return;
      to = satAdd(to, part);
      from = sat32(static_cast<int64_t>(from) - part);
      gave = true;
    };
    share(original.credits, mine.credits, pool.credits);
    share(original.fighters, mine.fighters, pool.fighters);
    share(original.mines, mine.mines, pool.mines);
    share(original.plasmaDevices, mine.plasmaDevices, pool.plasmaDevices);
    share(original.turns, mine.turns, pool.turns);
    share(original.genesisDevices, mine.genesisDevices, pool.genesisDevices);
    share(original.holds, mine.holds, pool.holds);
    share(original.eqp, mine.eqp, pool.eqp);
    share(original.ore, mine.ore, pool.ore);
    share(original.org, mine.org, pool.org);
    share(original.pulsarBombs, mine.pulsarBombs, pool.pulsarBombs);
    for (int d = 1; d <= 100; ++d) share(original.storedDevices[d], mine.storedDevices[d], pool.storedDevices[d]);
    // If all the parts came to zero, the player's vault is not written and he gets neither news
    // nor a report line.
    if (!gave) continue;
    ctx.files.writeVault(e.player, mine);
    int64_t gain = (vaultValue(mine, u.general) - before).round();
    newsLine(ctx.files, e.player, "The federation donated " + num(gain) + " credits worth of cargo at your personal");
    newsLine(ctx.files, e.player, "vault in sector 8.");
    char pctText[32];
    std::snprintf(pctText, sizeof pctText, "%7.2f", f * 100.0);
    run.report.line(fitted(ownerName(u, e.player), 25) + "  " + maint::numberColumn(e.value.round(), 9) + "  " + pctText +
                    "  " + maint::numberColumn(gain, 8));
  }
  ctx.files.writeVault(kDonationVault, pool);
}

// Sets the prices of two kinds of company. Numbers 1 to 5 follow the change of their own revenue
// since the last run, while 6 to 45 follow the value of a player compared with the universe's
// average.
void updateStocks(ForcesRun& run) {
  GameContext& ctx = run.ctx;
  Universe& u = ctx.universe;
  progress(ctx.door, "Updating stocks");
  auto values = allPlayerValues(u, ctx.files);
  Real average = universeAverageValue(u, ctx.files);
  // Limits the value before the conversion, since a rich player's worth may not fit in 32 bits.
  auto revenueOf = [](const Real& v) { return static_cast<int32_t>(std::min<int64_t>(v.round(), 2000000000)); };
  auto shift = [](CompanyEntry& c) {
    // Runs from the oldest entry down so that no price is overwritten before it has been moved. It
    // must be called before the new price is set, because entry 1 takes the old one.
    for (int d = 4; d >= 2; --d) c.priceHistory[d] = c.priceHistory[d - 1];
    c.priceHistory[1] = c.sharePrice;
  };
  auto clampPrice = [](int64_t p) { return static_cast<int32_t>(std::clamp<int64_t>(p, 10, 64000)); };
  for (int k = 1; k <= 5; ++k) {
    CompanyEntry& c = u.general.companies[k];
    if (k == 2) c.revenue = revenueOf(values[kFederation]);
    shift(c);
    int32_t previous = 0;
    // The first four bytes of reserved61 hold the revenue of the last run. They are read here,
    // before the current revenue replaces them at the end of the loop. Copying the bytes avoids
    // any demand on their alignment.
    std::memcpy(&previous, c.reserved61.data(), 4);
    if (c.revenue != 0 && previous != 0) {
      // One run can at most triple a price or cut it to a third. At a price of 1000, revenue
      // rising from 100 to 200 gives 2000, and a tenfold rise gives 3000. If either revenue is
      // zero the price does not follow it.
      double ratio = std::clamp(static_cast<double>(c.revenue) / previous, 1.0 / 3.0, 3.0);
      c.sharePrice = static_cast<int32_t>(std::min<int64_t>(std::llround(c.sharePrice * ratio), 64000));
    }
    c.sharePrice = clampPrice(c.sharePrice);
    std::memcpy(c.reserved61.data(), &c.revenue, 4);
  }
  for (int k = 6; k <= 45; ++k) {
    CompanyEntry& c = u.general.companies[k];
    // Company 6 belongs to player 1, and so on up to company 45 for player 40.
    c.revenue = revenueOf(values[static_cast<size_t>(k - 5)]);
    shift(c);
    if (c.revenue != 0 && !average.isZero())
      c.sharePrice = clampPrice((Real(c.revenue) * Real(2000) / average + Real(3000)).round());
  }
}

// Counts fighters in sectors and on active planets; those in starbases are not included.
// moveForces calls it last, so the figures show the state after the day's fights and moves.
void reportStrengths(ForcesRun& run) {
  GameContext& ctx = run.ctx;
  const Universe& u = ctx.universe;
  progress(ctx.door, "Calculating Cabal/Fed/Renegade regen levels");
  std::vector<std::string> lines{"Calculating Cabal/Fed/Renegade strengths:"};
  const std::array<std::pair<int, const char*>, 3> powers{{{kFederation, "    Federation Fighters = "},
                                                           {kCabal, "    Cabal Fighters = "},
                                                           {kRenegades, "    Renegade Fighters = "}}};
  for (const auto& [power, label] : powers) {
    int64_t fighters = 0, production = 0;
    for (int s = 1; s <= u.numSectors; ++s)
      if (holdsFighters(u.sectors[static_cast<size_t>(s)], power)) fighters += u.sectors[static_cast<size_t>(s)].fighters;
    for (int n = 1; n <= kMaxPlanets; ++n) {
      const PlanetRecord& q = u.planets[n];
      if (q.active == 0 || ownerOf(q.defenseProgram) != power) continue;
      fighters += std::max(0, q.fighters);
      production += q.fighterProduction;
    }
    lines.push_back(std::string(label) + num(fighters) + ", daily production = " + num(production));
  }
  run.report.line();
  for (const std::string& l : lines) {
    logLine(ctx.files, l);
    run.report.line(l);
  }
}

// Sends spies out from the sector whose port is 4 and replaces the old reports with what they see.
// Sectors named in the old reports are visited first, then random ones. Without such a sector or
// an open spy file the old reports stay untouched.
void moveSpies(ForcesRun& run) {
  GameContext& ctx = run.ctx;
  Universe& u = ctx.universe;
  run.report.section("Spy Reports", "Sector  Name                  Info",
                     "------  --------------------  -------------------------------------------");
  std::vector<uint8_t> visited(static_cast<size_t>(u.numSectors) + 1, 0);
  ctx.door.doorWrite(" \xFE Spies are moving about...");
  int home = 0;
  for (int s = 1; s <= u.numSectors; ++s)
    if (u.sectors[static_cast<size_t>(s)].port == 4) home = s;
  if (home == 0 || !ctx.files.spy.isOpen()) {
    ctx.door.doorWriteLine("");
    return;
  }
  std::vector<uint8_t> marked(visited.size(), 0);
  int count = ctx.files.spy.count();
  // Starts at 2 because the first two records are blank ones, which the rewriting below puts
  // there. The old reports must be read here, since that rewriting discards them.
  for (int n = 2; n < count; ++n) {
    SpyRecord r = ctx.files.spy.read(n);
    if (r.subject != 0 && u.isSector(r.spySector)) marked[static_cast<size_t>(r.spySector)] = 1;
  }
  ctx.files.closeSpy();
  replaceFileWhole(ctx.files.fs(), ctx.files.fault(), kSpyFile, std::vector<uint8_t>(2 * SpyRecord::kSize, 0));
  ctx.files.spy.open();

  auto file = [&](int subject, int c, const std::string& text) {
    SpyRecord r;
    r.subject = static_cast<int16_t>(subject);
    // The record gets at most 75 characters, while the maintenance report shows the whole text.
    r.report.set(text.substr(0, std::min<size_t>(text.size(), 75)));
    r.spySector = static_cast<int16_t>(c);
    ctx.files.spy.append(r);
    run.report.line(maint::numberColumn(c, 6) + "  " + fitted(ownerName(u, subject), 20) + "  " + text);
  };
  // One sector of a flight; false when the spy is caught.
  auto visitSector = [&](int c) {
    SectorRecord& s = u.sectors[static_cast<size_t>(c)];
    bool before = visited[static_cast<size_t>(c)] != 0;
    // Fighters that are not the Federation's stop a spy even in a sector seen before. Their owner
    // gets news each time, but the sighting is filed only on the first visit.
    if (s.fighters > 0 && ownerOf(s.fighterProgram) != kFederation) {
      int o = ownerOf(s.fighterProgram);
      newsFor(ctx.files, o, "Your defense force in sector " + num(c) + " reports sighting of a SPY fighter!");
      if (!before) file(o, c, num(s.fighters) + " fighters.");
      return false;
    }
    // Later flights through a known sector go on without repeating its news or reports.
    if (before) return true;
    if (s.mines > 0) {
      int o = ownerOf(s.mineProgram);
      newsFor(ctx.files, o, "Mine proximity detector in sector " + num(c) + " triggered by SPY activity!");
      file(o, c, num(s.mines) + " mines.");
    }
    if (PlanetRecord* q = u.planetOf(s)) {
      int o = ownerOf(q->defenseProgram);
      std::string name = q->name.str();
      // The same chances as in planetAttack. A successful cloak keeps the planet out of the
      // reports, though its owner still hears of the attempt.
      int chance = q->cloaks >= 10 ? 95 : 10 * std::max<int>(0, q->cloaks);
      if (q->cloaks > 0 && ctx.random.range(0, 99) < chance) {
        newsFor(ctx.files, o, "The SPIES were tricked by " + name + "'s cloak!");
      } else {
        newsFor(ctx.files, o, "A SPY fighter was seen aproaching planet " + name + "!");
        file(o, c, "planet " + name + " located.");
      }
    }
    if (s.port >= 10001 && s.port <= 10000 + kMaxStarbases && ctx.files.starbases.isOpen()) {
      StarbaseRecord b = ctx.files.readStarbase(s.port - 10000);
      newsFor(ctx.files, b.owner, "Starbase " + b.name.str() + " reports sighting of a SPY fighter!");
      file(b.owner, c, "starbase " + b.name.str() + " located.");
    }
    for (int p = 1; p <= kFederation; ++p) {
      const UserRecord& pl = u.users[p];
      if (pl.sector != c || hasWorkingDevice(pl, kCloakingDevice)) continue;
      newsLine(ctx.files, p, "Crew members report sighting of SPY fighters in the area of your ship!");
      file(p, c, ownerName(u, p) + " with " + num(pl.fighters) + " fighters.");
    }
    return true;
  };
  int groups = 0;
  auto fly = [&](int to, const char* kind) {
    ++groups;
    ctx.door.doorWrite("\r \xFE Spies are moving about... (GRP #" + num(groups) + " from " + num(home) + " to " + num(to) +
                       " -=- " + kind + ")    ");
    // The path is searched with the Federation as the moving power. Without a path the flight
    // ends, though it has already been counted.
    RouteResult r = run.finder.find(u, kFederation, home, to, {}, nullptr, &run.index);
    if (!r.found()) return;
    for (uint16_t c : r.sectors) {
      if (!u.isSector(c)) break;
      bool goesOn = visitSector(c);
      // Marked after the visit, since visitSector has to see whether this was the first one.
      visited[c] = 1;
      if (!goesOn) break;
    }
  };
  int budget = 100;
  for (int t = 1; t <= u.numSectors; ++t) {
    if (marked[static_cast<size_t>(t)] == 0) continue;
    fly(t, "Verify");
    --budget;
  }
  // Flights to old sectors reduce the random ones, but between 5 and 50 are still made. After 30
  // of them the budget of 70 is cut to 50, after 80 it is 20, and after 200 it is raised to 5.
  budget = std::clamp(budget, 5, 50);
  for (int i = 0; i < budget; ++i) fly(randomSector(run), "NewGrp");
  ctx.files.closeSpy();
  ctx.files.openSpy();
  ctx.door.doorWriteLine("");
}

// Runs the whole day in order. The powers move one after another, so each meets the results of
// those before it. Prices, spy reports and strengths come later because they describe the state
// the moves have left.
void moveForces(GameContext& ctx) {
  MaintenanceReport report(ctx.files.fs(), ctx.files.fault());
  report.openForAppend();
  ForcesRun run(ctx, report);
  // The days set the session's current player to their power, so the caller's number is kept here
  // and put back at the end.
  int caller = ctx.session.currentPlayer;
  distributeDonations(run);
  cabalDay(run);
  federationDay(run);
  renegadeDay(run);
  if (ctx.universe.general.wandererTarget != 0) moveWandererTo(run, ctx.universe.general.wandererTarget);
  ctx.universe.general.wandererTarget = 0;
  updateStocks(run);
  moveSpies(run);
  reportStrengths(run);
  ctx.session.currentPlayer = caller;
  normalColour(ctx.door);
  report.close();
}

}  // namespace vx
