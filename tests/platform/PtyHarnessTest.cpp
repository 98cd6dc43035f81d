// The end-to-end harness itself: spawning, reading with deadlines, exit codes,
// lines and the small terminal emulator.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/Pty.h"

namespace vx::test {
namespace {

// The script stops at "read k" until the test sends a line, so the size, directory and environment
// are checked while the shell still runs. The "\r" ends the read because the terminal turns it
// into a newline.
TEST(PtyProcess, RunsAProgramOnATerminalOfTheGivenSizeAndReportsItsExit) {
  TempDir dir;
  PtyProcess sh({"/bin/sh", "-c", "stty size; pwd; echo \"$VX_PROBE\"; read k; echo got:$k; exit 3"},
                {.rows = 43, .cols = 80, .cwd = dir.path(), .env = {"VX_PROBE=hello"}});
  EXPECT_TRUE(sh.expectText("43 80")) << sh.describe();
  EXPECT_TRUE(sh.expectText(dir.path())) << sh.describe();
  EXPECT_TRUE(sh.expectText("hello")) << sh.describe();
  sh.send("abc\r");
  EXPECT_TRUE(sh.expectText("got:abc")) << sh.describe();
  EXPECT_EQ(sh.waitExit(), 3);
  EXPECT_FALSE(sh.expectText("never", 50));
}

// The sleep would last 30 seconds, so only the 100 ms deadline can end the wait; -1 stands for "no
// exit code of its own".
TEST(PtyProcess, AProgramThatDoesNotEndIsKilledAtTheDeadline) {
  PtyProcess sleeper({"/bin/sleep", "30"});
  EXPECT_EQ(sleeper.waitExit(100), -1);
  EXPECT_FALSE(sleeper.running());
}

TEST(PtyProcess, ExpectLooksOnlyAfterThePreviousMatch) {
  PtyProcess sh({"/bin/sh", "-c", "echo one; echo two; read k; echo one"});
  EXPECT_TRUE(sh.expectText("two"));
  // The first "one" lies before the matched "two", and the shell cannot print the second until its
  // read is answered.
  EXPECT_FALSE(sh.expectText("one", 100));
  sh.send("\r");
  EXPECT_TRUE(sh.expectText("one"));
  EXPECT_EQ(sh.waitExit(), 0);
}

TEST(PtyProcess, InheritedDescriptorsReachTheProgramAndOthersDoNot) {
  SocketPair line;
  // A descriptor made by dup() has no close-on-exec flag, so it would reach the shell unless the
  // harness closed it.
  int stray = dup(0);
  std::string script = "echo hi >&" + std::to_string(line.childFd()) + "; ls /proc/self/fd/" +
                       std::to_string(stray) + " 2>/dev/null || echo stray-closed";
  PtyProcess sh({"/bin/sh", "-c", script}, {.inheritFds = {line.childFd()}});
  line.closeChildEnd();
  EXPECT_TRUE(line.expect("hi\n"));
  EXPECT_TRUE(sh.expectText("stray-closed")) << sh.describe();
  EXPECT_EQ(sh.waitExit(), 0);
  close(stray);
}

TEST(PtyPair, CarriesBytesUnchangedBothWays) {
  PtyPair line;
  // The shell's printf turns \377 into the byte 0xFF; a terminal that translated line ends would
  // change the "\r\n" before it.
  PtyProcess sh({"/bin/sh", "-c", "printf 'A\\r\\nB\\377' > " + line.slavePath()});
  EXPECT_TRUE(line.expect("A\r\nB\xFF")) << visible(line.received().all());
  EXPECT_EQ(sh.waitExit(), 0);
}

TEST(VtScreen, DrawsCursorMovesColoursAndTheAlternateScreen) {
  VtScreen vt(25, 80);
  vt.feed("main");
  // ANSI and PC number colours differently: 93 (bright yellow) is PC 14 and 44 (blue) is PC 1. The
  // three UTF-8 bytes fill one cell, so text from column 5 leaves the cursor at 8.
  vt.feed("\x1b[?1049h\x1b[?25l\x1b[2J\x1b[3;5H\x1b[0;93;44mHi\xE2\x98\xBA");
  EXPECT_EQ(vt.rowText(3), "    Hi\u263A");
  EXPECT_EQ(vt.cell(3, 5).pcForeground(), 14);
  EXPECT_EQ(vt.cell(3, 5).pcBackground(), 1);
  EXPECT_FALSE(vt.cursorVisible());
  EXPECT_EQ(vt.cursorRow(), 3);
  EXPECT_EQ(vt.cursorCol(), 8);
  vt.feed("\x1b[1;31mR\x1b[5;37mB\a");
  EXPECT_EQ(vt.cell(3, 8).pcForeground(), 12);
  EXPECT_TRUE(vt.cell(3, 9).blink);
  EXPECT_EQ(vt.bells(), 1);
  vt.feed("\x1b[?1049l");
  EXPECT_EQ(vt.rowText(1), "main");
  EXPECT_FALSE(vt.alternate());
}

TEST(VtScreen, ScrollsInsideARegionAndWrapsAtTheLastColumn) {
  VtScreen vt(5, 10);
  // Rows 2 to 4 hold a, b and c; the line feed before d scrolls only those rows, so a is lost and
  // "top" stays.
  vt.feed("top\x1b[2;4r\x1b[2;1Ha\r\nb\r\nc\r\nd");
  EXPECT_EQ(vt.text(), "top\nb\nc\nd\n\n");
  vt.feed("\x1b[r\x1b[5;1H0123456789X");
  EXPECT_EQ(vt.rowText(5), "X");
  EXPECT_EQ(vt.rowText(4), "0123456789");
}

}  // namespace
}  // namespace vx::test
