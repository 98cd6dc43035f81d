// How the terminal shows bytes from the line: tab stops, form feed, the scrollback,
// the log and the hold while a window is open.
#include <gtest/gtest.h>

#include <string>

#include "platform/TextScreen.h"
#include "terminal/ZelinkDisplay.h"
#include "tests/support/Fakes.h"
#include "tests/support/Pty.h"

namespace vx {
namespace {

class ZelinkDisplayTest : public ::testing::Test {
 protected:
  ZelinkDisplayTest() {
    screen.setAttr(7);
    // The terminal has rows 2 to 24, so its first line is screen row 2 in the checks below.
    screen.setWindow(1, 2, 80, 24);
  }
  void show(const std::string& bytes) {
    // The loop variable is unsigned so that bytes above 127 do not turn negative on the way to
    // show.
    for (unsigned char c : bytes) display.show(c);
  }
  // Row i of the scrollback as text, the oldest row being 0, without its trailing blanks. For an
  // empty or blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is "".
  std::string line(size_t i) const {
    std::string s;
    for (const Cell& c : display.scrollback()[i]) s += static_cast<char>(c.ch);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

  TextScreen screen;
  test::RecordingToneSink tones;
  ZelinkScanner scanner;
  ZelinkDisplay display{screen, tones, nullptr, scanner};
};

// A tab moves to a column that is a multiple of 8, counted from 1: from column 1 to 8, not to 9.
// The letters "ab" then fill columns 16 and 17, which are indexes 15 and 16 in the scrollback row.
TEST_F(ZelinkDisplayTest, TabStopsAreEveryEighthColumn) {
  show("\t");
  EXPECT_EQ(screen.whereX(), 8);
  show("\t");
  EXPECT_EQ(screen.whereX(), 16);
  show("ab\t");  // from 18
  EXPECT_EQ(screen.whereX(), 24);
  show("x");
  EXPECT_EQ(screen.cell(2, 24).ch, 'x');
  EXPECT_EQ(line(0), std::string(23, ' ').replace(15, 2, "ab") + "x");
}

TEST_F(ZelinkDisplayTest, TheScrollbackHoldsWhatWasDrawnWithItsColours) {
  show("\x1b[1;31mRed\x1b[0m plain\r\nnext");
  ASSERT_EQ(display.scrollback().size(), 2u);
  EXPECT_EQ(line(0), "Red plain");
  // ANSI red is colour 4 on the PC screen, and bold adds 8. The escape sequences take no cells, so
  // index 4 is the "p" of "plain", drawn after the reset to 7.
  EXPECT_EQ(display.scrollback()[0][0].attr, 12);
  EXPECT_EQ(display.scrollback()[0][4].attr, 7);
  EXPECT_EQ(line(1), "next");
  // A character in column 80 ends the row: the rest is on a new line.
  show("\r\n" + std::string(80, 'w') + "rap");
  ASSERT_EQ(display.scrollback().size(), 4u);
  EXPECT_EQ(line(2), std::string(80, 'w'));
  EXPECT_EQ(line(3), "rap");
}

TEST_F(ZelinkDisplayTest, The201stLinePushesTheOldestOut) {
  show("first\r\n");
  for (int i = 2; i <= 200; ++i) show("line " + std::to_string(i) + "\r\n");
  ASSERT_EQ(display.scrollback().size(), 200u);
  EXPECT_EQ(line(0), "line 2");
  EXPECT_EQ(line(198), "line 200");
  EXPECT_EQ(line(199), "");
}

TEST_F(ZelinkDisplayTest, FormFeedClearsTheWindowAndStartsALine) {
  show("old text\x0cnew");
  EXPECT_EQ(screen.rowText(2).substr(0, 8), "new     ");
  EXPECT_EQ(screen.rowText(1).substr(0, 8), "        ");  // only the terminal window is cleared
  ASSERT_EQ(display.scrollback().size(), 2u);
  EXPECT_EQ(line(1), "new");
}

// Holds are counted, so it takes as many releases to show anything. Colour changes wait in the
// same queue as the bytes: without that, all five letters would come out in the last colour, 0x1E.
TEST_F(ZelinkDisplayTest, HeldBytesAndColoursAreShownInOrderWhenTheLastWindowCloses) {
  display.hold();
  display.hold();
  show("ab");
  display.setForeground(14);
  show("cd");
  display.setBackground(1);
  show("e");
  EXPECT_EQ(screen.rowText(2).substr(0, 5), "     ");
  display.release();
  EXPECT_EQ(screen.rowText(2).substr(0, 5), "     ");  // one window is still open
  display.release();
  EXPECT_EQ(screen.rowText(2).substr(0, 5), "abcde");
  EXPECT_EQ(screen.cell(2, 2).attr, 7);
  EXPECT_EQ(screen.cell(2, 3).attr, 14);
  EXPECT_EQ(screen.cell(2, 5).attr, 0x1E);
  display.release();  // never below 0
  EXPECT_EQ(display.holdDepth(), 0);
}

TEST_F(ZelinkDisplayTest, AFullHoldRingLosesItsOldestBytes) {
  display.hold();
  show("0123456789");
  // 10 + (kHoldBytes - 4) is 6 more than fits, so the digits 0 to 5 are lost and the text starts
  // with 6.
  show(std::string(ZelinkDisplay::kHoldBytes - 4, '.'));
  EXPECT_EQ(display.heldBytes(), ZelinkDisplay::kHoldBytes);
  display.hold();
  // Two holds are open here; releaseAll ends both in one call.
  display.releaseAll();  // the terminal is back in its plain state
  EXPECT_EQ(line(0).substr(0, 8), "6789....");
  EXPECT_EQ(display.heldBytes(), 0u);
}

TEST_F(ZelinkDisplayTest, TheLogReceivesWhatIsShownWithTabsAsBlanks) {
  test::TempDir dir;
  ASSERT_TRUE(display.startLog(dir.file("LOG.TXT")));
  show("a\tb\x1b[1mc\r\n");
  display.stopLog();
  show("not logged");
  // The tab goes from column 2 to column 8 and is logged as the six blanks it covers. The escape
  // sequence goes into the log unchanged.
  EXPECT_EQ(dir.read("LOG.TXT"), "a      b\x1b[1mc\r\n");
  EXPECT_FALSE(display.startLog(dir.file("no/such/dir/LOG.TXT")));
  EXPECT_FALSE(display.logging());
}

}  // namespace
}  // namespace vx
