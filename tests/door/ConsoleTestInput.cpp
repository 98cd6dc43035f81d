// Console input: key merging, escape sequences, macro, line and field input,
// type-ahead, numbers, and the exit sequence.
#include "tests/door/ConsoleTestHarness.h"

namespace vx::test {
namespace {

// Both sources hold a key before the first read. The caller's key must survive the read that
// returns the local one, and keyFromCaller tells which source the latest key came from.
TEST_F(ConsoleTest, CallerKeysAndLocalKeysAreMerged) {
  line.inject("c");
  keys.push("l");
  EXPECT_EQ(door->doorWaitKey(), 'l');  // same pass: the local one first
  EXPECT_FALSE(state.keyFromCaller);
  EXPECT_TRUE(door->doorKeyWaiting());
  EXPECT_EQ(door->doorWaitKey(), 'c');
  EXPECT_TRUE(state.keyFromCaller);
  EXPECT_FALSE(door->doorKeyWaiting());
}

TEST_F(ConsoleTest, LinkPushBackComesBeforeTheLine) {
  TestLink link;
  door->setLink(&link);
  line.inject("2");
  link.pushBack = {'1'};
  EXPECT_TRUE(door->doorKeyWaiting());
  EXPECT_EQ(door->doorWaitKey(), '1');
  EXPECT_EQ(door->doorWaitKey(), '2');
  link.pushBack = {'3'};
  line.takeSent();
  EXPECT_TRUE(door->doorKeyWaiting());  // the line is empty: only the link has a key
}

// A pushed key of 0 stands for no key, so resetting the field empties that source before the next
// one is tried.
TEST_F(ConsoleTest, KeyWaitingSeesEverySource) {
  EXPECT_FALSE(door->doorKeyWaiting());
  state.pushedKey = 'x';
  EXPECT_TRUE(door->doorKeyWaiting());
  state.pushedKey = 0;
  state.macroPlayback = "m";
  EXPECT_TRUE(door->doorKeyWaiting());
  state.macroPlayback.clear();
  keys.push("k");
  EXPECT_TRUE(door->doorKeyWaiting());
}

TEST_F(ConsoleTest, LocalModeIgnoresTheLine) {
  goLocal();
  line.inject("c");
  keys.push("l");
  EXPECT_EQ(door->doorWaitKey(), 'l');
  EXPECT_FALSE(door->doorKeyWaiting());
}

// The line releases "k" only after it has seen "prompt", so output has to be sent before the wait
// begins. The second trigger is never sent; the wait then idles until the fake waiter's budget of
// 30 x 60 x 1000 ms runs out and throws, which is how an endless wait ends here.
TEST_F(ConsoleTest, WaitIdlesInsteadOfSpinningAndFlushesFirst) {
  line.after("prompt", "k");
  door->doorWrite("prompt");
  EXPECT_EQ(door->doorWaitKey(), 'k');  // released by the prompt
  line.after("never", "x");
  EXPECT_THROW(door->doorWaitKey(), IdleBudgetExceeded);
  EXPECT_GT(waiter.idledMs(), 0);
  EXPECT_GT(serial.flushes, 0);
}

// Arrow sequences come back as the control keys 5 (up), 24 (down), 4 (right) and 19 (left). When
// the byte after the escape is not a bracket, both are delivered: the escape first, then the byte
// that was read ahead.
TEST_F(ConsoleTest, EscapeSequences) {
  line.inject("\x1b[A\x1b[B\x1b[C\x1b[D");
  EXPECT_EQ(door->doorGetKey(), 5);
  EXPECT_EQ(door->doorGetKey(), 24);
  EXPECT_EQ(door->doorGetKey(), 4);
  EXPECT_EQ(door->doorGetKey(), 19);
  line.inject("\x1bx");
  EXPECT_EQ(door->doorGetKey(), 27);
  EXPECT_EQ(door->doorGetKey(), 'x');
  // An unknown sequence gives no key; ESC [ digit reads one more.
  line.inject("\x1b[5~q\x1b[Zr");
  EXPECT_EQ(door->doorGetKey(), 'q');
  EXPECT_EQ(door->doorGetKey(), 'r');
}

// With nothing behind the escape there is no byte to push back, and pushedKey must stay 0 or a key
// nobody pressed would follow.
TEST_F(ConsoleTest, LoneEscapeIsJustEscape) {
  line.inject("\x1b");
  EXPECT_EQ(door->doorGetKey(), 27);
  EXPECT_EQ(state.pushedKey, 0);
}

TEST_F(ConsoleTest, EachKeyPausesTwentyMilliseconds) {
  line.inject("ab");
  const int64_t before = clock.pausedMs();
  door->doorGetKey();
  door->doorGetKey();
  EXPECT_EQ(clock.pausedMs() - before, 40);
}

// The extended key arrives as two entries, 0 and then 59. One call consumes both and returns the
// scan code alone, which is the same number as a semicolon.
TEST_F(ConsoleTest, LocalExtendedKeysArriveAsTheirScanCode) {
  keys.pushExtended(59);  // F1
  EXPECT_EQ(door->doorGetKey(), ';');
}

// The macro goes ahead of keys already waiting on the line: "z" was injected together with the
// Ctrl-N, yet comes out after the whole macro text.
TEST_F(ConsoleTest, CtrlNPlaysTheMacro) {
  line.inject("\x0e" "z");
  EXPECT_EQ(door->doorGetKey(), 'z');  // empty macro: swallowed
  state.macroText = "N\r";
  line.inject("\x0e" "z");
  EXPECT_EQ(door->doorGetKey(), 'N');
  EXPECT_EQ(door->doorGetKey(), '\r');
  EXPECT_EQ(door->doorGetKey(), 'z');
}

// Backspace, tab and Enter pass unchanged. The other control codes here, 127 and the byte above it
// become a dot, so a caller of the filtered read gets one key per key typed.
TEST_F(ConsoleTest, FilteredKeysReplaceControlAndHighCharacters) {
  line.inject(std::string("\x01\x08\x09\x0a\x0d\x7f\xe9\x1a", 8));
  const int expected[] = {'.', 8, 9, '.', 13, '.', '.', '.'};
  for (int e : expected) EXPECT_EQ(door->doorGetKeyFiltered(), e);
}

// Removing a character echoes backspace, blank, backspace: step back, overwrite, step back again.
// That happens twice for "ab".
TEST_F(ConsoleTest, ReadLineEchoesAndHandlesBackspace) {
  line.inject("ab\b\b\bc\r");
  EXPECT_EQ(door->doorReadLine(), "c");
  // The third BS found nothing to remove and echoed nothing.
  EXPECT_EQ(sent(), "ab\b \b\b \bc\r\n");
}

// The 45 surplus characters are consumed without echo, and Enter still ends the line after them.
TEST_F(ConsoleTest, ReadLineKeepsAtMost255Characters) {
  line.inject(std::string(300, 'x') + "\r");
  EXPECT_EQ(door->doorReadLine(), std::string(255, 'x'));
  EXPECT_EQ(sent(), std::string(255, 'x') + "\r\n");
}

// The first read keeps what follows the first semicolon in typeAhead. Later reads take one part
// each and echo it with a line end, so the screen looks as if the answer had been typed at that
// prompt.
TEST_F(ConsoleTest, TypeAheadAnswersTheNextPrompts) {
  line.inject("A;B;C\r");
  EXPECT_EQ(door->doorReadLine(), "A");
  EXPECT_EQ(sent(), "A;B;C\r\n");
  EXPECT_EQ(door->doorReadLine(), "B");  // at once: nothing more comes from the line
  EXPECT_EQ(sent(), "B\r\n");
  EXPECT_EQ(door->doorReadLine(), "C");
  EXPECT_EQ(sent(), "C\r\n");
  EXPECT_EQ(state.typeAhead, "");
}

TEST_F(ConsoleTest, TypeAheadOffKeepsTheSemicolons) {
  state.typeAheadAllowed = false;
  line.inject("A;B\r" "x;y\r");
  EXPECT_EQ(door->doorReadLine(), "A;B");
  EXPECT_EQ(door->doorReadField(10, false), "x;y");
  EXPECT_EQ(state.typeAhead, "");
}

TEST_F(ConsoleTest, ReadLineResetsThePagerCount) {
  state.pagerLines = 20;
  line.inject("\r");
  door->doorReadLine();
  EXPECT_EQ(state.pagerLines, 2);  // reset, then its own line end
}

// Only an answer ending in h is converted: 0BB8h is 11 x 256 + 11 x 16 + 8 = 3000, while a plain
// 12 stays as it is.
TEST_F(ConsoleTest, HexModeReadsHexadecimalAnswersBack) {
  state.hexMode = true;
  line.inject("0BB8h\r" "40h\r" "12\r" "0FFFFFFFFh\r" "1G2h\r");
  EXPECT_EQ(door->doorReadLine(), "3000");
  EXPECT_EQ(sent(), "0BB8h\r\n");  // the echo is not converted
  EXPECT_EQ(door->doorReadLine(), "64");
  EXPECT_EQ(door->doorReadLine(), "12");
  EXPECT_EQ(door->doorReadLine(), "0FFFFFFFFh");  // more than eight digits
  EXPECT_EQ(door->doorReadLine(), "1G2h");        // not hexadecimal
  EXPECT_TRUE(state.hexMode);
}

// The answers are consumed in order, one per call. Text that is no number, or one outside the
// type's range, reads as 0: 70000 does not fit the signed 16-bit result and -1 does not fit the
// unsigned one.
TEST_F(ConsoleTest, NumbersFromLineInput) {
  line.inject("123\r" "abc\r" "70000\r" "-12\r" "65535\r" "-1\r" "-2000000000\r" " 42\r");
  EXPECT_EQ(door->doorReadInt(), 123);
  EXPECT_EQ(door->doorReadInt(), 0);
  EXPECT_EQ(door->doorReadInt(), 0);
  EXPECT_EQ(door->doorReadInt(), -12);
  EXPECT_EQ(door->doorReadWord(), 65535);
  EXPECT_EQ(door->doorReadWord(), 0);
  EXPECT_EQ(door->doorReadLong(), -2000000000);
  EXPECT_EQ(door->doorReadLong(), 42);
}

// The foreground code starts with a 0 that resets the background too, so the background code has
// to follow it. Five backspaces bring the cursor back to the start of the field, both after
// drawing it and before the redraw.
TEST_F(ConsoleTest, ReadFieldDrawsTheFieldAndRedrawsTheAnswer) {
  line.inject("abcdef\r");
  EXPECT_EQ(door->doorReadField(5, true), "abcde");
  EXPECT_EQ(sent(),
            "\x1b[0;30m\x1b[47m     \b\b\b\b\b"  // the field, 0 on 7
            "abcde"                               // the sixth key is refused
            "\x1b[1;37m\x1b[40m\b\b\b\b\babcde"   // redrawn in 15 on the old background
            "\x1b[0;37m\r\n");
  for (int col = 1; col <= 5; ++col) {
    EXPECT_EQ(screen.cell(1, col).ch, "abcde"[col - 1]);
    EXPECT_EQ(screen.cell(1, col).attr, 0x0F);
  }
}

// Only the two typed characters are stepped back over, and the two blanks after the redrawn answer
// cover the rest of the field in the old background.
TEST_F(ConsoleTest, ReadFieldPadsAShortAnswer) {
  line.inject("ab\r");
  EXPECT_EQ(door->doorReadField(4, true), "ab");
  EXPECT_EQ(sent(), "\x1b[0;30m\x1b[47m    \b\b\b\b" "ab" "\x1b[1;37m\x1b[40m\b\bab  \x1b[0;37m\r\n");
}

// Without ANSI no field is drawn, but the width still limits the answer: "c" is refused and not
// echoed.
TEST_F(ConsoleTest, ReadFieldWithoutFieldOrAnsiJustReads) {
  state.ansiEnabled = false;
  line.inject("abc\r");
  EXPECT_EQ(door->doorReadField(2, true), "ab");
  EXPECT_EQ(sent(), "ab\r\n");
}

TEST_F(ConsoleTest, ReadFieldSplitsTypeAhead) {
  line.inject("ab;cdefg\r");
  EXPECT_EQ(door->doorReadField(10, false), "ab");
  sent();
  EXPECT_EQ(door->doorReadField(3, false), "cde");  // cut to the width, shown in 15, no line end
  EXPECT_EQ(sent(), "\x1b[1;37m" "cde" "\x1b[0;37m");
}

// Ctrl-N ends the recording and is not stored. The line number goes between the CR and LF of a
// recorded Enter: the CR is echoed as typed, and the LF comes with the next "2> ".
TEST_F(ConsoleTest, MacroRecordAndShow) {
  std::string macro = "old";
  line.inject("N\rY\x0e");
  door->macroRecord(macro);
  EXPECT_EQ(macro, "N\rY");
  EXPECT_EQ(sent(),
            "\x1b[1;34m" "1> " "\x1b[1;37m" "N\r" "\x1b[1;34m" "\n2> " "\x1b[1;37m" "Y"
            "\x1b[0;37m");
  door->macroShow(macro);
  EXPECT_EQ(sent(), "\x1b[1;34m" "1> " "\x1b[1;37m" "N\r" "\x1b[1;34m" "\n2> " "\x1b[1;37m" "Y\r\n\r\n");
  door->macroShow("");
  EXPECT_EQ(sent(), "No macro recorded.\r\n\r\n\r\n");
}

// No Ctrl-N is sent here; reaching the limit ends the recording by itself.
TEST_F(ConsoleTest, MacroStopsAt80Characters) {
  std::string macro;
  line.inject(std::string(90, 'm'));
  door->macroRecord(macro);
  EXPECT_EQ(macro, std::string(80, 'm'));
  EXPECT_NE(sent().find("\x1b[0;37mMaximum length reached.\r\n"), std::string::npos);
}

// The handler runs inside runAll(), so both reads take place while the program is ending. They
// must answer without idling, with Enter and an empty line, or clean-up code that asks for input
// would hold up the exit.
TEST_F(ConsoleTest, DuringTheExitSequenceWaitsReturnAtOnce) {
  std::string line1;
  int key = 0;
  exits.push([&] {
    key = door->doorGetKey();
    line1 = door->doorReadLine();
  });
  line.carrierOn = false;  // not even a lost carrier ends it a second time
  exits.runAll();
  EXPECT_EQ(key, 13);
  EXPECT_EQ(line1, "");
  EXPECT_EQ(waiter.idledMs(), 0);
}

}  // namespace
}  // namespace vx::test
