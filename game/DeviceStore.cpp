/*
 * Runs a shop menu in which the player buys, sells and identifies ship devices or takes the daily
 * special. deviceStore first makes sure the general record holds a valid special, then loops,
 * handing each choice to a routine with its own prompt loop or question. Those routines work
 * directly on the player's credits and device slots, and the price table in the general record
 * feeds buying, selling and the special alike. The number parser and the description viewer are
 * exported because the device-use screens need number replies too and identification charges only
 * when a description was shown.
 */
#include "game/DeviceStore.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "data/Files.h"
#include "data/Real48.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/MainLoop.h"
#include "game/Trading.h"

namespace vx {
namespace {

constexpr int kStoreItems = 18;

std::string num(int64_t v) { return decimalText(v); }

std::string padRight(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}
std::string padLeft(const std::string& s, size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

void normalColour(GameContext& ctx) { ctx.door.doorSetColor(ctx.door.state().defaultFore); }

bool askYes(GameContext& ctx, const std::string& question) {
  ctx.door.doorWrite(question);
  return upperText(ctx.door.doorReadLine()) == "Y";
}

// A code outside the price table costs 0 instead of being used as an index, which matters for
// codes that come out of stored records.
int32_t priceOf(const GeneralRecord& g, int code) {
  return g.devicePrices.contains(code) ? g.devicePrices[code] : 0;
}

// The device a store's list number 1..18 stands for.
int storeDevice(int store, int item) { return store == 2 ? item + kStoreItems : item; }

void listHeader(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  d.doorSetColor(2);
  d.doorWriteLineNumbered(94, "##  Name                       Price   ");
  d.doorWriteLineNumbered(95, "--  -------------------------  --------");
}

void listRow(GameContext& ctx, int number, std::string_view name, const std::string& price) {
  ctx.door.doorSetColor(3);
  ctx.door.doorWriteLine(padLeft(num(number), 2) + "  " + padRight(std::string(name), 27) + padLeft(price, 8));
}

// Checks the slot number as well as the code in it, so a caller may go on to index the slot and
// name its device once this returns true.
bool knownDevice(const UserRecord& p, int slot) {
  return p.deviceType.contains(slot) && deviceInfo(p.deviceType[slot]) != nullptr;
}

// The ship's occupied slots, with the sale price or the identification fee.
void listShip(GameContext& ctx, bool identifying) {
  UserRecord& p = ctx.player();
  ctx.door.doorWriteLine();
  listHeader(ctx);
  for (int s = 1; s <= kDeviceSlots; ++s) {
    if (!knownDevice(p, s)) continue;
    std::string price = identifying ? num(kIdentifyPrice) : num(deviceSellPrice(ctx.universe.general, p, s));
    listRow(ctx, s, deviceName(p.deviceType[s]), price);
  }
  normalColour(ctx);
}

// prices is indexed by list number 1 to 18 and its entry 0 is unused. When identifying it is not
// read at all, since each row then shows the flat fee.
void listStore(GameContext& ctx, int store, const std::array<int32_t, kStoreItems + 1>& prices, bool identifying) {
  LinkScreen screen(ctx.door, store == 2 ? 86 : 85);
  ctx.door.doorWriteLine();
  listHeader(ctx);
  for (int i = 1; i <= kStoreItems; ++i)
    listRow(ctx, i, deviceName(storeDevice(store, i)), identifying ? num(kIdentifyPrice) : num(prices[i]));
  normalColour(ctx);
}

// A prompt's reply: "L", "Q", a number, or something else (ignored).
struct Reply {
  std::string text;
  std::optional<uint16_t> number;
};
// The text is put in upper case here, so callers compare with capital letters only. For replies
// such as L or Q the number stays empty, and callers must test it before use.
Reply ask(GameContext& ctx, int lineNumber, std::string_view prompt) {
  ctx.door.doorWriteLine();
  ctx.door.doorWriteNumbered(lineNumber, prompt);
  Reply r;
  r.text = upperText(ctx.door.doorReadLine());
  r.number = wordAnswer(r.text);
  return r;
}

// Prices are worked out once on entry and kept for the whole visit, so the list, the credit check
// and the charge all use the same figures.
void buy(GameContext& ctx, int store) {
  DoorConsole& d = ctx.door;
  GeneralRecord& g = ctx.universe.general;
  std::array<Real, kStoreItems> taxed;
  // taxed counts from 0 while list numbers count from 1. In store 2, list number 3 is device 21
  // and its price goes into taxed[2], later prices[3].
  for (int i = 1; i <= kStoreItems; ++i) taxed[i - 1] = Real(priceOf(g, storeDevice(store, i)));
  d.doorWriteLine();
  federationPrices(ctx, taxed);
  std::array<int32_t, kStoreItems + 1> prices{};
  for (int i = 1; i <= kStoreItems; ++i) prices[i] = saturateToInt32(taxed[i - 1].round());
  d.doorWriteLine();
  d.doorSetColor(14);
  DateTime now = ctx.clock.now();
  d.doorWriteLine("Commerce report for Amazing Devices " + num(store) + ": " + dateDigits(now) + " " + timeText(now));
  normalColour(ctx);
  for (;;) {
    Reply r = ask(ctx, 97, "Device number to buy, [L] to list, or [Q] to quit ? ");
    if (r.text == "Q") return;
    if (r.text == "L") {
      listStore(ctx, store, prices, false);
      continue;
    }
    if (!r.number || *r.number < 1 || *r.number > kStoreItems) continue;
    int item = *r.number;
    int code = storeDevice(store, item);
    UserRecord& p = ctx.player();
    // Room and credits are both checked before the question, so a yes leads straight to payment
    // and installation.
    if (slotsFull(p)) {
      d.doorWriteLine("No room! You'll have to sell one of your other devices first!");
    } else if (p.credits < prices[item]) {
      d.doorWriteLine("You don't have enough credits! ");
    } else if (askYes(ctx, "Buy a " + std::string(deviceName(code)) + " (Y/N) ? ")) {
      // The amount the player pays is also booked as revenue of company 5; the two sums have to
      // use the same price.
      int32_t& revenue = g.companies[5].revenue;
      revenue = satAdd32(revenue, prices[item]);
      p.credits = satAdd32(p.credits, -int64_t{prices[item]});
      installDevice(p, code);
    }
  }
}

void sell(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  for (;;) {
    Reply r = ask(ctx, 96, "Device number to sell, [L] to list, or [Q] to quit ? ");
    if (r.text == "Q") return;
    if (r.text == "L") {
      listShip(ctx, false);
      continue;
    }
    if (!r.number || *r.number < 1 || *r.number > kDeviceSlots) continue;
    int slot = *r.number;
    UserRecord& p = ctx.player();
    if (!knownDevice(p, slot)) {
      d.doorWriteLine("Sell What? ");
    } else if (askYes(ctx, "Sell your " + std::string(deviceName(p.deviceType[slot])) + " (Y/N) ? ")) {
      // The price must be read before the slot is cleared, because deviceSellPrice returns 0 for
      // an empty slot.
      p.credits = satAdd32(p.credits, deviceSellPrice(ctx.universe.general, p, slot));
      p.deviceType[slot] = 0;
    }
  }
}

void todaysSpecial(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  GeneralRecord& g = ctx.universe.general;
  // deviceStore has replaced a zero or unknown code before its menu opens, so the name can be
  // looked up here without another check.
  int code = g.todaysSpecial;
  // Widened before multiplying, because three times a 32-bit price may not fit in 32 bits:
  // 1000000000 becomes 3000000000. The comparison with the credits below is done at that width
  // too.
  int64_t price = 3 * int64_t{priceOf(g, code)};
  std::string name(deviceName(code));
  {
    LinkScreen screen(d, 87);
    d.doorWriteLine("<Today's Special>");
    d.doorWriteLine();
    d.doorWriteLine("   Today's special is a " + name + ". We captured a load of these");
    d.doorWriteLine("gadgets from the cabal just last week. They've checked out to be relatively");
    d.doorWriteLine("stable, but we are still unsure about the capabilities of this device.");
    d.doorWriteLine("Due to the work we had to do to get this thing, we're going to have");
    d.doorWriteLine("to charge a bit extra. We'll sell it to you for " + num(price) + " credits.");
    d.doorWriteLine();
  }
  if (!askYes(ctx, "Is it a deal (Y/N) ? ")) return;
  UserRecord& p = ctx.player();
  if (p.credits < price) {
    d.doorWriteLine("Sorry, but you don't have enough credits!");
  } else if (slotsFull(p)) {
    d.doorWriteLine("Sorry, but your out of room. Sell one of your other devices first!");
  } else {
    d.doorWriteLine("Congradulations, you are now the proud owner of a new " + name + "!");
    installDevice(p, code);
    p.credits = satAdd32(p.credits, -price);
  }
}

void describeAndCharge(GameContext& ctx, int code) {
  // The fee is taken only after a description was shown, so a missing file or entry costs nothing.
  // The credits are not checked here; identify does that before each call.
  if (showDeviceDescription(ctx, code)) {
    UserRecord& p = ctx.player();
    p.credits = satAdd32(p.credits, -int64_t{kIdentifyPrice});
  }
}

void identify(GameContext& ctx, int store) {
  DoorConsole& d = ctx.door;
  d.doorWriteLine("<Identify Device>");
  d.doorWriteLine();
  d.doorWriteLineNumbered(225, "The price to identify a device is 1000 credits. Identify a device");
  d.doorWriteNumbered(226, "[I]n your ship or [A]t our store ? ");
  std::string where = upperText(d.doorReadLine());
  if (where != "I" && where != "A") {
    d.doorWriteLine("<Abort>");
    return;
  }
  // This notice does not end the visit. The lists still work, and each attempt to identify
  // something checks the credits again.
  if (ctx.player().credits < kIdentifyPrice) d.doorWriteLine("You don't have 1000 credits!");
  bool ship = where == "I";
  // Filler for listStore, which takes a price array but does not read it when identifying.
  std::array<int32_t, kStoreItems + 1> none{};
  for (;;) {
    Reply r = ask(ctx, ship ? 223 : 224, "Device number to ID, [L] to list, or [Q] to quit ? ");
    if (r.text == "Q") return;
    if (r.text == "L") {
      if (ship)
        listShip(ctx, true);
      else
        listStore(ctx, store, none, true);
      continue;
    }
    if (!r.number || *r.number < 1) continue;
    UserRecord& p = ctx.player();
    if (ship) {
      if (*r.number > kDeviceSlots) continue;
      int slot = *r.number;
      if (!knownDevice(p, slot)) {
        d.doorWriteLine("ID What? ");
      } else if (p.credits < kIdentifyPrice) {
        d.doorWriteLine("You don't have 1000 credits!");
      } else {
        int code = p.deviceType[slot];
        if (askYes(ctx, "ID your " + std::string(deviceName(code)) + " (Y/N) ? ")) describeAndCharge(ctx, code);
      }
    } else {
      if (*r.number > kStoreItems) continue;
      int code = storeDevice(store, *r.number);
      if (p.credits < kIdentifyPrice) {
        d.doorWriteLine("You don't have enough credits! ");
      } else if (askYes(ctx, "Identify a " + std::string(deviceName(code)) + " (Y/N) ? ")) {
        describeAndCharge(ctx, code);
      }
    }
  }
}

std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

}  // namespace

int randomSpecial(Random& random) {
  int code = 0;
  // Draws outside the range are thrown away instead of being folded into it, so no code in the
  // range is favoured over another by the arithmetic.
  do code = random.below(255);
  while (code < kMineDeflector10 || code > kBlackBox);
  return code;
}

// Accepts leading spaces, one sign and then digits up to the end; an empty reply, a lone sign or a
// trailing space gives nullopt. "70000" gives 65535, "-1" gives 65536 - 1 = 65535, "-65535" gives
// 1 and "-0" gives 0.
std::optional<uint16_t> wordAnswer(std::string_view reply) {
  size_t i = 0;
  while (i < reply.size() && reply[i] == ' ') ++i;
  bool negative = false;
  if (i < reply.size() && (reply[i] == '-' || reply[i] == '+')) negative = reply[i++] == '-';
  if (i == reply.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < reply.size(); ++i) {
    if (reply[i] < '0' || reply[i] > '9') return std::nullopt;
    // Capping at 131072 on each digit keeps a very long reply from overflowing, while still
    // leaving the value above 65535 so the saturation below takes effect.
    value = std::min<int64_t>(value * 10 + (reply[i] - '0'), 65536 * 2);
  }
  if (negative) return value == 0 ? 0 : (value > 65535 ? 65535 : static_cast<uint16_t>(65536 - value));
  return static_cast<uint16_t>(std::min<int64_t>(value, 65535));
}

// The load is added before the division, so its devices also fetch a quarter. With a transport
// priced at 40000 holding 3 devices priced at 8000, the value is 64000 and the offer 16000. A
// damaged transport is priced without its load. The division drops the remainder, so 1003 gives
// 250.
int32_t deviceSellPrice(const GeneralRecord& g, const UserRecord& p, int slot) {
  if (!knownDevice(p, slot)) return 0;
  int code = p.deviceType[slot];
  int64_t value = priceOf(g, code);
  if (code == kDeviceTransport && p.deviceDamage[slot] == 0) {
    TransportLoad load = transportLoad(p.deviceData[slot]);
    if (deviceInfo(load.device) != nullptr) value += int64_t{load.count} * priceOf(g, load.device);
  }
  return saturateToInt32(value / 4);
}

bool showDeviceDescription(GameContext& ctx, int code) {
  DoorConsole& d = ctx.door;
  auto bytes = readWholeFile(ctx.files.fs(), ctx.files.fault(), kDeviceDescriptionFile);
  if (!bytes) {
    d.doorWriteLine("Sorry, the cabal stole our book of device descriptions....");
    return false;
  }
  std::vector<std::string> lines = splitTextLines(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  // An entry starts with a line such as "$12". The whole line must match apart from trailing
  // blanks, otherwise device 1 would also find the entry of device 12.
  std::string marker = "$" + num(code);
  size_t at = 0;
  while (at < lines.size() && trimRight(lines[at]) != marker) ++at;
  if (at == lines.size()) {
    d.doorWriteLine("Sorry, we have no information on that device.");
    return false;
  }
  d.doorWriteLine();
  bool first = true;
  // The entry runs to the next line that starts with a dollar sign or to the end of the file.
  // Blank lines belong to the text, and testing for them first keeps the look at the first
  // character within the line.
  for (size_t i = at + 1; i < lines.size() && (lines[i].empty() || lines[i][0] != '$'); ++i) {
    d.doorSetColor(first ? 3 : 15);
    d.doorWriteLine(lines[i]);
    first = false;
  }
  normalColour(ctx);
  return true;
}

// store is 1 or 2 and is passed down to buying and identifying, where it selects the device range;
// selling and the special are the same in both stores.
void deviceStore(GameContext& ctx, int store) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, 31);
  GeneralRecord& g = ctx.universe.general;
  // A stored special that is no device (a damaged record) is drawn again, as a new day's.
  if (g.todaysSpecial == 0 || deviceInfo(g.todaysSpecial) == nullptr)
    g.todaysSpecial = static_cast<int16_t>(randomSpecial(ctx.random));
  for (;;) {
    d.doorWriteLine();
    d.doorSetColor(3);
    d.doorWriteNumbered(227, "[B]uy, [S]ell, [T]odays Special, [I]d, or [Q]uit ? ");
    std::string reply = upperText(d.doorReadLine());
    normalColour(ctx);
    if (reply == "Q") return;
    if (reply == "B")
      buy(ctx, store);
    else if (reply == "S")
      sell(ctx);
    else if (reply == "T")
      todaysSpecial(ctx);
    else if (reply == "I")
      identify(ctx, store);
  }
}

}  // namespace vx
