/*
 * Resolves a fight between two ships and what follows from it. The attack command picks a victim
 * in the sector and runs one or two exchanges of fighters; a side left with none is destroyed
 * unless emergencyWarp succeeds. A destroyed victim passes through destroyShip, which salvages
 * holds and devices into the winner's vault and then lets the remaining explosives hit the winner
 * before the death is recorded. Both blasts share damageShip, and they report through the volley
 * state in the session, whose flags and counters must be set up before a blast and cleared after
 * it.
 */
#include "game/Combat.h"

#include <algorithm>
#include <string>
#include <vector>

#include "combat/Devices.h"
#include "combat/Engagement.h"
#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/CombatCommon.h"
#include "game/Hazards.h"
#include "game/MainLoop.h"
#include "game/Movement.h"

namespace vx {
namespace {

constexpr uint8_t kAttackMenu = 4;
constexpr uint8_t kExplosivesMenu = 3;

std::string num(int64_t v) { return decimalText(v); }

// round(x x percent / 100) for whole x >= 0, halves up.
int64_t percentOf(int64_t x, int64_t percent) { return (x * percent + 50) / 100; }

// Krypton blasts are softened by 10% per Krypton Deflect 10% or Invasion Pack slot,
// working or not, at most 75%.
int64_t kryptonReduced(const UserRecord& p, int64_t x) {
  // Two Krypton Deflects and one Invasion Pack give k = 3, so 70% remains and 20000 becomes 14000.
  // From eight such slots on the cap holds and a quarter still gets through.
  int k = countDevices(p, kKryptonDeflect) + countDevices(p, kInvasionPack);
  return percentOf(x, 100 - std::min(10 * k, 75));
}

bool blastProof(int type) { return isArmor(type) || type == kKryptonDeflect; }

// Empties the highest-numbered slot holding the device.
void emptyHighestSlot(UserRecord& p, int type) {
  for (int s = kDeviceSlots; s >= 1; --s) {
    if (p.deviceType[s] == type) {
      p.deviceType[s] = 0;
      return;
    }
  }
}

// Steps shared by both blasts: every device slot, then the six systems, take the drawn
// turns after armour. Returns the turns suffered.
int64_t damageShip(GameContext& ctx, bool krypton) {
  UserRecord& p = ctx.player();
  auto draw = [&] {
    int64_t t = 5 + ctx.random.range(0, 49);
    return static_cast<int32_t>(krypton ? kryptonReduced(p, t) : t);
  };
  int64_t suffered = 0;
  for (int s = 1; s <= kDeviceSlots; ++s) {
    int type = p.deviceType[s];
    if (type == 0) continue;
    int32_t t = draw();
    // The draw and the armour come before the blastProof test, so an armour or Krypton Deflect
    // slot uses up a draw as well, though it takes no damage itself.
    deflectDamage(ctx, t);
    if (blastProof(type) || t <= 0) continue;
    addDeviceDamage(p, s, t);
    suffered += t;
  }
  for (int system = 1; system <= 6; ++system) {
    int32_t t = draw();
    deflectDamage(ctx, t);
    int64_t now = std::max<int64_t>(p.systemDamage[system], 0);
    // A system stops at 150 turns, and only what it really takes is counted: at 140, a hit of 30
    // adds 10. One already beyond 150 would give a negative hit, which the next line turns into 0.
    if (now + t > 150) t = static_cast<int32_t>(150 - now);
    if (t < 1) t = 0;
    p.systemDamage[system] = static_cast<int16_t>(now + t);
    suffered += t;
  }
  return suffered;
}

// A ship destroyed by what it hit: the lines for the player, the news, the log, death.
void destroyedCurrent(GameContext& ctx, const std::string& news) {
  int me = ctx.session.currentPlayer;
  showShipDestroyed(ctx);
  playerNews(ctx, me, news);
  logLine(ctx.files, "    " + playerName(ctx, me) + " was destroyed!");
  playerDeath(ctx, me);
}

// The cargo mines of the victim against the current player.
void cargoMines(GameContext& ctx, UserRecord& victim, const std::string& victimName) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  const std::string me = playerName(ctx, ctx.session.currentPlayer);
  discardStackedInput(d);
  d.doorSetColor(14);
  d.doorWriteLine();
  d.doorWriteLine("He had mines in his cargo!");
  d.doorWriteLine();
  logLine(ctx.files, "    " + me + " hit mines!");
  // A ship without fighters takes the first hit with one, so it is not destroyed
  // without being hit.
  if (p.fighters <= 0) p.fighters = 1;
  VolleyState& v = ctx.session.volley;
  // Krypton bombs that went off just before have added to these counters, so they restart here to
  // keep those losses out of the mine totals.
  v.fightersLost = 0;
  v.holdsLost = 0;
  if (victim.mines > 25 && p.fighters > 10000) {
    v.compact = true;
    d.doorSetColor(12);
    d.doorWriteLineNumbered(81, "You are hitting mines! Each \".\" represents one mine hit!");
  }
  d.doorSetColor(12);
  int hits = 0;
  // The first mine hits before the count is tested, so the caller must make sure there is at least
  // one. If 40 mines are aboard and the fighters run out on the 12th hit, 28 remain.
  do {
    mineHit(ctx);
    ++hits;
  } while (hits < victim.mines && p.fighters > 0);
  victim.mines = static_cast<uint16_t>(std::max(0, victim.mines - hits));
  lineEndIfNotFirstColumn(d);
  d.doorSetColor(4);
  const std::string total = num(v.fightersLost) + " fighters and " + num(v.holdsLost) + " holds!";
  logLine(ctx.files, "    Lost a total of " + total);
  d.doorWriteLine("You lost a total of " + total);
  // The flag lives in the session, so it would otherwise carry over to later mine hits.
  v.compact = false;
  normalColour(d);
  if (p.fighters <= 0 && !emergencyWarp(ctx, ctx.session.currentPlayer))
    destroyedCurrent(ctx, "You hit mines while attacking " + victimName + "!");
}

// The victim has no fighters left: the emergency warp may save the ship, otherwise it
// is destroyed.
void victimBeaten(GameContext& ctx, int victim) {
  if (!emergencyWarp(ctx, victim)) destroyShip(ctx, victim);
}

}  // namespace

void attackCommand(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  Universe& u = ctx.universe;
  MenuScope menu(d, kAttackMenu);
  d.doorSetColor(11);
  d.doorWriteLine("<Attack>");
  normalColour(d);
  const int me = ctx.session.currentPlayer;
  UserRecord& p = ctx.player();

  std::vector<int> here;
  for (int n = 1; n <= kMaxPlayers; ++n) {
    const UserRecord& r = u.users[n];
    if (n != me && r.active && r.sector == ctx.session.currentSector) here.push_back(n);
  }
  if (here.empty()) {
    d.doorWriteLine("There is nobody to attack here!");
    return;
  }
  int victim = 0;
  for (int n : here) {
    d.doorWrite("Attack " + playerName(ctx, n) + " (Y/N)[Y]?");
    const std::string reply = d.doorReadLine();
    // An empty answer takes the offered Y. Any other reply moves on to the next ship, and
    // declining them all leaves victim at 0, which ends the command.
    if (reply.empty() || reply == "Y" || reply == "y") {
      victim = n;
      break;
    }
  }
  if (victim == 0) return;
  UserRecord& v = u.users[victim];

  d.doorWrite("How many fighters do you wish to use [0]? ");
  // An empty or non-numeric answer reads as 0 and calls the attack off, as does a negative one. A
  // huge number saturates instead of wrapping, so it cannot turn into a small valid count.
  const int32_t committed = readSaturatedLong(d);
  if (committed <= 0) return;
  if (committed > p.fighters) {
    d.doorWriteLine("You only have " + num(p.fighters) + "!");
    return;
  }
  const std::string victimName = playerName(ctx, victim);
  logLine(ctx.files, "    " + playerName(ctx, me) + " attacked " + victimName);

  // A ship without fighters is beaten with no exchange, so the attacker's committed fighters are
  // not put at risk.
  if (v.fighters <= 0) {
    victimBeaten(ctx, victim);
    return;
  }
  Exchange e = fight(ctx.random, committed, p.fighters, v.fighters);
  showExchange(d, e, p.fighters, v.fighters);
  if (v.fighters <= 0) {
    victimBeaten(ctx, victim);
    return;
  }
  if (ctx.random.range(0, 9) > 3) {
    d.doorWriteLine("Enemy counter-attack!");
    // The player now fights with the whole fleet, not just the committed part, and this exchange
    // can still finish the victim.
    e = fight(ctx.random, p.fighters, p.fighters, v.fighters);
    showExchange(d, e, p.fighters, v.fighters);
    if (v.fighters <= 0) {
      victimBeaten(ctx, victim);
      return;
    }
  }
  // Reached only while the victim has fighters left, because each check that found none has
  // returned.
  if (p.fighters <= 0 && !emergencyWarp(ctx, me)) {
    logLine(ctx.files, "    " + playerName(ctx, me) + " was destroyed !");
    showShipDestroyed(ctx);
    playerDeath(ctx, me);
    playerNews(ctx, me, "You died while attacking " + victimName + "!");
  }
}

void destroyShip(GameContext& ctx, int victim) {
  DoorConsole& d = ctx.door;
  UserRecord* v = ctx.universe.userAt(victim);
  if (v == nullptr) return;
  const int winner = ctx.session.currentPlayer;
  logLine(ctx.files, "    " + playerName(ctx, victim) + " was destroyed !");
  d.doorWriteLine("You destroyed his ship.");

  // The share is 30 plus the draw: a draw of 20 gives 50%, so 75 holds yield 38 after rounding.
  const int64_t holds = percentOf(v->holds, 30 + ctx.random.range(0, 69));
  d.doorWriteLine("You were able to salvage " + num(holds) + " cargo holds.");
  d.doorWriteLine("The holds were forwarded to your personal VAULT for processing.");
  if (holds > 0) vaultAddHolds(ctx.files, winner, static_cast<int>(holds));

  bool salvaged = false;
  for (int s = 1; s <= kDeviceSlots; ++s) {
    const int type = v->deviceType[s];
    // Bombs and stun mines are never salvaged; the working ones go off against the winner in
    // victimExplosives below.
    if (deviceInfo(type) == nullptr || type == kKryptonBomb || type == kStunMine) continue;
    if (ctx.random.range(0, 99) <= 50) continue;
    d.doorWriteLine("You salvaged a " + std::string(deviceName(type)) + "!");
    vaultAddDevice(ctx.files, winner, type);
    salvaged = true;
  }
  if (salvaged) d.doorWriteLine("Captured devices have been forwarded to your personal VAULT.");

  // The explosives are read from the victim's device slots and mine count, so they go off before
  // playerDeath deals with that record.
  victimExplosives(ctx, victim);
  playerDeath(ctx, victim);
  playerNews(ctx, victim, "You were killed by " + playerName(ctx, winner));
}

void victimExplosives(GameContext& ctx, int victim) {
  DoorConsole& d = ctx.door;
  UserRecord* v = ctx.universe.userAt(victim);
  if (v == nullptr) return;
  MenuScope menu(d, kExplosivesMenu);
  const std::string me = playerName(ctx, ctx.session.currentPlayer);
  if (hasWorkingDevice(*v, kKryptonBomb)) {
    logLine(ctx.files, "    " + me + " hit krypton bombs!");
    // Each pass empties one slot, which is what ends the loop; without that the same bomb would go
    // off forever.
    while (hasWorkingDevice(*v, kKryptonBomb)) {
      discardStackedInput(d);
      kryptonBlast(ctx);
      emptyHighestSlot(*v, kKryptonBomb);
    }
  }
  if (hasWorkingDevice(*v, kStunMine)) {
    logLine(ctx.files, "    " + me + " hit stun mines!");
    while (hasWorkingDevice(*v, kStunMine)) {
      discardStackedInput(d);
      stunBlast(ctx);
      emptyHighestSlot(*v, kStunMine);
    }
  }
  if (v->mines > 0) cargoMines(ctx, *v, playerName(ctx, victim));
  // Krypton bombs lower the player's holds, so this waits until the explosives are done.
  trimCargo(ctx.player());
}

void kryptonBlast(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  VolleyState& v = ctx.session.volley;
  v.quiet = true;
  v.armourDeflected = 0;
  d.doorSetColor(12);
  d.doorWriteLineNumbered(78, "Oh No! He had a krypton bomb!");
  int64_t fighters = kryptonReduced(p, 15000 + ctx.random.range(0, 9999));
  int64_t holds = kryptonReduced(p, 1000 + ctx.random.range(0, 499));
  // Losses are capped at what the ship has, so the line shown is the true loss and the unsigned
  // holds cannot wrap below zero. A blast of 18000 against 12000 fighters takes 12000.
  fighters = std::min<int64_t>(fighters, std::max<int32_t>(p.fighters, 0));
  holds = std::min<int64_t>(holds, p.holds);
  // Added rather than set, so several bombs accumulate.
  v.fightersLost = satAdd32(v.fightersLost, fighters);
  v.holdsLost = satAdd32(v.holdsLost, holds);
  d.doorWriteLine("   " + num(fighters) + "  fighters and " + num(holds) + " holds destroyed.");
  const int64_t suffered = damageShip(ctx, true);
  if (v.armourDeflected > 0) d.doorWriteLine("   Armor deflects " + num(v.armourDeflected) + " turns of damage!");
  if (suffered > 0) d.doorWriteLine("   Your ships suffers " + num(suffered) + " turns of damage!");
  p.fighters = static_cast<int32_t>(std::max<int64_t>(p.fighters, 0) - fighters);
  p.holds = static_cast<uint16_t>(p.holds - holds);
  normalColour(d);
  v.quiet = false;
}

void stunBlast(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  VolleyState& v = ctx.session.volley;
  v.quiet = true;
  // Cleared for each blast, so the armour line after damageShip covers this mine alone.
  v.armourDeflected = 0;
  d.doorSetColor(12);
  d.doorWriteLineNumbered(79, "You've been hit by a stun mine!");
  // Passing false skips the Krypton Deflect and Invasion Pack softening; fighters and holds are
  // not reduced here.
  const int64_t suffered = damageShip(ctx, false);
  if (v.armourDeflected > 0) d.doorWriteLine("   Your armor deflects " + num(v.armourDeflected) + " turns of damage!");
  if (suffered > 0) d.doorWriteLine("   Your ships suffers " + num(suffered) + " turns of damage!");
  normalColour(d);
  v.quiet = false;
}

}  // namespace vx
