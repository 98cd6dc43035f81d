// The terminal's side of a remote menu: draws the menu a door described in a 427-byte
// block, lets the user move, flip toggles and enter numbers, and gives back what was
// chosen.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "platform/Waiter.h"
#include "terminal/RemoteMenuBlock.h"

namespace vx {

// Colours of the terminal's link windows (settings of the terminal program).
struct LinkWindowColours {
  uint8_t rmFore = 0, rmBack = 7;              // remote menu items
  uint8_t rmBorderFore = 0, rmBorderBack = 7;  // remote menu frame
  uint8_t rmHighlightFore = 7, rmHighlightBack = 0;
  uint8_t messageFore = 0, messageBack = 7;    // pop-up message box
  uint8_t messageBorderFore = 0, messageBorderBack = 7;
};

inline uint8_t colourAttr(uint8_t fore, uint8_t back) { return static_cast<uint8_t>(((back & 7) << 4) | (fore & 15)); }

struct RemoteMenuResult {
  bool finished = false;  // false: the line went away while the menu ran
  int chosen = 0;         // the exit item that ended the menu
  uint8_t options = 0;    // toggle states of items 1..8
  std::array<uint16_t, 8> values{};
};

// Runs the menu on the screen (saved and restored around it). Keys are PC codes: Up
// (0, 72) and Down (0, 80) move, Enter acts, in a number BS deletes and ESC cancels.
// connected() is asked while waiting for keys; when it turns false the menu ends.
RemoteMenuResult runRemoteMenu(const RemoteMenuBlock& block, TextScreen& screen, KeySource& keys, Waiter& waiter,
                               const LinkWindowColours& colours, const std::function<bool()>& connected);

}  // namespace vx
