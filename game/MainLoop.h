// The main command loop: the sector display, the prompt, the hidden words and the one
// table that hands each command letter to the rule that carries it out.
#pragma once
#include <array>
#include <cstdint>

#include "door/DoorConsole.h"
#include "game/GameContext.h"

namespace vx {

// Runs until the player quits, the end flag is set or the ship is destroyed; then, for
// a living ship, offers to bank the turns left.
void commandLoop(GameContext& ctx);

// A command of the main loop. A letter whose command is not built yet has none: it
// answers nothing and changes nothing.
using GameCommand = void (*)(GameContext&);
struct CommandEntry {
  char letter;
  GameCommand run;
};
// Every letter of the main prompt (A..Z without K, N, X, and "?"), each with its rule.
// "Q" (quit) and the editor's access test ("E") are the loop's own.
const std::array<CommandEntry, 24>& commandTable();

// The letters the prompt knows: a reply found nowhere in this text discards stacked input.
inline constexpr const char* kCommandLetters = "RUOWTEMIPAFDJLSCYGZVBHQ?";

// Commands typed ahead after ";" and pending CTRL-N macro keys are dropped.
void discardStackedInput(DoorConsole& door);

// Pushes a link menu code and pops it on every way out.
class MenuScope {
 public:
  MenuScope(DoorConsole& door, uint8_t code) : door_(door) { door_.link().pushMenu(code); }
  ~MenuScope() { door_.link().popMenu(); }
  MenuScope(const MenuScope&) = delete;
  MenuScope& operator=(const MenuScope&) = delete;

 private:
  DoorConsole& door_;
};

// Brackets a link screen: begun here, ended on every way out.
class LinkScreen {
 public:
  LinkScreen(DoorConsole& door, int screen) : door_(door) { door_.link().beginScreen(screen); }
  ~LinkScreen() { door_.link().endScreen(); }
  LinkScreen(const LinkScreen&) = delete;
  LinkScreen& operator=(const LinkScreen&) = delete;

 private:
  DoorConsole& door_;
};

}  // namespace vx
