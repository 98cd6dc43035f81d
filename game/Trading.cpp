/*
 * Handles docking: finds what kind of port the sector holds, charges the turn, then hands over to
 * a starbase, an establishment or the trading post. A trade works on a copy of the port record; it
 * prints the report, lets the player sell and then buy, and writes the copy back at the end, while
 * cargo and credits change directly in the player's record. Stock is scaled by the trader's holds
 * for display and scaled back before it is lowered. The Federation factor compares the wealth of
 * the player's team with the universe average.
 */
#include "game/Trading.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "combat/Devices.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/DeviceStore.h"
#include "game/Login.h"
#include "game/MainLoop.h"
#include "game/Movement.h"
#include "game/Values.h"

namespace vx {
namespace {

std::string num(int64_t v) { return decimalText(v); }

void normalColour(GameContext& ctx) { ctx.door.doorSetColor(ctx.door.state().defaultFore); }

int64_t clampToInt64(const Real& r) { return r.trunc(); }

int32_t stockOf(const PortRecord& p, Product x) {
  switch (x) {
    case Product::ore: return p.ore;
    case Product::organics: return p.org;
    case Product::equipment: return p.eqp;
  }
  return 0;
}
int32_t& stockRef(PortRecord& p, Product x) {
  switch (x) {
    case Product::ore: return p.ore;
    case Product::organics: return p.org;
    default: return p.eqp;
  }
}
int32_t productionOf(const PortRecord& p, Product x) {
  switch (x) {
    case Product::ore: return p.oreProduction;
    case Product::organics: return p.orgProduction;
    case Product::equipment: return p.eqpProduction;
  }
  return 0;
}
int16_t percentOf(const PortRecord& p, Product x) {
  switch (x) {
    case Product::ore: return p.orePricePct;
    case Product::organics: return p.orgPricePct;
    case Product::equipment: return p.eqpPricePct;
  }
  return 0;
}
uint16_t& cargoRef(UserRecord& u, Product x) {
  switch (x) {
    case Product::ore: return u.cargoOre;
    case Product::organics: return u.cargoOrg;
    default: return u.cargoEqp;
  }
}
const char* productWord(Product x) {
  switch (x) {
    case Product::ore: return "ore";
    case Product::organics: return "organics";
    case Product::equipment: return "equipment";
  }
  return "";
}
int productIndex(Product x) { return x == Product::ore ? 0 : (x == Product::organics ? 1 : 2); }

int64_t freeHolds(const UserRecord& u) {
  // Cargo can exceed the holds: 50 holds with 60 loaded give 0 free, not -10. The signed 64-bit
  // sum is what lets the shortfall show as a negative number.
  int64_t free = int64_t{u.holds} - u.cargoEqp - u.cargoOrg - u.cargoOre;
  return free < 0 ? 0 : free;
}

// The reply to a quantity prompt: empty takes the default; anything but a positive
// number is 0.
int64_t readAmount(GameContext& ctx, int64_t fallback) {
  std::string reply = ctx.door.doorReadLine();
  if (reply.empty()) return fallback;
  auto n = parseNumber(reply, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
  return n && *n > 0 ? *n : 0;
}

bool acceptOffer(GameContext& ctx, const std::string& offer) {
  DoorConsole& d = ctx.door;
  d.doorWriteLine();
  d.doorWriteLine(offer);
  d.doorWriteNumbered(75, "Do you accept ? ");
  bool yes = upperText(d.doorReadLine()) == "Y";
  d.doorWriteLine();
  return yes;
}

void tallyDeclined(GameContext& ctx, int64_t amount) {
  int32_t& tally = ctx.universe.general.companies[4].revenue;
  tally = satAdd32(tally, 2 * amount);
}

// The port's stock after units left or arrived through the trade: never below 0.
void takeFromStock(PortRecord& port, Product x, uint16_t holds, int64_t amount) {
  int32_t& stock = stockRef(port, x);
  // The amount is in the trader's scaled units, so it is converted back: 10 holds for a ship with
  // 100 take 5 units. Both directions of trade lower the stock, since at a buying port it stands
  // for what the port still wants.
  int64_t units = unscaleByHolds(holds, amount);
  stock = units >= stock ? 0 : saturateToInt32(int64_t{stock} - units);
}

void sellStep(GameContext& ctx, PortRecord& port, Product x) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  uint16_t& cargo = cargoRef(p, x);
  int64_t amount = 0;
  int64_t fallback = 0;
  // Asks again until the amount fits both the cargo and the port's scaled demand, so the
  // subtraction from cargo below cannot go under zero. When the limit is 0, only a reply that
  // counts as 0 leaves the loop.
  do {
    int64_t offered = scaleByHolds(p.holds, stockOf(port, x));
    fallback = std::max<int64_t>(0, std::min<int64_t>(cargo, offered));
    d.doorWriteLine("We are buying up to " + num(offered) + ". You have " + num(cargo) + " in your holds.");
    d.doorWriteNumbered(215 + productIndex(x), std::string("How many holds of ") + productWord(x) + " do you want to sell [ ");
    d.doorWrite(num(fallback) + " ] ?");
    amount = readAmount(ctx, fallback);
    if (amount > cargo) d.doorWriteLine("You don't have that much.");
    if (amount > offered) d.doorWriteLine("We aren't buying that many.");
  } while (amount > fallback);
  if (amount == 0) return;
  // The price is taken before the stock changes, so the whole lot goes at one price.
  Real price = unitPrice(ctx.universe.general, port, x, p.holds);
  int64_t total = (Real(amount) * price).round();
  if (!acceptOffer(ctx, "We'll buy them for " + num(total) + " credits.")) {
    tallyDeclined(ctx, amount);
    return;
  }
  cargo = static_cast<uint16_t>(cargo - amount);
  p.credits = satAdd32(p.credits, total);
  takeFromStock(port, x, p.holds, amount);
}

void buyStep(GameContext& ctx, PortRecord& port, Product x) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  const GeneralRecord& g = ctx.universe.general;
  uint16_t& cargo = cargoRef(p, x);
  int64_t amount = 0;
  int64_t fallback = 0;
  int64_t free = 0;
  do {
    int64_t offered = scaleByHolds(p.holds, stockOf(port, x));
    free = freeHolds(p);
    Real base = basePrice(g, port, x);
    int64_t affordable = std::numeric_limits<int64_t>::max();  // a price of 0 sets no limit
    if (base > Real(0)) {
      // Credits over base price give a first estimate m, which is cut by the same 5 percent swing
      // that unitPrice adds. With 1000 credits, base 10 and fill ratio 0.4, m is 100, the cut is 2
      // and the limit 98; at 10.2 each that makes 999.6, rounded to 1000.
      int64_t m = clampToInt64(Real(p.credits) / base);
      affordable = m - (Real::fromDouble(0.05) * fillRatio(p.holds, port, x) * Real(m)).round();
    }
    // The outer max turns a negative credit balance into a limit of 0. An amount above the credit
    // limit alone prints no reason; the question just comes again.
    fallback = std::max<int64_t>(0, std::min({free, offered, affordable}));
    d.doorWriteLine("We are selling up to " + num(offered) + ". You have " + num(cargo) + " in your holds.");
    d.doorWriteNumbered(218 + productIndex(x), std::string("How many holds of ") + productWord(x) + " do you want to buy [ ");
    d.doorWrite(num(fallback) + " ] ?");
    amount = readAmount(ctx, fallback);
    if (amount > free) d.doorWriteLine("You don't have enough free holds.");
    if (amount > offered) d.doorWriteLine("We aren't selling that many.");
  } while (amount > fallback);
  if (amount == 0) return;
  Real price = unitPrice(g, port, x, p.holds);
  int64_t total = (Real(amount) * price).round();
  if (!acceptOffer(ctx, "We'll sell them for " + num(total) + " credits.")) {
    tallyDeclined(ctx, amount);
    return;
  }
  p.credits = satAdd32(p.credits, -total);
  cargo = satAddU16(cargo, amount);
  takeFromStock(port, x, p.holds, amount);
}

void reportLine(GameContext& ctx, const PortRecord& port, Product x, int lineNumber, const char* label) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  d.doorWriteNumbered(lineNumber, label);
  if (portSells(port, x))
    d.doorWriteNumbered(212, "Selling");
  else
    d.doorWriteNumbered(213, "Buying ");
  char figures[64];
  std::snprintf(figures, sizeof figures, "%8.2f%8lld%9u", unitPrice(ctx.universe.general, port, x, p.holds).toDouble(),
                static_cast<long long>(scaleByHolds(p.holds, stockOf(port, x))), unsigned{cargoRef(p, x)});
  // The figures are shown as they are, whatever the hexadecimal mode says.
  bool hex = d.state().hexMode;
  d.state().hexMode = false;
  d.doorWriteLine(figures);
  d.state().hexMode = hex;
}

void trade(GameContext& ctx, int portNumber) {
  DoorConsole& d = ctx.door;
  PortRecord port = ctx.files.readPort(portNumber);
  // Port 10 gets its percentages and class before the report, so the table, the offers and the
  // final write all use them. A factor of 1.2 gives 120 percent for all three products, and class
  // 5 sells them all, so it buys nothing from the player.
  if (portNumber == 10) {
    Real factor = federationPriceFactor(ctx);
    auto pct = static_cast<int16_t>((factor * Real(100)).round());
    port.orePricePct = port.orgPricePct = port.eqpPricePct = pct;
    port.class_ = 5;
  }
  d.doorWriteLine();
  d.doorSetColor(14);
  d.doorWriteNumbered(208, "Commerce report for ");
  d.doorWriteLine(port.name.str() + ": " + dateText(ctx.clock) + " " + timeText(ctx.clock));
  d.doorWriteLine();
  d.doorSetColor(2);
  d.doorWriteLineNumbered(23, " Items     Status    Price  # units  In holds");
  d.doorWriteLineNumbered(24, " =====     ======    =====  =======  ========");
  d.doorSetColor(15);
  reportLine(ctx, port, Product::ore, 209, "Ore....... ");
  reportLine(ctx, port, Product::organics, 210, "Organics.. ");
  reportLine(ctx, port, Product::equipment, 211, "Equipment. ");
  normalColour(ctx);
  d.doorWriteLine();
  UserRecord& p = ctx.player();
  d.doorWrite("You have " + num(p.credits) + " credits and " + num(freeHolds(p)));
  d.doorWriteLineNumbered(214, " empty cargo holds.");
  d.doorWriteLine();
  // Selling comes first because it frees holds and brings in credits, which the purchases below
  // then count. Free holds are tested anew for each product, so a ship filled with ore is not
  // asked about equipment.
  for (Product x : {Product::ore, Product::organics, Product::equipment})
    if (!portSells(port, x) && cargoRef(p, x) > 0 && stockOf(port, x) > 0) sellStep(ctx, port, x);
  for (Product x : {Product::ore, Product::organics, Product::equipment})
    if (portSells(port, x) && freeHolds(p) > 0 && stockOf(port, x) > 0) buyStep(ctx, port, x);
  ctx.files.writePort(portNumber, port);
}

Real federationFactorQuiet(GameContext& ctx) {
  Universe& u = ctx.universe;
  const int me = ctx.session.currentPlayer;
  auto values = allPlayerValues(u, ctx.files);
  Real sum;
  int members = 0;
  for (int n = 1; n <= kMaxCallers; ++n) {
    const UserRecord& r = u.users[n];
    // Inactive and dead players stay out of the team average, even the current player when dead.
    // With nobody left the team average is 0, which the lower limit raises to 0.55.
    if (!r.active || r.sector == kDeadSector) continue;
    if (n != me && !sameTeam(u, n, me)) continue;
    sum += values[static_cast<size_t>(n)];
    ++members;
  }
  Real universe = universeAverageValue(u, ctx.files);
  // Guards the division and gives neither sale nor tax. Otherwise a team average of 300000 against
  // 200000 makes 1.5, while 50000 makes 0.25, raised to 0.55.
  if (universe <= Real(0)) return Real(1);
  Real team = members > 0 ? sum / Real(members) : Real(0);
  Real factor = team / universe;
  static const Real kLow = Real::fromDouble(0.55);
  if (factor < kLow) factor = kLow;
  if (factor > Real(2)) factor = Real(2);
  return factor;
}

void showFactor(GameContext& ctx, const Real& factor) {
  if (factor < Real(1))
    ctx.door.doorWriteLineNumbered(
        90, "The Federation is having a sale of " + num((Real(100) - Real(100) * factor).round()) + " percent !");
  else
    ctx.door.doorWriteLineNumbered(
        91, "The Federation is charging a tax of " + num((Real(100) * factor - Real(100)).round()) + " percent !");
}

}  // namespace

bool portSells(const PortRecord& port, Product x) {
  switch (port.class_) {
    case 1: return x == Product::equipment;
    case 2: return x == Product::organics;
    case 3: return x == Product::ore;
    case 5: return true;
    // A class not listed sells nothing, which makes the port a buyer of all three products.
    default: return false;
  }
}

int64_t scaleByHolds(uint16_t holds, int64_t x) {
  if (holds < 50) return x;
  // With 100 holds the factor is 2, so a stock of 30 is shown as 60. The cap of 275 is reached at
  // 13750 holds.
  Real f = std::min(Real(holds) / Real(50), Real(275));
  return (Real(x) * f).trunc();
}

int64_t unscaleByHolds(uint16_t holds, int64_t x) {
  // Threshold and cap must match scaleByHolds, or stock would change by a different measure than
  // the one shown to the trader. At 75 holds, 10 become 6.
  if (holds < 50) return x;
  Real f = std::min(Real(holds) / Real(50), Real(275));
  return (Real(x) / f).trunc();
}

Real basePrice(const GeneralRecord& g, const PortRecord& port, Product x) {
  int16_t base = 0;
  bool sells = portSells(port, x);
  switch (x) {
    case Product::ore: base = sells ? g.sellBaseOre : g.buyBaseOre; break;
    case Product::organics: base = sells ? g.sellBaseOrg : g.buyBaseOrg; break;
    case Product::equipment: base = sells ? g.sellBaseEqp : g.buyBaseEqp; break;
  }
  return Real(percentOf(port, x)) * Real(base) / Real(100);
}

Real fillRatio(uint16_t holds, const PortRecord& port, Product x) {
  // With production 20 and fewer than 50 holds C is 200: a stock of 50 gives 0.75, 200 gives 0 and
  // 300 gives -0.5, so callers must not expect a result within 0 to 1.
  int32_t production = productionOf(port, x);
  if (production <= 0) return Real(0);
  Real c = scaleByHolds(holds, 10 * int64_t{production});
  if (c.isZero()) return Real(0);
  Real a = scaleByHolds(holds, stockOf(port, x));
  return (c - a) / c;
}

Real unitPrice(const GeneralRecord& g, const PortRecord& port, Product x, uint16_t holds) {
  Real p = basePrice(g, port, x);
  // At base 100 and ratio 0.75 a selling port asks 103.75 and a buying port pays 96.25. Scarce
  // goods thus cost more, and a buyer pays less as its demand is used up. A negative ratio
  // reverses both.
  Real swing = p * Real::fromDouble(0.05) * fillRatio(holds, port, x);
  return portSells(port, x) ? p + swing : p - swing;
}

Real federationPriceFactor(GameContext& ctx) {
  Real factor = federationFactorQuiet(ctx);
  showFactor(ctx, factor);
  return factor;
}

void federationPrices(GameContext& ctx, std::span<Real> prices) {
  ctx.door.link().sendMessage(3, "Standby, VX is calculating your taxes.");
  Real factor = federationPriceFactor(ctx);
  for (Real& price : prices) price *= factor;
}

bool specialPort(GameContext& ctx, int port) {
  switch (port) {
    case 3:
      // With gambling off the result is false, and portCommand then opens port 3 as an ordinary
      // trading post.
      if (!ctx.universe.general.gamblingEnabled) return false;
      return true;  // the gambling port
    case 5:
      federationTransport(ctx);
      return true;
    case 6:  // the device stores
    case 7:
      deviceStore(ctx, port - 5);
      return true;
    case 9:
      sanctuaryLogoff(ctx);
      return true;
    case 1:  // the Federation's repair and equipment store
    case 2:  // Interstel
    case 4:  // the bar
    case 8:  // the vaults
      return true;
    default:
      return false;
  }
}

void portCommand(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, 10);
  d.doorSetColor(11);
  d.doorWriteLine("<Port>");
  UserRecord& p = ctx.player();
  const SectorRecord* s = ctx.universe.sectorAt(ctx.session.currentSector);
  int number = 0;  // a port beyond the port file or a starbase above 200 is no port
  if (s != nullptr && (portOf(*s, ctx.files.portCount()) || starbaseOf(*s))) number = s->port;
  // Damage to this system closes ports from 7 up, starbases included. Number 0 passes this test
  // and gets the message about no port instead.
  if (p.systemDamage[5] != 0 && number > 6) {
    discardStackedInput(ctx.door);
    d.doorSetColor(12);
    d.doorWriteLineNumbered(19, "Cargo Bay damaged.... Please see Damage Control from more information....");
    normalColour(ctx);
    return;
  }
  if (number == 0) {
    discardStackedInput(ctx.door);
    d.doorWriteLine();
    d.doorWriteLineNumbered(20, "There are no ports in this sector!!");
    return;
  }
  d.doorWriteLine();
  // Port 1 costs no turn, so a player without turns can still dock there. Elsewhere the Speed Dock
  // is tested before the turn count, so it also admits a player with 0 turns.
  if (number != 1) {
    d.doorWriteLine();
    if (hasWorkingDevice(p, kSpeedDock)) {
      d.doorSetColor(12);
      d.doorWriteLineNumbered(21, "Speed-Docking in progress, no turns deducted.");
    } else if (p.turnsLeft > 0) {
      d.doorSetColor(12);
      d.doorWriteLineNumbered(22, "Docking, One turn deducted.");
      turnTick(ctx);
    } else {
      discardStackedInput(ctx.door);
      d.doorSetColor(2);
      d.doorWriteLineNumbered(2, "You have no turns left!");
      normalColour(ctx);
      return;
    }
  }
  d.doorWriteLine();
  // Each docking that was not refused takes one step off the damage of every damaged device. It
  // follows the Speed Dock test, which therefore sees the damage as it stood on arrival.
  for (int slot = 1; slot <= kDeviceSlots; ++slot)
    if (p.deviceDamage[slot] > 0) --p.deviceDamage[slot];
  if (number > kStarbasePortBase) {  // the starbase's own trading
    if (ctx.session.holdings.starbaseCommerce) ctx.session.holdings.starbaseCommerce(ctx);
    return;
  }
  // Starbase numbers lie above 5000 too, so their branch has to come before this cut-off.
  if (number > 5000) return;
  d.doorWriteLine("Time left: " + num(d.doorMinutesLeft()) + "  *  Turns:  " + num(p.turnsLeft));
  if (number <= 9 && specialPort(ctx, number)) return;
  trade(ctx, number);
}

}  // namespace vx
