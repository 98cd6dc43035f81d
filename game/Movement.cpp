/*
 * Moves the ship and settles what it meets on the way. A move along a warp and a federation
 * transport share one path: check the turns, read a target, get past the guard fighters, then
 * arrive, which charges the turn, sets the new sector and runs into its mines. Battles and mine
 * hits change the sector and player records in place, and mine losses are summed in the session's
 * volley state. A ship left without fighters is saved by an emergency warp or destroyed, and the
 * warp may already have changed the current sector when control returns.
 */
#include "game/Movement.h"

#include <algorithm>
#include <string>

#include "combat/Devices.h"
#include "combat/Engagement.h"
#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/Hazards.h"
#include "game/MainLoop.h"

namespace vx {
namespace {

std::string num(int64_t v) { return decimalText(v); }

void normalColour(GameContext& ctx) { ctx.door.doorSetColor(ctx.door.state().defaultFore); }

// Rows of mine dots leave the cursor in mid-line; this starts a message on its own line without
// adding an empty one when the cursor is already at the left.
void lineEndIfNotFirstColumn(GameContext& ctx) {
  if (ctx.door.screen().whereX() != 1) ctx.door.doorWriteLine();
}

std::string playerName(GameContext& ctx, int player) { return ownerName(ctx.universe, player); }

// The player's own forces and those of a team mate are not hostile; every other owner is.
bool hostileTo(GameContext& ctx, int programCode) {
  int owner = ownerOf(programCode);
  int me = ctx.session.currentPlayer;
  return owner != me && !sameTeam(ctx.universe, owner, me);
}

void destroyedByBattle(GameContext& ctx) {
  int me = ctx.session.currentPlayer;
  logLine(ctx.files, "    " + playerName(ctx, me) + " was destroyed!");
  showShipDestroyed(ctx);
  playerDeath(ctx, me);
}

// The guard fighters of a sector the ship wants to enter. False: the entry failed.
bool passGuards(GameContext& ctx, SectorRecord& target, bool isMove) {
  // The renegade pass opens the way only for a move; a transport into the same sector has to
  // fight.
  UserRecord& p = ctx.player();
  if (isMove && target.fighters > 0 && ownerOf(target.fighterProgram) == kRenegades &&
      hasWorkingDevice(p, kRenegadePass)) {
    ctx.door.doorWriteLine("Your renegade-pass causes the renegades in this sector allow you to enter!");
    return true;
  }
  if (target.fighters > 0 && target.fighterProgram < 100 && hostileTo(ctx, target.fighterProgram)) {
    if (isMove) discardStackedInput(ctx.door);
    int owner = ownerOf(target.fighterProgram);
    // The battle lowers the sector's count in place, so the old count is kept to credit the kills:
    // 500 guards before and 120 after a lost fight add 380. An unchanged count means the player
    // declined or did no harm.
    int32_t before = target.fighters;
    bool won = fighterBattle(ctx, target.fighters);
    if (!won) {
      if (target.fighters != before && owner == kCabal)
        p.cabalDestroyed = satAdd32(p.cabalDestroyed, int64_t{before} - target.fighters);
      return false;
    }
    if (owner == kCabal) p.cabalDestroyed = satAdd32(p.cabalDestroyed, before);
    // A sector without fighters keeps no owner code, the same rule tidySector applies.
    if (target.fighters == 0) target.fighterProgram = 0;
  }
  // Codes 201 to 299 stop only a player the federation counts as an enemy; others pass these
  // guards unharmed.
  if (isFederationEnemy(ctx.universe, ctx.session.currentPlayer) && target.fighters > 0 &&
      target.fighterProgram >= 201 && target.fighterProgram <= 299) {
    ctx.door.doorSetColor(12);
    if (isMove) {
      discardStackedInput(ctx.door);
      ctx.door.doorWriteLineNumbered(207, "The federation refuses entrance into the sector until you pay your fine.");
    } else {
      ctx.door.doorWriteLine("The federation refuses entrance into the sector until you pay your fine.");
    }
    int32_t before = target.fighters;
    bool won = fighterBattle(ctx, target.fighters);
    if (!won) {
      if (target.fighters != before) p.fedsDestroyed = satAdd32(p.fedsDestroyed, int64_t{before} - target.fighters);
      return false;
    }
    p.fedsDestroyed = satAdd32(p.fedsDestroyed, before);
    if (target.fighters == 0) target.fighterProgram = 0;
  }
  return true;
}

// The turn is charged here, after the guards, so a failed entry costs none. The tick comes before
// the mines, so a deflector repaired or recharged by it can already stop one. Both sector fields
// must be set before enterSector, which looks up the sector from the session.
void arrive(GameContext& ctx, int sector) {
  turnTick(ctx);
  ctx.session.currentSector = static_cast<uint16_t>(sector);
  ctx.player().sector = static_cast<uint16_t>(sector);
  enterSector(ctx);
}

// round(x x (100 - cut) / 100) for a cut in percent.
int64_t reduceByPercent(int64_t x, int cut) { return (Real(x) * Real(100 - cut) / Real(100)).round(); }

// True for an empty slot as well, so a damage roll that lands on one has no effect.
bool damageProof(int type) {
  return type == 0 || isArmor(type) || type == kKryptonDeflect || type == kRedCylinder || type == kBlueCylinder ||
         type == kBlackBox;
}

// A first draw of 0 or 1 aims at a device slot; failing that, a second draw of 0 or 1 aims at a
// ship system. With neither, the ship takes no lasting damage.
void shipDamageRoll(GameContext& ctx) {
  UserRecord& p = ctx.player();
  DoorConsole& d = ctx.door;
  int32_t turns = 5 + ctx.random.range(0, 24);
  if (ctx.random.range(0, 99) < 2) {
    // Armour absorbs before the slot is drawn, so its points are spent even when the hit then
    // lands on an empty or damage-proof slot.
    deflectDamage(ctx, turns);
    if (turns <= 0) return;
    int slot = 1 + ctx.random.range(0, 13);
    if (damageProof(p.deviceType[slot])) return;
    lineEndIfNotFirstColumn(ctx);
    d.doorSetColor(4);
    d.doorWriteLine("   Your " + std::string(deviceName(p.deviceType[slot])) + " has been damaged for " + num(turns) +
                    " turns!");
    d.doorSetColor(12);
    addDeviceDamage(p, slot, turns);
  } else if (ctx.random.range(0, 99) < 2) {
    int system = 1 + ctx.random.range(0, 4);
    // A system already at 150 turns takes no more. Setting turns to 0 also makes deflectDamage
    // return at once, so no armour is wasted and no message appears.
    if (p.systemDamage[system] >= 150) {
      p.systemDamage[system] = 150;
      turns = 0;
    }
    deflectDamage(ctx, turns);
    if (turns <= 0) return;
    d.doorSetColor(4);
    lineEndIfNotFirstColumn(ctx);
    d.doorWriteLine("   Your " + std::string(systemName(system)) + " been damaged for " + num(turns) + " turns!");
    d.doorSetColor(12);
    addSystemDamage(p, system, turns);
  }
}

}  // namespace

// Each text carries its own verb, singular or plural, because the callers append " been repaired."
// or " been damaged for ...". A new entry must do the same.
const char* systemName(int system) {
  switch (system) {
    case 1: return "Warp Engines have";
    case 2: return "Ship Computer has";
    case 3: return "Sensors have";
    case 4: return "Battle-Group Computer has";
    case 5: return "Cargo Bay has";
    case 6: return "Landing Thrusters have";
    default: return "";
  }
}

void moveCommand(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, 6);
  d.doorSetColor(11);
  d.doorWriteLine("<Move>");
  UserRecord& p = ctx.player();
  if (p.systemDamage[1] != 0) {
    discardStackedInput(ctx.door);
    d.doorSetColor(12);
    d.doorWriteLineNumbered(205, "Warp Engines damaged.... Please see Damage Control from more information....");
    return;
  }
  if (p.turnsLeft <= 0) {
    discardStackedInput(ctx.door);
    d.doorSetColor(12);
    d.doorWriteLineNumbered(2, "You have no turns left!");
    return;
  }
  // If the current sector has no record, an empty one stands in, so the warps can be read without
  // a null test.
  SectorRecord* here = ctx.universe.sectorAt(ctx.session.currentSector);
  SectorRecord none{};
  const SectorRecord& from = here ? *here : none;
  d.doorSetColor(2);
  d.doorWriteNumbered(206, "Warps lead to: ");
  // The first warp is printed without a test, the others only when set: warps 5, 9 and six zeros
  // give "5, 9".
  std::string list = num(from.warps[1]);
  for (int k = 2; k <= 8; ++k)
    if (from.warps[k] != 0) list += ", " + num(from.warps[k]);
  d.doorWriteLine(list);
  d.doorWriteNumbered(3, "Move to what sector? ");
  d.doorSetColor(15);
  int target = d.doorReadInt();
  normalColour(ctx);
  // Zero marks an unused warp slot. Bad input becomes 0 and the loop below refuses to match 0,
  // otherwise an empty slot would count as a neighbour.
  if (target < 1) target = 0;
  bool adjacent = false;
  for (int k = 1; k <= 8; ++k)
    if (target != 0 && from.warps[k] == target) adjacent = true;
  SectorRecord* to = ctx.universe.sectorAt(target);
  // Both tests are needed: a warp may name a number for which the universe has no sector.
  if (!adjacent || to == nullptr) {
    discardStackedInput(ctx.door);
    d.doorSetColor(12);
    d.doorWriteLineNumbered(4, "You cannot go to that sector!");
    normalColour(ctx);
    return;
  }
  // After a failed entry nothing more may be done here: an emergency warp may have put the ship
  // elsewhere, and arrive would overwrite that sector.
  if (!passGuards(ctx, *to, true)) return;
  if (ctx.player().sector == kDeadSector) return;
  arrive(ctx, target);
}

// Unlike a move it needs no warp to the target and does not look at the engines, but it uses up a
// transport pass as well as a turn.
void federationTransport(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, 5);
  UserRecord& p = ctx.player();
  if (p.transportPasses <= 0) {
    discardStackedInput(ctx.door);
    d.doorSetColor(12);
    d.doorWriteLine("You have no transport passes!");
    normalColour(ctx);
    return;
  }
  if (p.turnsLeft <= 0) {
    discardStackedInput(ctx.door);
    d.doorSetColor(12);
    d.doorWriteLine("You have no turns left!");
    normalColour(ctx);
    return;
  }
  d.doorWriteLine();
  d.doorSetColor(11);
  d.doorWrite("What sector do you wish to transport to ? ");
  d.doorSetColor(15);
  int target = d.doorReadInt();
  normalColour(ctx);
  SectorRecord* to = ctx.universe.sectorAt(target);
  if (to == nullptr) {
    discardStackedInput(ctx.door);
    d.doorSetColor(12);
    d.doorWriteLine("<Abort>");
    normalColour(ctx);
    return;
  }
  // The pass is spent once the target proves valid and before the guards are met, so it is gone
  // even if they keep the ship out. An aborted choice costs nothing.
  p.transportPasses = static_cast<int16_t>(p.transportPasses - 1);
  if (!passGuards(ctx, *to, false)) return;
  if (ctx.player().sector == kDeadSector) return;
  arrive(ctx, target);
}

// One turn of ship's time. The turn is taken off first, so the regeneration and warning tests
// below see the new count.
void turnTick(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  p.turnsLeft = satAdd16(p.turnsLeft, -1);
  for (int s = 1; s <= 6; ++s) {
    int16_t& damage = p.systemDamage[s];
    if (damage < 0) damage = 0;  // a damaged record's counter never runs down below 0
    if (damage == 0) continue;
    if (--damage == 0) {
      d.doorSetColor(10);
      d.doorWriteLine("Your " + std::string(systemName(s)) + " been repaired.");
    }
  }
  for (int s = 1; s <= kDeviceSlots; ++s) {
    int type = p.deviceType[s];
    int16_t& damage = p.deviceDamage[s];
    if (damage < 0) damage = 0;
    // A device whose counter goes from 1 to 0 is repaired in this tick and may regain a point in
    // the same pass, since the test below reads the lowered counter.
    if (damage != 0 && --damage == 0) {
      d.doorSetColor(10);
      d.doorWriteLine("Your " + std::string(deviceName(type)) + " is repaired.");
    }
    uint16_t& data = p.deviceData[s];
    // A working deflector below capacity gains one point whenever the turns left reach a multiple
    // of ten, for example on going from 41 to 40.
    if (isMineDeflector(type) && p.turnsLeft % 10 == 0 && damage == 0 && data < deviceCapacity(type)) {
      ++data;
      d.doorSetColor(10);
      if (type == kMineDeflector)
        d.doorWriteLine("Your mine shield has regenerated a point.");
      else
        d.doorWriteLine("Your " + std::string(deviceName(type)) + " has regenerated a point.");
    }
    // These armours regain up to 2 points every turn, stopping at their full value: 149 of 150
    // becomes 150 and reports 1 point.
    if (type == kRegenerativeArmor || type == kSuperRegenArmor) {
      int full = type == kRegenerativeArmor ? 150 : 500;
      if (data != full) {
        int now = std::min(int{data} + 2, full);
        int change = now - int{data};
        data = static_cast<uint16_t>(now);
        d.doorSetColor(10);
        d.doorWriteLine("Your " + std::string(deviceName(type)) + " regenerates " + num(change) + " points.");
      }
    }
  }
  // Warns at 25, 20, 15, 10, 5 and 0 turns.
  if (p.turnsLeft % 5 == 0 && p.turnsLeft <= 29 && p.turnsLeft >= 0) {
    d.doorSetColor(12);
    d.doorWriteLine("Warning: " + num(p.turnsLeft) + " turns remaining.");
  }
}

// The enemy count is changed in place, and true is returned only when it has reached 0. False
// covers the rest: the player declined, asked for too many, survived without winning, warped away
// or was destroyed.
bool fighterBattle(GameContext& ctx, int32_t& enemy) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  d.doorWriteLineNumbered(82, "<Attack>");
  d.doorWriteNumbered(83, "How many fighters do you wish to use [0]? ");
  int32_t committed = d.doorReadLong();
  if (committed <= 0) return false;
  // This also turns away a ship with no fighters, so it cannot be destroyed by trying to attack.
  if (committed > p.fighters) {
    d.doorWriteLine("You only have " + num(p.fighters) + "!");
    return false;
  }
  if (enemy <= 0) {
    enemy = 0;
    d.doorWriteLine("You won!");
    return true;
  }
  // The engagement every fight shares (combat/Engagement.h).
  auto battle = [&](int64_t pool) {
    const Exchange e = fight(ctx.random, pool, p.fighters, enemy);
    showExchange(d, e, p.fighters, enemy);
  };
  battle(committed);
  if (enemy == 0) {
    d.doorWriteLine("You won!");
    return true;
  }
  // A draw above 3 brings a counter-attack, in which all the remaining fighters take part and not
  // just those committed. The player can still win on it.
  if (ctx.random.range(0, 9) > 3) {
    d.doorWriteLine("Enemy counter-attack!");
    battle(p.fighters);
    if (enemy == 0) {
      d.doorWriteLine("You won!");
      return true;
    }
  }
  // With fighters left the ship survives and merely stays out; only a count of 0 leads to the
  // emergency warp or destruction.
  if (p.fighters == 0) {
    if (emergencyWarp(ctx, ctx.session.currentPlayer)) return false;
    destroyedByBattle(ctx);
  }
  return false;
}

void enterSector(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  SectorRecord* s = ctx.universe.sectorAt(ctx.session.currentSector);
  if (s == nullptr) return;
  UserRecord& p = ctx.player();
  int me = ctx.session.currentPlayer;
  // The mines stay in place for the next visitor, since the pass only keeps them from going off.
  if (s->mines > 0 && ownerOf(s->mineProgram) == kRenegades && hasWorkingDevice(p, kRenegadePass)) {
    d.doorWriteLineNumbered(80, "Your renegade pass causes the renegade mines not to go off!");
    return;
  }
  if (s->mines > 0 && s->mineProgram < 100 && hostileTo(ctx, s->mineProgram)) {
    // A ship without fighters is given one. Without it, a first mine stopped by a deflector would
    // still leave the count at 0, ending the loop and destroying an unharmed ship.
    if (p.fighters <= 0) p.fighters = 1;
    discardStackedInput(ctx.door);
    logLine(ctx.files, "    " + playerName(ctx, me) + " hit sector mines !");
    VolleyState& v = ctx.session.volley;
    // mineHit adds to these totals, so they must start at 0 for each minefield.
    v.fightersLost = 0;
    v.holdsLost = 0;
    // Dots replace the message per mine only when both the field and the fleet are large, as the
    // list could otherwise run very long.
    if (s->mines > 25 && p.fighters > 10000) {
      v.compact = true;
      d.doorSetColor(12);
      d.doorWriteLineNumbered(81, "You are hitting mines! Each \".\" represents one mine hit!");
    }
    d.doorSetColor(12);
    int hits = 0;
    do {
      mineHit(ctx);
      ++hits;
    } while (hits < s->mines && p.fighters > 0);
    lineEndIfNotFirstColumn(ctx);
    d.doorSetColor(4);
    std::string total = num(v.fightersLost) + " fighters and " + num(v.holdsLost) + " holds!";
    logLine(ctx.files, "    Lost a total of " + total);
    d.doorWriteLine("You lost a total of " + total);
    v.compact = false;
    // Deflected mines count as used too. If the ship falls to the 12th of 30 mines, 18 remain.
    s->mines = static_cast<uint16_t>(s->mines - hits);
    if (s->mines == 0) s->mineProgram = 0;
    if (p.fighters <= 0) {
      if (emergencyWarp(ctx, me)) return;
      logLine(ctx.files, "    " + playerName(ctx, me) + " was destroyed!");
      showShipDestroyed(ctx);
      newsLine(ctx.files, me, "You hit mines in sector #" + num(ctx.session.currentSector));
      playerDeath(ctx, me);
    }
  }
  // Mines destroy holds but not what is in them, so the cargo is cut down to the holds left.
  trimCargo(p);
}

void mineHit(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  VolleyState& v = ctx.session.volley;
  if (v.compact) {
    d.doorWrite(".");
    if (d.screen().whereX() > 79) d.doorWriteLine();
  } else {
    d.doorWriteLineNumbered(76, "You've been hit by a space mine!");
  }
  for (int s = 1; s <= kDeviceSlots; ++s) {
    // The first working deflector with a point left stops the mine for one point, and no damage,
    // fighter loss or hold loss follows.
    if (!isMineDeflector(p.deviceType[s]) || p.deviceDamage[s] != 0 || p.deviceData[s] == 0) continue;
    lineEndIfNotFirstColumn(ctx);
    d.doorWriteLineNumbered(77, "   The mine has been neutralized by your mine-deflector!");
    --p.deviceData[s];
    return;
  }
  shipDamageRoll(ctx);
  // Each blue cylinder takes 10 percent off the losses, up to 40. With two of them a hit of 300
  // fighters becomes 240; five save no more than four.
  int cut = std::min(10 * countDevices(p, kBlueCylinder), 40);
  int64_t fighters = reduceByPercent(300 + ctx.random.range(0, 199), cut);
  int64_t holds = reduceByPercent(7 + ctx.random.range(0, 5), cut);
  // Losses are limited to what the ship has, so the totals report real losses and the unsigned
  // hold count cannot wrap. The inner max keeps the upper bound from falling below the lower one,
  // which std::clamp forbids.
  fighters = std::clamp<int64_t>(fighters, 0, std::max<int32_t>(p.fighters, 0));
  holds = std::clamp<int64_t>(holds, 0, p.holds);
  if (!v.compact) d.doorWriteLine("   " + num(fighters) + "  fighters and " + num(holds) + " holds destroyed.");
  v.fightersLost = satAdd32(v.fightersLost, fighters);
  v.holdsLost = satAdd32(v.holdsLost, holds);
  p.fighters = saturateToInt32(p.fighters - fighters);
  p.holds = static_cast<uint16_t>(p.holds - holds);
}

// Lowers turns in place to what gets through. Red cylinders cut it by percentage first, then
// armour points absorb the rest one for one: 20 turns with three cylinders become 14, and armour
// holding 5 and 10 points takes 5 and 9, leaving 0.
void deflectDamage(GameContext& ctx, int32_t& turns) {
  if (turns <= 0) {
    turns = 0;
    return;
  }
  UserRecord& p = ctx.player();
  bool any = false;
  for (int s = 1; s <= kDeviceSlots; ++s)
    if (isArmor(p.deviceType[s]) || p.deviceType[s] == kRedCylinder) any = true;
  if (!any) return;
  int cut = std::min(10 * countDevices(p, kRedCylinder), 60);
  turns = saturateToInt32(reduceByPercent(turns, cut));
  // The two regenerating armours are used up first, as turnTick restores them. An armour type not
  // listed here would absorb nothing.
  static constexpr int kOrder[] = {kSuperRegenArmor, kRegenerativeArmor, kLowArmor,
                                   kTitaniumArmor,   kMediumArmor,       kHeavyArmor};
  for (int type : kOrder) {
    for (int s = 1; s <= kDeviceSlots && turns > 0; ++s) {
      if (p.deviceType[s] != type || p.deviceData[s] == 0) continue;
      int32_t absorbed = std::min<int32_t>(p.deviceData[s], turns);
      lineEndIfNotFirstColumn(ctx);
      if (!ctx.session.volley.quiet)
        ctx.door.doorWriteLine("  Your " + std::string(deviceName(type)) + " deflects " + num(absorbed) +
                               " turns of damage!");
      turns -= absorbed;
      p.deviceData[s] = static_cast<uint16_t>(p.deviceData[s] - absorbed);
      // The tally is kept even when quiet suppresses the message.
      ctx.session.volley.armourDeflected = satAdd32(ctx.session.volley.armourDeflected, absorbed);
    }
    if (turns <= 0) break;
  }
}

// Saves a ship by using up one emergency warp device; false means it had none working and nothing
// was changed. The player need not be the caller, and an absent one learns of it through the news.
bool emergencyWarp(GameContext& ctx, int player) {
  UserRecord* p = ctx.universe.userAt(player);
  if (p == nullptr || !hasWorkingDevice(*p, kEmergencyWarp)) return false;
  int me = ctx.session.currentPlayer;
  if (player == me) {
    ctx.door.doorWriteLineNumbered(92, "Your Emergency Warp Device is activating!");
  } else {
    if (me >= 1 && me < kRenegades) ctx.door.doorWriteLine("His Emergency Warp Device is activating!");
    newsLine(ctx.files, player, "Your Emergency Warp device energized!");
  }
  for (int s = kDeviceSlots; s >= 1; --s) {
    if (p->deviceType[s] == kEmergencyWarp) {
      p->deviceType[s] = 0;
      break;
    }
  }
  logLine(ctx.files, "    " + playerName(ctx, player) + "'s Emergency warp device energized!");
  // On a planet the device is still consumed, but the ship stays where it is.
  if (!ctx.session.onPlanet) {
    int sector = 1 + ctx.random.range(0, ctx.universe.numSectors - 2);
    p->sector = static_cast<uint16_t>(sector);
    // The session must follow the caller's ship, because commandLoop copies the session's sector
    // back into the player record on its next pass and would undo the warp.
    if (player == me) ctx.session.currentSector = static_cast<uint16_t>(sector);
  }
  return true;
}

// Drops cargo until it fits the holds, ore first, then org, then eqp. With 10 of each and 12 holds
// the excess is 18: all the ore goes, then 8 org, leaving 2 org and 10 eqp.
void trimCargo(UserRecord& p) {
  auto load = [&] { return int64_t{p.cargoOre} + p.cargoOrg + p.cargoEqp; };
  int64_t excess = load() - p.holds;
  if (excess <= 0) return;
  auto drop = [&](uint16_t& cargo) {
    int64_t n = std::min<int64_t>(cargo, excess);
    cargo = static_cast<uint16_t>(cargo - n);
    excess -= n;
  };
  drop(p.cargoOre);
  drop(p.cargoOrg);
  drop(p.cargoEqp);
}

// Packs the warps in ascending order from slot 1, so 9, 0, 4 becomes 4, 9, 0, and makes counts and
// owner codes agree: fighters or mines without a code are removed, as is a code without them. A
// sector with no warps is left untouched.
void tidySector(SectorRecord& s) {
  std::vector<uint16_t> warps;
  for (int k = 1; k <= 8; ++k)
    if (s.warps[k] != 0) warps.push_back(s.warps[k]);
  if (warps.empty()) return;
  std::stable_sort(warps.begin(), warps.end());
  for (int k = 1; k <= 8; ++k) s.warps[k] = static_cast<size_t>(k) <= warps.size() ? warps[static_cast<size_t>(k - 1)] : 0;
  if (s.fighters == 0) s.fighterProgram = 0;
  if (s.fighterProgram == 0) s.fighters = 0;
  if (s.mines == 0) s.mineProgram = 0;
  if (s.mineProgram == 0) s.mines = 0;
}

}  // namespace vx
