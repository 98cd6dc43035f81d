// Keys and typed answers in the terminal program's windows.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "platform/Waiter.h"

namespace vx {

// A key as the PC reports it: a character, or an extended key's scan code.
struct PcKey {
  bool extended = false;
  int code = 0;
  bool operator==(const PcKey&) const = default;
};

namespace keys {
constexpr int kEnter = 13, kEsc = 27, kBs = 8;
constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kPgUp = 73, kPgDn = 81;
constexpr int kF1 = 59, kF10 = 68;
constexpr int kAltQ = 16, kAltP = 25, kAltA = 30, kAltL = 38, kAltZ = 44, kAltM = 50;
constexpr int kAltR = 19, kAltI = 23, kAltS = 31, kAltD = 32, kAltG = 34, kAltH = 35;
constexpr int kAltX = 45, kAltC = 46, kAltB = 48;
constexpr int kAlt1 = 120, kAlt2 = 121, kAlt3 = 122;
// Alt and a letter or a digit.
inline bool isAltKey(int scan) {
  return (scan >= kAltQ && scan <= kAltP) || (scan >= kAltA && scan <= kAltL) || (scan >= kAltZ && scan <= kAltM) ||
         (scan >= 120 && scan <= 131);
}
}  // namespace keys

// The next key, when one is waiting.
std::optional<PcKey> takeKey(KeySource& keys);

struct FieldInput {
  TextScreen& screen;
  KeySource& keys;
  Waiter& waiter;
  std::function<void()> pump;  // called while no key is waiting (the line keeps flowing)
};

// Reads an answer typed at (col, row) of the screen (the whole screen is the window),
// shown in attr: printable characters up to maxLength, BS deletes, Enter ends, ESC
// cancels (nothing). initial is taken as already typed and shown. Without a keyboard
// nothing is read.
std::optional<std::string> readField(const FieldInput& in, int col, int row, size_t maxLength, uint8_t attr,
                                     std::string initial = {});

}  // namespace vx
