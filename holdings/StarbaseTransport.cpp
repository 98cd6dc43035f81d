// Building a starbase, the transport between starbases with its list, and the status
// report.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/Login.h"
#include "game/Movement.h"
#include "holdings/PlanetScreen.h"
#include "holdings/Starbases.h"

namespace vx {
namespace {

using namespace planet_screen;

constexpr uint8_t kTransportMenu = 20;
constexpr int kListScreen = 97;
// Port number that marks the transport office, the destination offered as number 0.
constexpr int kTransportOfficePort = 5;
// Transport price that closes a base to everyone outside the owner's team.
constexpr uint16_t kClosedTransport = 64000;
constexpr int kFederationPlayer = 99;
constexpr int kNameLength = 30;

// Brings 64-bit sums back into the 32-bit fields, stopping at the ends of the range instead of
// wrapping.
int32_t saturate32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Classes 1 to 3 sell a single good and buy the other two: class 3 sells ore and buys organics and
// equipment. Class 5 sells all three, class 7 trades nothing, and the remaining classes, 6 among
// them, buy everything. The item must be 0 to 2, as it indexes the table unchecked.
BaseTrade baseTrade(int baseClass, int item) {
  if (baseClass == 7) return BaseTrade::none;
  if (baseClass == 5) return BaseTrade::sells;
  static constexpr int kSellingClass[3] = {3, 2, 1};  // ore, organics, equipment
  return baseClass == kSellingClass[item] ? BaseTrade::sells : BaseTrade::buys;
}

// Searches the map for the sector whose port names this starbase. The search runs downwards, so if
// two sectors name it, the higher one is returned; 0 means none.
int starbaseSector(const Universe& u, int number) {
  if (number < 1 || number > kMaxStarbases) return 0;
  for (int s = u.numSectors; s >= 1; --s)
    if (u.isSector(s) && u.sectors[static_cast<size_t>(s)].port == kStarbasePortBase + number) return s;
  return 0;
}

// Searches upwards, so the lowest sector with the office counts; 0 means that the map has none.
int transportOfficeSector(const Universe& u) {
  for (int s = 1; s <= u.numSectors; ++s)
    if (u.isSector(s) && u.sectors[static_cast<size_t>(s)].port == kTransportOfficePort) return s;
  return 0;
}

// Goes through sector, credits, the player's consent and a free record before anything is charged,
// so each refusal leaves the game unchanged. True means that the record is stored and the sector
// points to it.
bool buildStarbase(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  SectorRecord* sector = ctx.universe.sectorAt(ctx.session.currentSector);
  if (sector == nullptr) return false;
  UserRecord& p = ctx.player();
  if (sector->port != 0) {
    refuse(d, 173, "There is already a port, outpost or starbase here.");
    return false;
  }
  // A negative price in a damaged general record would pay the builder: it counts as 0.
  const int32_t cost = std::max<int32_t>(0, ctx.universe.general.starbaseCost);
  if (p.credits < cost) {
    refuse(d, "Starbases require " + num(cost) + " credits to build. You do not have enough.");
    return false;
  }
  if (upperText(ask(d, "Starbases cost " + num(cost) + " credits. Build one (Y/N) ? ")) != "Y") {
    discardStackedInput(d);
    return false;
  }
  int number = 0;
  // Takes the lowest inactive record. A number other than 0 ends the loop, so no further records
  // are read once one is found.
  for (int n = 1; n <= kMaxStarbases && number == 0; ++n)
    if (ctx.files.readStarbase(n).active == 0) number = n;
  if (number == 0) {
    refuse(d, "Sorry, but the federation does not want to sponser any more starbase-building.");
    return false;
  }
  CompanyEntry& genesis = ctx.universe.general.companies[1];
  genesis.revenue = saturate32(int64_t{genesis.revenue} + cost);
  // The credits were checked against the cost above, so the balance cannot fall below 0.
  p.credits -= cost;
  d.doorSetColor(kPromptColour);
  d.doorWriteNumbered(174, "Please enter a name for the starbase: ");
  d.doorSetColor(kAnswerColour);
  const std::string name = d.doorReadField(kNameLength, true);
  normalColour(d);
  d.doorWriteLineNumbered(175, "Starbase created.");
  // Starts from an empty record, so nothing of a former base under this number survives; stock,
  // credits and prices begin at 0.
  StarbaseRecord base{};
  base.active = 1;
  base.name.set(name);
  base.class_ = 1;
  base.owner = static_cast<uint8_t>(ctx.session.currentPlayer);
  base.phasers = 100;
  base.shields = 100;
  base.planetaryProtection = 1;
  base.reserved90 = {1};
  logLine(ctx.files, "    " + playerName(ctx, ctx.session.currentPlayer) + " made a starbase: " + base.name.str());
  ctx.files.writeStarbase(number, base);
  // The sector gets its port only after the record is written, so it does not point to a record
  // that is still inactive.
  sector->port = static_cast<int16_t>(kStarbasePortBase + number);
  return true;
}

void listStarbases(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  LinkScreen screen(d, kListScreen);
  heading(d, 0, "<list starbases>");
  d.doorWriteLine();
  d.doorSetColor(2);
  d.doorWriteLine("Num  Name                       Sector  Owner                 Price");
  d.doorWriteLine("===  =========================  ======  ====================  =====");
  d.doorSetColor(kAnswerColour);
  const int office = transportOfficeSector(ctx.universe);
  // The office is listed as number 0 at no charge, and only if some sector has it, the same
  // condition under which starbaseTransport accepts 0.
  if (office != 0) {
    const std::string officeName =
        ctx.files.portCount() >= kTransportOfficePort ? ctx.files.readPort(kTransportOfficePort).name.str() : "";
    d.doorWriteLine("  0  " + padRight(officeName, 25) + padLeft(num(office), 8) + "  " +
                    padRight(playerName(ctx, kFederationPlayer), 20) + "      0");
  }
  const int me = ctx.session.currentPlayer;
  for (int n = 1; n <= kMaxStarbases; ++n) {
    const StarbaseRecord b = ctx.files.readStarbase(n);
    if (b.active == 0) continue;
    const bool team = sameTeam(ctx.universe, me, b.owner);
    // A closed base is hidden from outsiders, while the owner's team still sees it, with a price
    // of 0.
    if (b.transportPrice >= kClosedTransport && !team) continue;
    // An active base that no sector names is listed with question marks; starbaseTransport refuses
    // it as a destination.
    const int at = starbaseSector(ctx.universe, n);
    d.doorWriteLine(padLeft(num(n), 3) + "  " + padRight(b.name.str(), 25) + padLeft(at != 0 ? num(at) : "???", 8) +
                    "  " + padRight(playerName(ctx, b.owner), 20) + padLeft(num(team ? 0 : b.transportPrice), 7));
  }
  normalColour(d);
}

// Returns the destination sector, or 0 if the player stays. It takes the turn and the fare but
// does not move the ship: the caller has to set the new sector. Passing true for teleporter skips
// the test of where the ship is.
uint16_t starbaseTransport(GameContext& ctx, bool teleporter) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kTransportMenu);
  heading(d, 0, "<Transport>");
  d.doorWriteLine();
  UserRecord& p = ctx.player();
  const SectorRecord* here = ctx.universe.sectorAt(ctx.session.currentSector);
  const bool atBase = here != nullptr && here->port >= kStarbasePortBase && here->port <= 15000;
  const bool atOffice = here != nullptr && here->port == kTransportOfficePort;
  // One of four conditions is enough: the caller's teleporter flag, a starbase in the sector, the
  // transport office, or a working teleporter device aboard.
  if (!teleporter && !atBase && !atOffice && !hasWorkingDevice(p, kStarbaseTeleporter)) {
    discardStackedInput(d);
    d.doorSetColor(kRefusalColour);
    d.doorWriteLineNumbered(125, "Transportation can only be invoked when there is a starbase in the");
    d.doorWriteLineNumbered(126, "sector.");
    normalColour(d);
    return 0;
  }
  const int office = transportOfficeSector(ctx.universe);
  while (true) {
    const std::string answer =
        upperText(trimText(ask(d, 127, "Transport to which starbase (0-200, ?=List, Q=Quit) ? ")));
    if (answer == "Q") {
      heading(d, 0, "<Abort>");
      return 0;
    }
    if (answer == "?") {
      listStarbases(ctx);
      continue;
    }
    const std::optional<int64_t> number = parseNumber(answer, INT64_MIN / 2, INT64_MAX / 2);
    if (!number) continue;
    // Without an office on the map, 0 falls through to the range test below and is refused as
    // invalid.
    if (*number == 0 && office != 0) {
      if (p.turnsLeft <= 0) {
        refuse(d, "You have no turns left!");
        continue;
      }
      d.doorWriteLine("One turn deducted.");
      turnTick(ctx);
      return static_cast<uint16_t>(office);
    }
    if (*number < 1 || *number > kMaxStarbases) {
      refuse(d, "That is an invalid number !");
      continue;
    }
    if (p.turnsLeft <= 0) {
      refuse(d, "You have no turns left!");
      continue;
    }
    const int n = static_cast<int>(*number);
    StarbaseRecord b = ctx.files.readStarbase(n);
    // Members of the owner's team travel free, and with their price at 0 the closing price does
    // not stop them either.
    const int64_t price = sameTeam(ctx.universe, ctx.session.currentPlayer, b.owner) ? 0 : b.transportPrice;
    if (b.active == 0) {
      refuse(d, "That is an invalid number !");
      continue;
    }
    // The closing price is tested apart from the credits, since otherwise a player with 100000
    // credits could simply pay the 64000.
    if (price == kClosedTransport || price > p.credits) {
      refuse(d, "You don't have enough credits !");
      continue;
    }
    // Looked up before the turn and the fare are taken, so a base that is on no map costs the
    // player nothing.
    const int to = starbaseSector(ctx.universe, n);
    if (to == 0) {
      refuse(d, "Sorry, but that starbase seems to be in no-mans land.");
      continue;
    }
    d.doorWriteLine("One turn deducted.");
    turnTick(ctx);
    p.credits = saturate32(p.credits - price);
    b.credits = saturate32(int64_t{b.credits} + price);
    // The fare goes to the stored record. A caller holding its own copy of this base must read it
    // again, as the maintenance menu does.
    ctx.files.writeStarbase(n, b);
    return static_cast<uint16_t>(to);
  }
}

// Prints from the record it is handed and does not read the file, so it shows the caller's current
// figures. The number is needed only to find the docked ships.
void starbaseReport(GameContext& ctx, int number, const StarbaseRecord& b) {
  DoorConsole& d = ctx.door;
  // Organics count half and ore a quarter. Production of 100 equipment, 200 organics and 400 ore
  // gives 300, which is doubled to 600 below; the fighter line then shows 600 / 5 = 120.
  const double rating = static_cast<double>(b.eqpProduction) + static_cast<double>(b.orgProduction) / 2.0 +
                        static_cast<double>(b.oreProduction) / 4.0;
  const int64_t r = 2 * static_cast<int64_t>(std::llround(rating));
  // Ten percent for each cloak, held at 95: nine cloaks give 90, ten or more give 95.
  const int cloakPct = std::min(10 * static_cast<int>(b.cloaks), 95);
  d.doorWrite("Starbase: " + b.name.str() + ", " + std::string(portClassText(b.class_)));
  if (b.cloaks > 0 && b.cloakActive != 0)
    d.doorWrite(" (Cloaked " + num(cloakPct) + "%)");
  else if (b.cloaks > 0)
    d.doorWriteNumbered(106, " (Cloaking available but DISABLED)");
  d.doorWriteLine();
  d.doorWriteLineNumbered(107, "Credits: " + num(b.credits));
  d.doorWriteLineNumbered(108, "Item       Amount       Price      Production      Inc Bank");
  const std::string labels[3] = {"Ore        ", "Organics   ", "Equipment  "};
  const int64_t stock[3] = {b.ore, b.org, b.eqp};
  const int64_t price[3] = {b.orePrice, b.orgPrice, b.eqpPrice};
  const int64_t production[3] = {b.oreProduction, b.orgProduction, b.eqpProduction};
  const int64_t bank[3] = {b.oreInc, b.orgInc, b.eqpInc};
  for (int i = 0; i < 3; ++i)
    d.doorWriteLineNumbered(109 + i, labels[i] + num(stock[i]) + padLeft(num(price[i]), 12) +
                                         padLeft(num(production[i]), 16) + padLeft(num(bank[i]), 14));
  d.doorSetColor(kPromptColour);
  d.doorWriteLineNumbered(112, " Item          Amount  Production  Item          Amount    Production");
  normalColour(d);
  d.doorWriteLineNumbered(113, " ====          ======  ==========  ====          ======    ==========");
  // One printed line with two entries. The left production is text because phasers and shields
  // show dashes there, and the width of the last column varies from row to row.
  struct Row {
    const char* left;
    int64_t leftValue;
    std::string leftProduction;
    const char* right;
    int64_t rightValue;
    int64_t rightProduction;
    size_t rightWidth;
  };
  // The right-hand figures use whole division, so small ratings show 0. A doubled rating of 30000
  // shows 3 stuns, 10 cloaks, 1 pulsar and 1 krypton.
  const Row rows[4] = {
      {" Phaser....", b.phasers, "----", " Stuns.....", b.stuns, r / 10000, 14},
      {" Shields...", b.shields, "----", " Cloaks....", b.cloaks, r / 3000, 14},
      {" Fighters..", b.fighters, num(std::llround(static_cast<double>(r) / 5.0)), " Pulsars...", b.pulsars, r / 16000, 12},
      {" Mines.....", b.mines, num(b.minesMadeToday), " Kryptons..", b.kryptons, r / 30000, 12},
  };
  for (int i = 0; i < 4; ++i) {
    const Row& row = rows[i];
    d.doorWriteLineNumbered(114 + i, row.left + padLeft(num(row.leftValue), 11) + padLeft(row.leftProduction, 12) +
                                         row.right + padLeft(num(row.rightValue), 11) +
                                         padLeft(num(row.rightProduction), row.rightWidth));
  }
  d.doorWriteLineNumbered(118, "Transportation price: " + num(b.transportPrice) + "        Plasma Energy: " + num(b.plasma));
  d.doorWriteLineNumbered(119, "Ships docked: ");
  for (int u = 1; u <= kMaxPlayers; ++u) {
    const UserRecord& other = ctx.universe.users[u];
    // A docked player's sector is the port base plus this starbase's number, as set when logging
    // off in the base. Inactive player records are passed over.
    if (other.active != 0 && other.sector == kStarbasePortBase + number)
      d.doorWriteLineNumbered(120, "   " + playerName(ctx, u) + " with " + num(other.fighters) + " fighters.");
  }
}

}  // namespace vx
