// The planet menu: the report, fighters, mines and cargo between ship and planet,
// the defence program, renaming, claiming, pulsar bombs, the stun/cloak transfer and
// The Wanderer's destination.
#include "holdings/PlanetMenu.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"
#include "game/Help.h"
#include "game/Login.h"
#include "game/Movement.h"
#include "holdings/PlanetScreen.h"
#include "holdings/Planets.h"

namespace vx {
namespace {

using namespace planet_screen;

// Runs the planet command prompt and carries out the commands directly on the player's ship record
// and the planet record. planetMenu reads a command, hands over to a helper and then looks the
// planet up again before the next prompt, since bombing can end it. The transfers that ask for a
// number count what is there, refuse a reply that breaks a limit and then move units between the
// two counts. Claiming and programming both write defenseProgram, one number that carries the
// owner as well as the behaviour. Growth and collapse are left to depositCargo and destroyPlanet.
constexpr uint8_t kBombMenu = 17;
constexpr int kSpecialPlanets = 3;
constexpr int kWanderer = 3;
constexpr int kNameLength = 30;
constexpr int kIncreaseScreen = 11;
constexpr int kTransferHelpScreen = 12;
constexpr int kMenuHelpScreen = 13;
constexpr int kMaxTransportLoad = 255;

// ---- the report ----------------------------------------------------------------------

// Month/day/year and hour:minute:second, two digits each.
std::string reportStamp(const DateTime& t) { return dateText(t) + " " + timeText(t); }

void reportRow(DoorConsole& d, int line, std::string_view label, int64_t production, int64_t stock, int64_t held) {
  d.doorWriteNumbered(line, label);
  d.doorWriteLine(padLeft(num(production), 4) + padLeft(num(stock), 8) + padLeft(num(held), 9));
}

// ---- fighters, mines and cargo -------------------------------------------------------

void fighterTransfer(GameContext& ctx, PlanetRecord& planet) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  // Everything comes aboard; what would pass the ship's 32-bit count stays behind.
  const int64_t ship = std::max<int32_t>(p.fighters, 0);
  // The first step empties the planet into the ship as far as there is room. With 2,000,000,000
  // aboard and 1,000,000,000 on the planet, 147,483,647 fit and 852,516,353 stay. The lower bound
  // of 0 keeps a negative planet count from taking fighters off the ship.
  const int64_t aboard = std::clamp<int64_t>(planet.fighters, 0, INT32_MAX - ship);
  p.fighters = static_cast<int32_t>(ship + aboard);
  planet.fighters = static_cast<int32_t>(planet.fighters - aboard);
  // The loading has already happened, so the prompt shows the combined count and the reply says
  // how many go back. A negative reply counts as 0, and a refused one leaves all that was loaded
  // on the ship.
  const int64_t n =
      std::max<int64_t>(askNumber(d, "You have " + num(p.fighters) + " fighters available, how many to leave on planet ? ",
                                  INT32_MIN, INT32_MAX),
                        0);
  if (n > p.fighters) {
    refuse(d, "You don't have that many!!!");
    return;
  }
  // The planet's count is 32-bit too, so only what fits goes back. In the case above a reply of
  // 2,147,483,647 returns 1,294,967,294, which fills the planet's count and leaves 852,516,353 on
  // the ship.
  const int64_t back = std::min<int64_t>(n, int64_t{INT32_MAX} - planet.fighters);
  planet.fighters = static_cast<int32_t>(planet.fighters + back);
  p.fighters = static_cast<int32_t>(p.fighters - back);
}

void mineTransfer(GameContext& ctx, PlanetRecord& planet) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  // The ship's count is 16-bit: what would pass it stays on the planet.
  const int64_t aboard = std::clamp<int64_t>(planet.mines, 0, 65535 - int64_t{p.mines});
  // With 65,000 mines aboard and 1,000 on the planet, 535 are loaded and 465 stay; those 465 still
  // count towards the planet's limit when the reply is checked.
  p.mines = static_cast<uint16_t>(p.mines + aboard);
  planet.mines = static_cast<int32_t>(planet.mines - aboard);
  const int64_t n = askNumber(d, "You have " + num(p.mines) + " mines available, how many to leave on planet ? ", 0, 65535);
  const int maxMines = ctx.universe.general.maxMines;
  // Both refusals come after the loading, so they leave the loaded mines on the ship. The limit is
  // tested against what stayed behind plus the reply, with a negative planet count taken as 0 in
  // the test and in the stored sum.
  if (n > p.mines) {
    refuse(d, "You don't have that many!!!");
  } else if (std::max<int32_t>(planet.mines, 0) + n > maxMines) {
    refuse(d, "Planets may only hold a maximum of " + num(maxMines) + " mines.");
  } else {
    planet.mines = static_cast<int32_t>(std::max<int32_t>(planet.mines, 0) + n);
    p.mines = static_cast<uint16_t>(p.mines - n);
  }
}

// Commands 1..3: ore, organics or equipment from the planet into free holds.
void takeCargo(GameContext& ctx, std::string_view what, int32_t& stock, uint16_t& cargo) {
  DoorConsole& d = ctx.door;
  const UserRecord& p = ctx.player();
  // The three cargoes share the holds. With 50 holds carrying 10 ore, 5 organics and 5 equipment,
  // 30 are free; a planet stock of 20 then makes the offer 20. An overfull ship or a negative
  // stock ends in an offer of 0.
  const int64_t freeHolds = std::max<int64_t>(0, int64_t{p.holds} - p.cargoEqp - p.cargoOre - p.cargoOrg);
  const int64_t offer = std::min<int64_t>(freeHolds, std::max<int32_t>(stock, 0));
  const std::string reply = ask(d, "Take how much " + std::string(what) + " [" + num(offer) + "] ? ");
  // A bare return accepts the offer shown in brackets, while a typed 0 takes nothing.
  const int64_t n = reply.empty() ? offer : saturatedNumber(reply, 0, 65535);
  if (n == 0) return;
  if (n > offer) {
    refuse(d, "Sorry, but you cannot take that much!");
    return;
  }
  cargo = static_cast<uint16_t>(cargo + n);
  stock = static_cast<int32_t>(stock - n);
}

void cargoToPlanet(GameContext& ctx, PlanetRecord& planet) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  if (upperText(ask(d, 74, "Transfer your cargo to planet (Y/N) ? ", kTransferPromptColour)) != "Y") {
    discardStackedInput(d);
    return;
  }
  // depositCargo works on copies of the three counts, so the holds must be emptied afterwards;
  // clearing them first would deposit nothing. The screen opens just when at least one production
  // rose.
  const ProductionIncrease inc = depositCargo(planet, p.cargoOre, p.cargoOrg, p.cargoEqp);
  if (inc.any()) {
    LinkScreen screen(d, kIncreaseScreen);
    d.doorWriteLine("Planetary production increased!");
    d.doorWriteLine("    " + num(inc.ore) + " units of ore");
    d.doorWriteLine("    " + num(inc.org) + " units of organics");
    d.doorWriteLine("    " + num(inc.eqp) + " units of equipment");
  }
  p.cargoOre = p.cargoOrg = p.cargoEqp = 0;
}

// ---- defence program, name, wanderer -------------------------------------------------

void defenceProgram(GameContext& ctx, PlanetRecord& planet) {
  DoorConsole& d = ctx.door;
  const int me = ctx.session.currentPlayer;
  d.doorWriteLine("Current defenses are set to " + planetProgramText(planet.defenseProgram));
  for (;;) {
    const std::string reply = ask(d, "Planetary defense command (?=help) ?");
    if (reply == "Q" || reply == "q") break;
    if (reply == "?") {
      LinkScreen screen(d, kMenuHelpScreen);
      d.doorWriteLine("1 - Set defenses to <Attack all but self/team>");
      d.doorWriteLine("Q - Quit");
    } else if (reply.size() == 1 && reply[0] >= '1' && reply[0] <= '4') {
      // The code packs owner and mode: the player number plus 100 for each step above the first
      // mode. Player 5 answering 3 stores 5 + 200 = 205, which planetProgramText reads as (205 -
      // 1) / 100 = mode 2. The choice takes effect at once and may be changed again until Q.
      planet.defenseProgram = static_cast<int16_t>(me + 100 * (reply[0] - '1'));
      d.doorWriteLine("Defense program set");
    } else {
      discardStackedInput(d);
    }
  }
}

void renamePlanet(GameContext& ctx, int number, PlanetRecord& planet) {
  DoorConsole& d = ctx.door;
  if (number <= kSpecialPlanets) {
    refuse(d, "The " + planet.name.str() + "  cannot be renamed!");
    return;
  }
  d.doorSetColor(kPromptColour);
  d.doorWrite("Enter new name of planet: ");
  d.doorSetColor(kAnswerColour);
  const std::string name = properCase(trimText(d.doorReadField(kNameLength, true)));
  normalColour(d);
  planet.name.set(name);
}

void wandererDestination(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const int sectors = ctx.universe.numSectors;
  d.doorWriteLine("Where would you like the wanderer to move the next time maint");
  d.doorWriteLine("is executed (Note: The wanderer will not move into sectors where");
  d.doorWriteLine("there is already a planet.");
  const int64_t target = askNumber(d, "Sector num (1-" + num(sectors) + ") ? ", 0, 65535);
  // A number beyond the last sector is stored as 0, the value planetReport shows as not set to
  // move. With 1,000 sectors a reply of 1,200 gives 0 and one of 640 gives 640.
  ctx.universe.general.wandererTarget = static_cast<int16_t>(target > sectors ? 0 : target);
}

void menuHelp(DoorConsole& d, int number) {
  LinkScreen screen(d, kMenuHelpScreen);
  for (const char* line : {"[F] Fighter transfer", "[P] Reprogram planetary defenses", "[1] Take ore",
                           "[2] Take organics", "[3] Take equipment", "[M] Mine transfer", "[N] Rename planet",
                           "[B] Drop a pulsar bomb", "[C] Claim planet", "[T] Transfer cargo",
                           "[L] launch/leave planet", "[V] View planet production", "[Z] Stun/Cloak transfer"})
    writeMenuLine(d, line);
  if (number == kWanderer) writeMenuLine(d, "[S] Set the wanderers destination sector");
  normalColour(d);
}

// ---- stun/cloak transfer ---------------------------------------------------------------

struct TransferKind {
  int device;
  std::string_view plural;      // "cloaks" / "stuns"
  std::string_view none;        // no working device on the ship
  std::string_view empty;       // none on the planet
  std::string_view toPlanet;    // "Cloaking device transferred"
  std::string_view toShip;      // "Cloaking device transferred."
};

constexpr TransferKind kCloaks{kCloakingDevice,
                               "cloaks",
                               "You have no working cloaking devices to transfer to the planet!",
                               "There are NO cloaking devices on this planet!",
                               "Cloaking device transferred",
                               "Cloaking device transferred."};
constexpr TransferKind kStuns{kStunMine,
                              "stuns",
                              "You have no working stun mines to transfer to the planet!",
                              "There are NO stun mines on this planet!",
                              "Stun mine transferred",
                              "Stun mine transferred."};

std::string limitText(const TransferKind& k, int limit) {
  return k.device == kCloakingDevice ? "Planets can only hold a maximum of " + num(limit) + " cloaking devices."
                                     : "Planets may only hold a maximum of " + num(limit) + " stun mines.";
}

bool workingSlot(const UserRecord& p, int slot, int device) {
  return p.deviceType[slot] == device && p.deviceDamage[slot] == 0;
}

// Searches from the last slot down, so of working devices in slots 2 and 5 the one in slot 5 goes
// first. A ship without a working device is refused before the planet's limit is looked at, and a
// refusal changes neither side.
void deviceToPlanet(DoorConsole& d, UserRecord& p, int16_t& stock, int limit, const TransferKind& k) {
  int slot = 0;
  for (int s = kDeviceSlots; s >= 1 && slot == 0; --s)
    if (workingSlot(p, s, k.device)) slot = s;
  if (slot == 0) {
    refuse(d, k.none);
  } else if (stock >= limit) {
    refuse(d, limitText(k, limit));
  } else {
    p.deviceType[slot] = 0;
    stock = static_cast<int16_t>(stock + 1);
    d.doorWriteLine(k.toPlanet);
  }
}

void deviceToShip(DoorConsole& d, UserRecord& p, int16_t& stock, const TransferKind& k) {
  int slot = 0;
  for (int s = 1; s <= kDeviceSlots && slot == 0; ++s)
    if (p.deviceType[s] == 0) slot = s;
  if (slot == 0) {
    refuse(d, "There's no room on your ship to store another device!");
  } else if (stock <= 0) {
    refuse(d, k.empty);
  } else {
    p.deviceType[slot] = static_cast<int16_t>(k.device);
    // deviceToPlanet clears just the type, so a free slot may still hold the data of its former
    // device; damage and data are reset to keep them from passing to the new one.
    p.deviceDamage[slot] = 0;
    p.deviceData[slot] = 0;
    stock = static_cast<int16_t>(stock - 1);
    d.doorWriteLine(k.toShip);
  }
}

// Moves devices between the planet and one Device Transport by pooling both stocks and asking how
// many stay aboard. A transport already carrying this kind is preferred, then the first empty one;
// one loaded with the other kind is passed over, since a load has a single device type.
void viaTransport(DoorConsole& d, UserRecord& p, int16_t& stock, int limit, const TransferKind& k) {
  int carrying = 0;
  int empty = 0;
  bool anyTransport = false;
  for (int s = 1; s <= kDeviceSlots; ++s) {
    if (!workingSlot(p, s, kDeviceTransport)) continue;
    anyTransport = true;
    const TransportLoad load = transportLoad(p.deviceData[s]);
    if (load.count > 0 && load.device == k.device && carrying == 0) carrying = s;
    if ((load.count == 0 || load.device == 0) && empty == 0) empty = s;
  }
  if (!anyTransport) {
    refuse(d, "You have no Device Transport to transfer with!");
    return;
  }
  const int slot = carrying != 0 ? carrying : empty;
  if (slot == 0) {
    refuse(d, "You have no free Device Transport to transfer with!");
    return;
  }
  const TransportLoad load = transportLoad(p.deviceData[slot]);
  // The transport's load and the planet's stock form one pool that the reply divides. With 40
  // cloaks in the transport, 10 on the planet and a limit of 20, the pool is 50: keeping 45 leaves
  // 5 on the planet, while keeping 25 would leave 25 there and is refused.
  const int64_t total = int64_t{load.count} + std::max<int16_t>(stock, 0);
  const int64_t keep =
      askNumber(d, "You have " + num(total) + " " + std::string(k.plural) + " available. Keep how many on ship ? ", 0, 65535);
  if (keep > total) {
    refuse(d, "There aren't that many available!");
  } else if (total - keep > limit) {
    refuse(d, limitText(k, limit));
  } else if (keep > kMaxTransportLoad) {
    refuse(d, "Your Device Transport can only hold up to 255 devices!");
  } else {
    // Reached after the three checks, so a refusal leaves stock and transport untouched. Keeping 0
    // stores device 0 as well, which makes the transport free for either kind next time.
    stock = static_cast<int16_t>(total - keep);
    p.deviceData[slot] = transportData(TransportLoad{keep > 0 ? k.device : 0, static_cast<int>(keep)});
  }
}

void transferHelp(DoorConsole& d) {
  LinkScreen screen(d, kTransferHelpScreen);
  for (const char* line : {"[1] Transfer Cloaking Device to planet from ship",
                           "[2] Transfer Cloaking Device to ship from planet", "[3] Transfer Stun Mine to planet from ship",
                           "[4] Transfer Stun Mine to ship from planet", "[5] Transfer Cloaks to/from device transport",
                           "[6] Transfer Stuns to/from device tranport", "[Q] Quit"})
    writeMenuLine(d, line);
  normalColour(d);
}

}  // namespace

void planetReport(GameContext& ctx, int number) {
  const PlanetRecord* planet = existingPlanet(ctx.universe, number);
  if (planet == nullptr) return;
  DoorConsole& d = ctx.door;
  const UserRecord& p = ctx.player();
  const PlanetRecord& pl = *planet;
  d.doorWriteLine("Planet report for " + pl.name.str() + ": " + reportStamp(ctx.clock.now()));
  d.doorWriteLine();
  d.doorWriteLineNumbered(39, " Items      Prod    # units  In holds");
  d.doorWriteLineNumbered(40, " =====      ====    =======  ========");
  // Used for the cloak and stun mine rows alone, with whole-number division: a rating of 25,000
  // gives 25,000 / 3,000 = 8 cloaks and 25,000 / 10,000 = 2 stun mines. The other rows show
  // productions stored in the record.
  const int64_t rating = productionRating(pl);
  reportRow(d, 41, "Ore........ ", pl.oreProduction, pl.ore, p.cargoOre);
  reportRow(d, 42, "Organics... ", pl.orgProduction, pl.org, p.cargoOrg);
  reportRow(d, 43, "Equipment.. ", pl.eqpProduction, pl.eqp, p.cargoEqp);
  reportRow(d, 44, "Fighters... ", pl.fighterProduction, pl.fighters, p.fighters);
  reportRow(d, 45, "Mines...... ", pl.mineProduction, pl.mines, p.mines);
  reportRow(d, 46, "Cloaks..... ", rating / 3000, pl.cloaks, countDevices(p, kCloakingDevice));
  reportRow(d, 47, "Stun Mines. ", rating / 10000, pl.stuns, countDevices(p, kStunMine));
  if (number == kWanderer) {
    d.doorWriteLine();
    const int target = ctx.universe.general.wandererTarget;
    if (target != 0)
      d.doorWriteLine("The wanderer will move to sector #" + num(target) + "!");
    else
      d.doorWriteLineNumbered(48, "The wanderer is not set to move!");
  }
}

void claimPlanet(GameContext& ctx, int number) {
  PlanetRecord* planet = existingPlanet(ctx.universe, number);
  if (planet == nullptr) return;
  DoorConsole& d = ctx.door;
  const int me = ctx.session.currentPlayer;
  heading(d, 0, "<Claim Planet>");
  d.doorWriteLine();
  if (ownerOf(planet->defenseProgram) == me) {
    refuse(d, "This planet is already yours!");
    return;
  }
  // A planet without fighters changes hands with no battle; otherwise a false result from
  // fighterBattle ends the claim with the owner unchanged.
  if (planet->fighters > 0 && !fighterBattle(ctx, planet->fighters)) return;
  d.doorWriteLine("You now own this planet.");
  // The bare player number is both owner and program: for player 5 the code 5 lies in the first
  // hundred, which planetProgramText reads as attacking all but self and team. The former owner's
  // mode is lost.
  planet->defenseProgram = static_cast<int16_t>(me);
}

void bombPlanet(GameContext& ctx, int number) {
  PlanetRecord* planet = existingPlanet(ctx.universe, number);
  if (planet == nullptr) return;
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kBombMenu);
  UserRecord& p = ctx.player();
  const std::string name = planet->name.str();
  heading(d, 0, "<Pulsar Bomb>");
  d.doorWriteLine();
  if (number <= kSpecialPlanets) {
    refuse(d, name + " cannot be hit by pulsar bomb!");
    return;
  }
  if (ownerOf(planet->defenseProgram) != ctx.session.currentPlayer) {
    refuse(d, "You have to CLAIM the planet before you can bomb it!");
    return;
  }
  if (p.pulsarBombs <= 0) {
    refuse(d, "You own no pulsar bombs!");
    return;
  }
  d.doorWriteLine(num(p.pulsarBombs) + " pulsar bombs available.");
  const int64_t bombs = askNumber(d, "Drop how many pulsar bombs on planet " + name + " ? ", 0, 65535);
  if (bombs == 0) {
    refuse(d, "<Abort>");
    return;
  }
  if (bombs > p.pulsarBombs) {
    refuse(d, "There aren't that many pulsar bombs available!");
    return;
  }
  // The bombs are spent here, after the last refusal, whatever they turn out to destroy. The reply
  // is at most the count held, so the result can't go below 0.
  p.pulsarBombs = static_cast<int16_t>(p.pulsarBombs - bombs);
  // Each bomb costs all three productions up to 1,000, so the bombs aren't shared out among them.
  // Three bombs on a production of 5,000 destroy 3,000 and leave 2,000; a stock of 45,000 then
  // falls to 10 * 2,000 = 20,000. A production of 800 loses 800, and one already negative isn't
  // changed.
  auto cut = [&](int32_t& production, int32_t& stock) {
    const int64_t lost = std::clamp<int64_t>(std::min<int64_t>(production, bombs * 1000), 0, INT32_MAX);
    production = static_cast<int32_t>(production - lost);
    // Without this cut growFromStock would win production back from the surplus stock on the next
    // daily run.
    if (stock > 10 * int64_t{production}) stock = saturateToInt32(10 * int64_t{production});
    return lost;
  };
  const int64_t a = cut(planet->oreProduction, planet->ore);
  const int64_t b = cut(planet->orgProduction, planet->org);
  const int64_t c = cut(planet->eqpProduction, planet->eqp);
  d.doorWriteLine("Destroyed: ");
  d.doorWriteLine("   " + num(a) + " production of ore");
  d.doorWriteLine("   " + num(b) + " production of organics");
  d.doorWriteLine("   " + num(c) + " production of equipment");
  logLine(ctx.files, "    " + name + " hit by " + num(bombs) + " pulsar bombs!");
  // All three must be exactly 0 for the collapse. destroyPlanet clears the planet's active flag,
  // so planetMenu leaves at its next lookup.
  if (planet->oreProduction == 0 && planet->orgProduction == 0 && planet->eqpProduction == 0)
    destroyPlanet(ctx, number);
}

void planetStunCloakTransfer(GameContext& ctx, int number) {
  PlanetRecord* planet = existingPlanet(ctx.universe, number);
  if (planet == nullptr) return;
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kBombMenu);
  UserRecord& p = ctx.player();
  const GeneralRecord& g = ctx.universe.general;
  heading(d, 58, "<Stun/Cloak Transfer>");
  for (;;) {
    const std::string reply = upperText(ask(d, 59, "Transfer Stun/Cloak devices (?=Help) ? ", kTransferPromptColour));
    if (reply == "Q") break;
    // Replies 1 to 4 move a single device, 5 and 6 a number through a Device Transport. The stock
    // is passed by reference, so the helpers change the planet record itself.
    if (reply == "1") {
      deviceToPlanet(d, p, planet->cloaks, g.maxCloaks, kCloaks);
    } else if (reply == "2") {
      deviceToShip(d, p, planet->cloaks, kCloaks);
    } else if (reply == "3") {
      deviceToPlanet(d, p, planet->stuns, g.maxStuns, kStuns);
    } else if (reply == "4") {
      deviceToShip(d, p, planet->stuns, kStuns);
    } else if (reply == "5") {
      viaTransport(d, p, planet->cloaks, g.maxCloaks, kCloaks);
    } else if (reply == "6") {
      viaTransport(d, p, planet->stuns, g.maxStuns, kStuns);
    } else if (reply == "?") {
      transferHelp(d);
    } else {
      discardStackedInput(d);
    }
  }
}

void planetMenu(GameContext& ctx, int number) {
  DoorConsole& d = ctx.door;
  for (;;) {
    // Looked up afresh each round because the command just run may have collapsed the planet or
    // left the player in kDeadSector; either ends the menu before another prompt.
    PlanetRecord* planet = existingPlanet(ctx.universe, number);
    if (planet == nullptr || ctx.player().sector == kDeadSector) return;
    UserRecord& p = ctx.player();
    const std::string reply = upperText(ask(d, 73, "Planet command ? "));
    if (reply == "L") return;
    if (reply == "?") {
      menuHelp(d, number);
    } else if (reply == "B") {
      bombPlanet(ctx, number);
    } else if (reply == "Z") {
      planetStunCloakTransfer(ctx, number);
    } else if (reply == "S" && number == kWanderer) {
      wandererDestination(ctx);
    } else if (reply == "C") {
      claimPlanet(ctx, number);
    } else if (reply == "V") {
      planetReport(ctx, number);
    } else if (reply == "F") {
      fighterTransfer(ctx, *planet);
    } else if (reply == "M") {
      mineTransfer(ctx, *planet);
    } else if (reply == "1") {
      takeCargo(ctx, "ore", planet->ore, p.cargoOre);
    } else if (reply == "2") {
      takeCargo(ctx, "organics", planet->org, p.cargoOrg);
    } else if (reply == "3") {
      takeCargo(ctx, "equipment", planet->eqp, p.cargoEqp);
    } else if (reply == "P") {
      defenceProgram(ctx, *planet);
    } else if (reply == "N") {
      renamePlanet(ctx, number, *planet);
    } else if (reply == "T") {
      cargoToPlanet(ctx, *planet);
    } else {
      discardStackedInput(d);
    }
  }
}

}  // namespace vx
