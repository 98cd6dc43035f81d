/*
 * Reads and writes the fixed byte layout of a remote menu, and builds two ready-made menus with
 * it. Texts are counted strings in 33-byte slots, the title at offset 1 and item k at 1 + 33k;
 * types start at 364, values at 410, and the toggle byte is at 426. These offsets are the wire
 * format, so both ends must agree on them.
 */
#include "terminal/RemoteMenuBlock.h"

#include <algorithm>

namespace vx {

std::string RemoteMenuBlock::text(size_t offset) const {
  // The length byte may come from the line, so it is limited to the slot.
  const size_t length = std::min<size_t>(bytes_[offset], kTextLength);
  return std::string(reinterpret_cast<const char*>(&bytes_[offset + 1]), length);
}

void RemoteMenuBlock::setText(size_t offset, std::string_view text) {
  const size_t length = std::min<size_t>(text.size(), kTextLength);
  bytes_[offset] = static_cast<uint8_t>(length);
  // The rest of the slot is zeroed, so no remains of a longer earlier text are sent.
  for (size_t i = 0; i < kTextLength; ++i) bytes_[offset + 1 + i] = i < length ? static_cast<uint8_t>(text[i]) : 0;
}

void RemoteMenuBlock::setItem(int k, std::string_view text, int type) {
  if (k < 1 || k > kItems) return;
  // Item 10 starts at 331 and its text ends at 363, right before the type of item 1.
  setText(1 + 33 * static_cast<size_t>(k), text);
  bytes_[363 + static_cast<size_t>(k)] = static_cast<uint8_t>(type);
}

uint16_t RemoteMenuBlock::value(int k) const {
  if (k < 1 || k > kValues) return 0;
  const size_t at = 410 + 2 * static_cast<size_t>(k - 1);
  // Low byte first: E8h, 03h reads as 1000.
  return static_cast<uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
}

void RemoteMenuBlock::setValue(int k, uint16_t value) {
  if (k < 1 || k > kValues) return;
  const size_t at = 410 + 2 * static_cast<size_t>(k - 1);
  bytes_[at] = static_cast<uint8_t>(value & 0xFF);
  bytes_[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Looks at the length bytes from the end, so an empty item between filled ones still counts as a
// row.
int RemoteMenuBlock::lastItem() const {
  for (int k = kItems; k >= 1; --k)
    if (bytes_[1 + 33 * static_cast<size_t>(k)] != 0) return k;
  return 0;
}

// Must be at least as wide as the longest word stateWord gives for the type, since the menu pads
// words to this width.
int RemoteMenuBlock::stateWidth(int type) {
  if (type == kOnOff || type == kYesNo) return 3;
  if (type == kBeforeAfter) return 6;
  if (type == kAboveBelow) return 5;
  if (isNumber(type)) return digits(type);
  return 0;
}

std::string RemoteMenuBlock::stateWord(int type, bool on) {
  switch (type) {
    case kOnOff: return on ? "On" : "Off";
    case kYesNo: return on ? "Yes" : "No";
    case kBeforeAfter: return on ? "Before" : "After";
    case kAboveBelow: return on ? "Above" : "Below";
    default: return {};
  }
}

RemoteMenuBlock preferencesMenu(bool starbaseReport, bool planetReport, bool colour, bool hexMode) {
  RemoteMenuBlock block;
  block.setFrameStyle(1);
  block.setTitle("Preferences");
  block.setItem(1, "Starbase report on docking.. ", RemoteMenuBlock::kOnOff);
  block.setItem(2, "Planet report on landing.... ", RemoteMenuBlock::kOnOff);
  block.setItem(3, "Color Activated............. ", RemoteMenuBlock::kOnOff);
  block.setItem(4, "Hexidecimal mode............ ", RemoteMenuBlock::kOnOff);
  // Item 5 is left empty to put a blank row above DONE.
  block.setItem(6, "DONE", RemoteMenuBlock::kExitCentred);
  // Bit k - 1 belongs to item k, so this order must follow the items above.
  block.setToggles(static_cast<uint8_t>((starbaseReport ? 1 : 0) | (planetReport ? 2 : 0) | (colour ? 4 : 0) |
                                        (hexMode ? 8 : 0)));
  return block;
}

RemoteMenuBlock sectorExcludesMenu(const uint16_t (&excluded)[5]) {
  RemoteMenuBlock block;
  block.setFrameStyle(1);
  block.setTitle("Sector Excludes");
  for (int k = 1; k <= 5; ++k) {
    // Type 14 is a number of at most 4 digits.
    block.setItem(k, "Exclude #" + std::to_string(k) + " .... ", 14);
    block.setValue(k, excluded[k - 1]);
  }
  block.setItem(7, "DONE", RemoteMenuBlock::kExitCentred);
  return block;
}

}  // namespace vx
