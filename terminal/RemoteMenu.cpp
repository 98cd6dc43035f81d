/*
 * Runs a door's menu as a modal loop on the text screen. The entry function saves the screen, lets
 * a short-lived view lay out the menu, draw it and work through keys, then restores the screen.
 * The view edits its own copies of the toggles and values and packs them into the result when the
 * user leaves the menu. If the line drops first, the result is returned with finished still false
 * and the edits are discarded.
 */
#include "terminal/RemoteMenu.h"

#include <algorithm>
#include <string>

#include "terminal/ScreenBox.h"

namespace vx {

namespace {
constexpr int kUp = 72, kDown = 80;
constexpr int kEnter = 13, kEscape = 27, kBackspace = 8;
// These are negative so that they cannot be confused with a key code: kNoKey means that nothing is
// waiting, kGone that the line dropped.
constexpr int kNoKey = -1, kGone = -2;

// One run of one menu. The block, colours and callback are held by reference, so they must outlive
// the view. on_ and values_ are indexed by item number from 1, and slot 0 is unused.
class MenuView {
 public:
  MenuView(const RemoteMenuBlock& block, TextScreen& screen, KeySource& keys, Waiter& waiter,
           const LinkWindowColours& colours, const std::function<bool()>& connected)
      : block_(block), screen_(screen), keys_(keys), waiter_(waiter), colours_(colours), connected_(connected) {
    items_ = block.lastItem();
    width_ = static_cast<int>(block.title().size());
    // The widest row sets the width, counting the state word or number that follows the text, so
    // that flipping or editing never outgrows the frame.
    for (int k = 1; k <= items_; ++k)
      width_ = std::max(width_, static_cast<int>(block.itemText(k).size()) + RemoteMenuBlock::stateWidth(block.itemType(k)));
    // Centres the box roughly. With 6 items and a width of 32, top_ is 6 and left_ is 22, and the
    // frame then covers columns 22 to 57 and rows 6 to 15.
    top_ = 9 - items_ / 2;
    left_ = 38 - width_ / 2;
    // The toggle byte has bits for items 1 to 8 only; items 9 and 10 start as on, and their state
    // is not reported back.
    for (int k = 1; k <= RemoteMenuBlock::kItems; ++k) on_[static_cast<size_t>(k)] = k > 8 || ((block.toggles() >> (k - 1)) & 1);
    for (int k = 1; k <= RemoteMenuBlock::kValues; ++k) values_[static_cast<size_t>(k)] = block.value(k);
    for (int k = 1; k <= items_; ++k) hasExit_ = hasExit_ || RemoteMenuBlock::isExit(block.itemType(k));
  }

  RemoteMenuResult run() {
    RemoteMenuResult result;
    result.options = block_.toggles();
    // A block without any item text has nothing to select, so it counts as finished at once, with
    // no item chosen and the toggles unchanged.
    if (items_ == 0) {
      result.finished = true;
      return result;
    }
    draw();
    int current = 1;
    highlight(current, true);
    for (;;) {
      const int key = readKey();
      if (key == kGone) return result;
      // Code 0 announces an extended key. Its scan code is read here, so that 72 and 80 are not
      // mistaken for the letters H and P.
      if (key == 0) {
        const int scan = readKey();
        if (scan == kGone) return result;
        if (scan == kUp || scan == kDown) {
          highlight(current, false);
          // The bar wraps at both ends. It also stops on items without text, which are drawn as
          // blank rows.
          current = scan == kUp ? (current == 1 ? items_ : current - 1) : (current == items_ ? 1 : current + 1);
          highlight(current, true);
        }
        continue;
      }
      // A menu that offers no way out ends on ESC, so the user is never trapped.
      if (key == kEscape && !hasExit_) break;
      if (key != kEnter) continue;
      const int type = block_.itemType(current);
      if (RemoteMenuBlock::isExit(type)) {
        result.chosen = current;
        break;
      }
      if (RemoteMenuBlock::isNumber(type)) {
        if (!editNumber(current)) return result;
      } else {
        // A type that is neither exit nor number is flipped, even when it has no state word to
        // show.
        on_[static_cast<size_t>(current)] = !on_[static_cast<size_t>(current)];
      }
      // Repaints the row, which also replaces the entry field left by editNumber with the stored
      // value.
      highlight(current, true);
    }
    result.finished = true;
    uint8_t options = block_.toggles();
    // Only the bits of shown toggle items are rewritten; bits belonging to exits, numbers and
    // items past the last one go back as the door sent them.
    for (int k = 1; k <= std::min(items_, 8); ++k) {
      if (!RemoteMenuBlock::isToggle(block_.itemType(k))) continue;
      const auto bit = static_cast<uint8_t>(1u << (k - 1));
      options = on_[static_cast<size_t>(k)] ? static_cast<uint8_t>(options | bit) : static_cast<uint8_t>(options & ~bit);
    }
    result.options = options;
    // Values are numbered from 1 here but from 0 in the result.
    for (int k = 1; k <= RemoteMenuBlock::kValues; ++k) result.values[static_cast<size_t>(k - 1)] = values_[static_cast<size_t>(k)];
    return result;
  }

 private:
  // Width between the frame's sides: the content plus one blank on each side.
  int inner() const { return width_ + 2; }
  uint8_t frameAttr() const { return colourAttr(colours_.rmBorderFore, colours_.rmBorderBack); }
  uint8_t itemAttr(bool lit) const {
    return lit ? colourAttr(colours_.rmHighlightFore, colours_.rmHighlightBack) : colourAttr(colours_.rmFore, colours_.rmBack);
  }

  // Waits for a key, asking about the line only when none is there, so keys already typed are
  // still handled after the line drops.
  int readKey() {
    for (;;) {
      const int key = keys_.readKey();
      if (key != kNoKey) return key;
      if (!connected_()) return kGone;
      waiter_.idle(50);
    }
  }

  std::string centred(const std::string& text) const {
    // An odd blank goes to the right: text of 5 in 10 columns gets 2 before it and 3 after.
    const int pad = std::max(0, inner() - static_cast<int>(text.size()));
    std::string row = std::string(static_cast<size_t>(pad / 2), ' ') + text;
    row.resize(static_cast<size_t>(inner()), ' ');
    return row;
  }

  // Right-aligns the value in its column and keeps the last digits when it is too long: 12345 in 4
  // digits shows "2345". Items 9 and 10 have no value and show 0.
  std::string valueText(int k, int digits) const {
    const std::string v = k <= RemoteMenuBlock::kValues ? std::to_string(values_[static_cast<size_t>(k)]) : "0";
    if (static_cast<int>(v.size()) >= digits) return v.substr(v.size() - static_cast<size_t>(digits));
    return std::string(static_cast<size_t>(digits) - v.size(), ' ') + v;
  }

  // Builds the full inner width, so that repainting a row covers whatever it showed before.
  std::string itemRow(int k) const {
    const int type = block_.itemType(k);
    const std::string text = block_.itemText(k);
    if (type == RemoteMenuBlock::kExitCentred) return centred(text);
    std::string row = " " + text;
    if (RemoteMenuBlock::isNumber(type)) {
      row += valueText(k, RemoteMenuBlock::digits(type));
    } else if (RemoteMenuBlock::isToggle(type)) {
      std::string word = RemoteMenuBlock::stateWord(type, on_[static_cast<size_t>(k)]);
      // Pads the shorter word, such as "On" to the width of "Off".
      word.resize(static_cast<size_t>(RemoteMenuBlock::stateWidth(type)), ' ');
      row += word;
    }
    row.resize(static_cast<size_t>(inner()), ' ');
    return row;
  }

  // Paints the frame first, because drawBox clears the inside. The title goes on the first inner
  // row, a separator joins the frame below it, and the items follow.
  void draw() {
    useWholeScreen(screen_);
    const int right = left_ + width_ + 3, bottom = top_ + items_ + 3;
    drawBox(screen_, left_, top_, right, bottom, block_.frameStyle(), frameAttr(), itemAttr(false));
    const BoxChars b = boxChars(block_.frameStyle());
    putText(screen_, left_ + 1, top_ + 1, centred(block_.title()), itemAttr(false));
    std::string separator(1, static_cast<char>(b.leftTee));
    separator.append(static_cast<size_t>(inner()), static_cast<char>(b.horizontal));
    separator += static_cast<char>(b.rightTee);
    putText(screen_, left_, top_ + 2, separator, frameAttr());
    for (int k = 1; k <= items_; ++k) highlight(k, false);
  }

  void highlight(int k, bool lit) { putText(screen_, left_ + 1, top_ + 2 + k, itemRow(k), itemAttr(lit)); }

  // Edits number item k in its value column; false when the line went away.
  bool editNumber(int k) {
    const int digits = RemoteMenuBlock::digits(block_.itemType(k));
    // The value starts after the frame, the leading blank and the item text, matching the layout
    // of itemRow.
    const int col = left_ + 1 + 1 + static_cast<int>(block_.itemText(k).size());
    // Editing starts from an empty entry, not from the old value, which stays stored until Enter.
    std::string entry;
    for (;;) {
      std::string shown = entry;
      shown.resize(static_cast<size_t>(digits), ' ');
      putText(screen_, col, top_ + 2 + k, shown, itemAttr(true));
      const int key = readKey();
      if (key == kGone) return false;
      if (key == 0) {
        // Extended keys do nothing here, but their scan code must be consumed or it could be taken
        // as a digit or control key.
        if (readKey() == kGone) return false;
        continue;
      }
      if (key == kEscape) return true;
      if (key == kEnter) {
        // The leading "0" lets an empty entry convert to 0. Five digits can exceed 16 bits, so
        // 99999 is stored as 65535.
        if (k <= RemoteMenuBlock::kValues) values_[static_cast<size_t>(k)] = static_cast<uint16_t>(std::min(std::stoul("0" + entry), 65535ul));
        return true;
      }
      if (key == kBackspace) {
        if (!entry.empty()) entry.pop_back();
      } else if (key >= '0' && key <= '9' && static_cast<int>(entry.size()) < digits) {
        entry += static_cast<char>(key);
      }
    }
  }

  const RemoteMenuBlock& block_;
  TextScreen& screen_;
  KeySource& keys_;
  Waiter& waiter_;
  const LinkWindowColours& colours_;
  const std::function<bool()>& connected_;
  int items_ = 0, width_ = 0, top_ = 0, left_ = 0;
  bool hasExit_ = false;
  std::array<bool, RemoteMenuBlock::kItems + 1> on_{};
  std::array<uint16_t, RemoteMenuBlock::kValues + 1> values_{};
};
}  // namespace

RemoteMenuResult runRemoteMenu(const RemoteMenuBlock& block, TextScreen& screen, KeySource& keys, Waiter& waiter,
                               const LinkWindowColours& colours, const std::function<bool()>& connected) {
  // Restored on every normal return, including after the line dropped.
  const TextScreen::Snapshot saved = screen.snapshot();
  RemoteMenuResult result = MenuView(block, screen, keys, waiter, colours, connected).run();
  screen.restore(saved);
  return result;
}

}  // namespace vx
