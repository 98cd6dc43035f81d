/*
 * Turns the raw key codes into PcKey values and builds a one-line editor on them. The editor
 * polls: with no key waiting it runs the pump and idles, so the rest of the program goes on during
 * typing.
 */
#include "terminal/ZelinkInput.h"

#include "terminal/ScreenBox.h"

namespace vx {

std::optional<PcKey> takeKey(KeySource& keys) {
  if (!keys.keyWaiting()) return std::nullopt;
  const int k = keys.readKey();
  if (k < 0) return std::nullopt;
  if (k != 0) return PcKey{false, k};
  // A 0 announces an extended key and the next read gives its scan code: 0 then 59 is F1.
  const int scan = keys.readKey();
  return PcKey{true, scan < 0 ? 0 : scan};
}

std::optional<std::string> readField(const FieldInput& in, int col, int row, size_t maxLength, uint8_t attr,
                                     std::string initial) {
  std::string text = std::move(initial);
  if (text.size() > maxLength) text.resize(maxLength);
  putText(in.screen, col, row, text, attr);
  in.screen.setCursorShape(6, 7);
  in.screen.gotoXY(col + static_cast<int>(text.size()), row);
  while (in.keys.attached()) {
    const std::optional<PcKey> key = takeKey(in.keys);
    if (!key) {
      if (in.pump) in.pump();
      // The pump may have moved the cursor, so it goes back behind the text.
      in.screen.gotoXY(col + static_cast<int>(text.size()), row);
      in.waiter.idle(20);
      continue;
    }
    // Scan codes overlap characters: the left arrow's 75 would otherwise be typed as 'K'.
    if (key->extended) continue;
    switch (key->code) {
      case keys::kEnter:
        return text;
      case keys::kEsc:
        return std::nullopt;
      case keys::kBs:
        if (!text.empty()) {
          text.pop_back();
          putText(in.screen, col + static_cast<int>(text.size()), row, " ", attr);
        }
        break;
      default:
        if (key->code >= 32 && key->code != 127 && text.size() < maxLength) {
          putText(in.screen, col + static_cast<int>(text.size()), row, std::string(1, static_cast<char>(key->code)),
                  attr);
          text.push_back(static_cast<char>(key->code));
        }
        break;
    }
    in.screen.gotoXY(col + static_cast<int>(text.size()), row);
  }
  return std::nullopt;
}

}  // namespace vx
