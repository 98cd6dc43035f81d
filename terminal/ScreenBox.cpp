/*
 * Draws text, filled areas and frames at fixed screen positions. The area and box functions work
 * through putText, which does the clipping and puts the previous attribute back. Positions are
 * screen positions only while the output window covers the whole screen, so useWholeScreen must
 * come first.
 */
#include "terminal/ScreenBox.h"

#include <string>

namespace vx {

// The values are line-drawing characters of the PC character set, listed in the order of the
// BoxChars fields.
BoxChars boxChars(int style) {
  switch (style) {
    case 2: return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCC, 0xB9};
    case 3: return {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3, 0xC6, 0xB5};
    case 4: return {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA, 0xC7, 0xB6};
    default: return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4};
  }
}

void useWholeScreen(TextScreen& screen) { screen.setWindow(1, 1, TextScreen::kColumns, screen.rows()); }

void putText(TextScreen& screen, int col, int row, std::string_view text, uint8_t attr) {
  if (row < 1 || row > screen.rows()) return;
  const uint8_t saved = screen.attr();
  screen.setAttr(attr);
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    // Cells left of the screen are skipped, but the text keeps its alignment: from column -1, the
    // third character lands in column 1.
    if (c < 1) continue;
    if (c > TextScreen::kColumns) break;
    if (row == screen.rows() && c == TextScreen::kColumns) break;
    const auto ch = static_cast<uint8_t>(text[i]);
    // Control characters would move the cursor instead of showing a cell.
    screen.gotoXY(c, row);
    screen.write(ch == 7 || ch == 8 || ch == 10 || ch == 13 ? uint8_t{' '} : ch);
  }
  screen.setAttr(saved);
}

void fillArea(TextScreen& screen, int left, int top, int right, int bottom, uint8_t attr) {
  // An empty range must stop here, because the width is converted to an unsigned size.
  if (right < left) return;
  const std::string blanks(static_cast<size_t>(right - left + 1), ' ');
  for (int row = top; row <= bottom; ++row) putText(screen, left, row, blanks, attr);
}

void drawBox(TextScreen& screen, int left, int top, int right, int bottom, int style, uint8_t frame, uint8_t fill) {
  // A frame needs at least two columns and two rows; anything smaller draws nothing.
  if (right - left < 1 || bottom - top < 1) return;
  const BoxChars b = boxChars(style);
  // Two columns less than the box, leaving room for the corners.
  const std::string line(static_cast<size_t>(right - left - 1), static_cast<char>(b.horizontal));
  putText(screen, left, top, std::string(1, static_cast<char>(b.topLeft)) + line + static_cast<char>(b.topRight), frame);
  for (int row = top + 1; row < bottom; ++row) {
    putText(screen, left, row, std::string(1, static_cast<char>(b.vertical)), frame);
    putText(screen, right, row, std::string(1, static_cast<char>(b.vertical)), frame);
  }
  putText(screen, left, bottom, std::string(1, static_cast<char>(b.bottomLeft)) + line + static_cast<char>(b.bottomRight), frame);
  // Covers just the inside, so the frame stays intact; in a box two columns wide there is no
  // inside and fillArea returns.
  fillArea(screen, left + 1, top + 1, right - 1, bottom - 1, fill);
}

}  // namespace vx
