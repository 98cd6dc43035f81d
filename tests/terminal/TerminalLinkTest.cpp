// The terminal's end of the link, fed with packets written out byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/TextScreen.h"
#include "terminal/TerminalLink.h"
#include "tests/support/Fakes.h"
#include "tests/support/Pty.h"
#include "tests/terminal/LinkTestSupport.h"

namespace vx {
namespace {

using std::string_literals::operator""s;

// Packet form: SOH, letter, screen number twice, low length byte twice, high length byte twice,
// the data, EOT. Number 255 carries the game id instead of a screen. The s suffix is needed
// because the literal holds zero bytes and would otherwise end at the first one.
const std::string kIdentity = "\x01S\xFF\xFF\x08\x08\x00\x00Vextrion\x04"s;

// Runs one terminal against a fake line, clock and keyboard, with a temporary directory for its
// files. Members are built in the order they are declared, so the terminal comes last, after
// everything it is given.
class TerminalLinkTest : public ::testing::Test {
 protected:
  // The wait for a missing byte depends on the speed; at 19200 it is five seconds.
  TerminalLinkTest() { line.setSpeed(19200); }

  // Feeds the bytes and returns what the terminal answered.
  std::string feed(const std::string& bytes) {
    line.inject(bytes);
    // A packet that is cut short makes this call wait on the fake clock, so it still returns and
    // no real time passes.
    term.serviceLine();
    return line.takeSent();
  }

  test::TempDir dir;
  test::FakeLine line;
  LineChannel channel{line};
  test::FakeClock clock;
  test::FakeWaiter waiter{clock};
  TextScreen screen;
  test::PeekingKeys keys{screen};
  test::RecordingDisplay display;
  TerminalLink term{{channel, clock, waiter, screen, keys, display, dir.path()}};
};

TEST_F(TerminalLinkTest, TheInvitationSwitchesTheLinkOn) {
  // The invitation is answered, but the link counts as on only once the identity packet has
  // arrived.
  EXPECT_EQ(feed("Hello [ZELINK is off]\r\n"), "ZELINKON\r");
  EXPECT_EQ(display.takeShown(), "Hello [ZELINK is off]\r\n");
  EXPECT_FALSE(term.linkMode());
  EXPECT_EQ(feed(kIdentity), "\x06");
  EXPECT_TRUE(term.linkMode());
  EXPECT_EQ(term.gameId(), "Vextrion");
  EXPECT_EQ(display.gameId, "Vextrion");
  EXPECT_EQ(term.statusText(), "Recv #255");
  // While the link is on the watch sleeps; OFF wakes it again.
  EXPECT_EQ(feed("[ZELINK is off]"), "");
  EXPECT_EQ(feed("\x01OFF"), "");
  EXPECT_FALSE(term.linkMode());
  EXPECT_EQ(term.eventLog().back(), "Deactivate Zelink");
  EXPECT_EQ(feed("[ZELINK is off]"), "ZELINKON\r");
  // Answering an invitation is not reported as a change of mode; the identity and OFF are.
  EXPECT_EQ(display.modes, (std::vector<bool>{true, false}));
}

TEST_F(TerminalLinkTest, AHostileGameIdentityIsRefused) {
  // The id becomes part of file names in the terminal's directory, so one with a slash or a dot is
  // answered with CAN and the previous id stays.
  EXPECT_EQ(feed("\x01S\xFF\xFF\x07\x07\x00\x00../../x\x04"s), "\x18");
  EXPECT_EQ(feed("\x01S\xFF\xFF\x0C\x0C\x00\x00Vextrion.exe\x04"s), "\x18");
  EXPECT_FALSE(term.linkMode());
  EXPECT_EQ(term.gameId(), "Zelink");
}

TEST_F(TerminalLinkTest, VersionOptionsAndUniverseSize) {
  // The answer is the version itself as one byte: 16h = 22.
  EXPECT_EQ(feed("\x01V"), "\x16");
  term.setOptions(1);
  EXPECT_EQ(feed("\x01I"), "\x01");
  // Number 254 carries the universe size, high byte first, unlike the length fields: 07h * 256 +
  // D0h = 2000. It is accepted before any identity.
  EXPECT_EQ(feed("\x01S\xFE\xFE\x02\x02\x00\x00\x07\xD0\x04"s), "\x06");
  EXPECT_EQ(display.sectors, 2000);
  EXPECT_EQ(term.universeSectors(), 2000);
}

TEST_F(TerminalLinkTest, ScreenStoredThenTestedAndDisplayed) {
  feed(kIdentity);
  EXPECT_EQ(feed("\x01S\x05\x05\x0B\x0B\x00\x00Sector 42\r\n\x04"s), "\x06");
  EXPECT_EQ(display.takeShown(), "");  // S stores without showing
  // T asks whether the stored screen still has this checksum, sent low byte first: 98 B5 stands
  // for B598h. ACK means it matches, NAK that it differs or that the screen is not held.
  EXPECT_EQ(feed("\x01T\x05\x05\x98\xB5\x00\x00\x04"s), "\x06");
  EXPECT_EQ(term.statusText(), "Test #5 T");
  EXPECT_EQ(feed("\x01T\x05\x05\xC9\x75\x00\x00\x04"s), "\x15");  // another checksum
  // The literal is split after \x01 because D is a hex digit and would be taken into the escape.
  // The same split is used below before other letters and digits.
  EXPECT_EQ(feed("\x01" "D\x05\x05\x04"s), "\x06");
  EXPECT_EQ(display.takeShown(), "Sector 42\r\n");
  EXPECT_EQ(term.eventLog().back(), "Displayed packet #5 Length=11 RAM");
  // Screens it never received.
  EXPECT_EQ(feed("\x01T\x06\x06\x98\xB5\x00\x00\x04"s), "\x15");
  EXPECT_EQ(feed("\x01" "D\x06\x06\x04"s), "\x15");
  EXPECT_EQ(display.takeShown(), "");
  // Small screens stay in memory only.
  EXPECT_FALSE(std::filesystem::exists(term.cacheFile(5)));
}

TEST_F(TerminalLinkTest, ZShowsAndStores) {
  feed(kIdentity);
  // Z does the work of S and D in one packet: it stores the screen and shows it.
  EXPECT_EQ(feed("\x01Z\x09\x09\x03\x03\x00\x00" "abc\x04"s), "\x06");
  EXPECT_EQ(display.takeShown(), "abc");
  EXPECT_EQ(term.eventLog().back(), "Received/Displayed packet #9 Length=3)");
  EXPECT_TRUE(term.holdsScreen(9));
}

TEST_F(TerminalLinkTest, LargeScreensSurviveARestartInTheirFiles) {
  feed(kIdentity);
  const std::string big(500, 'x');
  // The length 500 is 01F4h, sent as F4 F4 01 01.
  EXPECT_EQ(feed("\x01S\x0C\x0C\xF4\xF4\x01\x01"s + big + "\x04"), "\x06");
  EXPECT_EQ(dir.read("Vextrion.12"), big);
  // The second terminal starts with empty memory but the same directory, so only the file can
  // supply the screen. It is serviced directly because feed() drives the fixture's own terminal.
  TerminalLink restarted({channel, clock, waiter, screen, keys, display, dir.path()});
  // The identity has to come first, as the name of the screen file is built from the game id.
  line.inject(kIdentity);
  restarted.serviceLine();
  EXPECT_EQ(line.takeSent(), "\x06");
  line.inject("\x01" "D\x0C\x0C\x04"s);
  restarted.serviceLine();
  EXPECT_EQ(line.takeSent(), "\x06");
  EXPECT_EQ(display.takeShown(), big);
  EXPECT_EQ(restarted.eventLog().back(), "Displayed packet #12 Length=500");  // from the file
  line.inject("\x01T\x0C\x0C\x1B\x6B\x00\x00\x04"s);  // the checksum of 500 "x" is 6B1Bh
  restarted.serviceLine();
  EXPECT_EQ(line.takeSent(), "\x06");
}

TEST_F(TerminalLinkTest, DoubledFieldsThatDifferDropThePacketSilently) {
  // Reading stops at the first pair that differs: no answer, no wait and no error counted.
  EXPECT_EQ(feed("\x01T\x05\x06"s), "");
  EXPECT_EQ(term.counters().errors, 0);
}

TEST_F(TerminalLinkTest, WrongEndByteIsAnsweredWithCanFirst) {
  // A wrong end byte, in contrast, draws two answers and raises the error count by one.
  EXPECT_EQ(feed("\x01" "D\x05\x05\x00"s), "\x18\x15");
  EXPECT_EQ(term.counters().errors, 1);
}

TEST_F(TerminalLinkTest, APacketThatBreaksOffIsAbandonedWithCan) {
  feed(kIdentity);
  const int64_t before = clock.monotonicMs();
  // Sixteen bytes are announced and three arrive. The first missing one ends the packet after a
  // single wait, and the partial screen is not kept.
  EXPECT_EQ(feed("\x01S\x05\x05\x10\x10\x00\x00" "abc"s), "\x18");
  EXPECT_EQ(clock.monotonicMs() - before, 5000);  // one byte's wait at 19200 bit/s
  EXPECT_FALSE(term.holdsScreen(5));
  EXPECT_EQ(term.statusText(), "Bad recv");
}

TEST_F(TerminalLinkTest, UnknownLetterIsAnsweredWithCan) {
  EXPECT_EQ(feed("\x01Q"), "\x18");
  // OFF is matched to its last letter, so a wrong third one is refused like an unknown packet.
  EXPECT_EQ(feed("\x01O" "FX"), "\x18");
}

TEST_F(TerminalLinkTest, NumberedLinesFromTheLineTable) {
  // The first line is a heading and is not counted, so number 1 is "Line one". Lines may end in CR
  // LF or in LF alone.
  dir.write("Vextrion.DEF", "Vextrion line table\r\nLine one\r\nLine two\n" + std::string(100, 'y') + "\n");
  feed(kIdentity);
  // The check byte is the sum from SOH through the line number: 01h + 57h + 01h = 59h. W shows the
  // line without a line end, while L adds CR LF.
  feed("\x01W\x01\x59\x04"s);
  EXPECT_EQ(display.takeShown(), "Line one");
  feed("\x01L\x02\x4F\x04"s);
  EXPECT_EQ(display.takeShown(), "Line two\r\n");
  feed("\x01W\x03\x5B\x04"s);
  EXPECT_EQ(display.takeShown(), std::string(80, 'y'));  // cut to 80
  // A line the table does not hold shows nothing.
  EXPECT_EQ(feed("\x01W\x09\x61\x04"s), "");
  EXPECT_EQ(display.takeShown(), "");
  // A wrong check byte: CAN and nothing shown.
  EXPECT_EQ(feed("\x01W\x01\x58\x04"s), "\x18");
  EXPECT_EQ(display.takeShown(), "");
  EXPECT_EQ(term.eventLog().back(), "CKS error");
}

TEST_F(TerminalLinkTest, ColoursTimeAndHelpTopic) {
  // These three packets are just SOH, letter and value, with no check or end byte, so they can
  // follow each other directly.
  feed("\x01" "F\x0E" "\x01" "B\x01" "\x01H\x0D"s);
  EXPECT_EQ(display.fores, std::vector<int>{14});
  EXPECT_EQ(display.backs, std::vector<int>{1});
  EXPECT_EQ(term.helpTopic(), 13);
  EXPECT_EQ(term.counters().foreground, 1);

  EXPECT_FALSE(term.remainingSeconds());
  // Start time 10:00:00, a limit of 60 minutes, the present time 10:05:30, then the credit. Used
  // so far are 330 seconds.
  feed("\x01U\x0A\x00\x00\x3C\x0A\x05\x1E\x00\x00\x04"s);
  EXPECT_EQ(term.remainingSeconds(), 3600 - 330);
  // Between packets the terminal counts down by its own clock.
  clock.advanceMs(30000);
  EXPECT_EQ(term.remainingSeconds(), 3600 - 360);
  EXPECT_EQ(term.eventLog().back(), "Time 10:0:0  10:5:30");
  // A call that went past midnight, with a credit of two minutes.
  feed("\x01U\x17\x32\x00\x3C\x00\x0A\x00\x00\x02\x04"s);
  EXPECT_EQ(term.remainingSeconds(), 3600 + 120 - 20 * 60);
  // Never below zero.
  feed("\x01U\x0A\x00\x00\x01\x0B\x00\x00\x00\x00\x04"s);
  EXPECT_EQ(term.remainingSeconds(), 0);
}

TEST_F(TerminalLinkTest, FileCheckByNameAndSize) {
  dir.write("Vextrion.HLP", std::string(128, 'h'));
  // The size is four bytes, low byte first, and the sum covers everything from SOH through the
  // size: 1331 mod 256 = 51 = 33h.
  EXPECT_EQ(feed("\x01" "AVextrion.HLP\x80\x00\x00\x00\x33\x04"s), "\x06");
  EXPECT_EQ(term.announcedSize(), 128);
  dir.write("Vextrion.HLP", std::string(100, 'h'));
  // NAK means that the file here does not match the announcement; CAN, below, means that the
  // announcement itself was refused.
  EXPECT_EQ(feed("\x01" "AVextrion.HLP\x80\x00\x00\x00\x33\x04"s), "\x15");
  EXPECT_EQ(feed("\x01" "AVextrion.HLP\x80\x00\x00\x00\x34\x04"s), "\x18");  // wrong sum
  EXPECT_EQ(term.eventLog().back(), "Cks error");
  // A path from the door is refused even with the right sum.
  EXPECT_EQ(feed("\x01" "A../evil.txt\x80\x00\x00\x00\x8B\x04"s), "\x18");
}

TEST_F(TerminalLinkTest, FileArrivesByXmodemAfterX) {
  // Block 1 with its complement FEh, 128 data bytes (9 of text and 119 of filler) and the CRC,
  // high byte first.
  std::string block = "\x01\x01\xFE" "HELP TEXT"s + std::string(119, '\x1A') + "\xA5\x35"s;
  // In order: ACK for the offer, C to ask for CRC blocks, ACK for the block, NAK for the first EOT
  // and ACK for the second. The sender must therefore repeat its EOT.
  EXPECT_EQ(feed("\x01XSVextrion.HLP\x1D\x04"s + block + "\x04\x04"), "\x06" "C" "\x06\x15\x06"s);
  // The filler stays in the file, since Xmodem does not carry the true length.
  EXPECT_EQ(dir.read("Vextrion.HLP"), "HELP TEXT"s + std::string(119, '\x1A'));
  EXPECT_EQ(term.lastTransferResult(), 0);
  EXPECT_EQ(term.statusText(), "Xmdm Vextrion.HLP");
}

TEST_F(TerminalLinkTest, XmodemOfferWithAPathOrABadSumIsRefused) {
  // The sum 75h is right for this name, so it is the path that is refused; in the next packet only
  // the sum is wrong.
  EXPECT_EQ(feed("\x01XS../evil.txt\x75\x04"s), "\x18");
  EXPECT_EQ(feed("\x01XSVextrion.HLP\x1E\x04"s), "\x18");
  EXPECT_FALSE(dir.exists("Vextrion.HLP"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() / "evil.txt"));
}

TEST_F(TerminalLinkTest, ProcessQuestionAnsweredByTheWindowState) {
  EXPECT_EQ(feed("\x01" "3"), "\x06");
  display.window = true;
  EXPECT_EQ(feed("\x01" "3"), "\x15");
}

TEST_F(TerminalLinkTest, MessageShownInABoxUntilAKey) {
  // The key is queued beforehand because the box stays up until one is read, all within feed().
  keys.keys.push("x");
  EXPECT_EQ(feed("\x01M\x02\x02\x05\x05\x00\x00Hello\x04"s), "\x06");
  ASSERT_EQ(keys.rows.size(), 25u);
  // "Hello" + 4 columns of frame and blanks, centred: columns 36..44 on rows 11..13.
  EXPECT_EQ(keys.rows[10].substr(35, 9), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(keys.rows[11].substr(35, 9), "\xB3 Hello \xB3");
  EXPECT_EQ(keys.rows[12].substr(35, 9), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  EXPECT_FALSE(keys.keys.keyWaiting());                    // the key was taken
  EXPECT_EQ(screen.rowText(12), std::string(80, ' '));     // and the screen restored
  EXPECT_EQ(term.eventLog().back(), "Displayed Message #2 Length=5)");
}

TEST_F(TerminalLinkTest, LongMessageShownAsQuestionMarks) {
  keys.keys.push("x");
  // With the 4 columns of frame and blanks, 76 characters would fill all 80 columns.
  const std::string text(76, 'm');
  feed("\x01M\x01\x01\x4C\x4C\x00\x00"s + text + "\x04");
  ASSERT_EQ(keys.rows.size(), 25u);
  EXPECT_NE(keys.rows[11].find("\xB3 ???? \xB3"), std::string::npos);
}

TEST_F(TerminalLinkTest, MessageOnlyAcknowledgedWhileTheDisplayIsHeld) {
  display.held = true;
  keys.keys.push("x");
  EXPECT_EQ(feed("\x01M\x02\x02\x05\x05\x00\x00Hello\x04"s), "\x06");
  // No box was opened, so the key is still queued.
  EXPECT_TRUE(keys.keys.keyWaiting());
}

TEST_F(TerminalLinkTest, PreferenceMenuRunsAndReportsBack) {
  const RemoteMenuBlock block = preferencesMenu(true, false, true, false);
  std::string packet = "\x01NN"s;
  // For a menu the sum covers only the 427 bytes of the block, not SOH and the letters, unlike the
  // sums of the A, W and X packets.
  unsigned sum = 0;
  for (uint8_t b : block.bytes()) {
    packet += static_cast<char>(b);
    sum += b;
  }
  packet += static_cast<char>(sum & 0xFF);
  packet += '\x04';
  // Item 1 off, item 2 on, then down to DONE.
  keys.keys.push("\r");
  keys.keys.pushExtended(80);
  keys.keys.push("\r");
  // From item 2 it takes four steps to reach item 6, so the highlight also stops on the empty item
  // 5.
  for (int i = 0; i < 4; ++i) keys.keys.pushExtended(80);
  keys.keys.push("\r");
  EXPECT_EQ(feed(packet), "\x06\x06");
  // After the menu closes, 1 asks for the item that ended it and 2 for the toggle bits. They began
  // as 05h; item 1 off and item 2 on make 06h.
  EXPECT_EQ(feed("\x01" "1"), "\x06");  // DONE is item 6
  EXPECT_EQ(feed("\x01" "2"), "\x06");  // planet report and colour on
  EXPECT_EQ(term.menuOptions(), 0x06);

  // The frame as first drawn: 36 columns from column 22, rows 6..15.
  ASSERT_EQ(keys.rows.size(), 25u);
  // The frame is 36 wide: 29 columns of item text, 3 for On or Off, and a border and a blank on
  // each side.
  EXPECT_EQ(keys.rows[5].substr(21, 36), "\xDA" + std::string(34, '\xC4') + "\xBF");
  EXPECT_EQ(keys.rows[6].substr(21, 36), "\xB3" + std::string(11, ' ') + "Preferences" + std::string(12, ' ') + "\xB3");
  EXPECT_EQ(keys.rows[7].substr(21, 36), "\xC3" + std::string(34, '\xC4') + "\xB4");
  EXPECT_EQ(keys.rows[8].substr(21, 36), "\xB3 Starbase report on docking.. On  \xB3");
  EXPECT_EQ(keys.rows[9].substr(21, 36), "\xB3 Planet report on landing.... Off \xB3");
  EXPECT_EQ(keys.rows[13].substr(21, 36), "\xB3" + std::string(15, ' ') + "DONE" + std::string(15, ' ') + "\xB3");
  EXPECT_EQ(keys.rows[14].substr(21, 36), "\xC0" + std::string(34, '\xC4') + "\xD9");
  EXPECT_EQ(keys.cells[8][22].attr, 0x07);  // item 1 highlighted
  EXPECT_EQ(keys.cells[9][22].attr, 0x70);
  EXPECT_EQ(screen.rowText(9), std::string(80, ' '));  // restored afterwards
}

TEST_F(TerminalLinkTest, SectorExcludeMenuRunsAndReportsValues) {
  const uint16_t excluded[5] = {12, 0, 1999, 7, 300};
  const RemoteMenuBlock block = sectorExcludesMenu(excluded);
  std::string packet = "\x01NN"s;
  unsigned sum = 0;
  for (uint8_t b : block.bytes()) {
    packet += static_cast<char>(b);
    sum += b;
  }
  packet += static_cast<char>(sum & 0xFF);
  packet += '\x04';
  // Enter opens the field, the fifth digit is ignored and Enter stores 1234.
  keys.keys.push("\r12345\r");  // four digits at most
  keys.keys.pushExtended(80);
  // Backspace removes the 9, which leaves 8.
  keys.keys.push("\r9\x08" "8\r");
  keys.keys.pushExtended(80);
  keys.keys.push("\r5\x1b");  // ESC keeps the old value
  keys.keys.pushExtended(72);
  keys.keys.pushExtended(72);
  keys.keys.pushExtended(72);  // up from item 1 wraps to DONE (item 7)
  keys.keys.push("\r");
  EXPECT_EQ(feed(packet), "\x06\x06");
  EXPECT_EQ(feed("\x01" "1"), "\x07");
  // Values are returned high byte first, though the block holds them low byte first: 04h * 256 +
  // D2h = 1234.
  EXPECT_EQ(feed("\x01" "4\x01"), "\x04\xD2");  // 1234
  EXPECT_EQ(feed("\x01" "4\x02"), "\x00\x08"s);  // 8
  EXPECT_EQ(feed("\x01" "4\x03"), "\x07\xCF");  // 1999
  EXPECT_EQ(feed("\x01" "4\x05"), "\x01\x2C");  // 300
  // The block has eight values, so a request for number 9 is answered with zero.
  EXPECT_EQ(feed("\x01" "4\x09"), "\x00\x00"s);
  ASSERT_EQ(keys.rows.size(), 25u);
  // Seven items: the frame starts on row 9 - 7 div 2 = 6; "Exclude #3 .... " and its value.
  EXPECT_NE(keys.rows[10].find("\xB3 Exclude #3 .... 1999 \xB3"), std::string::npos);
}

TEST_F(TerminalLinkTest, MenuBlockWithABadSumIsRefused) {
  // The sum of 427 zero bytes is 0, so the 1 sent here is wrong. No key is queued because the menu
  // must not open.
  std::string packet = "\x01NN"s + std::string(427, '\0') + "\x01\x04"s;
  EXPECT_EQ(feed(packet), "\x18");
  EXPECT_EQ(term.eventLog().back(), "cks error");
}

TEST_F(TerminalLinkTest, EventLogKeepsTheLastTwenty) {
  // Each request adds one entry, so the oldest five of the 25 drop out.
  for (int i = 0; i < 25; ++i) feed("\x01V");
  EXPECT_EQ(term.eventLog().size(), 20u);
  EXPECT_EQ(term.eventLog().front(), "Version ID requested: 22");
}

}  // namespace
}  // namespace vx
