/*
 * Prints the main prompt's menu in three colours. helpCommand writes the heading and calls
 * showHelpMenu, which hands each row of text to writeMenuLine; that splits the row into runs at
 * its brackets, so the rows carry no colour codes of their own. The console's colour is shared
 * state, and showHelpMenu puts the default back after the last row.
 */
#include "game/Help.h"

#include "game/MainLoop.h"

namespace vx {
namespace {

constexpr int kMenuTextColour = 11;
constexpr int kMenuBracketColour = 3;
constexpr int kMenuKeyColour = 15;
constexpr int kHeadingColour = 11;
constexpr int kHelpScreen = 1;

}  // namespace

void writeMenuLine(DoorConsole& door, std::string_view line) {
  // Runs of one colour are written together.
  std::string run;
  int colour = kMenuTextColour;
  auto flush = [&] {
    // A line that opens with "[" changes colour before any text is collected; this keeps an empty
    // run from being sent.
    if (run.empty()) return;
    door.doorSetColor(colour);
    door.doorWrite(run);
    run.clear();
  };
  bool inside = false;
  for (char c : line) {
    int want = inside ? kMenuKeyColour : kMenuTextColour;
    if (c == '[' || c == ']') want = kMenuBracketColour;
    // The run collected so far must go out before colour changes, because flush writes in the old
    // one. "[A] Attack" is sent as "[" in 3, "A" in 15, "]" in 3 and " Attack" in 11.
    if (want != colour) {
      flush();
      colour = want;
    }
    run += c;
    if (c == '[') inside = true;
    if (c == ']') inside = false;
  }
  // The last run has no colour change after it, so without this the end of the line would be lost.
  flush();
  door.doorWriteLine();
}

void showHelpMenu(DoorConsole& door) {
  LinkScreen screen(door, kHelpScreen);
  writeMenuLine(door, "             [COMBAT]             [TACTICAL]          [MOVEMENT]            ");
  door.doorWriteLine();
  writeMenuLine(door, "        [A] Attack Player      [S] Sensor Scan     [M] Move to Sector       ");
  writeMenuLine(door, "        [D] Drop Mine          [C] Computer        [L] Land on planet       ");
  writeMenuLine(door, "        [F] Take/Leave fgtrs   [I] Your info       [P] Dock at port         ");
  writeMenuLine(door, "        [G] Launch Group       [B] Use Device      [Y] Engage Autopilot     ");
  writeMenuLine(door, "                               [H] Damage Control  [R] Starbase Transporter ");
  door.doorWriteLine();
  writeMenuLine(door, "             [HELP]               [MISC]              [PLANETS]             ");
  door.doorWriteLine();
  writeMenuLine(door, "        [?] This menu          [V] Record Macro    [J] Create Planet        ");
  writeMenuLine(door, "        [Z] Instructions       [W] Plasma device   [O] <Removed>            ");
  writeMenuLine(door, "                               [Q] Quit to bbs     [U] Starbase maint       ");
  writeMenuLine(door, "                               [T] Team Menu                                ");
  door.doorSetColor(door.state().defaultFore);
}

void helpCommand(GameContext& ctx) {
  ctx.door.doorSetColor(kHeadingColour);
  ctx.door.doorWriteLine("<Help>");
  ctx.door.doorWriteLine();
  ctx.door.doorSetColor(kMenuKeyColour);
  showHelpMenu(ctx.door);
}

}  // namespace vx
