// Console output: both screens, hexadecimal mode, pager, colours, numbered lines,
// clear screen and the link's send hook.
#include "tests/door/ConsoleTestHarness.h"

namespace vx::test {
namespace {

// Counts bells through the screen's observer callback, because a bell leaves no mark in the cells
// that a test could look at. The other callbacks do nothing.
class BellCounter : public ScreenObserver {
 public:
  void cellWritten(int, int, Cell) override {}
  void cursorMoved(int, int) override {}
  void regionScrolled(int, int, int, int, uint8_t) override {}
  void repaint() override {}
  void bell() override { bells++; }
  void cursorShown(bool) override {}
  int bells = 0;
};

TEST_F(ConsoleTest, WriteGoesToCallerAndLocalScreen) {
  door->doorWrite("Hello ");
  door->doorWriteLine("world");
  door->doorWrite("next");
  EXPECT_EQ(sent(), "Hello world\r\nnext");
  EXPECT_EQ(row(1), "Hello world");
  EXPECT_EQ(row(2), "next");
}

TEST_F(ConsoleTest, LocalModeSendsNothing) {
  goLocal();
  door->doorWriteLine("local only");
  door->doorClearScreen();
  door->doorSetColor(12);
  EXPECT_EQ(sent(), "");
}

// The literal is split after \x07 because b is a hexadecimal digit and would otherwise be read as
// part of the escape.
TEST_F(ConsoleTest, QuietFilterRemovesBellsFromTheLocalCopyOnly) {
  BellCounter bells;
  screen.setObserver(&bells);
  state.quietLocal = true;
  door->doorWrite("a\x07" "b");
  EXPECT_EQ(sent(), "a\x07" "b");
  EXPECT_EQ(bells.bells, 0);
  EXPECT_EQ(row(1), "ab");
  state.quietLocal = false;
  door->doorWrite("\x07");
  EXPECT_EQ(bells.bells, 1);
  // The counter is a local and dies before the fixture's screen, so it has to be detached first.
  screen.setObserver(nullptr);
}

// A number whose first hexadecimal digit is a letter gets a leading zero: 255 becomes 0FFh, while
// 100 becomes 64h.
TEST_F(ConsoleTest, HexModeRewritesNumbersOnBothSides) {
  state.hexMode = true;
  door->doorWriteLine("Sector 100 has 255 fighters");
  EXPECT_EQ(sent(), "Sector 64h has 0FFh fighters\r\n");
  EXPECT_EQ(row(1), "Sector 64h has 0FFh fighters");
}

// The count starts at 1, and the 23rd line end triggers the pause. Six backspaces, one for each
// character of the prompt, return the cursor to the start of the line. The key is injected
// beforehand, or the pause would wait for it until the idle budget ran out.
TEST_F(ConsoleTest, PagerPausesAfter23LinesAndErasesThePrompt) {
  line.inject(" ");
  for (int i = 0; i < 22; ++i) door->doorWriteLine("x");
  // sent() also empties the buffer, so the next check sees only the 23rd line and the prompt.
  EXPECT_EQ(sent().find("<More>"), std::string::npos);
  door->doorWriteLine("x");
  EXPECT_EQ(sent(), "x\r\n<More>\b\b\b\b\b\b");
  EXPECT_FALSE(line.byteWaiting());  // the key was taken
  EXPECT_EQ(state.pagerLines, 1);
}

TEST_F(ConsoleTest, PagerOffNeverPauses) {
  state.pagerOn = false;
  for (int i = 0; i < 100; ++i) door->doorWriteLine("x");
  EXPECT_EQ(sent().find("<More>"), std::string::npos);
}

// The pause calls endScreen() once, although the double reports neither an active link nor a
// recording.
TEST_F(ConsoleTest, PagerEndsALinkScreenBeingRecorded) {
  TestLink link;
  door->setLink(&link);
  line.inject(" ");
  for (int i = 0; i < 23; ++i) door->doorWriteLine("x");
  EXPECT_EQ(link.screensEnded, 1);
}

// Screen colours number blue 1 and red 4, ANSI the other way round, so 1 is sent as 34 and 4 as
// 31. From 8 upwards the leading 0 becomes a 1 for bold and the colour drops by 8: 12 is sent as
// 1;31. The caller's bytes, the state and the local attribute must agree after every change.
TEST_F(ConsoleTest, ColourCodesFollowTheTranslationTables) {
  struct Case {
    int colour;
    const char* bytes;
  };
  const Case fore[] = {{0, "\x1b[0;30m"}, {1, "\x1b[0;34m"}, {3, "\x1b[0;36m"}, {4, "\x1b[0;31m"},
                       {6, "\x1b[0;33m"}, {7, "\x1b[0;37m"}, {8, "\x1b[1;30m"}, {9, "\x1b[1;34m"},
                       {12, "\x1b[1;31m"}, {14, "\x1b[1;33m"}, {15, "\x1b[1;37m"}};
  for (const Case& c : fore) {
    door->doorSetColor(c.colour);
    EXPECT_EQ(sent(), c.bytes) << "foreground " << c.colour;
    EXPECT_EQ(state.currentFore, c.colour);
    EXPECT_EQ(screen.attr() & 0x0F, c.colour);
  }
  const Case back[] = {{0, "\x1b[40m"}, {1, "\x1b[44m"}, {2, "\x1b[42m"}, {4, "\x1b[41m"}, {7, "\x1b[47m"}};
  for (const Case& c : back) {
    door->doorSetBackground(c.colour);
    EXPECT_EQ(sent(), c.bytes) << "background " << c.colour;
    EXPECT_EQ(state.currentBack, c.colour);
    EXPECT_EQ((screen.attr() >> 4) & 7, c.colour);
  }
}

// The remap table is applied before anything else, so the mapped colour is both sent and
// remembered: asking for 14 leaves currentFore at 12.
TEST_F(ConsoleTest, ColoursAreRemapped) {
  state.foreRemap[14] = 12;
  door->doorSetColor(14);
  EXPECT_EQ(sent(), "\x1b[1;31m");
  EXPECT_EQ(state.currentFore, 12);
  state.foreRemap[3] = 11;
  door->doorSetColor(3);
  EXPECT_EQ(sent(), "\x1b[1;36m");
  state.backRemap[2] = 4;
  door->doorSetBackground(2);
  EXPECT_EQ(sent(), "\x1b[41m");
}

// Foregrounds keep four bits and backgrounds three, which holds any number inside its table: 30 &
// 15 = 14, -1 & 15 = 15, and 9 & 7 = 1.
TEST_F(ConsoleTest, ColourNumbersAreMaskedIntoTheirTables) {
  door->doorSetColor(14 + 16);
  EXPECT_EQ(sent(), "\x1b[1;33m");
  door->doorSetColor(-1);
  EXPECT_EQ(sent(), "\x1b[1;37m");
  door->doorSetBackground(9);
  EXPECT_EQ(sent(), "\x1b[44m");
  door->doorSetBackground(200);  // 200 & 7 = 0
  EXPECT_EQ(sent(), "\x1b[40m");
}

// The request is dropped entirely. Not even currentFore changes, so it keeps its starting value of
// 7.
TEST_F(ConsoleTest, NoAnsiMeansNoColourAtAll) {
  state.ansiEnabled = false;
  const uint8_t attr = screen.attr();
  door->doorSetColor(12);
  door->doorSetBackground(1);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(screen.attr(), attr);
  EXPECT_EQ(state.currentFore, 7);
}

// localColour concerns the local attribute only; the caller still gets the code and the state
// still follows it.
TEST_F(ConsoleTest, MonochromeLocalScreenStillRemembersTheColour) {
  state.localColour = false;
  const uint8_t attr = screen.attr();
  door->doorSetColor(12);
  EXPECT_EQ(sent(), "\x1b[1;31m");
  EXPECT_EQ(screen.attr(), attr);
  EXPECT_EQ(state.currentFore, 12);
}

// An active link gets three bytes in place of an ANSI sequence: 1, a letter (F for the foreground,
// B for the background) and the colour number.
TEST_F(ConsoleTest, LinkModeSendsColourCodes) {
  TestLink link;
  link.isActive = true;
  door->setLink(&link);
  door->doorSetColor(3);
  EXPECT_EQ(sent(), std::string("\x01\x46\x03", 3));
  door->doorSetBackground(1);
  EXPECT_EQ(sent(), std::string("\x01\x42\x01", 3));
  // While a screen is recorded the ANSI form goes into the recording.
  link.isRecording = true;
  link.capture = true;
  door->doorSetColor(7);
  door->doorWrite("hi");
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(link.captured, "\x1b[0;37mhi");
  EXPECT_EQ(row(1), "hi");
}

// The line is handed to recordLine() whether or not the link answers with a code. When
// sendLineCode() returns true the caller gets no text, and the flag passed with the code tells if
// a line end belongs to it.
TEST_F(ConsoleTest, NumberedLines) {
  TestLink link;
  door->setLink(&link);
  door->doorWriteLineNumbered(7, "Sector 1");
  EXPECT_EQ(sent(), "Sector 1\r\n");
  ASSERT_EQ(link.recordedLines.size(), 1u);
  EXPECT_EQ(link.recordedLines[0], std::make_pair(7, std::string("Sector 1")));

  // The terminal holds the line table: only the code goes out, the text stays local.
  link.answerLineCodes = true;
  door->doorWriteNumbered(8, "Warps to");
  door->doorWriteLineNumbered(9, std::string(100, 'w'));
  EXPECT_EQ(sent(), "");
  ASSERT_EQ(link.lineCodes.size(), 2u);
  EXPECT_EQ(link.lineCodes[0], std::make_pair(8, false));
  EXPECT_EQ(link.lineCodes[1], std::make_pair(9, true));
  // The recorded text is cut to 80 characters from the 100 given. On the local screen the row
  // already holds "Warps to", so 8 + 72 fill its 80 columns.
  EXPECT_EQ(link.recordedLines[2].second.size(), 80u);
  EXPECT_EQ(row(2), "Warps to" + std::string(72, 'w'));
}

// Thirty lines are more than a page, yet the count stays at 1. No key is supplied, so a pause
// would end in the idle budget's exception. The rows are identical, which keeps the check on row 1
// valid after scrolling.
TEST_F(ConsoleTest, NumberedLinesInLocalModeSkipHexAndPager) {
  goLocal();
  state.hexMode = true;
  for (int i = 0; i < 30; ++i) door->doorWriteLineNumbered(1, "Sector 100");
  EXPECT_EQ(state.pagerLines, 1);
  EXPECT_EQ(row(1), "Sector 100");
}

// The screen is cleared with a single form feed byte, and the page count starts again at 1 because
// the caller now has an empty screen.
TEST_F(ConsoleTest, ClearScreenSendsFormFeed) {
  door->doorWriteLine("junk");
  state.pagerLines = 10;
  sent();
  door->doorClearScreen();
  EXPECT_EQ(sent(), "\x0c");
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(state.pagerLines, 1);
}

// Once captureOutput() returns true for a byte, that byte must not be sent as well. This covers
// text, line ends and the form feed alike.
TEST_F(ConsoleTest, CapturedOutputNeverReachesTheLine) {
  TestLink link;
  link.capture = true;
  door->setLink(&link);
  door->doorWriteLine("screen");
  door->doorClearScreen();
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(link.captured, "screen\r\n\x0c");
}

// Halves round away from zero, 2.5 to 3 and -2.5 to -3. Rounding comes before the conversion, so
// 254.6 becomes 255 and then 0FFh. A negative number keeps its sign in front of the digits, and
// 2000000000 stays decimal even in hexadecimal mode.
TEST_F(ConsoleTest, NumberTextsFollowHexMode) {
  EXPECT_EQ(door->intText(7), "7");
  EXPECT_EQ(door->realText(2.5), "3");
  EXPECT_EQ(door->realText(-2.5), "-3");
  EXPECT_EQ(door->realText(2.49), "2");
  state.hexMode = true;
  EXPECT_EQ(door->intText(7), "7h");
  EXPECT_EQ(door->intText(-5), "-5h");
  EXPECT_EQ(door->wordText(65535), "0FFFFh");
  EXPECT_EQ(door->longText(3000), "0BB8h");
  EXPECT_EQ(door->longText(2000000000), "2000000000");
  EXPECT_EQ(door->realText(254.6), "0FFh");
  EXPECT_EQ(door->dateDigits(), "122226");  // never converted
}

}  // namespace
}  // namespace vx::test
