// The terminal program on a TextScreen with scripted keys and a scripted modem: the
// screen layout, the keys at the terminal, the status line, the pull-down menus and
// the windows, the display hold, macros, hang-up, log and capture.
#include <gtest/gtest.h>

#include <string>

#include "terminal/ZelinkTerminal.h"
#include "tests/terminal/ZelinkTestSupport.h"

namespace vx {
namespace {

using std::string_literals::operator""s;
using test::bars;
using Window = ZelinkTerminal::Window;

// The titles start 12 columns apart, at string offsets 1, 13, 25, 37, 49 and 61. The row checks
// below use these offsets to find a menu under its title.
const std::string kBar = " Info        Misc        Dialer      scrollBack  Terminal    Game";

// Fills s with blanks to n columns, for comparing with a whole screen row. s must not be longer
// than n: the subtraction is unsigned, so it would wrap to a huge count and the string constructor
// would throw.
std::string padded(const std::string& s, size_t n = 80) { return s + std::string(n - s.size(), ' '); }

// Drives the terminal through a ZelinkRig: a test calls start(), then queues keys or line bytes,
// and settle() runs the main loop until both queues are empty plus up to three more steps. The
// checks then read the screen, the modem's record or the files. Rows and columns of cell() and
// attrAt() count from 1, while substr() on a row counts from 0, so offset 13 is column 14.
class ZelinkTerminalTest : public ::testing::Test {
 protected:
  // With an empty control text no ZELINK.CTL is put in place, so the terminal runs on its
  // defaults. The file has to be there before rig.start(), which creates the terminal and starts
  // it at once.
  void start(const std::string& control = {}, const std::vector<std::string>& args = {}) {
    if (!control.empty()) rig.files.putText("ZELINK.CTL", control);
    rig.start(args);
  }
  // The line's bytes, as if the board sent them.
  void receive(const std::string& bytes) {
    // inject() just queues the bytes; the terminal takes them in while settle() steps it.
    rig.modem.inject(bytes);
    rig.settle();
  }
  // Leaves out column 80, so a whole status line is compared with text padded to 79.
  std::string status() { return rig.row(25).substr(0, 79); }

  // GoogleTest makes a new fixture for each test, so no files, keys, clock time or modem state
  // carry over from one test to the next.
  test::ZelinkRig rig;
};

TEST_F(ZelinkTerminalTest, StartDrawsTheBarTheTerminalWindowAndTheStatusLine) {
  start();
  EXPECT_EQ(rig.row(1), padded(kBar));
  // 0x70 is black on light grey, the bar's colour from the first column to the last; a selected
  // title or menu item changes to 0x07.
  EXPECT_EQ(rig.attrAt(1, 1), 0x70);
  EXPECT_EQ(rig.attrAt(1, 80), 0x70);
  EXPECT_EQ(status(), padded(bars(" ALT-Z = HELP | COM1 |  2400,N,8,1 | OFFLINE |   00:00 | 00:00 | Zelink v 2.2"), 79));
  EXPECT_EQ(rig.attrAt(25, 1), 0x70);
  // Rows 1 and 25 stay outside the scrolling window, so text from the line can't push the bar or
  // the status line away. Row 1 of the terminal area is therefore screen row 2.
  EXPECT_EQ(rig.screen.windowTop(), 2);
  EXPECT_EQ(rig.screen.windowBottom(), 24);
  EXPECT_EQ(rig.serial.opens, (std::vector<int>{1}));
  EXPECT_EQ(rig.serial.speeds, (std::vector<long>{2400}));
  // A new dialing directory: 51 records, the default entry in records 0 and 1.
  const auto fon = rig.files.get("ZELINK.FON");
  ASSERT_TRUE(fon);
  ASSERT_EQ(fon->size(), 51u * 44u);
  // A record is 44 bytes and begins with the length of the name, here 21. The name follows, so in
  // record 1 it fills offsets 45 to 65.
  EXPECT_EQ((*fon)[0], 21);
  EXPECT_EQ(std::string(fon->begin() + 45, fon->begin() + 66), "The Copper Kettle bbs");
  // The speed is stored low byte first at offset 42 of the record: 0x60 + 0x09 * 256 = 96 + 2304 =
  // 2400.
  EXPECT_EQ((*fon)[44 + 42], 0x60);  // 2400
  EXPECT_EQ((*fon)[44 + 43], 0x09);
  // Record 2 holds no speed, so the default entry is not repeated there.
  EXPECT_EQ((*fon)[88 + 42], 0);
}

TEST_F(ZelinkTerminalTest, ControlFileThenCommandLineChoosePortAndSpeed) {
  // The command line wins where both name a port, and the speed it doesn't mention stays as the
  // control file set it.
  start("Zelink\nPORT 3\nBAUD 9600\n", {"COM", "2"});
  EXPECT_EQ(rig.term->port(), 2);
  EXPECT_EQ(rig.term->baud(), 9600);
  // One open in the list means that port 3 from the control file was not opened on the way to port
  // 2.
  EXPECT_EQ(rig.serial.opens, (std::vector<int>{2}));
  EXPECT_EQ(status().substr(0, 35), bars(" ALT-Z = HELP | COM2 |  9600,N,8,1 "));
}

TEST_F(ZelinkTerminalTest, AltRStepsTheSpeedAndAltPThePort) {
  // Both values are the last of their lists, so one step shows the wrap: 19200 goes to 300 and
  // port 4 to port 1.
  start("Zelink\nBAUD 19200\nPORT 4\n");
  rig.alt(keys::kAltR);
  EXPECT_EQ(rig.term->baud(), 300);
  EXPECT_EQ(rig.serial.speeds.back(), 300);
  EXPECT_NE(status().find("  300,N,8,1"), std::string::npos) << status();
  rig.alt(keys::kAltP);
  EXPECT_EQ(rig.term->port(), 1);
  EXPECT_EQ(rig.serial.opens, (std::vector<int>{4, 1}));
  EXPECT_EQ(rig.serial.speeds.back(), 300);  // the port opened again at the speed in use
  EXPECT_NE(status().find("COM1"), std::string::npos);
}

TEST_F(ZelinkTerminalTest, ASpeedOutsideTheListStays) {
  // 38400 is accepted from the control file but is not among the speeds ALT-R steps through, so
  // the key finds no next speed.
  start("Zelink\nBAUD 38400\n");
  rig.alt(keys::kAltR);
  EXPECT_EQ(rig.term->baud(), 38400);
}

TEST_F(ZelinkTerminalTest, KeysGoToTheLineUnchangedWithoutEcho) {
  start();
  // Ctrl-C, ESC and Enter have no local meaning at the terminal and must reach the line as they
  // are.
  rig.press("a\x03\x1b\r");
  EXPECT_EQ(rig.modem.takeSent(), "a\x03\x1b\r");
  // Typed text appears when the other side sends it back; showing it here as well would double it.
  EXPECT_EQ(rig.row(2), padded(""));
}

TEST_F(ZelinkTerminalTest, TheLineIsShownInTheTerminalWindowAndTheStatusLineFollowsTheCarrier) {
  start();
  rig.modem.online = true;
  // The clock moves before the terminal has seen the carrier. These 5 seconds must not count,
  // which is why the status line below still shows 00:00.
  rig.clock.advanceMs(5000);
  receive("\x1b[1;33mHello\r\nWorld");
  EXPECT_EQ(rig.row(2).substr(0, 5), "Hello");
  // Bold (1) with yellow (33) gives screen attribute 14.
  EXPECT_EQ(rig.attrAt(2, 1), 14);
  EXPECT_EQ(rig.row(3).substr(0, 5), "World");
  // The time online counts from when the carrier came up.
  EXPECT_NE(status().find(bars("|  ONLINE |   00:00 |")), std::string::npos) << status();
  // 65 seconds are 01:05; the further hour below makes the field switch to hours, 1:01:05.
  rig.clock.advanceMs(65'000);
  rig.settle();
  EXPECT_NE(status().find(bars("|   01:05 |")), std::string::npos) << status();
  rig.clock.advanceMs(3600'000);
  rig.settle();
  EXPECT_NE(status().find(bars("| 1:01:05 |")), std::string::npos) << status();
  // The caller's time from the door's time packet: 10 minutes allowed, started 5 s ago.
  receive("\x01U\x0A\x00\x00\x0A\x0A\x00\x05\x00\x00\x04"s);
  // 10:00 allowed less the 5 seconds used leaves 09:55. The packet needs the s suffix on its
  // literal, as a plain C string would end at its first zero byte.
  EXPECT_NE(status().find(bars("| 09:55 | Time ")), std::string::npos) << status();
  receive("\x01U\x0A\x00\x00\x01\x0A\x00\x05\x00\x00\x04"s);  // 1 minute: blinking
  EXPECT_NE(status().find(bars("| 00:55 |")), std::string::npos) << status();
  // find() gives the offset of the bar, and 2 more reach the first digit, counted from 0. As
  // cell() counts from 1, at + 1 is that digit and at is the blank before it. So just the time
  // blinks (0xF0 is 0x70 with the blink bit), not the field around it.
  const size_t at = status().find(bars("| 00:55 |")) + 2;
  EXPECT_EQ(rig.screen.cell(25, static_cast<int>(at) + 1).attr, 0xF0);
  EXPECT_EQ(rig.screen.cell(25, static_cast<int>(at)).attr, 0x70);
  rig.modem.online = false;
  rig.settle();
  EXPECT_NE(status().find("OFFLINE"), std::string::npos);
}

TEST_F(ZelinkTerminalTest, FunctionKeysSendTheMacrosPaced) {
  // In a macro ^M becomes a carriage return, while ^1 is sent as the two characters. The control
  // file's \0x41 comes out as a zero byte and the letter A.
  start("Zelink\nMACRO 1 ATZ^M\nMACRO 2 ^1\\0x41\n");
  const int64_t before = rig.clock.pausedMs();
  rig.pressExtended(keys::kF1);
  EXPECT_EQ(rig.modem.takeSent(), "ATZ\r");
  // Four bytes with at least 5 ms each make 20 ms. The fake clock counts the time spent pausing,
  // so the test doesn't really wait.
  EXPECT_GE(rig.clock.pausedMs() - before, 4 * 5);
  rig.pressExtended(keys::kF1 + 1);
  EXPECT_EQ(rig.modem.takeSent(), "^1\0A"s);
  // A key without a macro sends nothing.
  rig.pressExtended(keys::kF10);
  EXPECT_EQ(rig.modem.takeSent(), "");
}

TEST_F(ZelinkTerminalTest, HangUpDropsDtrForHalfASecond) {
  start();
  // The terminal has to see the carrier first, so that there is a call to hang up.
  rig.modem.online = true;
  rig.settle();
  const int64_t before = rig.clock.pausedMs();
  rig.alt(keys::kAltH);
  // DTR goes off and comes back on, ready for the next call. The scripted modem drops its carrier
  // when DTR goes off, and this leads to the OFFLINE below.
  EXPECT_EQ(rig.modem.dtr, (std::vector<bool>{false, true}));
  EXPECT_GE(rig.clock.pausedMs() - before, 500);
  EXPECT_EQ(rig.term->link().statusText(), "Zelink v 2.2");
  EXPECT_NE(status().find("OFFLINE"), std::string::npos);
}

TEST_F(ZelinkTerminalTest, TheProgramEndsByAltXOrWhenItsKeyboardIsGone) {
  start();
  EXPECT_TRUE(rig.term->step());
  rig.alt(keys::kAltX);
  EXPECT_TRUE(rig.term->ended());
  EXPECT_FALSE(rig.term->step());

  // The first terminal has ended and steps no further, so the lost keyboard needs a rig of its
  // own.
  test::ZelinkRig other;
  other.start();
  other.keys.detached = true;
  EXPECT_FALSE(other.term->step());
  EXPECT_TRUE(other.term->ended());
}

TEST_F(ZelinkTerminalTest, PullDownMenusOpenMoveAndClose) {
  start();
  receive("some text");
  // Taken before the menu opens, to show at the end that closing it puts back what it covered.
  const std::string before = rig.screen.text();
  rig.alt(keys::kAltI);
  EXPECT_EQ(rig.term->window(), Window::Menu);
  EXPECT_EQ(rig.row(1).substr(1, 4), "Info");
  EXPECT_EQ(rig.attrAt(1, 2), 0x07);
  EXPECT_EQ(rig.attrAt(1, 14), 0x70);
  // The frame one column left of the title, as wide as the longest item + 2.
  EXPECT_EQ(rig.screen.cell(2, 1).ch, 0xDA);
  EXPECT_EQ(rig.screen.cell(2, 11).ch, 0xBF);
  // Four items fill rows 3 to 6, so the bottom of the frame is on row 7.
  EXPECT_EQ(rig.screen.cell(7, 1).ch, 0xC0);
  EXPECT_EQ(rig.row(3).substr(1, 9), " Author  ");
  EXPECT_EQ(rig.attrAt(3, 2), 0x07);
  EXPECT_EQ(rig.row(4).substr(1, 9), " Version ");
  EXPECT_EQ(rig.attrAt(4, 2), 0x70);
  EXPECT_EQ(rig.row(6).substr(1, 9), " Help    ");

  rig.pressExtended(keys::kUp);  // wraps to the last item
  EXPECT_EQ(rig.term->menuItem(), 3);
  EXPECT_EQ(rig.attrAt(6, 2), 0x07);
  // Moving sideways opens the next menu at its first item, whatever was selected before.
  rig.pressExtended(keys::kRight);
  EXPECT_EQ(rig.term->menu(), ZelinkTerminal::kMisc);
  EXPECT_EQ(rig.term->menuItem(), 0);
  EXPECT_EQ(rig.row(3).substr(13, 10), " Hang Up  ");
  EXPECT_EQ(rig.row(7).substr(13, 10), " Log: Off ");
  EXPECT_EQ(rig.row(8).substr(13, 10), " SCR-Capt ");
  EXPECT_EQ(rig.screen.cell(2, 24).ch, 0xBF);
  EXPECT_EQ(rig.row(3).substr(0, 11), "           ");  // the Info menu is gone
  // The first menu's text is put back before the next is drawn; otherwise its frame would stay on
  // the screen.
  EXPECT_EQ(rig.row(2).substr(0, 9), "some text");
  rig.pressExtended(keys::kLeft);
  rig.pressExtended(keys::kLeft);  // Info -> Game
  EXPECT_EQ(rig.term->menu(), ZelinkTerminal::kGame);
  EXPECT_EQ(rig.row(3).substr(61, 14), " Context Help ");
  EXPECT_EQ(rig.row(5).substr(61, 14), " <Reserved>   ");
  rig.pressExtended(keys::kRight);  // Game -> Info
  EXPECT_EQ(rig.term->menu(), ZelinkTerminal::kInfo);
  rig.press("\x1b");
  EXPECT_EQ(rig.term->window(), Window::Terminal);
  // 24 * 81 characters are rows 1 to 24, with 80 columns and a line end each. The status row is
  // left out of the comparison.
  EXPECT_EQ(rig.screen.text().substr(0, 24 * 81), before.substr(0, 24 * 81));
}

TEST_F(ZelinkTerminalTest, AWindowChosenFromAMenuReturnsToTheMenu) {
  start();
  rig.alt(keys::kAltI);
  rig.pressExtended(keys::kDown);
  rig.press("\r");  // Version
  EXPECT_EQ(rig.term->window(), Window::Version);
  EXPECT_EQ(rig.row(2).substr(0, 18), "Zelink version 2.2");
  EXPECT_EQ(rig.row(3).substr(0, 50), "List of known doors designed to use this program: ");
  EXPECT_EQ(rig.row(4).substr(0, 32), "1) Vextrion version 7.5 or above");
  EXPECT_EQ(rig.row(5).substr(0, 26), "Press any key to continue.");
  // The key that closes the window is used up by it, and the menu comes back drawn with ESC still
  // needed to leave it.
  rig.press("x");
  EXPECT_EQ(rig.term->window(), Window::Menu);
  EXPECT_EQ(rig.row(4).substr(1, 9), " Version ");
  rig.press("\x1b");
  EXPECT_EQ(rig.term->window(), Window::Terminal);
}

TEST_F(ZelinkTerminalTest, AnAltKeyInAMenuActsAsAtTheTerminalAndTheNextKeyBringsTheMenuBack) {
  start();
  rig.alt(keys::kAltM);
  rig.alt(keys::kAltS);
  EXPECT_EQ(rig.term->window(), Window::Statistics);
  rig.press("x");
  EXPECT_EQ(rig.term->window(), Window::Menu);
  // Closing the window sets the state back to Menu but leaves the drawing to the next key. That
  // key also does its work: Down both redraws the menu and moves to item 1.
  EXPECT_EQ(rig.row(3), padded(""));  // the menu is not drawn
  rig.pressExtended(keys::kDown);
  EXPECT_EQ(rig.term->menuItem(), 1);
  EXPECT_EQ(rig.row(4).substr(13, 10), " Macros   ");
  EXPECT_EQ(rig.attrAt(4, 14), 0x07);
  rig.alt(keys::kAltG);  // another menu key switches menus
  EXPECT_EQ(rig.term->menu(), ZelinkTerminal::kGame);
  rig.alt(keys::kAltX);
  EXPECT_TRUE(rig.term->ended());
}

TEST_F(ZelinkTerminalTest, TextArrivingWhileAWindowIsOpenIsShownInOrderWhenItCloses) {
  start();
  rig.alt(keys::kAltS);
  // The literal is split because a hex escape takes in as many hex digits as follow: "\x01F" would
  // be the one byte 0x1F.
  receive("first \x01" "F\x0E" "second");  // a colour packet in the middle
  EXPECT_EQ(rig.row(1).substr(0, 14), "Command Stack:");
  EXPECT_EQ(rig.screen.text().find("first"), std::string::npos);
  // 6 + 6 bytes of text and one for the colour change, not the 15 bytes that came over the line.
  // The packet is taken apart on arrival, and the change keeps its place between the two words.
  EXPECT_EQ(rig.term->display().heldBytes(), 13u);
  rig.press(" ");
  EXPECT_EQ(rig.term->window(), Window::Terminal);
  EXPECT_EQ(rig.row(2).substr(0, 12), "first second");
  EXPECT_EQ(rig.attrAt(2, 1), 7);
  EXPECT_EQ(rig.attrAt(2, 7), 14);
  EXPECT_EQ(rig.row(1), padded(kBar));
}

TEST_F(ZelinkTerminalTest, WhileAWindowIsOpenMessagesAreOnlyAcknowledgedAndRemoteMenusRefused) {
  start();
  rig.modem.online = true;
  receive("\x01" "3");
  // 0x06 (ACK) accepts the menu packet at the terminal. The same packet gets 0x15 (NAK) once the
  // help window is open.
  EXPECT_EQ(rig.modem.takeSent(), "\x06");
  rig.alt(keys::kAltZ);
  receive("\x01" "3");
  EXPECT_EQ(rig.modem.takeSent(), "\x15");
  const std::string before = rig.screen.text();
  receive("\x01M\x01\x01\x05\x05\x00\x00Hello\x04"s);
  EXPECT_EQ(rig.modem.takeSent(), "\x06");
  // The message is acknowledged and counted but not drawn, so the open window stays intact.
  EXPECT_EQ(rig.screen.text(), before);
  EXPECT_EQ(rig.term->link().counters().message.count, 1);
}

TEST_F(ZelinkTerminalTest, StatisticsScreen) {
  start();
  rig.modem.online = true;
  // Packet number and length are each sent twice: 255 and 8 for the first packet, 5 and 0 for the
  // second. The 8 data bytes become the host name further down.
  receive("\x01S\xFF\xFF\x08\x08\x00\x00Vextrion\x04\x01T\x05\x05\x00\x00\x00\x00\x04"s);
  rig.modem.takeSent();
  rig.alt(keys::kAltS);
  // The stack lists the older packet first, and unused places up to 20 keep their numbers.
  EXPECT_EQ(rig.row(3).substr(0, 34), " 1. Received packet #255 Length=8 ");
  EXPECT_EQ(rig.row(4).substr(0, 26), " 2. Test packet #5 FALSE  ");
  EXPECT_EQ(rig.row(5).substr(0, 4), " 3. ");
  EXPECT_EQ(rig.row(22).substr(0, 4), "20. ");
  EXPECT_EQ(rig.row(3).substr(49, 26), "           Number    Bytes");
  EXPECT_EQ(rig.row(4).substr(49, 26), "Test            1        0");
  EXPECT_EQ(rig.row(6).substr(49, 26), "Receive         1        8");
  EXPECT_EQ(rig.row(11).substr(49, 17), "Errors          0");
  EXPECT_EQ(rig.row(15).substr(49, 21), "Host Name:   Vextrion");
  EXPECT_EQ(rig.row(16).substr(49, 21), "Zelink Mode: Active  ");
  EXPECT_EQ(rig.row(17).substr(49, 18), "Host time:   0:0:0");
  EXPECT_EQ(rig.row(21).substr(49, 18), "Zelink version 2.2");
}

TEST_F(ZelinkTerminalTest, QuickHelpAndMacroList) {
  start("Zelink\nMACRO 1 ATZ^M\nMACRO 10 bye\n");
  rig.alt(keys::kAltZ);
  EXPECT_EQ(rig.screen.cell(4, 10).ch, 0xC9);
  EXPECT_EQ(rig.screen.cell(20, 70).ch, 0xBC);
  EXPECT_EQ(rig.row(5).substr(10, 31), "                         Zelink");
  EXPECT_EQ(rig.row(14).substr(10, 58), " ALT-A  Screen Capture                PGUP   Xmodem Upload");
  EXPECT_EQ(rig.row(17).substr(10, 41), "                Press any key to continue");
  rig.press("q");
  EXPECT_EQ(rig.term->window(), Window::Terminal);

  rig.alt(keys::kAltM);
  rig.pressExtended(keys::kDown);
  rig.press("\r");
  EXPECT_EQ(rig.term->window(), Window::MacroList);
  EXPECT_EQ(rig.row(1).substr(0, 12), "List Macros:");
  EXPECT_EQ(rig.row(3).substr(0, 11), "  F1: ATZ^M");
  // Keys without a macro are listed too, so F1 to F10 keep fixed rows 3 to 12.
  EXPECT_EQ(rig.row(4).substr(0, 7), "  F2:  ");
  EXPECT_EQ(rig.row(12).substr(0, 9), " F10: bye");
  EXPECT_EQ(rig.row(14).substr(0, 43), "(Macros are defined in the file ZELINK.CTL)");
  EXPECT_EQ(rig.row(16).substr(0, 25), "Press any key to continue");
}

TEST_F(ZelinkTerminalTest, ScrollbackViewKeepsTheLast200Lines) {
  start();
  std::string text;
  for (int i = 1; i <= 230; ++i) text += "line " + std::to_string(i) + "\r\n";
  receive(text);
  // The empty line after the last line end counts as one of the 200. So 199 lines of text remain,
  // 32 to 230.
  EXPECT_EQ(rig.term->display().scrollback().size(), 200u);
  rig.alt(keys::kAltB);
  EXPECT_EQ(rig.row(1).substr(37, 10), "scrollBack");
  EXPECT_EQ(rig.row(25).substr(0, 42), "Use cursor keys to move up/down. ESC quits");
  EXPECT_EQ(rig.attrAt(25, 1), 0x70);
  // 22 lines above the newest (the empty line after the last line end).
  EXPECT_EQ(rig.row(2).substr(0, 9), "line 209 ");
  EXPECT_EQ(rig.row(23).substr(0, 9), "line 230 ");
  EXPECT_EQ(rig.row(24), padded(""));
  rig.pressExtended(keys::kPgUp);
  // A page is 22 lines (209 - 22 = 187) in a view of 23 rows, so one line of the old page stays in
  // sight.
  EXPECT_EQ(rig.row(2).substr(0, 9), "line 187 ");
  // 20 pages are 440 lines, more than are kept, so the view must stop at the oldest line.
  for (int i = 0; i < 20; ++i) rig.pressExtended(keys::kPgUp);
  EXPECT_EQ(rig.row(2).substr(0, 8), "line 32 ");  // the oldest kept line
  rig.pressExtended(keys::kUp);
  EXPECT_EQ(rig.row(2).substr(0, 8), "line 32 ");
  rig.pressExtended(keys::kDown);
  EXPECT_EQ(rig.row(2).substr(0, 8), "line 33 ");
  for (int i = 0; i < 20; ++i) rig.pressExtended(keys::kPgDn);
  EXPECT_EQ(rig.row(2), padded(""));  // the newest line only
  EXPECT_EQ(rig.row(3), padded(""));
  rig.pressExtended(keys::kUp);
  EXPECT_EQ(rig.row(2).substr(0, 9), "line 230 ");
  rig.press("\x1b");
  EXPECT_EQ(rig.term->window(), Window::Terminal);
  EXPECT_EQ(rig.row(1), padded(kBar));
}

TEST_F(ZelinkTerminalTest, LogPromptStartsAndStopsTheLog) {
  start();
  // Typed into the prompt box; nothing reaches the line meanwhile.
  rig.keys.pushExtended(keys::kAltL);
  rig.type("session.log");
  // The prompt reads its keys while it is open, so they are queued ahead. This check runs after
  // the name has been read and before Enter closes the box.
  rig.keys.then([&] {
    EXPECT_EQ(rig.screen.cell(10, 17).ch, 0xC9);
    EXPECT_EQ(rig.screen.cell(10, 63).ch, 0xBB);
    EXPECT_EQ(rig.row(11).substr(17, 41), " Log file name (enter=none) ? session.log");
  });
  rig.press("\r");
  EXPECT_TRUE(rig.term->display().logging());
  EXPECT_EQ(rig.modem.takeSent(), "");
  receive("Hi\tthere\r\n");
  rig.alt(keys::kAltM);
  EXPECT_EQ(rig.row(7).substr(13, 10), " Log: On  ");
  rig.press("\x1b");
  rig.alt(keys::kAltL);
  // With a log running, the same key asks whether to stop it instead of asking for a name.
  EXPECT_EQ(rig.term->window(), Window::LogPrompt);
  EXPECT_EQ(rig.screen.cell(10, 24).ch, 0xC9);
  EXPECT_EQ(rig.row(11).substr(24, 22), " Stop Logging (Y/N) ? ");
  rig.press("x");  // other keys are ignored
  EXPECT_EQ(rig.term->window(), Window::LogPrompt);
  rig.press("y");
  EXPECT_EQ(rig.term->window(), Window::Terminal);
  EXPECT_FALSE(rig.term->display().logging());
  // The file is read once the log has been stopped. The tab was written as blanks, as it looks on
  // the screen.
  EXPECT_EQ(rig.dir.read("session.log"), "Hi     there\r\n");
}

TEST_F(ZelinkTerminalTest, LogPromptFromTheMiscMenuRedrawsTheMenu) {
  start();
  rig.alt(keys::kAltM);
  // Four steps down from the first item reach the log item on row 7. The first Enter in the next
  // string chooses it, and the rest answers the prompt.
  for (int i = 0; i < 4; ++i) rig.pressExtended(keys::kDown);
  rig.press("\ra.log\r");
  EXPECT_EQ(rig.term->window(), Window::Menu);
  EXPECT_EQ(rig.row(7).substr(13, 10), " Log: On  ");
  // The menu keeps its selection while the prompt is open, so Enter alone chooses the log item
  // again.
  rig.press("\r");
  EXPECT_EQ(rig.term->window(), Window::LogPrompt);
  rig.press("n");
  EXPECT_EQ(rig.term->window(), Window::Menu);
  EXPECT_TRUE(rig.term->display().logging());
  rig.press("\ry");
  EXPECT_EQ(rig.row(7).substr(13, 10), " Log: Off ");
}

TEST_F(ZelinkTerminalTest, ScreenCaptureWritesTheTerminalArea) {
  start();
  // Row 23 of the terminal area is its last, screen row 24.
  receive("Line one   \r\n\r\n   indented\x1b[23;1HLast");
  rig.alt(keys::kAltM);  // the capture shows the terminal, not the menu over it
  rig.keys.pushExtended(keys::kAltA);
  rig.keys.then([&] { EXPECT_EQ(rig.row(11).substr(14, 34), " Capture file name (enter=none) ? "); });
  rig.press("cap.txt\r");
  // Blanks at the end of a row are dropped, but an empty row is written as one blank. The 3 rows
  // here, 19 empty ones and the last make the 23 rows of the window.
  std::string expected = "Line one\r\n \r\n   indented\r\n";
  for (int i = 0; i < 19; ++i) expected += " \r\n";
  expected += "Last\r\n";
  EXPECT_EQ(rig.dir.read("cap.txt"), expected);
}

TEST_F(ZelinkTerminalTest, ContextHelpShowsTheTopicOfTheLastMenuCode) {
  start();
  rig.alt(keys::kAltC);  // no topic yet: the help-less box
  EXPECT_EQ(rig.term->window(), Window::ContextHelp);
  EXPECT_EQ(rig.screen.cell(10, 19).ch, 0xC9);
  EXPECT_EQ(rig.row(11).substr(19, 35), " No Help is available at this time.");
  rig.press("z");
  EXPECT_EQ(rig.term->window(), Window::Terminal);

  // A line with a colon and a number starts a topic, and the next such line ends it. The entry
  // line and topics 2 and 6 around topic 5 must not show up in the box.
  std::string file = "3 Third\r\n:2\r\nnot this\r\n:5\r\n";
  for (int i = 1; i <= 20; ++i) file += "help line " + std::to_string(i) + "\r\n";
  file += ":6\r\nnext topic\r\n";
  rig.dir.write("Zelink.HLP", file);
  // Packet H makes 5 the current topic, which ALT-C then looks up in the file.
  receive("\x01H\x05");
  rig.alt(keys::kAltC);
  EXPECT_EQ(rig.screen.cell(3, 13).ch, 0xC9);
  EXPECT_EQ(rig.screen.cell(21, 65).ch, 0xBC);
  EXPECT_EQ(rig.row(4).substr(13, 12), "help line 1 ");
  // Rows 4 to 18 hold 15 lines, so the 20 lines make two pages: 1 to 15 and 16 to 20. The rows
  // left over on the second page are blanked.
  EXPECT_EQ(rig.row(18).substr(13, 12), "help line 15");
  EXPECT_EQ(rig.screen.cell(19, 14).ch, 196);
  EXPECT_EQ(rig.row(20).substr(13, 15), "ESC  PGUP PGDN ");
  rig.pressExtended(keys::kPgDn);
  EXPECT_EQ(rig.row(4).substr(13, 12), "help line 16");
  EXPECT_EQ(rig.row(8).substr(13, 12), "help line 20");
  EXPECT_EQ(rig.row(9).substr(13, 12), "            ");
  rig.pressExtended(keys::kPgDn);  // nothing more
  EXPECT_EQ(rig.row(4).substr(13, 12), "help line 16");
  rig.pressExtended(keys::kPgUp);
  EXPECT_EQ(rig.row(4).substr(13, 12), "help line 1 ");
  rig.press("\x1b");
  EXPECT_EQ(rig.term->window(), Window::Terminal);
}

TEST_F(ZelinkTerminalTest, HelpIndexWithSevenEntriesHasThreeRows) {
  start();
  // The entries are out of order and mixed with lines that must be skipped: number 0, no number,
  // no blank, and no number before a trailing blank. Seven entries remain, sorted by number.
  rig.dir.write("Zelink.HLP",
                "7 Gee\r\n1 Ay\r\n2 Bee\r\n0 Zero\r\nx Junk\r\nnoblank\r\ntrailing \r\n3 Cee\r\n4 Dee\r\n5 Ee\r\n6 "
                "Eff\r\n:1\r\nAbout Ay\r\n:7\r\nAbout Gee\r\n");
  rig.alt(keys::kAltG);
  rig.pressExtended(keys::kDown);
  rig.press("\r");
  EXPECT_EQ(rig.term->window(), Window::HelpIndex);
  EXPECT_EQ(rig.screen.cell(2, 1).ch, 0xC9);
  // Seven entries in three columns need three rows, filled downwards: 1 to 3, 4 to 6, then 7
  // alone.
  EXPECT_EQ(rig.screen.cell(6, 80).ch, 0xBC);  // three rows inside the frame
  EXPECT_EQ(rig.row(3).substr(1, 3), "Ay ");
  EXPECT_EQ(rig.row(4).substr(1, 4), "Bee ");
  EXPECT_EQ(rig.row(5).substr(1, 4), "Cee ");
  EXPECT_EQ(rig.row(3).substr(28, 4), "Dee ");
  EXPECT_EQ(rig.row(5).substr(28, 4), "Eff ");
  EXPECT_EQ(rig.row(3).substr(54, 4), "Gee ");
  EXPECT_EQ(rig.attrAt(3, 2), 0x07);
  rig.pressExtended(keys::kRight);
  rig.pressExtended(keys::kRight);
  // Right moves by one column of three entries, from Ay over Dee to Gee.
  EXPECT_EQ(rig.attrAt(3, 55), 0x07);
  rig.press("\r");
  EXPECT_EQ(rig.term->window(), Window::ContextHelp);
  EXPECT_EQ(rig.row(4).substr(13, 9), "About Gee");
  rig.press("\x1b");
  // A topic opened from the index returns to the index with its selection kept, not to the menu.
  EXPECT_EQ(rig.term->window(), Window::HelpIndex);
  rig.pressExtended(keys::kUp);  // from Gee, the last entry, back to Eff
  EXPECT_EQ(rig.attrAt(5, 29), 0x07);
  rig.press("\x1b");
  EXPECT_EQ(rig.term->window(), Window::Menu);
}

TEST_F(ZelinkTerminalTest, TheDirectoryFromTheDialerMenuHandsTheTerminalStraightBack) {
  start();
  receive("terminal text");
  rig.alt(keys::kAltI);
  rig.pressExtended(keys::kRight);
  rig.pressExtended(keys::kRight);
  EXPECT_EQ(rig.row(1).substr(25, 6), "Dialer");
  EXPECT_EQ(rig.attrAt(1, 26), 0x07);
  EXPECT_EQ(rig.row(2).substr(0, 13), "terminal text");  // a menu without items has no frame
  rig.press("\r");
  EXPECT_EQ(rig.term->window(), Window::Directory);
  // The menu and the directory each hold the display back. Leaving the directory has to release
  // both holds, or text from the line would go on being held with the terminal in front.
  EXPECT_EQ(rig.term->display().holdDepth(), 2);
  rig.press("q");
  EXPECT_EQ(rig.term->window(), Window::Terminal);
  EXPECT_EQ(rig.term->display().holdDepth(), 0);
  EXPECT_EQ(rig.row(1), padded(kBar));
  // From the terminal, ALT-D.
  rig.alt(keys::kAltD);
  EXPECT_EQ(rig.term->window(), Window::Directory);
  EXPECT_EQ(rig.row(4).substr(31, 17), "Dialing Directory");
  rig.press("\x1b");
  EXPECT_EQ(rig.term->window(), Window::Terminal);
}

TEST_F(ZelinkTerminalTest, DiallingAnEntrySetsTheLineToItsSpeed) {
  start("Zelink\nBAUD 19200\n");
  // The scripted modem gives this answer to the first ATDT command and raises its carrier because
  // it begins with CONNECT.
  rig.modem.answers = {"CONNECT 2400"};
  rig.keys.pushExtended(keys::kAltD);
  // Dialling reads its keys before it hands back to the main loop, so the whole sequence is queued
  // at once.
  rig.press("1\rx");  // entry 1, Enter, and a key for the beeps
  EXPECT_EQ(rig.modem.dials, (std::vector<std::string>{"localhost:23"}));
  EXPECT_EQ(rig.term->dialSelection().name, "The Copper Kettle bbs");
  // The entry's 2400 replaces the 19200 from the control file, in the terminal and at the serial
  // port.
  EXPECT_EQ(rig.term->baud(), 2400);
  EXPECT_EQ(rig.serial.speeds.back(), 2400);
  EXPECT_EQ(rig.term->window(), Window::Terminal);
  EXPECT_NE(status().find(bars("|  2400,N,8,1 |  ONLINE |")), std::string::npos) << status();
  // What the modem says after CONNECT is the terminal's.
  rig.settle();
  EXPECT_EQ(rig.row(2).substr(0, 6), " 2400 ");
}

TEST_F(ZelinkTerminalTest, XmodemKeysAskForAFileName) {
  start();
  rig.modem.online = true;
  rig.settle();
  rig.keys.pushExtended(keys::kPgUp);
  rig.keys.then([&] {
    EXPECT_EQ(rig.screen.cell(10, 9).ch, 0xC9);
    EXPECT_EQ(rig.screen.cell(13, 71).ch, 0xBC);
    EXPECT_EQ(rig.row(11).substr(9, 15), " Xmodem upload.");
    EXPECT_EQ(rig.row(12).substr(9, 12), " Filename > ");
    EXPECT_EQ(rig.attrAt(11, 10), 0x70);
  });
  rig.press("\r");  // an empty answer does nothing
  EXPECT_EQ(rig.modem.takeSent(), "");
  // The box is gone and the row under it is put back.
  EXPECT_EQ(rig.row(11), padded(""));

  // A download goes to the terminal's own directory only.
  rig.keys.pushExtended(keys::kPgDn);
  // A name with a directory part is refused before anything is sent, so the other side sees no
  // start of a transfer.
  rig.press("../escape.bin\r");
  EXPECT_EQ(rig.modem.takeSent(), "");
  // A bare name starts the transfer (asking for CRC); a local key stops it.
  rig.keys.pushExtended(keys::kPgDn);
  // ESC is queued behind the name, so the transfer finds it waiting as soon as it has begun.
  rig.press("file.bin\r\x1b");
  const std::string sent = rig.modem.takeSent();
  EXPECT_EQ(sent.substr(0, 1), "C");
  // 0x18 (CAN) sent twice in a row tells the sender that the transfer is cancelled.
  EXPECT_NE(sent.find("\x18\x18"), std::string::npos);
  // The file is created at the start of the download and is still there after the cancel, though
  // no block arrived.
  EXPECT_TRUE(rig.dir.exists("file.bin"));
}

}  // namespace
}  // namespace vx
