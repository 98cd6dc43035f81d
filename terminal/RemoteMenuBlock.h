// The 427-byte description of a menu that the terminal runs by itself and reports back:
// a frame style, a title, ten items with their types, eight 16-bit values and a byte of
// toggle states.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "door/LinkHooks.h"

namespace vx {

class RemoteMenuBlock {
 public:
  static constexpr size_t kSize = 427;
  static constexpr int kItems = 10;
  static constexpr int kValues = 8;
  static constexpr int kTextLength = 32;

  // Item types.
  static constexpr int kExit = 1;
  static constexpr int kOnOff = 2;
  static constexpr int kYesNo = 3;
  static constexpr int kBeforeAfter = 6;
  static constexpr int kAboveBelow = 7;
  static constexpr int kExitCentred = 8;
  static constexpr int kNumberBase = 10;  // 11..15: a number of at most type - 10 digits

  RemoteMenuBlock() { bytes_.fill(0); }
  explicit RemoteMenuBlock(const RemoteMenuBytes& bytes) : bytes_(bytes) {}

  const RemoteMenuBytes& bytes() const { return bytes_; }

  int frameStyle() const { return bytes_[0]; }
  void setFrameStyle(int style) { bytes_[0] = static_cast<uint8_t>(style); }
  std::string title() const { return text(1); }
  void setTitle(std::string_view title) { setText(1, title); }
  // Items 1..10; other numbers read as empty and are not written.
  std::string itemText(int k) const { return k >= 1 && k <= kItems ? text(1 + 33 * static_cast<size_t>(k)) : std::string(); }
  int itemType(int k) const { return k >= 1 && k <= kItems ? bytes_[363 + static_cast<size_t>(k)] : 0; }
  void setItem(int k, std::string_view text, int type);
  // Values of items 1..8 (little-endian in the block).
  uint16_t value(int k) const;
  void setValue(int k, uint16_t value);
  uint8_t toggles() const { return bytes_[426]; }
  void setToggles(uint8_t bits) { bytes_[426] = bits; }

  // The last item whose text is not empty (0: none).
  int lastItem() const;

  static bool isExit(int type) { return type == kExit || type == kExitCentred; }
  static bool isNumber(int type) { return type >= 11 && type <= 15; }
  static bool isToggle(int type) { return !isExit(type) && !isNumber(type); }
  static int digits(int type) { return isNumber(type) ? type - kNumberBase : 0; }
  // Width of the column after the text: the state word or the number.
  static int stateWidth(int type);
  // The state word of a toggle (empty for toggles shown without one).
  static std::string stateWord(int type, bool on);

 private:
  std::string text(size_t offset) const;
  void setText(size_t offset, std::string_view text);
  RemoteMenuBytes bytes_;
};

// The ship computer's two menus.
RemoteMenuBlock preferencesMenu(bool starbaseReport, bool planetReport, bool colour, bool hexMode);
RemoteMenuBlock sectorExcludesMenu(const uint16_t (&excluded)[5]);

}  // namespace vx
