// The starbase maintenance menu: transfers between ship and base, prices, class,
// weapons, increase banks, the transport and logging off in the base. A stranger must
// invade first.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "combat/Devices.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/Login.h"
#include "holdings/PlanetScreen.h"
#include "holdings/Starbases.h"

namespace vx {
namespace {

using namespace planet_screen;

constexpr uint8_t kMaintenanceMenu = 21;
constexpr int kHelpScreen = 99;
// Highest figure buyWeapon lets phasers or shields reach. It lies below INT32_MAX, so a weapon
// raised to the limit still fits its 32-bit field.
constexpr int32_t kWeaponLimit = 1500000000;
// Most units increaseBanks accepts for one bank, however large the stock is.
constexpr int32_t kBankLimit = 2500000;

// Sums are worked out in 64 bits and clamped on the way back: 2147483647 plus 10 stays 2147483647
// instead of wrapping to a negative stock.
int32_t saturate32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A help line: brackets in colour 3, their letters in 15, the rest in 11.
void helpLine(DoorConsole& d, std::string_view text) {
  // Gathers the characters between two brackets, so that each stretch goes out in one write with
  // one colour change.
  std::string run;
  // Writes the gathered stretch and empties it. With nothing gathered it does nothing, as after
  // the closing bracket that ends the title line of the help.
  auto flush = [&](int colour) {
    if (run.empty()) return;
    d.doorSetColor(colour);
    d.doorWrite(run);
    run.clear();
  };
  bool inside = false;
  for (char c : text) {
    if (c == '[') {
      flush(kHeadingColour);
      d.doorSetColor(3);
      d.doorWrite("[");
      inside = true;
    } else if (c == ']') {
      flush(kAnswerColour);
      d.doorSetColor(3);
      d.doorWrite("]");
      inside = false;
    } else {
      run += c;
    }
  }
  // The text behind the last bracket has no bracket after it to flush it, so it is written here.
  flush(inside ? kAnswerColour : kHeadingColour);
  d.doorWriteLine();
}

void showHelp(DoorConsole& d) {
  LinkScreen screen(d, kHelpScreen);
  helpLine(d, "           [TRANSFER]                [WEAPONS]                [MISC]");
  helpLine(d, "    [1] Transfer ore          [D] Starbase Defenses     [V] View Starbase");
  helpLine(d, "    [2] Transfer organics     [B] Launch Pulsar Bomb    [P] Set Prices");
  helpLine(d, "    [3] Transfer equipment    [E] Use Plasma Energy     [C] Set Class");
  helpLine(d, "    [4] Transfer credits      [W] Increase Phasers      [L] Log-off in base");
  helpLine(d, "    [5] Transfer fighters     [S] Increase shields      [M] Base Transport");
  helpLine(d, "    [6] Transfer Mines                                  [I] Set Inc Levels");
  helpLine(d, "    [7] Transfer Pulsars                                [H] Starbase HELP");
  helpLine(d, "    [Z] Device Transfer");
  normalColour(d);
}

// A "keep how many on ship" answer read as an unsigned number of the width: a negative
// answer counts as more than there is.
int64_t askKeep(DoorConsole& d, const std::string& prompt, int64_t widthMax) {
  const std::string reply = trimText(ask(d, 0, prompt, kTransferPromptColour));
  const int64_t v = saturatedNumber(reply, INT64_MIN / 2, INT64_MAX / 2);
  // With a width of 65535, an answer of -1 gives 65536, one more than an unsigned 16-bit field can
  // hold, while 70000 is cut to 65535. The callers compare the result with what is available.
  return v < 0 ? widthMax + 1 : std::min(v, widthMax);
}

// Works on its own copy of the starbase record and directly on the player's record. run loads the
// copy, passes each answer to command and saves the copy when something in it changed. The
// transfer methods share one pattern: add up ship and base, ask how much the ship keeps, check the
// answer, and only then set both sides, so a refusal leaves both as they were.
class Maintenance {
 public:
  Maintenance(GameContext& ctx, int number) : ctx_(ctx), d_(ctx.door), p_(ctx.player()), n_(number) {}

  // The menu until Q, a confirmed L, or a transport.
  void run() {
    // The copy holds nothing real until this read, so it has to come before the report and before
    // the first command.
    base_ = ctx_.files.readStarbase(n_);
    MenuScope menu(d_, kMaintenanceMenu);
    if (ctx_.session.starbaseReportOnDock)
      starbaseReport(ctx_, n_, base_);
    else
      d_.doorWriteLineNumbered(131, "Type V to view the starbase report, ? for the menu.");
    bool done = false;
    while (!done) {
      const std::string answer = upperText(trimText(ask(d_, 132, "Starbase command (?=Help) ? ")));
      // Snapshot to compare with afterwards. It also catches changes made by a hook, which gets
      // base_ itself and does not have to report what it did.
      const StarbaseRecord before = base_;
      done = command(answer);
      // Every change is written at once, so that nothing the ship gave or took is lost
      // when the call ends before the menu does.
      if (!(base_ == before)) ctx_.files.writeStarbase(n_, base_);
      d_.doorWriteLine();
    }
  }

 private:
  // True when the menu ends.
  bool command(const std::string& answer) {
    // The keys B, D, E and Z lead to hooks that may not be installed; with an empty hook the key
    // does nothing and the prompt returns.
    const HoldingsHooks& hooks = ctx_.session.holdings;
    if (answer == "Q") return true;
    if (answer == "?") showHelp(d_);
    else if (answer == "B") { if (hooks.starbasePulsarBomb) hooks.starbasePulsarBomb(ctx_, n_, base_); }
    else if (answer == "D") { if (hooks.starbaseDefences) hooks.starbaseDefences(ctx_, n_, base_); }
    else if (answer == "E") { if (hooks.starbasePlasma) hooks.starbasePlasma(ctx_, n_, base_); }
    else if (answer == "Z") { if (hooks.starbaseDeviceTransfer) hooks.starbaseDeviceTransfer(ctx_, n_, base_); }
    else if (answer == "H") d_.doorShowFile("SBINSTR");
    else if (answer == "V") starbaseReport(ctx_, n_, base_);
    else if (answer == "L") return logOff();
    else if (answer == "M") return transport();
    else if (answer == "I") increaseBanks();
    else if (answer == "S") buyWeapon(base_.shields, 75, 140, "<Increase Shields>", "shields", 137, 138, 139);
    else if (answer == "W") buyWeapon(base_.phasers, 125, 141, "<Increase Phasers>", "phasers", 142, 143, 144);
    else if (answer == "1") transferCargo(0);
    else if (answer == "2") transferCargo(1);
    else if (answer == "3") transferCargo(2);
    else if (answer == "4") transferCredits();
    else if (answer == "5") transferFighters();
    else if (answer == "6") transferMines();
    else if (answer == "7") transferPulsars();
    else if (answer == "P") setPrices();
    else if (answer == "C") setClass();
    // Finished commands end up here, and so do unknown answers, which change nothing and bring the
    // prompt back.
    return false;
  }

  bool logOff() {
    heading(d_, 0, "<Log off>");
    d_.doorWriteLine();
    if (upperText(ask(d_, 133, "Log off in the starbase (Y/N) ? ")) != "Y") {
      discardStackedInput(d_);
      return false;
    }
    // Being inside a base is coded as a sector number, the port base plus the starbase number.
    // starbaseReport matches players against the same sum to list the docked ships, so the two
    // must stay alike.
    const uint16_t inBase = static_cast<uint16_t>(kStarbasePortBase + n_);
    // The session and the player's record each keep a sector; both are set so that they agree when
    // the session ends.
    ctx_.session.currentSector = inBase;
    p_.sector = inBase;
    ctx_.session.endRequested = true;
    return true;
  }

  bool transport() {
    // starbaseTransport reads and writes starbase records through the files and knows nothing of
    // base_, so the copy must be stored first. Otherwise the read below would bring back older
    // figures.
    ctx_.files.writeStarbase(n_, base_);
    const uint16_t to = starbaseTransport(ctx_, false);
    // The snapshot in run is older than this read, so a credit picked up here counts as a change
    // and the same contents are written once more.
    base_ = ctx_.files.readStarbase(n_);  // the transport may have credited this base
    // A result of 0 means that no journey took place, and the menu goes on.
    if (to == 0) return false;
    ctx_.session.currentSector = to;
    return true;
  }

  // Stock and bank of each item are pooled and divided anew, so the answer is the new size of the
  // bank, not an addition to it. With 500 ore in stock and 200 in the bank, 700 are available; an
  // answer of 300 leaves 300 in the bank and 400 in stock.
  void increaseBanks() {
    heading(d_, 134, "<Set Increase Levels>");
    static constexpr const char* kWords[3] = {"ore", "organics", "equipment"};
    int32_t StarbaseRecord::*stocks[3] = {&StarbaseRecord::ore, &StarbaseRecord::org, &StarbaseRecord::eqp};
    int32_t StarbaseRecord::*banks[3] = {&StarbaseRecord::oreInc, &StarbaseRecord::orgInc, &StarbaseRecord::eqpInc};
    for (int i = 0; i < 3; ++i) {
      // Negative figures of a damaged record hold nothing.
      const int64_t available = int64_t{std::max(0, base_.*stocks[i])} + std::max(0, base_.*banks[i]);
      d_.doorWriteLine("You have " + num(available) + " units of " + kWords[i] + " available.");
      int64_t answer = 0;
      while (true) {
        // A negative answer counts as 0, which empties the bank into the stock. Larger answers are
        // asked again until they respect both the bank limit and the pool.
        answer = std::max<int64_t>(0, askNumber135());
        if (answer > kBankLimit) {
          d_.doorWriteLine("No more than " + num(kBankLimit) + " ! ");
        } else if (answer > available) {
          d_.doorWriteLineNumbered(136, "You don't have that many units available !");
        } else {
          break;
        }
      }
      base_.*banks[i] = static_cast<int32_t>(answer);
      // Two large 32-bit figures can add up to more than the stock field holds, so the rest is
      // clamped.
      base_.*stocks[i] = saturate32(available - answer);
    }
  }
  int64_t askNumber135() {
    return saturatedNumber(ask(d_, 135, "How many units go into the increase bank ? "), INT32_MIN, INT32_MAX);
  }

  // Raises the weapon passed by reference, at the expense of the base's credits and not the
  // player's. With 10000 credits at 75 a point the offer is 133 points; buying them costs 9975 and
  // leaves 25.
  void buyWeapon(int32_t& weapon, int64_t pricePerPoint, int headingLine, const char* headingText,
                 const std::string& word, int promptLine, int refusalLine, int doneLine) {
    heading(d_, headingLine, headingText);
    d_.doorWriteLine();
    // A weapon already at or above the limit leaves no room, which makes the offer 0 rather than
    // negative.
    const int64_t room = std::max<int64_t>(0, kWeaponLimit - int64_t{weapon});
    const int64_t offer = std::min(std::max<int64_t>(0, base_.credits) / pricePerPoint, room);
    d_.doorWriteLine("You can increase " + word + " up to " + num(offer) + " points at " + num(pricePerPoint) +
                     " credits/point.");
    const int64_t n = std::max<int64_t>(
        0, saturatedNumber(ask(d_, promptLine, "How many points do you want to add ? "), INT32_MIN, INT32_MAX));
    // The offer is the smaller of what the credits pay for and what the limit leaves, so this one
    // test guards both the balance and the weapon's ceiling.
    if (n > offer) {
      refuse(d_, refusalLine, "You can't afford that many !");
      return;
    }
    d_.doorSetColor(9);
    d_.doorWriteLineNumbered(doneLine, word == "shields" ? "Shields increased." : "Phasers increased.");
    normalColour(d_);
    weapon = saturate32(int64_t{weapon} + n);
    base_.credits = saturate32(base_.credits - pricePerPoint * n);
  }

  void notThatMuch() { refuse(d_, 149, "There isn't that much available !"); }

  // The item is 0 for ore, 1 for organics and 2 for equipment. The answer is what the ship keeps,
  // so one question serves both directions: with 500 ore in the base and 20 aboard, keeping 50
  // loads 30 and leaves 470, and keeping 0 unloads everything.
  void transferCargo(int item) {
    static constexpr const char* kHeadings[3] = {"<Transfer Ore>", "<Transfer Org>", "<Transfer Eqp>"};
    static constexpr const char* kWords[3] = {"ore", "org", "eqp"};
    int32_t StarbaseRecord::*stocks[3] = {&StarbaseRecord::ore, &StarbaseRecord::org, &StarbaseRecord::eqp};
    uint16_t UserRecord::*cargo[3] = {&UserRecord::cargoOre, &UserRecord::cargoOrg, &UserRecord::cargoEqp};
    heading(d_, 145 + item, kHeadings[item]);
    const int64_t available = int64_t{base_.*stocks[item]} + p_.*cargo[item];
    const int64_t k =
        askKeep(d_, num(available) + " units of " + kWords[item] + " available, keep how many on ship ? ", 65535);
    // The other two cargoes stay aboard and take their space from the same holds. With 100 holds,
    // 30 organics and 20 equipment, at most 50 ore can be kept.
    int64_t others = 0;
    for (int i = 0; i < 3; ++i)
      if (i != item) others += p_.*cargo[i];
    // The holds are tested before the supply, so an answer too large for both is refused for want
    // of holds.
    if (int64_t{p_.holds} - others < k) {
      refuse(d_, 148, "You do not have enough holds to take that much !");
      return;
    }
    if (k > available) {
      notThatMuch();
      return;
    }
    p_.*cargo[item] = static_cast<uint16_t>(k);
    base_.*stocks[item] = saturate32(available - k);
  }

  void transferCredits() {
    heading(d_, 150, "<Transfer Credits>");
    const int64_t available = int64_t{base_.credits} + p_.credits;
    // A negative answer counts as 0 here and moves everything to the base, unlike in askKeep,
    // where it counts as too much. If the two balances add up to less than 0, even 0 is more than
    // available and nothing moves.
    const int64_t k = std::max<int64_t>(
        0, saturatedNumber(ask(d_, 0, num(available) + " credits available, keep how many on ship ? ",
                               kTransferPromptColour),
                           INT32_MIN, INT32_MAX));
    if (k > available) {
      notThatMuch();
      return;
    }
    p_.credits = static_cast<int32_t>(k);
    base_.credits = saturate32(available - k);
  }

  void transferFighters() {
    heading(d_, 151, "<Transfer Fighters>");
    const int64_t available = int64_t{base_.fighters} + p_.fighters;
    // The answer is held to the 32-bit range, so it fits the ship's field once the test against
    // the supply has passed.
    const int64_t k = std::max<int64_t>(
        0, saturatedNumber(ask(d_, 0, num(available) + " fighters available, keep how many on ship ? ",
                               kTransferPromptColour),
                           INT32_MIN, INT32_MAX));
    if (k > available) {
      notThatMuch();
      return;
    }
    p_.fighters = static_cast<int32_t>(k);
    base_.fighters = saturate32(available - k);
  }

  void transferMines() {
    heading(d_, 152, "<Transfer Mines>");
    const int64_t available = int64_t{base_.mines} + p_.mines;
    const int64_t k = askKeep(d_, num(available) + " mines available, keep how many on ship ? ", 65535);
    // A negative setting counts as 0; the base can then hold no mines and the ship has to keep
    // them all.
    const int64_t maxMines = std::max<int16_t>(0, ctx_.universe.general.maxMines);
    if (k > available) {
      notThatMuch();
      return;
    }
    // The limit concerns what stays behind. With 150 mines available and a maximum of 100, keeping
    // fewer than 50 is refused. The limit is a signed 16-bit figure, so the remainder also fits
    // the base's field.
    if (available - k > maxMines) {
      refuse(d_, 153, "Starbases can only hold a maximum of " + num(maxMines) + " mines.");
      return;
    }
    p_.mines = static_cast<uint16_t>(k);
    base_.mines = static_cast<int16_t>(available - k);
  }

  void transferPulsars() {
    heading(d_, 154, "<Transfer Pulsars>");
    const int64_t available = int64_t{base_.pulsars} + p_.pulsarBombs;
    const int64_t k = askKeep(d_, num(available) + " pulsar bombs available, keep how many on ship ? ", 65535);
    // Both stocks are 16-bit signed: a split that does not fit counts as too much.
    if (k > available || k > INT16_MAX || available - k > INT16_MAX) {
      notThatMuch();
      return;
    }
    p_.pulsarBombs = static_cast<int16_t>(k);
    base_.pulsars = static_cast<int16_t>(available - k);
  }

  void setPrices() {
    heading(d_, 155, "<Set Prices>");
    d_.doorWriteLine();
    // Prices are 16-bit: an answer beyond the field's range (or below 0) is held to it.
    base_.orePrice = static_cast<int16_t>(saturatedNumber(ask(d_, 156, "Price per unit of ore ? "), 0, INT16_MAX));
    base_.orgPrice =
        static_cast<int16_t>(saturatedNumber(ask(d_, 157, "Price per unit of organics ? "), 0, INT16_MAX));
    base_.eqpPrice =
        static_cast<int16_t>(saturatedNumber(ask(d_, 158, "Price per unit of equipment ? "), 0, INT16_MAX));
    d_.doorWriteLine();
    d_.doorSetColor(3);
    d_.doorWriteLineNumbered(159, "The transportation price is what a player outside your team pays to");
    d_.doorWriteLineNumbered(160, "transport to this starbase. A price of 64000 closes the transport to");
    d_.doorWriteLineNumbered(161, "everyone outside your team.");
    normalColour(d_);
    // This price goes up to 65535 where the others stop at 32767, because the closing price of
    // 64000 would not fit a signed 16-bit field.
    base_.transportPrice =
        static_cast<uint16_t>(saturatedNumber(ask(d_, 162, "Transportation price ? "), 0, UINT16_MAX));
  }

  void setClass() {
    heading(d_, 163, "<Set Class>");
    d_.doorWriteLine();
    const std::string reply = upperText(trimText(ask(
        d_, 164, "[1] Sell Equ [2] Sell Org [3] Sell Ore [4] Sell All [5] Sell None [6] No trading ? ")));
    // The menu choice is not the class number: choice 4 is stored as class 5. In baseTrade, class
    // 6 matches none of the selling classes and so buys all three goods, while class 7 trades
    // nothing.
    static constexpr uint8_t kClasses[6] = {1, 2, 3, 5, 6, 7};
    // Both the length and the range are tested before the digit becomes an index, '4' giving index
    // 3. Other answers leave the class as it was.
    if (reply.size() == 1 && reply[0] >= '1' && reply[0] <= '6') base_.class_ = kClasses[reply[0] - '1'];
  }

  GameContext& ctx_;
  DoorConsole& d_;
  // A reference, not a copy: changes reach the player's record at once, while run saves only the
  // base.
  UserRecord& p_;
  int n_;
  StarbaseRecord base_{};
};

// A stranger at the base: what the Early Warning Sensor sees, then the invasion.
bool strangerEnters(GameContext& ctx, int number) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  const StarbaseRecord b = ctx.files.readStarbase(number);
  if (hasWorkingDevice(p, kEarlyWarningSensor)) {
    int spread = 15;
    if (b.cloaks > 0) {
      // Each cloak widens the spread by 5, so two cloaks make it 25 before narrowSpread adjusts it
      // for the player.
      spread += 5 * b.cloaks;
      d.doorWriteLineNumbered(128, "Starbase cloaking is interfering with the sensor.");
    }
    spread = narrowSpread(p, spread);
    d.doorWriteLine("EWS device reports: " + num(sensorReading(ctx.random, b.fighters, spread)) + " fighters, " +
                    num(sensorReading(ctx.random, b.mines, spread)) + " mines, " +
                    num(sensorReading(ctx.random, b.phasers, spread)) + " phasers, " +
                    num(sensorReading(ctx.random, b.shields, spread)) + " shields.");
  }
  d.doorSetColor(kRefusalColour);
  d.doorWriteLineNumbered(129, "This starbase does not belong to you or your team!");
  normalColour(d);
  if (upperText(ask(d, 130, "Do you want to invade it (Y/N) ? ")) != "Y") {
    discardStackedInput(d);
    return false;
  }
  const auto& invade = ctx.session.holdings.invadeStarbase;
  return invade && invade(ctx, number);
}

}  // namespace

// Leads to the menu in up to three steps: a sector without an active starbase offers to build one,
// a visitor from outside the owner's team must invade, and whoever gets through reaches the menu.
// Failing a step returns without it.
void starbaseMaintenance(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  heading(d, 0, "<Starbase Maintenance>");
  SectorRecord* sector = ctx.universe.sectorAt(ctx.session.currentSector);
  if (sector == nullptr) return;
  std::optional<int> number = starbaseOf(*sector);
  if (!number || ctx.files.readStarbase(*number).active == 0) {
    if (!buildStarbase(ctx)) return;
    // buildStarbase has entered the new base in the sector's port, so the number has to be worked
    // out again.
    number = starbaseOf(*sector);
    if (!number) return;
  }
  const StarbaseRecord b = ctx.files.readStarbase(*number);
  // strangerEnters runs only when the team test fails. The record read above is not handed on; the
  // menu reads it afresh and so sees what an invasion has changed.
  if (!sameTeam(ctx.universe, ctx.session.currentPlayer, b.owner) && !strangerEnters(ctx, *number)) return;
  Maintenance(ctx, *number).run();
}

// Sets only the three hooks implemented for starbases here. The others keep their state, which is
// why the menu tests its hooks before calling them.
void installStarbaseHooks(HoldingsHooks& hooks) {
  hooks.starbaseMaintenance = starbaseMaintenance;
  hooks.starbaseCommerce = starbaseCommerce;
  hooks.starbaseTransport = starbaseTransport;
}

}  // namespace vx
