// Trading at a starbase after docking: the base buys and sells ore, organics and
// equipment at its owner's prices, within its stock and its cash.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "door/TextUtil.h"
#include "game/Login.h"
#include "holdings/PlanetScreen.h"
#include "holdings/Starbases.h"

namespace vx {
namespace {

using namespace planet_screen;

int32_t saturate32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Ties one good to its fields in both records through member pointers, so that a single selling
// and a single buying routine serve all three goods.
struct Item {
  const char* word;
  int32_t StarbaseRecord::*stock;
  int16_t StarbaseRecord::*price;
  uint16_t UserRecord::*cargo;
};
// The order is part of the contract: the index is also passed to baseTrade, which expects ore,
// organics, equipment.
const Item kItems[3] = {
    {"ore", &StarbaseRecord::ore, &StarbaseRecord::orePrice, &UserRecord::cargoOre},
    {"organics", &StarbaseRecord::org, &StarbaseRecord::orgPrice, &UserRecord::cargoOrg},
    {"equipment", &StarbaseRecord::eqp, &StarbaseRecord::eqpPrice, &UserRecord::cargoEqp},
};

// A ship carrying more than its holds allow counts as full instead of having negative space.
int64_t freeHolds(const UserRecord& p) {
  return std::max<int64_t>(0, int64_t{p.holds} - p.cargoEqp - p.cargoOrg - p.cargoOre);
}

// How many units of the item the base trades: its stock when it sells, what its cash
// pays for when it buys.
int64_t tradeLimit(const StarbaseRecord& b, int item) {
  const Item& it = kItems[item];
  // The buying branch divides by the price, so prices must be at least 1 before this is called;
  // starbaseCommerce sees to that. With 950 credits at 20 each the base buys up to 47 units. A
  // negative stock or balance counts as 0.
  switch (baseTrade(b.class_, item)) {
    case BaseTrade::sells:
      return std::max<int32_t>(0, b.*it.stock);
    case BaseTrade::buys:
      return std::max<int32_t>(0, b.credits) / (b.*it.price);
    case BaseTrade::none:
      break;
  }
  return 0;
}

// The amount asked for, with the offer taken on an empty answer; 0 or less ends.
int64_t askAmount(DoorConsole& d, const std::string& prompt, int64_t offer) {
  const std::string reply = trimText(ask(d, prompt));
  if (reply.empty()) return offer;
  return saturatedNumber(reply, INT32_MIN, INT32_MAX);
}

bool accepts(DoorConsole& d) {
  d.doorSetColor(kPromptColour);
  d.doorWriteNumbered(75, "Do you accept ? ");
  d.doorSetColor(kAnswerColour);
  const std::string reply = upperText(d.doorReadLine());
  normalColour(d);
  if (reply == "Y") return true;
  discardStackedInput(d);
  return false;
}

// Does nothing unless the base buys the good, has cash for at least one unit and the ship carries
// some. Neither record is touched before the player accepts.
void sellToBase(GameContext& ctx, StarbaseRecord& b, int item) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  const Item& it = kItems[item];
  const int64_t cargo = p.*it.cargo;
  const int64_t limit = tradeLimit(b, item);
  if (baseTrade(b.class_, item) != BaseTrade::buys || cargo <= 0 || limit <= 0) return;
  d.doorWriteLine("We are buying up to " + num(limit) + ". You have " + num(cargo) + " in your holds.");
  const int64_t offer = std::min(cargo, limit);
  int64_t amount = 0;
  do {
    amount = askAmount(d, "How many holds of " + std::string(it.word) + " do you want to sell [ " + num(offer) + " ] ?",
                       offer);
    if (amount <= 0) return;
    // The two tests are independent, so an amount beyond both the cargo and the base's cash gets
    // both messages before the question returns.
    if (amount > cargo) d.doorWriteLine("You don't have that much.");
    if (amount > limit) d.doorWriteLine("We aren't buying that many.");
  } while (amount > offer);
  // The amount is at most the limit, so the total cannot exceed the base's cash: 47 units at 20
  // cost 940 of its 950 credits.
  const int64_t total = amount * (b.*it.price);
  d.doorWriteLine("We'll buy them for " + num(total) + " credits.");
  if (!accepts(d)) return;
  p.*it.cargo = static_cast<uint16_t>(cargo - amount);
  p.credits = saturate32(p.credits + total);
  b.*it.stock = saturate32(int64_t{b.*it.stock} + amount);
  b.credits = saturate32(b.credits - total);
}

// The mirror of sellToBase, bounded by free holds, the base's stock and the player's credits.
void buyFromBase(GameContext& ctx, StarbaseRecord& b, int item) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  const Item& it = kItems[item];
  const int64_t free = freeHolds(p);
  const int64_t limit = tradeLimit(b, item);
  if (baseTrade(b.class_, item) != BaseTrade::sells || free <= 0 || limit <= 0) return;
  d.doorWriteLine("We are selling up to " + num(limit) + ". You have " + num(free) + " empty holds.");
  const int64_t price = b.*it.price;
  // With 50 free holds, 300 units in stock and 700 credits at 20 each, the offer is 35. If the
  // player cannot pay for one unit the offer is 0, and an empty answer then ends the purchase.
  const int64_t offer = std::min({free, limit, std::max<int64_t>(0, p.credits) / price});
  int64_t amount = 0;
  do {
    amount = askAmount(d, "How many holds of " + std::string(it.word) + " do you want to buy [ " + num(offer) + " ] ?",
                       offer);
    if (amount <= 0) return;
    if (amount > free) d.doorWriteLine("You don't have enough free holds.");
    if (amount > limit) d.doorWriteLine("We aren't selling that many.");
  } while (amount > offer);
  const int64_t total = amount * price;
  d.doorWriteLine("We'll sell them for " + num(total) + " credits.");
  if (!accepts(d)) return;
  if (p.credits < total) {
    refuse(d, "You don't have enough money!");
    return;
  }
  p.credits = saturate32(p.credits - total);
  p.*it.cargo = static_cast<uint16_t>(p.*it.cargo + amount);
  b.*it.stock = saturate32(b.*it.stock - amount);
  b.credits = saturate32(int64_t{b.credits} + total);
}

}  // namespace

// Both rounds of trading work on one copy of the starbase record, which is written back once at
// the end, whether or not a deal was made.
void starbaseCommerce(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const SectorRecord* sector = ctx.universe.sectorAt(ctx.session.currentSector);
  const std::optional<int> number = sector != nullptr ? starbaseOf(*sector) : std::nullopt;
  if (!number) return;
  StarbaseRecord b = ctx.files.readStarbase(*number);
  if (b.active == 0) return;  // a sector naming a free record holds nothing to trade with
  UserRecord& p = ctx.player();
  d.doorWriteLine("Time left: " + num(d.doorMinutesLeft()) + "  *  Turns:  " + num(p.turnsLeft));
  d.doorWriteLine();
  // A price of 0 (or a negative one from a damaged record) is 1 credit, and stays so.
  for (const Item& it : kItems)
    if (b.*it.price <= 0) b.*it.price = 1;
  d.doorSetColor(kPromptColour);
  d.doorWriteLine("Welcome to " + b.name.str() + "! Owned and operated by " + playerName(ctx, b.owner) + ".");
  normalColour(d);
  d.doorWriteLine();
  d.doorSetColor(2);
  d.doorWriteLineNumbered(98, " Items     Status    # units  In holds");
  d.doorWriteLineNumbered(99, " =====     ======    =======  ========");
  normalColour(d);
  static constexpr const char* kLabels[3] = {"Ore....... ", "Organics.. ", "Equipment. "};
  for (int i = 0; i < 3; ++i) {
    d.doorWriteNumbered(103 + i, kLabels[i]);
    switch (baseTrade(b.class_, i)) {
      case BaseTrade::sells: d.doorWriteNumbered(100, "Selling"); break;
      case BaseTrade::buys: d.doorWriteNumbered(101, "Buying "); break;
      case BaseTrade::none: d.doorWriteNumbered(102, "-------"); break;
    }
    // The number shown is the limit that the trading routines enforce: stock for a good on sale,
    // affordable units for one being bought, 0 for one not traded.
    d.doorWriteLine(padLeft(num(tradeLimit(b, i)), 9) + padLeft(num(p.*kItems[i].cargo), 9));
  }
  d.doorWriteLine();
  d.doorWriteLine("You have " + num(p.credits) + " credits and " + num(freeHolds(p)) + " empty cargo holds.");
  d.doorWriteLine();
  // Selling comes first, so that the holds it empties and the credits it earns can be used for
  // buying straight away. The cash the base pays out also lowers its limit for the next good it
  // buys.
  for (int i = 0; i < 3; ++i) sellToBase(ctx, b, i);
  for (int i = 0; i < 3; ++i) buyFromBase(ctx, b, i);
  // This also stores the prices raised to 1 above.
  ctx.files.writeStarbase(*number, b);
}

}  // namespace vx
