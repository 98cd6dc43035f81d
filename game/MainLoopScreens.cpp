/*
 * Prints three screens for the main prompt: the player's holdings, the CTRL-N macro with the offer
 * to record another, and a memory report worked out by a fixed formula. Rows are laid out by
 * asking the door for the cursor column and writing blanks or backspaces until it fits. In the
 * first two screens a LinkScreen object brackets part of the output, and its lifetime decides
 * which lines fall inside the bracket. The player's record is only read here; the macro text is
 * what a player can replace.
 */
#include "game/MainLoopScreens.h"

#include <string>

#include "combat/Devices.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/MainLoop.h"

namespace vx {
namespace {

constexpr int kLabelColour = 3;
constexpr int kValueColour = 15;
constexpr int kHeadingColour = 11;
constexpr int kPromptColour = 14;
constexpr int kAnswerColour = 15;
constexpr int kMemoryValueColour = 11;
constexpr int kInfoTotalsScreen = 3;
constexpr int kInfoDevicesScreen = 4;
constexpr int kMacroMenu = 13;
constexpr int kMacroScreen = 107;
constexpr int kMacroRecordScreen = 108;

std::string num(int64_t v) { return decimalText(v); }

void normalColour(GameContext& ctx) { ctx.door.doorSetColor(ctx.door.state().defaultFore); }

int column(GameContext& ctx) { return ctx.door.screen().whereX(); }

// Blanks until the cursor stands in the column (nothing when it is there or beyond).
void padTo(GameContext& ctx, int col) {
  while (column(ctx) < col) ctx.door.doorWrite(" ");
}

// Leaves the value colour set, so whatever is written next must choose its own colour.
void labelled(GameContext& ctx, const std::string& label, const std::string& value) {
  ctx.door.doorSetColor(kLabelColour);
  ctx.door.doorWrite(label);
  ctx.door.doorSetColor(kValueColour);
  ctx.door.doorWrite(value);
}

// The second pair starts at column 35, or directly behind the first value when that already
// reaches further.
void infoRow(GameContext& ctx, const std::string& label1, const std::string& value1, const std::string& label2,
             const std::string& value2) {
  labelled(ctx, label1, value1);
  padTo(ctx, 35);
  labelled(ctx, label2, value2);
  ctx.door.doorWriteLine();
}

void memoryLine(GameContext& ctx, const std::string& label, const std::string& value) {
  ctx.door.doorSetColor(kLabelColour);
  ctx.door.doorWrite(label);
  ctx.door.doorSetColor(kMemoryValueColour);
  ctx.door.doorWriteLine(value);
}

}  // namespace

void showPlayerInfo(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const UserRecord& p = ctx.player();
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Info>");
  d.doorWriteLine();
  // The label fills columns 1 to 19, so a name of more than 21 characters passes column 41. The
  // cursor then backs up to 41 and the padding blank overwrites what stood there: a 25-character
  // name ends at column 45, and "Turns left" still starts at 42.
  labelled(ctx, "             Name: ", ownerName(ctx.universe, ctx.session.currentPlayer));
  while (column(ctx) > 41) d.doorWrite("\b");
  padTo(ctx, 42);
  labelled(ctx, "Turns left: ", num(p.turnsLeft));
  d.doorWriteLine();
  {
    // The inner block ends this link screen before the devices screen begins; without it both
    // would stay open until the function returns.
    LinkScreen screen(d, kInfoTotalsScreen);
    infoRow(ctx, "         Fighters: ", num(p.fighters), "          Credits: ", num(p.credits));
    infoRow(ctx, "      Cargo holds: ", num(p.holds), "            Cargo: ",
            "Eqp: " + num(p.cargoEqp) + " Org: " + num(p.cargoOrg) + " Ore: " + num(p.cargoOre));
    infoRow(ctx, "     Sector mines: ", num(p.mines), "  Genesis devices: ", num(p.genesisDevices));
    infoRow(ctx, " Transport passes: ", num(p.transportPasses), "     Pulsar bombs: ", num(p.pulsarBombs));
    infoRow(ctx, "   Plasma Devices: ", num(p.plasmaDevices), "  Lottery Tickets: ", num(p.lotteryTickets));
  }
  LinkScreen screen(d, kInfoDevicesScreen);
  bool first = true;
  for (int slot = 1; slot <= kDeviceSlots; ++slot) {
    // Empty slots print nothing, and the heading waits for the first filled slot, so a ship
    // without devices shows no heading either.
    if (p.deviceType[slot] == 0) continue;
    if (first) {
      d.doorSetColor(kLabelColour);
      d.doorWriteLine("          Devices: ");
      d.doorSetColor(kValueColour);
      first = false;
    }
    // Two devices share a row: at the left edge 13 blanks put the first name at column 14,
    // otherwise the second is padded to column 42.
    if (column(ctx) <= 9) {
      d.doorWrite("             ");
    } else {
      padTo(ctx, 42);
    }
    d.doorWrite(deviceName(p.deviceType[slot]));
    // A name that ends beyond column 45 closes the row, which also happens when a first name is
    // too long to leave room for a second.
    if (column(ctx) > 45) d.doorWriteLine();
  }
  // Closes a row that was left open after a single short name, so the totals below start on a
  // fresh line.
  if (column(ctx) > 10) d.doorWriteLine();
  d.doorSetColor(kLabelColour);
  d.doorWriteLine();
  d.doorWriteLine("Federation fighters destroyed: " + num(p.fedsDestroyed));
  d.doorWriteLine("     Cabal fighters destroyed: " + num(p.cabalDestroyed));
  normalColour(ctx);
}

void recordMacroCommand(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kMacroMenu);
  {
    LinkScreen screen(d, kMacroScreen);
    d.doorWriteLine();
    d.doorWriteLine("Record your CTRL-N macro.");
    d.doorWriteLine();
    d.doorWriteLine("  The CTRL-N macro is a text string that will be displayed whenever");
    d.doorWriteLine("you hit \"Control-N\". It may conatain ANY ascii character that you");
    d.doorWriteLine("wish to place in it.");
    d.doorWriteLine();
    d.doorWrite("Your current macro is: ");
  }
  d.macroShow(d.state().macroText);
  d.doorSetColor(kPromptColour);
  d.doorWrite("Do you wish to record a new macro (Y/N) ? ");
  d.doorSetColor(kAnswerColour);
  const std::string reply = upperText(d.doorReadLine());
  normalColour(ctx);
  // Any answer but Y, an empty one included, keeps the present macro. The reply was put in upper
  // case, so "y" counts as well.
  if (reply == "Y") {
    {
      LinkScreen screen(d, kMacroRecordScreen);
      d.doorWriteLine();
      d.doorWriteLine("OK. Begin you macro on the line below. Type \"Control-N\" when");
      d.doorWriteLine("you are finished. There is a maximum length of 80 characters");
      d.doorWriteLine("in the macro string.");
    }
    d.macroRecord(d.state().macroText);
  }
  d.doorWriteLine();
}

void memoryReport(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  // Notional figures: the heap the game once had, less the tables it holds, so the
  // report is the same on every system.
  const int64_t initial = ctx.session.initialFreeMemory;
  const int64_t sectors = ctx.universe.numSectors;
  // With 1000 sectors the tables take 34000 + 34100 + 39000 = 107100 bytes off the initial figure.
  // The sector count is held in 64 bits, so the product cannot overflow.
  const int64_t remaining = initial - sectors * kSectorRecordMemory - kUserTableMemory - kPlanetTableMemory;
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Copy Status>");
  d.doorWriteLine();
  memoryLine(ctx, "  Initial Heap Space (=): ", num(initial) + " bytes");
  memoryLine(ctx, "    Sector data size (-): ", num(sectors * kSectorRecordMemory) + " bytes, " + num(sectors) + " sectors");
  memoryLine(ctx, "      User data size (-): ", num(kUserTableMemory) + " bytes");
  memoryLine(ctx, "    Planet data size (-): ", num(kPlanetTableMemory) + " bytes");
  memoryLine(ctx, "Remaining Heap Avail (=): ", num(remaining) + " bytes");
  // Shown for information; the code buffer is not part of the subtraction above.
  memoryLine(ctx, "  Code buffer size (=): ", num(kCodeBufferMemory) + " bytes");
  normalColour(ctx);
}

}  // namespace vx
