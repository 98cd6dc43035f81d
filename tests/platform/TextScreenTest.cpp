/*
 * Checks a text screen made of character cells with a window, a cursor and a colour attribute.
 * Cells are addressed by screen row and column from 1, while the cursor position counts from the
 * window's corner. Each test builds its own screen, so no state passes between them.
 */
#include "platform/TextScreen.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(TextScreen, WritesAdvanceWrapAndScrollInsideTheWindow) {
  TextScreen screen;
  screen.setWindow(1, 1, 80, 24);
  screen.write("AB");
  EXPECT_EQ(3, screen.whereX());
  screen.gotoXY(80, 24);
  screen.write('Z');  // last cell of the window: wraps and scrolls the window
  EXPECT_EQ(1, screen.whereX());
  EXPECT_EQ(24, screen.whereY());
  // Z was written in row 24 and the scroll carried it up to 23.
  EXPECT_EQ('Z', screen.cell(23, 80).ch);
  EXPECT_EQ(' ', screen.rowText(1)[0]) << "row 1 (AB) scrolled away, blank row 2 moved up";
  EXPECT_EQ(' ', screen.cell(25, 1).ch) << "the status row outside the window is untouched";
}

TEST(TextScreen, ControlCharactersFollowThePcTextWindowRules) {
  TextScreen screen;
  screen.write("abc");
  screen.write(8);
  EXPECT_EQ(3, screen.whereX());
  screen.write(13);
  EXPECT_EQ(1, screen.whereX());
  screen.write(8);
  EXPECT_EQ(1, screen.whereX()) << "BS stops at the window's left edge";
  screen.write(10);
  EXPECT_EQ(2, screen.whereY());
  EXPECT_EQ(1, screen.whereX()) << "LF keeps the column";
  screen.write(7);
  EXPECT_EQ(' ', screen.cell(2, 1).ch) << "BEL draws nothing";
}

TEST(TextScreen, GotoOutsideTheWindowIsIgnoredAndSnapshotRestoresEverything) {
  TextScreen screen(50);
  EXPECT_EQ(50, screen.rows());
  screen.setWindow(1, 2, 80, 24);
  // Row 30 exists on a 50-row screen but lies outside the window, so the cursor stays put.
  screen.gotoXY(5, 30);
  EXPECT_EQ(1, screen.whereY());
  screen.setAttr(0x1E);
  screen.write("hi");
  auto saved = screen.snapshot();
  screen.clearWindow();
  EXPECT_EQ(' ', screen.cell(2, 1).ch);
  screen.restore(saved);
  EXPECT_EQ('h', screen.cell(2, 1).ch);
  EXPECT_EQ(0x1E, screen.cell(2, 1).attr);
  EXPECT_EQ(3, screen.whereX());
}

TEST(TextScreen, ColoursSetForegroundBlinkAndBackground) {
  TextScreen screen;
  screen.setAttr(0x07);
  screen.setBackground(1);
  screen.setForeground(14);
  EXPECT_EQ(0x1E, screen.attr());
  // Adding 128 sets the blink bit and keeps the background: 0x80 + 0x10 + 0x0C = 0x9C.
  screen.setForeground(12 + 128);
  EXPECT_EQ(0x9C, screen.attr());
}

}  // namespace
}  // namespace vx
