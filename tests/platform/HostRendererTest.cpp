/*
 * Checks the terminal output produced as a TextScreen changes. The fixture registers the renderer
 * as the screen's observer and collects its bytes, so a write to the model shows up as escape
 * sequences and UTF-8 text. Some tests compare those bytes exactly; others replay the stream from
 * begin() onwards into a VtScreen and check the resulting picture. That replay needs the earlier
 * bytes as well, so they are kept when a test takes the latest ones.
 */
#include "platform/posix/HostRenderer.h"

#include <gtest/gtest.h>

#include "platform/TextScreen.h"
#include "tests/support/Pty.h"
#include "tests/support/VtScreen.h"

namespace vx {
namespace {

class HostRendererTest : public ::testing::Test {
 protected:
  // The opening paint is moved to all, so a test's first take() returns just what the test itself
  // caused.
  HostRendererTest() : renderer(screen, [this](std::string_view b) { out.append(b); }) {
    screen.setObserver(&renderer);
    renderer.begin();
    all = out;
    out.clear();
  }
  // Hands over the bytes since the last call and empties out, while all keeps the full history for
  // replay.
  std::string take() {
    all += out;
    return std::exchange(out, {});
  }

  TextScreen screen;
  std::string out, all;
  // Declared last so that the screen and the buffers its callback appends to are built before it
  // and destroyed after it.
  HostRenderer renderer;
};

TEST_F(HostRendererTest, BeginEntersTheAlternateScreenAndDrawsTheModel) {
  std::string begun = all;
  EXPECT_EQ(begun.rfind("\x1b[?1049h\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;37;40m ", 0), 0u) << test::visible(begun);
  EXPECT_NE(begun.find("\x1b[?25h\x1b[1;1H"), std::string::npos) << test::visible(begun);
  renderer.end();
  EXPECT_EQ(take(), "\x1b[0m\x1b[?25h\x1b[?1049l");
}

TEST_F(HostRendererTest, EveryWriteGoesOutEvenWhenTheCellsAlreadyHoldIt) {
  screen.write("Hi");
  EXPECT_EQ(take(), "Hi");
  screen.gotoXY(1, 1);
  screen.write("Hi");
  // gotoXY takes column then row, while the escape sequence puts the row first: gotoXY(10, 5)
  // becomes 5;10.
  EXPECT_EQ(take(), "\x1b[1;1HHi");
  screen.gotoXY(10, 5);
  screen.write("ok");
  EXPECT_EQ(take(), "\x1b[5;10Hok");
}

TEST_F(HostRendererTest, AttributesBecomeSgrWhenTheyChange) {
  screen.setAttr(0x1E);
  screen.write("AB");
  screen.setAttr(0x8C);
  screen.write("C");
  screen.setAttr(0x08);
  screen.write("D");
  screen.setAttr(0x71);
  screen.write("E");
  screen.setAttr(0x07);
  screen.write("F");
  // The low four bits choose the foreground, bits 4-6 the background, and bit 7 adds blink (5).
  // For 0x8C that is bright red 91 on black 40, blinking. PC and ANSI number colours differently,
  // so PC blue 1 becomes 34 or 44.
  EXPECT_EQ(take(), "\x1b[0;93;44mAB\x1b[0;91;40;5mC\x1b[0;90;40mD\x1b[0;34;47mE\x1b[0;37;40mF");
  EXPECT_EQ(HostRenderer::sgr(0x46), "\x1b[0;33;41m");
  EXPECT_EQ(HostRenderer::sgr(0xFF), "\x1b[0;97;47;5m");
}

TEST_F(HostRendererTest, GlyphsBellCursorAndWrap) {
  // The explicit length carries the NUL past the end-of-string rule; it is drawn as a space.
  screen.write(std::string_view("\x01\x00\xC9\x7F", 4));
  EXPECT_EQ(take(), "\xE2\x98\xBA \xE2\x95\x94\xE2\x8C\x82");
  screen.write(7);
  screen.setCursorShape(32, 0);
  screen.setCursorShape(14, 15);
  EXPECT_EQ(take(), "\a\x1b[?25l\x1b[?25h");
  screen.gotoXY(80, 3);
  screen.write("xy");
  // Column 80 is the last, so y gets an explicit move to row 4 instead of relying on the
  // terminal's own wrap.
  EXPECT_EQ(take(), "\x1b[3;80Hx\x1b[4;1Hy");
}

TEST_F(HostRendererTest, ASmallerHostShowsTheTopLeftPart) {
  // Rows come first: 24 by 40. From column 39, a and b fit and c would fall on column 41, so it is
  // not sent; row 25 is left out likewise.
  renderer.setHostSize(24, 40);
  screen.gotoXY(39, 1);
  screen.write("abc");
  screen.gotoXY(1, 25);
  screen.write("status");
  EXPECT_EQ(take(), "\x1b[1;39Hab");
  renderer.repaint();
  std::string painted = take();
  EXPECT_EQ(painted.find("\x1b[25;"), std::string::npos);
  test::VtScreen vt(24, 40);
  vt.feed(all);
  EXPECT_EQ(vt.rowText(1), std::string(38, ' ') + "ab");
}

TEST_F(HostRendererTest, ScrollingTheWholeWidthUsesAScrollRegionAndRedrawsTheNewRow) {
  screen.write("top");
  screen.setWindow(1, 2, 80, 24);
  screen.writeLine("first");
  // The cursor is on row 3 after "first", so 21 line feeds bring it to row 24, the window's last.
  // The next one scrolls.
  for (int i = 0; i < 21; ++i) screen.write(10);
  screen.write("last");
  take();
  screen.write(10);
  std::string scrolled = take();
  // The region limits the host's scroll to rows 2-24, which leaves "top" in place, and is reset
  // before the new row is blanked.
  EXPECT_EQ(scrolled.rfind("\x1b[2;24r\x1b[24;1H\n\x1b[r\x1b[24;1H    ", 0), 0u) << test::visible(scrolled);
  test::VtScreen vt;
  vt.feed(all);
  EXPECT_EQ(vt.rowText(1), "top");
  EXPECT_EQ(vt.rowText(2), "");
  EXPECT_EQ(vt.rowText(23), "last");
  EXPECT_EQ(vt.cursorRow(), 24);
  EXPECT_EQ(vt.cursorCol(), 5);
}

TEST_F(HostRendererTest, ScrollingANarrowWindowRedrawsIt) {
  screen.setAttr(0x17);
  screen.setWindow(10, 5, 20, 7);
  // The window is 11 columns by 3 rows, 33 cells, and this text fills 32. The next "c" takes the
  // last cell and "d" forces the scroll. A scroll region spans whole rows and would move cells
  // beside the window, so its rows are redrawn instead.
  screen.write("aaaaaaaaaaabbbbbbbbbbbcccccccccc");
  take();
  screen.write("cd");
  std::string scrolled = take();
  EXPECT_EQ(scrolled, "c\x1b[5;10Hbbbbbbbbbbb\x1b[6;10Hccccccccccc\x1b[7;10H           \x1b[7;10Hd")
      << test::visible(scrolled);
  test::VtScreen vt;
  vt.feed(all);
  EXPECT_EQ(vt.rowText(7), std::string(9, ' ') + "d");
  // A blank cell after the "d" carries background 1, so the cleared row uses the current attribute
  // 0x17.
  EXPECT_EQ(vt.cell(7, 11).pcBackground(), 1);
}

TEST_F(HostRendererTest, RepaintDrawsEveryCellAndPutsTheCursorBack) {
  screen.setAttr(0x4F);
  screen.gotoXY(5, 3);
  screen.write("Z");
  screen.setCursorShape(32, 0);
  renderer.repaint();
  test::VtScreen vt;
  // The repaint is still in out because take() was not called, so both buffers are joined.
  vt.feed(all + out);
  EXPECT_EQ(vt.rowText(3), "    Z");
  EXPECT_EQ(vt.cell(3, 5).pcForeground(), 15);
  EXPECT_EQ(vt.cell(3, 5).pcBackground(), 4);
  EXPECT_FALSE(vt.cursorVisible());
  EXPECT_EQ(vt.cursorRow(), 3);
  EXPECT_EQ(vt.cursorCol(), 6);
}

}  // namespace
}  // namespace vx
