/*
 * Lets the player list, sort and activate the devices installed in the ship, and carries out what
 * each activated device does. useDeviceCommand reads a slot number, activateDevice refuses empty,
 * damaged and passive devices, and runDevice then picks the routine by device code. Many routines
 * keep their state in the slot's single 16-bit data word, whose meaning depends on the device: a
 * sector, a player number, stored turns, a remaining charge or a packed load. Scans and bombs
 * start from the session's current sector, and a few actions are delegated to callbacks held in
 * the session, which are tested before they are called.
 */
#include "game/DeviceUse.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "data/Real48.h"
#include "door/TextUtil.h"
#include "game/DeviceStore.h"
#include "game/MainLoop.h"
#include "game/SectorDisplay.h"

namespace vx {
namespace {

constexpr int kRefusalColour = 12;
constexpr int kPromptColour = 10;

std::string num(int64_t v) { return decimalText(v); }
std::string padRight(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}
std::string padLeft(const std::string& s, size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}
void normalColour(GameContext& ctx) { ctx.door.doorSetColor(ctx.door.state().defaultFore); }

void refuse(GameContext& ctx, std::string_view text) {
  ctx.door.doorSetColor(kRefusalColour);
  ctx.door.doorWriteLine(text);
  normalColour(ctx);
}

std::string askText(GameContext& ctx, const std::string& question) {
  ctx.door.doorWrite(question);
  return upperText(ctx.door.doorReadLine());
}
bool askYes(GameContext& ctx, const std::string& question) { return askText(ctx, question) == "Y"; }
// A "(Y/N)[Y]?" question: empty, "Y" or "y" accepts.
bool askDefaultYes(GameContext& ctx, const std::string& question) {
  std::string r = askText(ctx, question);
  return r.empty() || r == "Y";
}
// A number answer as a 16-bit word; 0 when it is none.
int askWord(GameContext& ctx, const std::string& question) {
  // Unreadable input and a typed 0 both arrive as 0, which callers treat as calling the action
  // off. A reply of -1 arrives as 65535 and meets the caller's upper limit like any other large
  // number.
  ctx.door.doorWrite(question);
  return wordAnswer(ctx.door.doorReadLine()).value_or(0);
}

// The sector is held twice: scans start from the session's copy, while othersHere finds ships by
// the one in the player record. Changing just one would make the two disagree.
void setSector(GameContext& ctx, uint16_t sector) {
  ctx.player().sector = sector;
  ctx.session.currentSector = sector;
}

// The other active players in the sector.
std::vector<int> othersHere(GameContext& ctx, uint16_t sector) {
  // Player numbers come out in ascending order, which is also the order in which the player is
  // asked about each ship. The sector is a parameter because homingDetector looks into adjacent
  // sectors as well.
  std::vector<int> found;
  for (int n = 1; n <= kMaxPlayers; ++n) {
    const UserRecord& u = ctx.universe.users[n];
    if (n != ctx.session.currentPlayer && u.active != 0 && u.sector == sector) found.push_back(n);
  }
  return found;
}

// ---- scans ------------------------------------------------------------------------------

void scanPair(GameContext& ctx, const std::string& label, const std::string& value, bool second) {
  DoorConsole& d = ctx.door;
  d.doorSetColor(2);
  // The label is right-aligned to 18 characters plus a space, and the first value of a pair is
  // padded so that its half fills 40 columns. A label must stay below 40 characters, or the
  // unsigned subtraction below would wrap round to a huge width.
  std::string shown = padLeft(label, 18) + " ";
  d.doorWrite(shown);
  d.doorSetColor(15);
  if (second)
    d.doorWriteLine(value);
  else
    d.doorWrite(padRight(value, 40 - shown.size()));
}

void shipScan(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  std::vector<int> here = othersHere(ctx, ctx.session.currentSector);
  if (here.empty()) {
    d.doorWriteLine("There is nobody to scan here!");
    return;
  }
  // Player numbers start at 1, so 0 can stand for "nobody chosen" when every offer is declined.
  // The first ship accepted ends the questions.
  int target = 0;
  for (int n : here)
    if (askDefaultYes(ctx, "Scan " + ctx.universe.users[n].alias.str() + " (Y/N)[Y]?")) {
      target = n;
      break;
    }
  if (target == 0) return;
  const UserRecord& u = ctx.universe.users[target];
  Random& r = ctx.random;
  d.doorWriteLine();
  scanPair(ctx, "Name:", u.alias.str(), false);
  // Values passed through scanFuzz draw on the random generator, so they need not be exact; mines,
  // passes, genesis devices and turns are shown as they stand.
  scanPair(ctx, "Credits:", num(scanFuzz(r, u.credits)), true);
  // The count from holoFighters is added before the fuzzing, so the reader sees one total and
  // cannot tell the two kinds apart. The sum is widened first to keep it from overflowing.
  scanPair(ctx, "Fighters:", num(scanFuzz(r, int64_t{u.fighters} + holoFighters(u))), false);
  scanPair(ctx, "Sector Mines:", num(u.mines), true);
  scanPair(ctx, "Plasma Devices:", num(scanFuzz(r, u.plasmaDevices)), false);
  scanPair(ctx, "Transport Passes:", num(u.transportPasses), true);
  scanPair(ctx, "Pulsar bobms:", num(scanFuzz(r, u.pulsarBombs)), false);
  scanPair(ctx, "Genesis Devices:", num(u.genesisDevices), true);
  scanPair(ctx, "Holds:", num(scanFuzz(r, u.holds)), false);
  scanPair(ctx, "Turns:", num(u.turnsLeft), true);
  d.doorSetColor(2);
  d.doorWrite("            Cargo: ");
  d.doorSetColor(15);
  d.doorWrite("  " + num(scanFuzz(r, u.cargoEqp)) + " Eqp");
  d.doorWrite("  " + num(scanFuzz(r, u.cargoOrg)) + " Org");
  d.doorWriteLine("  " + num(scanFuzz(r, u.cargoOre)) + " Ore");
  d.doorSetColor(2);
  d.doorWriteLine("          Devices: ");
  d.doorSetColor(15);
  for (int s = 1; s <= kDeviceSlots; ++s)
    if (deviceInfo(u.deviceType[s]) != nullptr) d.doorWriteLine("           " + std::string(deviceName(u.deviceType[s])));
  normalColour(ctx);
}

void planetScan(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  d.doorWriteLine("<Planetary Sensors>");
  const SectorRecord* s = ctx.universe.sectorAt(ctx.session.currentSector);
  // The sector may not exist and may have no planet, and an inactive planet record counts as no
  // planet, so all three are ruled out before any field is read.
  const PlanetRecord* planet = s != nullptr ? ctx.universe.planetOf(*s) : nullptr;
  if (planet == nullptr || planet->active == 0) {
    d.doorWriteLine("No planet in this sector!");
    return;
  }
  int spread = 15;
  if (planet->cloaks > 0) {
    // Each cloak widens the possible error by 5 on top of the basic 15, so 3 cloaks give 30.
    // narrowSpread then adjusts this for the scanning player, and must come last to see the full
    // figure.
    spread += 5 * planet->cloaks;
    d.doorWriteLine("Planetary cloaking is interfering with scan.");
  }
  spread = narrowSpread(ctx.player(), spread);
  Random& r = ctx.random;
  d.doorWriteLine("     Name: " + planet->name.str());
  d.doorWriteLine();
  d.doorSetColor(14);
  d.doorWriteLine("             Current   Daily");
  normalColour(ctx);
  auto row = [&](const char* label, int64_t stock, int64_t daily) {
    // Stock and daily output get separate readings, taken in separate statements so that the
    // random draws happen in a fixed order.
    std::string a = num(sensorReading(r, stock, spread));
    std::string b = num(sensorReading(r, daily, spread));
    d.doorWriteLine(std::string(label) + padLeft(a, 9) + "  " + padLeft(b, 6));
  };
  row(" Fighters: ", planet->fighters, planet->fighterProduction);
  row("    Mines: ", planet->mines, planet->mineProduction);
  row("      Eqp: ", planet->eqp, planet->eqpProduction);
  row("      Org: ", planet->org, planet->orgProduction);
  row("      Ore: ", planet->ore, planet->oreProduction);
}

void starbaseScan(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  d.doorWriteLine("<Starbase Sensors>");
  const SectorRecord* s = ctx.universe.sectorAt(ctx.session.currentSector);
  std::optional<int> n = s != nullptr ? starbaseOf(*s) : std::nullopt;
  if (!n) {
    d.doorWriteLine("No starbase in this sector!");
    return;
  }
  // The starbase is read into a local record, so nothing done with it here changes the stored one.
  const StarbaseRecord base = ctx.files.readStarbase(*n);
  int spread = 15;
  if (base.cloaks > 0) {
    spread += 5 * base.cloaks;
    d.doorWriteLine("Planetary cloaking is interfering with scan.");
  }
  spread = narrowSpread(ctx.player(), spread);
  Random& r = ctx.random;
  auto read = [&](int64_t v) { return num(sensorReading(r, v, spread)); };
  d.doorWriteLine("     Name: " + base.name.str());
  d.doorWriteLine("  Phasers: " + read(base.phasers));
  d.doorWriteLine("  Shields: " + read(base.shields));
  d.doorWriteLine();
  d.doorSetColor(14);
  d.doorWriteLine("             Current   Daily");
  normalColour(ctx);
  // Weighted daily output from which several of the daily figures below are derived. Production of
  // 30000 eqp, 20000 org and 8000 ore gives 30000 + 10000 + 2000 = 42000, which shows as 14
  // cloaks, 4 stuns, 1 krypton and 2 pulsars a day after whole-number division.
  const int64_t made = int64_t{base.eqpProduction} + base.orgProduction / 2 + base.oreProduction / 4;
  auto row = [&](const char* label, int64_t stock, int64_t daily) {
    // Only the stock goes through the sensor error here; the daily figure is printed exactly,
    // unlike in planetScan.
    d.doorWriteLine(std::string(label) + padLeft(read(stock), 9) + "  " + padLeft(num(daily), 6));
  };
  row(" Fighters: ", base.fighters, base.fightersMadeToday);
  row("    Mines: ", base.mines, base.minesMadeToday);
  row("   Cloaks: ", base.cloaks, made / 3000);
  row("    Stuns: ", base.stuns, made / 10000);
  row(" Kryptons: ", base.kryptons, made / 30000);
  row("  Pulsars: ", base.pulsars, made / 16000);
  row("      Eqp: ", base.eqp, base.eqpProduction);
  row("      Org: ", base.org, base.orgProduction);
  row("      Ore: ", base.ore, base.oreProduction);
}

// ---- the devices ------------------------------------------------------------------------

void sensorBeacon(GameContext& ctx, int slot) {
  // The slot's data word holds the sector where the beacon stands, and 0 means it has not been
  // placed. A reply other than M or S ends the routine without a message.
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  d.doorWriteLine("<Sensor Beacon>");
  std::string choice = askText(ctx, "Do you wish to [M]ove the Beacon or [S]can ? ");
  if (choice == "M") {
    d.doorWriteLine("Beacon is currently in sector #" + num(p.deviceData[slot]));
    if (askYes(ctx, "Move it to the current sector (Y/N) ? "))
      p.deviceData[slot] = ctx.session.currentSector;
    else
      d.doorWriteLine("<Abort>");
  } else if (choice == "S") {
    const SectorRecord* s = ctx.universe.sectorAt(p.deviceData[slot]);
    // The sector pointer is dereferenced for the warps below, so a beacon pointing at a sector
    // that does not exist is reported as not placed.
    if (p.deviceData[slot] == 0 || s == nullptr) {
      d.doorWriteLine("Beacon not placed!");
      return;
    }
    d.doorSetColor(9);
    d.doorWriteLine("[-------------------------------------]");
    showNeighbour(ctx, p.deviceData[slot]);
    // A sector has up to eight warps; a target of 0 is an unused one and is skipped.
    for (int k = 1; k <= 8; ++k) {
      const int w = ctx.universe.warpTarget(*s, k);
      if (w != 0) showNeighbour(ctx, w);
    }
    d.doorSetColor(9);
    d.doorWriteLine("[-------------------------------------]");
    normalColour(ctx);
  }
}

// The cell is emptied into the ship before the new amount is stored, so the answer sets the new
// content and does not add to the old. With 20 turns left and 30 stored, answering 45 leaves 5
// turns and 45 stored. Answering 0, or more than is available, leaves the cell emptied and the
// turns in the ship.
void fusionCell(GameContext& ctx, int slot) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  d.doorWriteLine("<Fusion Cell>");
  d.doorWriteLine("You have " + num(int64_t{p.deviceData[slot]} + p.turnsLeft) + " turns available.");
  d.doorWrite("Place how many in Fusion Cell ? ");
  int amount = wordAnswer(d.doorReadLine()).value_or(0);
  // The stored turns go back first; a turn count beyond the field's range stays stored.
  int64_t back = std::min<int64_t>(int64_t{p.turnsLeft} + p.deviceData[slot], 32767);
  // Only an excess over 32767 remains in the cell: 32000 turns left and 1000 stored give 32767
  // turns and 233 still stored. This line needs the old turnsLeft, so it has to run before the
  // next one.
  p.deviceData[slot] = static_cast<uint16_t>(int64_t{p.turnsLeft} + p.deviceData[slot] - back);
  p.turnsLeft = static_cast<int16_t>(back);
  if (amount > p.turnsLeft) {
    d.doorWriteLine("<Invalid>");
  } else if (amount == 0) {
    d.doorWriteLine("<Abort>");
  } else {
    p.turnsLeft = static_cast<int16_t>(p.turnsLeft - amount);
    p.deviceData[slot] = static_cast<uint16_t>(std::min<int64_t>(int64_t{p.deviceData[slot]} + amount, 65535));
  }
}

void homingBeacon(GameContext& ctx, int slot) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  // The data word holds the number of the player carrying the beacon, with 0 for nobody. A number
  // that userAt does not resolve is shown as nobody as well.
  const UserRecord* carrier = p.deviceData[slot] != 0 ? ctx.universe.userAt(p.deviceData[slot]) : nullptr;
  d.doorWriteLine("<Homing Beacon>");
  d.doorWriteLine("Beacon is currently placed on " + (carrier != nullptr ? carrier->alias.str() : std::string("nobody")) +
                  ".");
  std::string choice = askText(ctx, "Do you wish to [M]ove the Beacon or [S]can ? ");
  if (choice == "M") {
    if (!askYes(ctx, "Move it to a new player (Y/N) ? ")) return;
    std::vector<int> here = othersHere(ctx, ctx.session.currentSector);
    if (here.empty()) {
      d.doorWriteLine("There is nobody to put it on here!");
      return;
    }
    // Ships are offered one by one until one is accepted; if all are declined, the beacon stays
    // where it was.
    for (int n : here)
      if (askDefaultYes(ctx, "Place it on " + ctx.universe.users[n].alias.str() + " (Y/N)[Y]?")) {
        p.deviceData[slot] = static_cast<uint16_t>(n);
        return;
      }
  } else if (choice == "S") {
    if (carrier == nullptr) {
      d.doorWriteLine("Beacon not placed!");
      return;
    }
    d.doorWriteLine("Scanning.....");
    // The jammer is tested first, so a jammed signal gives nothing away, not even that the carrier
    // is dead.
    if (hasWorkingDevice(*carrier, kHomingJammer)) {
      d.doorWriteLine("Signal is being jammed at the source!");
    } else if (carrier->sector == kDeadSector) {
      d.doorWriteLine("Player is dead.");
    } else if (carrier->sector <= kSanctuarySector) {
      d.doorWriteLine("Player is in sector #" + num(carrier->sector));
    } else if (carrier->sector > kStarbasePortBase) {
      const long port = carrier->sector;
      // In this range the carrier's sector field is compared with port numbers and not with sector
      // numbers, so the sectors are searched for the one whose port matches, and that sector's
      // number is shown.
      for (int s = 1; s <= ctx.universe.numSectors; ++s)
        if (const SectorRecord* r = ctx.universe.sectorAt(s); r != nullptr && r->port == port)
          d.doorWriteLine("Player is in sector #" + num(s));
    }
  }
}

void mineDiffuser(GameContext& ctx, int slot) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  SectorRecord* s = ctx.universe.sectorAt(ctx.session.currentSector);
  if (s == nullptr || s->mines == 0) {
    d.doorWriteLine("There are no mines in this sector!");
    return;
  }
  d.doorWriteLine("There are " + num(s->mines) + " mines in this sector.");
  // The data word is the remaining charge, one mine for each unit. With 40 mines and a charge of
  // 25, up to 25 can be diffused; taking 10 leaves 30 mines and a charge of 15. Keeping the amount
  // within this minimum is what stops both subtractions below from going under zero.
  int most = std::min<int>(s->mines, p.deviceData[slot]);
  int amount = askWord(ctx, "You can diffuse up to " + num(most) + " mines. Diffuse how many ? ");
  if (amount == 0) {
    d.doorWriteLine("<Abort>");
  } else if (amount > most) {
    d.doorWriteLine("You cannot diffuse that many!");
  } else {
    s->mines = static_cast<uint16_t>(s->mines - amount);
    p.deviceData[slot] = static_cast<uint16_t>(p.deviceData[slot] - amount);
  }
}

void homingDetector(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const int me = ctx.session.currentPlayer;
  UserRecord& p = ctx.player();
  d.doorWriteLine("<Homing Beacon Detector>");
  // True for a ship holding a homing beacon that has been placed on someone; a beacon with data 0
  // is still unplaced and does not count.
  auto carriesBeacon = [](const UserRecord& u) {
    for (int s = 1; s <= kDeviceSlots; ++s)
      if (u.deviceType[s] == kHomingBeacon && u.deviceData[s] != 0) return true;
    return false;
  };
  bool tracked = false;
  // The beacon tracking this ship sits in another player's slots, so all other active, living
  // players are searched for an undamaged one whose data is this player's number. One hit is
  // enough and ends the search.
  for (int n = 1; n <= kMaxPlayers && !tracked; ++n) {
    const UserRecord& u = ctx.universe.users[n];
    if (n == me || u.active == 0 || u.sector == kDeadSector) continue;
    for (int s = 1; s <= kDeviceSlots; ++s)
      if (u.deviceType[s] == kHomingBeacon && u.deviceDamage[s] == 0 && u.deviceData[s] == me) tracked = true;
  }
  if (tracked) {
    d.doorWriteLine("Homing signals detected eminating from your ship!");
    d.doorWriteLine(hasWorkingDevice(p, kHomingJammer) ? "Your homing jammer is successfully jamming the signal."
                                                        : "Signal is not being jammed.");
  }
  for (int n : othersHere(ctx, ctx.session.currentSector))
    if (carriesBeacon(ctx.universe.users[n])) d.doorWriteLine("Homing signal eminating from another ship within this sector.");
  if (const SectorRecord* s = ctx.universe.sectorAt(ctx.session.currentSector)) {
    for (int k = 1; k <= 8; ++k) {
      const int w = ctx.universe.warpTarget(*s, k);
      if (w == 0) continue;
      for (int n : othersHere(ctx, static_cast<uint16_t>(w)))
        if (carriesBeacon(ctx.universe.users[n]))
          d.doorWriteLine("Homing signal eminating from another ship in an adjacent sector.");
    }
  }
}

void autopilotLimit(GameContext& ctx, int slot) {
  ctx.door.doorWriteLine("<Starbase Autopilot>");
  ctx.door.doorWrite("Maximum cost to set autopilot, or [D] to deactivate [0] ? ");
  std::string r = upperText(ctx.door.doorReadLine());
  // D stores 65535, the largest value the word can hold, so a typed limit of 65535 or more has the
  // same effect as D. An empty or unreadable reply stores 0, the default shown in the prompt.
  ctx.player().deviceData[slot] = r == "D" ? uint16_t{65535} : wordAnswer(r).value_or(0);
}

void listShipForTransport(GameContext& ctx) { listDevices(ctx); }

// The transport keeps only a device code and a count, and devices come out again through
// installDevice with nothing but the code. A part-used charge could not be kept, so these four
// types are accepted only when full: 100 for the mine diffuser, 5 for the mine deflector and 150
// for the two armours. Other types pass without a test.
bool fullCapacity(const UserRecord& p, int slot) {
  const int code = p.deviceType[slot];
  const uint16_t data = p.deviceData[slot];
  if (code == kMineDiffuser) return data >= 100;
  if (code == kMineDeflector) return data >= 5;
  if (code == kTitaniumArmor || code == kRegenerativeArmor) return data >= 150;
  return true;
}

void deviceTransport(GameContext& ctx, int slot) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  // load is a working copy of the packed data word. Both transfer directions change the copy, and
  // it is written back once, after the outer loop.
  TransportLoad load = transportLoad(p.deviceData[slot]);
  if (deviceInfo(load.device) == nullptr) load = {};  // a code that is no device carries nothing
  d.doorWriteLine("<Device Transport>");
  if (load.count > 0)
    d.doorWriteLine("Device Transport contains " + num(load.count) + " " + std::string(deviceName(load.device)) + "(s).");
  else
    d.doorWriteLine("Device Transport is empty.");
  for (;;) {
    std::string choice = askText(ctx, "Transfer device [I]n, [O]ut, or [Q]uit ? ");
    if (choice == "Q") break;
    if (choice == "O") {
      if (load.count == 0) {
        d.doorWriteLine("The Device Transport is empty!");
        continue;
      }
      int amount = askWord(ctx, "Transport out how many " + std::string(deviceName(load.device)) + "(s) ? ");
      // The amount is held against the number of empty slots, so that each installDevice call
      // below finds one. The transport itself takes up a slot and is not counted.
      int free = 0;
      for (int s = 1; s <= kDeviceSlots; ++s) free += slotEmpty(p, s) ? 1 : 0;
      if (amount > load.count) {
        d.doorWriteLine("There aren't that many available!");
      } else if (amount == 0) {
        d.doorWriteLine("<None>");
      } else if (amount > free) {
        d.doorWriteLine("You don't have enough empty device-slots!");
      } else {
        d.doorWriteLine("Transferred.");
        for (int i = 0; i < amount; ++i) installDevice(p, load.device);
        load.count -= amount;
        // Forgetting the device code along with the last item lets the transport take a different
        // type next.
        if (load.count == 0) load = {};
      }
    } else if (choice == "I") {
      // Loading has its own prompt loop so that several slots can be emptied in a row; Q here
      // returns to the In/Out question and does not leave the transport.
      for (;;) {
        ctx.door.doorWrite("Transport in which device number, [L]ist, or [Q]uit ? ");
        std::string r = upperText(ctx.door.doorReadLine());
        if (r == "Q") break;
        if (r == "L") {
          listShipForTransport(ctx);
          continue;
        }
        auto n = wordAnswer(r);
        if (!n || *n < 1 || *n > kDeviceSlots) continue;
        const int from = *n;
        const int code = p.deviceType[from];
        if (code == 0) {
          d.doorWriteLine("That device slot is empty!");
        } else if (code == kDeviceTransport) {
          d.doorWriteLine("Device Transports cannot be stored!!!");
        } else if (deviceInfo(code) == nullptr || (load.count > 0 && code != load.device)) {
          d.doorWriteLine("The Device Transport is only capable of storing one type of device.");
        } else if (p.deviceDamage[from] != 0) {
          d.doorWriteLine("Damaged devices can not be stored.");
        } else if (!fullCapacity(p, from)) {
          d.doorWriteLine("Only devices at full capacity may be stored.");
        } else if (load.count >= 255) {
          d.doorWriteLine("The device transport can only hold up to 255 devices.");
        } else {
          d.doorWriteLine("Transferred.");
          p.deviceType[from] = 0;
          load.device = code;
          ++load.count;
        }
      }
    } else {
      d.doorWriteLine("<Abort>");
    }
  }
  // Leaving the loop must always lead here, because devices already moved in or out have changed
  // the slots while the data word still holds the old load.
  p.deviceData[slot] = transportData(load);
}

void scannerPack(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  {
    LinkScreen screen(d, 88);
    d.doorWriteLine("<Scanner Package>");
    d.doorWriteLine("Scanner Functions Available: ");
    d.doorWriteLine("   1. Ship-To-Ship Scanner");
    d.doorWriteLine("   2. Planetary Scanner");
    d.doorWriteLine("   3. Starbase Scanner");
  }
  std::string choice = askText(ctx, "Choose function [1..3] or [Q]uit : ");
  if (choice == "1") shipScan(ctx);
  if (choice == "2") planetScan(ctx);
  if (choice == "3") starbaseScan(ctx);
}

void blackBox(GameContext& ctx, int slot) {
  DoorConsole& d = ctx.door;
  d.doorWriteLine("<Black Box>");
  // Only N declines; any other reply, even an empty one, pushes the button.
  if (askText(ctx, "The black box is equipped with a large red button. Push it (Y/N) ? ") == "N") return;
  d.doorWriteLine("You push the red button and the black box disappears. (I hope you didn't");
  d.doorWriteLine("pay good money for this thing!!!)");
  ctx.clock.pauseMs(250);
  d.doorWriteLine("Wait! Something is different now! We appear to have moved!");
  setSector(ctx, 1);
  // The box works once: setting the type to 0 frees its slot.
  ctx.player().deviceType[slot] = 0;
}

void pulsarTube(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  UserRecord& p = ctx.player();
  d.doorWriteLine("<Launch Pulsar Bomb>");
  d.doorWriteLine();
  const SectorRecord* s = ctx.universe.sectorAt(ctx.session.currentSector);
  // Without a sector record the planet number becomes 0, and the planet test below then decides.
  // The number is kept because the protection rule and the destroy callback both need it.
  const int number = s != nullptr ? s->planet : 0;
  PlanetRecord* planet = ctx.universe.planetAt(number);
  if (p.pulsarBombs <= 0) {
    d.doorWriteLine("You have no pulsar bombs!");
    return;
  }
  if (planet == nullptr || planet->active == 0) {
    d.doorWriteLine("There's no planet in this sector!");
    return;
  }
  const std::string name = planet->name.str();
  // Planets 1 to 3 cannot be bombed, and the refusal comes before any bombs are asked for or used.
  if (number <= 3) {
    d.doorWriteLine(name + " cannot be hit by pulsar bomb!");
    return;
  }
  d.doorSetColor(kPromptColour);
  d.doorWriteLine(num(p.pulsarBombs) + " pulsar bombs available.");
  normalColour(ctx);
  const int bombs = askWord(ctx, "Drop how many pulsar bombs on planet " + name + " ? ");
  if (bombs == 0) {
    d.doorWriteLine("<Abort>");
    return;
  }
  if (bombs > p.pulsarBombs) {
    d.doorWriteLine("There aren't that many pulsar bombs available!");
    return;
  }
  // The bombs are spent before the damage is worked out, so they are gone even if the planet had
  // nothing left to lose.
  p.pulsarBombs = static_cast<int16_t>(p.pulsarBombs - bombs);
  // Each bomb removes up to 500 from a production figure, and stock above ten times the new
  // production is cut down to that. With 2 bombs, production 1200 and stock 15000 become 200 and
  // 2000, and 1000 is reported lost; production 700 falls to 0 and takes the stock with it. Since
  // at least one bomb was dropped, the upper bound of the clamp is above its lower bound.
  auto hit = [&](int32_t& production, int32_t& stock) {
    const int64_t lost = std::clamp<int64_t>(production, 0, int64_t{500} * bombs);
    production = static_cast<int32_t>(production - lost);
    if (stock > int64_t{10} * production) stock = saturateToInt32(int64_t{10} * production);
    return lost;
  };
  const int64_t ore = hit(planet->oreProduction, planet->ore);
  const int64_t org = hit(planet->orgProduction, planet->org);
  const int64_t eqp = hit(planet->eqpProduction, planet->eqp);
  d.doorWriteLine("Destroyed: ");
  d.doorWriteLine("   " + num(ore) + " production of ore");
  d.doorWriteLine("   " + num(org) + " production of organics");
  d.doorWriteLine("   " + num(eqp) + " production of equipment");
  // The log line is written before the planet can be destroyed, so a hit is recorded in either
  // case.
  logLine(ctx.files, "    " + name + " hit by " + num(bombs) + " pulsar bombs!");
  // The planet is destroyed only when all three productions have reached 0, and only if the
  // session supplies the callback.
  if (planet->oreProduction == 0 && planet->orgProduction == 0 && planet->eqpProduction == 0 &&
      ctx.session.holdings.destroyPlanet)
    ctx.session.holdings.destroyPlanet(ctx, number);
}

// The starbase transport with the teleporter's leave to start from any sector; the
// sector it gives becomes the player's.
void starbaseTeleporter(GameContext& ctx) {
  auto& transport = ctx.session.holdings.starbaseTransport;
  if (!transport) return;
  // A result of 0 means no transport took place, and the current sector stays as it was.
  const uint16_t to = transport(ctx, true);
  if (to != 0) ctx.session.currentSector = to;
}

// Expects a slot that activateDevice has already checked, so the routines do not test for damage
// themselves. A code without a case does nothing.
void runDevice(GameContext& ctx, int slot) {
  switch (ctx.player().deviceType[slot]) {
    case kStarbaseTeleporter: starbaseTeleporter(ctx); break;
    case kPulsarTube: pulsarTube(ctx); break;
    case kInterstelLink:
      if (ctx.session.institutions.interstelMenu) ctx.session.institutions.interstelMenu(ctx);
      break;
    case kShipToShipScanner: shipScan(ctx); break;
    case kPlanetaryScanner: planetScan(ctx); break;
    case kSensorBeacon: sensorBeacon(ctx, slot); break;
    case kFusionCell: fusionCell(ctx, slot); break;
    case kStarbaseScanner: starbaseScan(ctx); break;
    case kHomingBeacon: homingBeacon(ctx, slot); break;
    case kMineDiffuser: mineDiffuser(ctx, slot); break;
    case kHomingDetector: homingDetector(ctx); break;
    case kSbAwareAutopilot: autopilotLimit(ctx, slot); break;
    case kDeviceTransport: deviceTransport(ctx, slot); break;
    case kScannerPack: scannerPack(ctx); break;
    case kBlackBox: blackBox(ctx, slot); break;
    default: break;
  }
}

}  // namespace

void activateDevice(GameContext& ctx, int slot) {
  UserRecord& p = ctx.player();
  // The range test has to come before the slot is used as an index. The later tests run from
  // unknown to damaged to passive, so the player gets the first reason that applies.
  if (slot < 1 || slot > kDeviceSlots) return;
  const DeviceInfo* info = deviceInfo(p.deviceType[slot]);
  if (info == nullptr) {
    refuse(ctx, "Activate what ?");
  } else if (p.deviceDamage[slot] != 0) {
    refuse(ctx, "That device is damaged!");
  } else if (!info->activated) {
    refuse(ctx, "This device is ALWAYS enabled - no need to activate it.");
  } else {
    runDevice(ctx, slot);
  }
}

void listDevices(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const UserRecord& p = ctx.player();
  d.doorWriteLineNumbered(229, "<List Devices>");
  d.doorWriteLine();
  d.doorSetColor(2);
  d.doorWriteLineNumbered(230, "##  Name                       Status      Sector/Data");
  d.doorWriteLineNumbered(231, "--  -------------------------  ----------  -----------");
  normalColour(ctx);
  for (int s = 1; s <= kDeviceSlots; ++s) {
    std::string row = padLeft(num(s), 2) + " ";
    const DeviceInfo* info = deviceInfo(p.deviceType[s]);
    if (info == nullptr) {
      d.doorWriteLine(row + " Empty");
      continue;
    }
    // The star marks devices that can be activated. The number, a space and this 28-character
    // field make 31 characters, which puts the status under its heading; both forms of the status
    // below are 12 characters wide for the same reason.
    row += padRight((info->activated ? "*" : " ") + std::string(info->name), 28);
    if (p.deviceDamage[s] == 0)
      row += "Working     ";
    else
      row += padRight(num(p.deviceDamage[s]) + " turns", 10) + "  ";
    d.doorWriteLine(row + deviceDataText(ctx.universe, info->code, p.deviceData[s]));
  }
}

// Packs the occupied slots to the front in order of device code. Type, data and damage move
// together, since the data word only makes sense with its own device. Slots holding 5, empty and 2
// become 2, 5 and empty.
void sortDevices(GameContext& ctx) {
  UserRecord& p = ctx.player();
  struct Slot {
    int16_t type;
    uint16_t data;
    int16_t damage;
  };
  std::vector<Slot> held;
  for (int s = 1; s <= kDeviceSlots; ++s)
    if (p.deviceType[s] != 0) held.push_back({p.deviceType[s], p.deviceData[s], p.deviceDamage[s]});
  // The stable sort keeps devices of the same type in their previous order, so sorting twice
  // changes nothing more.
  std::stable_sort(held.begin(), held.end(), [](const Slot& a, const Slot& b) { return a.type < b.type; });
  for (int s = 1; s <= kDeviceSlots; ++s) {
    const size_t i = static_cast<size_t>(s - 1);
    // Slots past the last held device are cleared in all three fields, which removes the copies
    // left behind by the move.
    Slot v = i < held.size() ? held[i] : Slot{0, 0, 0};
    p.deviceType[s] = v.type;
    p.deviceData[s] = v.data;
    p.deviceDamage[s] = v.damage;
  }
  ctx.door.doorSetColor(kPromptColour);
  ctx.door.doorWriteLine("<sorted>");
  normalColour(ctx);
}

void useDeviceCommand(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, 32);
  d.doorWriteLine("<Use Device>");
  for (;;) {
    d.doorWriteLine();
    d.doorSetColor(kPromptColour);
    d.doorWriteNumbered(228, "Device number, [L]ist, [S]ort, or [Q]uit ? ");
    std::string reply = upperText(d.doorReadLine());
    normalColour(ctx);
    if (reply == "Q") return;
    if (reply == "L") {
      listDevices(ctx);
      continue;
    }
    if (reply == "S") {
      sortDevices(ctx);
      continue;
    }
    auto n = wordAnswer(reply);
    if (!n) continue;
    // Needs both session flags, and the reply must be the plain digits: "+16" and "016" also parse
    // as 16 but differ from its text, so they are treated as ordinary slot numbers. This test has
    // to come before the slot range check to see the number first.
    if (ctx.session.hiddenGrantFirst && ctx.session.hiddenGrantSecond && *n >= 16 && *n <= 21 &&
        reply == num(*n)) {
      installDevice(ctx.player(), *n + 32);  // 16..21 give devices 48..53
      continue;
    }
    if (*n < 1 || *n > kDeviceSlots) {
      refuse(ctx, "Activate what ?");
      continue;
    }
    activateDevice(ctx, *n);
  }
}

}  // namespace vx
