// The wait loop's duties: status line, time limit, carrier, and the sysop's keys.
#include "tests/door/ConsoleTestHarness.h"

namespace vx::test {
namespace {

// Columns count from 1 as on the screen, so column 1 is index 0. As many characters go out as come
// in, which keeps the row at 80 as long as the text ends by column 80.
std::string place(std::string row, int col, const std::string& text) {
  row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

TEST_F(ConsoleTest, StatusLineAtStartUp) {
  state.statusTitle = "Vextrion";
  state.nodeNumber = 3;
  door->doorWrite("abc");
  keys.push("k");
  // The key is already queued, yet the status line must be on the screen when the call returns, so
  // the wait loop draws before it hands a key over.
  EXPECT_EQ(door->doorWaitKey(), 'k');
  std::string expected(80, ' ');
  expected = place(expected, 1, "JOHN SMITH");
  expected = place(expected, 32, "Vextrion - Node 3");  // 17 characters centred on 40
  expected = place(expected, 70, "59:60");              // minutesAllowed - 1, 60 seconds
  EXPECT_EQ(screen.rowText(25), expected);
  EXPECT_EQ(screen.cell(25, 1).attr, 0x70);
  EXPECT_EQ(screen.cell(25, 80).attr, 0x70);
  EXPECT_FALSE(state.statusRedraw);
  // Everything else is as it was.
  EXPECT_EQ(screen.cursorRow(), 1);
  // Three characters from column 1 leave the cursor at 4; drawing row 25 must put cursor, colour
  // and window back.
  EXPECT_EQ(screen.cursorCol(), 4);
  EXPECT_EQ(screen.attr(), 7);
  EXPECT_EQ(screen.windowBottom(), 24);
  EXPECT_TRUE(screen.cursorVisible());
}

TEST_F(ConsoleTest, StatusLineTimeFollowsTheClockWhileWaiting) {
  // The key turns up only after five seconds of waiting, so the loop has to redraw the time
  // itself: 59:60 less 5 seconds is 59:55.
  keys.pushWhen([&] { return clock.pausedMs() >= 5000; }, 'k');
  door->doorWaitKey();
  EXPECT_EQ(screen.rowText(25).substr(69, 8), "59:55   ");
  clock.advanceMs(56000);  // 61 s in all
  keys.push("k");
  door->doorWaitKey();
  EXPECT_EQ(screen.rowText(25).substr(69, 8), "58:59   ");
  // After 61 seconds one whole minute is used and 59 are left, while the line shows 58:59. Its
  // minutes are one lower because its seconds count down from 60.
  EXPECT_EQ(door->doorMinutesUsed(), 1);
  EXPECT_EQ(door->doorMinutesLeft(), 59);
}

TEST_F(ConsoleTest, StatusLineOffDrawsNothing) {
  state.statusLineOn = false;
  keys.push("k");
  door->doorWaitKey();
  EXPECT_EQ(screen.rowText(25), std::string(80, ' '));
}

TEST_F(ConsoleTest, FilterIndicator) {
  state.filterAllowed = true;
  keys.push("k");
  door->doorWaitKey();
  EXPECT_EQ(screen.rowText(25).substr(63, 5), "F-OFF");
  // The wait loop acts on the extended key and goes on waiting, so only the 'k' comes back. "F-ON
  // " is padded to five characters to cover the last F of "F-OFF".
  keys.pushExtended(33);  // ALT-F
  keys.push("k");
  EXPECT_EQ(door->doorWaitKey(), 'k');
  EXPECT_TRUE(state.filterOn);
  EXPECT_EQ(screen.rowText(25).substr(63, 5), "F-ON ");
}

TEST_F(ConsoleTest, TimeLimitEndsTheCall) {
  state.minutesAllowed = 2;
  EXPECT_EQ(exitCodeOf([&] { door->doorWaitKey(); }), 0);
  EXPECT_EQ(sent(), "(*** Time limit exceeded ***)\r\n\r\n");
  // Two minutes are 120000 ms; the upper bound demands that the loop notices the limit within a
  // second of it.
  EXPECT_GE(clock.pausedMs(), 120000);
  EXPECT_LT(clock.pausedMs(), 121000);
  EXPECT_TRUE(screen.cursorVisible());
}

TEST_F(ConsoleTest, TimeLimitNotEnforcedWhenTimeCheckIsOff) {
  state.minutesAllowed = 1;
  state.timeCheckOn = false;
  // The key comes 30 seconds past the one-minute limit, so it can be returned only if the limit is
  // left alone.
  keys.pushWhen([&] { return clock.pausedMs() >= 90000; }, 'k');
  EXPECT_EQ(door->doorWaitKey(), 'k');
}

TEST_F(ConsoleTest, NoTimeLeftAtAllEndsAtTheFirstPass) {
  state.minutesAllowed = 0;  // a board that gave no time
  // A key is waiting, but the call still ends: the time check comes before the keyboard is read.
  keys.push("k");
  EXPECT_EQ(exitCodeOf([&] { door->doorWaitKey(); }), 0);
}

TEST_F(ConsoleTest, ElapsedTimeCrossesOneMidnight) {
  clock.set({2026, 12, 22, 2, 23, 50, 0, 0});
  state.startTime = clock.now();
  clock.advanceMs(20 * 60 * 1000 + 30 * 1000);  // 00:10:30 next day
  // The clock reads earlier than the start time here, so a plain subtraction would go negative.
  // The 20 minutes 30 seconds count as 20 whole minutes, which leaves 40 of the 60.
  EXPECT_EQ(door->doorMinutesUsed(), 20);
  EXPECT_EQ(door->doorMinutesLeft(), 40);
}

TEST_F(ConsoleTest, CarrierLossEndsTheCall) {
  line.inject("ab");
  // Carrier drops only once both characters are read, so input that arrived before the loss is
  // still delivered and the third read ends the call.
  line.hangUpWhenDrained = true;
  EXPECT_EQ(door->doorGetKey(), 'a');
  EXPECT_EQ(door->doorGetKey(), 'b');
  EXPECT_EQ(exitCodeOf([&] { door->doorGetKey(); }), 0);
  EXPECT_NE(screen.text().find("Carrier Dropped, returning to BBS."), std::string::npos);
}

// The sysop's information and help screens wait for a local key; a call that ends
// meanwhile (carrier lost, or the board's hang-up signal) is not held up by them.
class SysopScreenCallEnd : public ConsoleTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(SysopScreenCallEnd, EndsWithoutALocalKey) {
  const auto [scan, bySignal] = GetParam();
  bool hungUp = false;
  door->setHangupProbe([&] { return hungUp; });
  // An extended key is two reads, a zero and then the scan code. Pushing them apart lets the call
  // end at the moment the scan code is read, just as the screen opens.
  keys.push(std::string(1, '\0'));
  keys.pushOnRead(scan, [&] {
    if (bySignal) hungUp = true;
    else line.carrierOn = false;
  });
  keys.pushWhen([&] { return clock.pausedMs() >= 300000; }, 'k');  // the sysop, much later
  EXPECT_EQ(exitCodeOf([&] { door->doorWaitKey(); }), 0);
  EXPECT_NE(screen.text().find("Carrier Dropped, returning to BBS."), std::string::npos);
  // The late 'k' must still be queued: a screen that held out for it would use it up and take 300
  // seconds.
  EXPECT_EQ(keys.pending(), 1u) << "no local key was needed";
  EXPECT_LT(clock.pausedMs(), 1000);
}

// 23 and 35 are ALT-I and ALT-H; with both ways of ending the call this makes four cases.
INSTANTIATE_TEST_SUITE_P(InformationAndHelp, SysopScreenCallEnd,
                         ::testing::Combine(::testing::Values(23, 35), ::testing::Bool()));

TEST_F(ConsoleTest, LocalModeHasNoCarrierToLose) {
  goLocal();
  line.carrierOn = false;
  keys.push("k");
  EXPECT_EQ(door->doorWaitKey(), 'k');
}

TEST_F(ConsoleTest, ArrowsChangeTheTimeCredit) {
  for (int i = 0; i < 3; ++i) keys.pushExtended(72);
  keys.push("k");
  EXPECT_EQ(door->doorWaitKey(), 'k');  // the arrows themselves give no key
  // Each arrow is worth two minutes, so three give 60 + 6 = 66 and one down brings it to 64.
  EXPECT_EQ(state.timeCredit, 6);
  EXPECT_EQ(door->doorMinutesLeft(), 66);
  keys.pushExtended(80);
  keys.push("k");
  door->doorWaitKey();
  EXPECT_EQ(door->doorMinutesLeft(), 64);
}

TEST_F(ConsoleTest, SystemInformationScreenThenRestore) {
  door->doorWriteLine("game text");
  // Reading the sent text also empties it, so the later check sees just the notice to the caller.
  sent();
  std::string shown;
  keys.pushExtended(23);  // ALT-I
  // The 'x' closes the screen. The snapshot is taken while it is being read, when the information
  // is still up and the game's text is not yet restored.
  keys.pushOnRead('x', [&] { shown = screen.text(); });
  keys.push("k");
  EXPECT_EQ(door->doorWaitKey(), 'k');
  EXPECT_EQ(sent(), "\r\nSysop using system, please stand-by....\r\n");
  const char* lines[] = {"",
                         "- Current system information -",
                         "",
                         "    Baud rate: 2400",
                         "        Local: FALSE",
                         "     Graphics: 3",
                         "    Time left: 60",
                         "     Com Port: 1",
                         "         User: JOHN SMITH",
                         " Access level: 0",
                         "  Time-credit: 0",
                         "    Time-left: 60",
                         "  Node number: 1",
                         "",
                         "  - - - Hit any key - - - "};
  std::string expected;
  for (const char* l : lines) expected += std::string(l) + std::string(80 - std::string(l).size(), ' ') + "\n";
  EXPECT_EQ(shown.substr(0, expected.size()), expected);
  EXPECT_EQ(row(1), "game text");
  EXPECT_EQ(row(2), "");
}

TEST_F(ConsoleTest, SysopHelpScreen) {
  std::string shown;
  keys.pushExtended(35);  // ALT-H
  keys.pushOnRead('x', [&] { shown = screen.text(); });
  keys.push("k");
  door->doorWaitKey();
  EXPECT_EQ(sent(), "\r\nSysop using system, please stand-by....\r\n");
  // Each row of the snapshot is 80 characters and a line end, so row r starts at (r - 1) * 81.
  auto rowOf = [&](int r) { return shown.substr(static_cast<size_t>(r - 1) * 81, 80); };
  auto pad = [](std::string s) { return s + std::string(80 - s.size(), ' '); };
  EXPECT_EQ(rowOf(1), pad("                     - - - Hatchworks Help - - -"));
  EXPECT_EQ(rowOf(2), pad(""));
  EXPECT_EQ(rowOf(3), pad("             ALT-I  System info        ALT-C  Forced chat mode "));
  EXPECT_EQ(rowOf(4), pad("             UP-ARR Time limit + 2     DN-ARR Time limit - 2   "));
  EXPECT_EQ(rowOf(5), pad("             ALT-D  Drop to DOS        ALT-H  Help             "));
  EXPECT_EQ(rowOf(6), pad("                        ALT-F  Toggle Filter                              "));
  EXPECT_EQ(rowOf(20), pad("                       - Any key to continue -"));
  EXPECT_EQ(row(1), "");
}

TEST_F(ConsoleTest, DosShellClosesAndReopensThePort) {
  keys.pushExtended(32);  // ALT-D
  keys.push("k");
  door->doorWrite("before");
  sent();
  EXPECT_EQ(door->doorWaitKey(), 'k');
  EXPECT_EQ(sent(), "\r\nSysop dropping to Dos, please stand-by....\r\n");
  EXPECT_EQ(shell.runs, 1);
  EXPECT_EQ(serial.closes, 1);
  // The first 1 is the opening before the test, the second the reopening after the shell; the one
  // close lies between them.
  EXPECT_EQ(serial.opens, (std::vector<int>{1, 1}));
  EXPECT_TRUE(serial.speeds.empty());  // the speed is not set again
  EXPECT_EQ(row(1), "before");
}

TEST_F(ConsoleTest, DosShellInLocalModeLeavesThePortAlone) {
  goLocal();
  keys.pushExtended(32);
  keys.push("k");
  door->doorWaitKey();
  EXPECT_EQ(shell.runs, 1);
  EXPECT_EQ(serial.closes, 0);
}

TEST_F(ConsoleTest, ChatColoursFollowTheSpeaker) {
  keys.pushExtended(46);  // ALT-C
  // Each key waits for the output that the one before it causes, which fixes the order of the
  // speakers. Caller text is 1;33 and sysop text 1;34.
  line.after("Chat mode enabled. ESC exits.\r\n", "b");
  keys.pushWhen([&] { return line.all().find("\x1b[1;33mb") != std::string::npos; }, 'a');
  line.after("\x1b[1;34m" "a", "\x1b");
  // The colour reset after the echoed ESC marks the end of chat; a 'z' queued earlier would be
  // taken as chat text.
  keys.pushWhen([&] { return line.all().find("\x1b\x1b[0;37m") != std::string::npos; }, 'z');
  EXPECT_EQ(door->doorWaitKey(), 'z');
  EXPECT_EQ(sent(),
            "\r\n\x1b[1;31m" "Chat mode enabled. ESC exits.\r\n" "\x1b[1;34m"
            "\x1b[1;33m" "b"
            "\x1b[1;34m" "a"
            "\x1b[1;33m" "\x1b"
            "\x1b[0;37m");
}

TEST_F(ConsoleTest, ChatWrapsWords) {
  keys.pushExtended(46);
  keys.push(std::string(70, 'a') + " bbbbbb\x1b");
  keys.pushWhen([&] { return line.all().find("\x1b\x1b[0;37m") != std::string::npos; }, 'z');
  EXPECT_EQ(door->doorWaitKey(), 'z');
  EXPECT_EQ(row(3), std::string(70, 'a'));
  EXPECT_EQ(row(4), "bbbbbb\x1b");
  // The line is full at column 75, after the 70 letters, the blank and four b's. Those last five
  // are erased one by one, and the four b's are written again on the next line, where the other
  // two follow.
  EXPECT_NE(sent().find(" bbbb\b \b\b \b\b \b\b \b\r\nbbbbbb"), std::string::npos);
}

TEST_F(ConsoleTest, ChatBackspaceErases) {
  keys.pushExtended(46);
  keys.push("ab\bc\x1b");
  keys.pushWhen([&] { return line.all().find("\x1b\x1b[0;37m") != std::string::npos; }, 'z');
  door->doorWaitKey();
  EXPECT_NE(sent().find("ab\b \bc"), std::string::npos);
  // The ESC that ends chat is echoed like any other character, so it stands in the row after the
  // corrected text.
  EXPECT_EQ(row(3), "ac\x1b");
}

}  // namespace
}  // namespace vx::test
