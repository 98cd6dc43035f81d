/*
 * Lists how many turns each ship system and installed device still needs for repair, then lets the
 * player pay for repairs in turns on the spot. The rows share one running maximum, need, which
 * damageStatusRow raises as it draws them; the command reads it afterwards to decide whether to
 * ask at all. Paid turns are played out one at a time through turnTick.
 */
#include "game/DamageControl.h"

#include <string>

#include "combat/Devices.h"
#include "door/TextUtil.h"
#include "game/CombatCommon.h"
#include "game/MainLoop.h"
#include "game/Movement.h"

namespace vx {
namespace {

constexpr uint8_t kDamageMenu = 1;
constexpr int kStateColumn = 28;
constexpr const char* kBracketLine = "[------------------------------------------------]";
constexpr const char* kSystemLabels[6] = {"Engines",   "Computer",  "Sensors",
                                          "B-Group Control", "Cargo Bay", "Landing Thrusters"};

std::string num(int64_t v) { return decimalText(v); }

}  // namespace

void damageStatusRow(DoorConsole& door, std::string_view label, uint16_t counter, uint16_t& need) {
  if (counter > need) need = counter;
  door.doorSetColor(2);
  door.doorWrite(label);
  // The column only grows with each dot; the bound keeps a console that does not track
  // columns from looping.
  for (int dots = 0; outputColumn(door) < kStateColumn && dots < kStateColumn; ++dots) door.doorWrite(".");
  if (counter == 0) {
    door.doorSetColor(10);
    door.doorWriteLine("Operational");
  } else {
    door.doorSetColor(12);
    // Counters 1 to 4 read as stunned and 5 upwards as damaged, so 4 gives "Stunned - 4 turns" and
    // 5 gives "Damaged - 5 turns".
    door.doorWriteLine((counter <= 4 ? "Stunned - " : "Damaged - ") + num(counter) + " turns");
  }
}

void damageControlCommand(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kDamageMenu);
  UserRecord& p = ctx.player();
  uint16_t need = 0;
  {
    LinkScreen screen(d, 2);
    d.doorSetColor(11);
    d.doorWriteLine("<Damage Control>");
    d.doorWriteLine();
    d.doorSetColor(1);
    d.doorWriteLine(kBracketLine);
    for (int system = 1; system <= 6; ++system)
      damageStatusRow(d, kSystemLabels[system - 1], static_cast<uint16_t>(p.systemDamage[system]), need);
  }
  {
    LinkScreen screen(d, 109);
    for (int s = 1; s <= kDeviceSlots; ++s) {
      // An empty slot is skipped whole, so a damage count left in it neither shows nor raises
      // need.
      if (p.deviceType[s] == 0) continue;
      damageStatusRow(d, deviceName(p.deviceType[s]), static_cast<uint16_t>(p.deviceDamage[s]), need);
    }
    d.doorSetColor(1);
    d.doorWriteLine(kBracketLine);
    d.doorSetColor(2);
  }
  // need is the largest counter and not the sum: counters of 3, 12 and 5 ask for 12 turns. Zero
  // means nothing is damaged, and the prompt is left out.
  if (need == 0) return;

  d.doorSetColor(2);
  d.doorWriteLine();
  d.doorWriteLine("To fully repair all systems, " + num(need) + " turns are required. You ");
  d.doorWriteLine("have " + num(p.turnsLeft) + " turns remaining. You may either repair");
  d.doorWriteLine("your damaged systems now, or they can be repaired as you play.");
  d.doorWriteLine();
  d.doorWrite("How many turns do you wish to spend executing repairs (Now) ? ");
  d.doorSetColor(15);
  const int turns = readSaturatedWord(d);
  normalColour(d);
  if (turns == 0) {
    d.doorSetColor(12);
    d.doorWriteLine("<Abort>");
    normalColour(d);
  } else if (turns > p.turnsLeft) {
    d.doorSetColor(11);
    d.doorWriteLine("<Abort>");
    normalColour(d);
  } else {
    d.doorWriteLine("Repairing......");
    // The counters and turnsLeft are not changed here; each paid turn goes through turnTick.
    for (int t = 0; t < turns; ++t) turnTick(ctx);
  }
}

}  // namespace vx
