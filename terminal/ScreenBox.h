// Frames and text placed at fixed screen positions, for the link's and the transfers'
// windows. Positions are 1-based screen columns and rows; the caller saves and restores
// the screen around them.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/TextScreen.h"

namespace vx {

// Frame styles of the remote menu block: 2 double, 3 double horizontal and single
// vertical, 4 single horizontal and double vertical, anything else single.
struct BoxChars {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical, leftTee, rightTee;
};
BoxChars boxChars(int style);
constexpr int kSingleBox = 1;
constexpr int kDoubleBox = 2;

// Makes the whole screen the output window, so positions are screen positions.
void useWholeScreen(TextScreen& screen);
// Writes text from (col, row) in attr; characters beyond column 80 are dropped. Never
// writes the last cell of the bottom row (that would scroll the screen).
void putText(TextScreen& screen, int col, int row, std::string_view text, uint8_t attr);
void fillArea(TextScreen& screen, int left, int top, int right, int bottom, uint8_t attr);
// A frame from (left, top) to (right, bottom) with the inside cleared in fill.
void drawBox(TextScreen& screen, int left, int top, int right, int bottom, int style, uint8_t frame, uint8_t fill);

}  // namespace vx
