// The door's end of the link against a scripted line: every packet is checked against
// bytes written out here, and the terminal's answers are queued before the door asks.
#include <gtest/gtest.h>

#include <string>

#include "platform/TextScreen.h"
#include "platform/posix/PosixFileLocator.h"
#include "terminal/DoorLink.h"
#include "tests/support/Fakes.h"
#include "tests/support/Pty.h"

namespace vx {
namespace {

using std::string_literals::operator""s;

// The terminal's one-byte answers, kept as strings so that a test can join them into a queue in
// the order the door will read them.
const std::string kAck = "\x06", kNak = "\x15", kCan = "\x18";

class DoorLinkTest : public ::testing::Test {
 protected:
  DoorLinkTest() {
    state.statusTitle = "Vextrion";
    state.baudRate = 19200;
    // The call starts at 10:00:00, which TimePacket expects to find again in its bytes.
    state.startTime = {2026, 12, 22, 2, 10, 0, 0, 0};
  }

  // Switches the link on against a terminal of the given version and option byte.
  void activate(int version = 22, int options = 1) {
    // The answers must be queued in the order of the door's questions: the identity screen, the
    // version twice, then the options twice.
    line.inject(kAck);  // screen 255
    line.inject(std::string(2, static_cast<char>(version)));
    // The option byte is queued only for versions above 20; a door that gets version 0 does not
    // ask for it.
    if (version > 20) line.inject(std::string(2, static_cast<char>(options)));
    link.linkOn();
    // Drops the handshake, so that a test sees only the packets it causes itself.
    line.takeSent();
  }
  void screenOf(int n, const std::string& bytes) {
    link.beginScreen(n);
    // A true result means the link has taken the byte into the block; on false the caller has to
    // send it.
    for (char c : bytes) ASSERT_TRUE(link.captureOutput(static_cast<uint8_t>(c)));
  }

  test::TempDir dir;
  DoorState state;
  test::FakeLine line;
  LineChannel channel{line};
  test::FakeClock clock;
  test::FakeWaiter waiter{clock};
  TextScreen screen;
  test::FakeKeys keys;
  PosixFileLocator files{dir.path()};
  // Built from the members above, so it must stay declared after them. The link is still off until
  // linkOn().
  DoorLink link{{state, channel, clock, waiter, screen, keys, files, dir.path()}};
};

TEST_F(DoorLinkTest, LinkOnSendsTheIdentityAndAsksVersionAndOptionsTwice) {
  line.inject(kAck + "\x16\x16" + "\x01\x01");
  link.linkOn();
  // Screen 255 carries its number twice, then the length as low byte twice and high byte twice (8
  // for the title), the text and a closing \x04. Version and options are each asked twice, and two
  // equal answers are accepted.
  EXPECT_EQ(line.takeSent(), "\x01S\xFF\xFF\x08\x08\x00\x00Vextrion\x04"s
                             "\x01V\x01V"
                             "\x01I\x01I"s);
  EXPECT_TRUE(link.active());
  EXPECT_EQ(link.terminalVersion(), 22);
  EXPECT_EQ(link.terminalOptions(), 1);
  EXPECT_FALSE(link.lineTableSent());  // no line table in the game directory
}

TEST_F(DoorLinkTest, VersionAnswersThatDisagreeAreAskedAgain) {
  // The first pair reads 22 and 21, so the question is put twice more, making four V requests. The
  // option pair agrees on 0 and is accepted at once.
  line.inject(kAck + "\x16\x15" + "\x16\x16" + "\x00\x00"s);
  link.linkOn();
  EXPECT_EQ(line.takeSent(), "\x01S\xFF\xFF\x08\x08\x00\x00Vextrion\x04"s "\x01V\x01V\x01V\x01V\x01I\x01I"s);
  EXPECT_EQ(link.terminalVersion(), 22);
}

TEST_F(DoorLinkTest, ASilentTerminalEndsWithVersionZeroWithinTheWaits) {
  link.linkOn();
  // Screen 255 tried three times, V asked twice (two silent answers agree on 0).
  EXPECT_EQ(line.takeSent(), "\x01S\xFF\xFF\x08\x08\x00\x00Vextrion\x04"s "\x01S\xFF\xFF\x08\x08\x00\x00Vextrion\x04"s
                             "\x01S\xFF\xFF\x08\x08\x00\x00Vextrion\x04"s "\x01V\x01V"s);
  EXPECT_EQ(link.terminalVersion(), 0);
  // Three tries of the identity screen and two version questions make 25,000 ms on the fake clock.
  EXPECT_EQ(clock.monotonicMs(), 5 * 5000);  // five waits of 5 s at 19200 bit/s
  // Packets that need a version are not sent.
  link.pushMenu(3);
  // With version 0 even the switch-off sends nothing, although the link still has to end up
  // inactive.
  link.linkOff();
  EXPECT_EQ(line.takeSent(), "");
  EXPECT_FALSE(link.active());
}

TEST_F(DoorLinkTest, LocalModeNeverSwitchesTheLinkOn) {
  state.localMode = true;
  link.linkOn();
  EXPECT_FALSE(link.active());
  EXPECT_EQ(line.takeSent(), "");
}

TEST_F(DoorLinkTest, HelpFileOfferedByItsRoundedSize) {
  dir.write("VEXTRION.HLP", std::string(1000, 'h'));  // found whatever its case
  line.inject(kAck + "\x16\x16" + "\x01\x01" + kAck);
  link.linkOn();
  const std::string sent = line.takeSent();
  // The size is rounded up to whole 128-byte blocks: 1000 becomes 1024, sent low byte first as 00
  // 04 00 00. The check byte is the low byte of the sum of everything before it, \x01 included:
  // 0x4B7 gives B7.
  EXPECT_NE(sent.find("\x01" "AVextrion.HLP\x00\x04\x00\x00\xB7\x04"s), std::string::npos);
  EXPECT_EQ(sent.find("\x01X"), std::string::npos);  // the terminal has it
}

TEST_F(DoorLinkTest, LineTableSentByXmodemWhenTheTerminalLacksIt) {
  dir.write("Vextrion.DEF", "header\r\nline one\r\n");  // 18 bytes: one block
  line.inject(kAck + "\x16\x16" + "\x01\x01");
  // A NAK to the offer means the terminal lacks the file, which makes the door announce an Xmodem
  // transfer with X.
  line.inject(kNak);           // A: not there
  line.inject(kAck);           // X accepted
  line.inject("C" + kAck);     // CRC start, block 1 acknowledged
  // The refused EOT has to be repeated, hence the two \x04 bytes at the end of the transfer.
  line.inject(kNak + kAck);    // EOT: once refused, then acknowledged
  link.linkOn();
  const std::string sent = line.takeSent();
  const std::string offer = "\x01" "AVextrion.DEF\x80\x00\x00\x00\x1E\x04"s;
  const std::string xmodem = "\x01XSVextrion.DEF\x08\x04"s;
  const size_t a = sent.find(offer), x = sent.find(xmodem);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(x, std::string::npos);
  EXPECT_LT(a, x);
  const std::string block = sent.substr(x + xmodem.size());
  // The block starts with its number and the complement, 01 and FE. Header and data fill offsets 0
  // to 130, the CRC 131 and 132, and the EOTs start at 133.
  ASSERT_EQ(block.size(), 3u + 128 + 2 + 2);  // block, CRC, then EOT twice
  EXPECT_EQ(block.substr(0, 3), "\x01\x01\xFE");
  EXPECT_EQ(block.substr(3, 18), "header\r\nline one\r\n");
  // The 18 bytes of the file leave 110 to fill up with \x1A.
  EXPECT_EQ(block.substr(21, 110), std::string(110, '\x1A'));
  EXPECT_EQ(block.substr(133), "\x04\x04");
  EXPECT_TRUE(link.lineTableSent());
}

TEST_F(DoorLinkTest, AFileOfferRefusedThreeTimesIsNotSent) {
  dir.write("Vextrion.DEF", "x");
  // CAN is neither yes nor no, so the offer is repeated. After the third one the door gives up and
  // starts no transfer.
  line.inject(kAck + "\x16\x16" + "\x01\x01" + kCan + kCan + kCan);
  link.linkOn();
  const std::string sent = line.takeSent();
  const std::string offer = "\x01" "AVextrion.DEF\x80\x00\x00\x00\x1E\x04"s;
  size_t count = 0;
  for (size_t at = sent.find(offer); at != std::string::npos; at = sent.find(offer, at + 1)) ++count;
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(sent.find("\x01X"), std::string::npos);
  EXPECT_FALSE(link.lineTableSent());
  EXPECT_EQ(link.pushBack(), "");  // the terminal's complaints are no keys
}

TEST_F(DoorLinkTest, CachedScreenCostsTestAndDisplay) {
  activate();
  screenOf(5, "Sector 42\r\n");
  // The first ACK says that the terminal holds this content, the second confirms the display
  // command.
  line.inject(kAck + kAck);
  link.endScreen();
  // T carries the screen number twice and two check bytes that depend on the text: screen 7 with
  // the same text gets the same pair, while Sector 43 gets another.
  EXPECT_EQ(line.takeSent(), "\x01T\x05\x05\x98\xB5\x00\x00\x04" "\x01" "D\x05\x05\x04"s);
  EXPECT_FALSE(link.recording());
}

TEST_F(DoorLinkTest, UnknownScreenIsSentWholeWithZ) {
  activate();
  screenOf(5, "Sector 43\r\n");
  // The NAK to T makes the door skip D and send the text itself, which the ACK then confirms.
  line.inject(kNak + kAck);
  link.endScreen();
  // The text has 11 bytes, so the length reads 0B 0B 00 00: low byte twice, high byte twice.
  EXPECT_EQ(line.takeSent(), "\x01T\x05\x05\xC9\x75\x00\x00\x04"
                             "\x01Z\x05\x05\x0B\x0B\x00\x00Sector 43\r\n\x04"s);
}

TEST_F(DoorLinkTest, NakToDisplaySendsTheWholeBlock) {
  activate();
  screenOf(7, "Sector 42\r\n");
  // The terminal claims to have the screen but then fails to show it, so the door falls back to Z
  // and still gets the text across.
  line.inject(kAck + kNak + kAck);
  link.endScreen();
  EXPECT_EQ(line.takeSent(), "\x01T\x07\x07\x98\xB5\x00\x00\x04" "\x01" "D\x07\x07\x04"
                             "\x01Z\x07\x07\x0B\x0B\x00\x00Sector 42\r\n\x04"s);
}

TEST_F(DoorLinkTest, WithoutTheLinkABlockArrivesUnchangedAtItsEnd) {
  // Recording works with the link off too, so the text is held back until the block ends.
  screenOf(9, "\x1b[0;37mHello\r\n");
  EXPECT_EQ(line.takeSent(), "");
  link.endScreen();
  EXPECT_EQ(line.takeSent(), "\x1b[0;37mHello\r\n");
  // An empty block, or no block at all, sends nothing.
  link.beginScreen(9);
  // Ending an empty block and ending one that is not open both have to be harmless, so callers
  // need not keep track.
  link.endScreen();
  link.endScreen();
  EXPECT_EQ(line.takeSent(), "");
}

TEST_F(DoorLinkTest, ABlockBeyond4096BytesGoesOutAsPlainText) {
  activate();
  screenOf(3, std::string(4096, 'a'));
  // Byte 4097 does not fit. The link first sends the 4096 it holds, so the byte the caller now
  // sends itself still lands in the right order.
  EXPECT_FALSE(link.captureOutput('b'));  // the console sends this one itself
  EXPECT_EQ(line.takeSent(), std::string(4096, 'a'));
  EXPECT_FALSE(link.recording());
  // The block was closed by the overflow, so ending it must not send the text a second time.
  link.endScreen();
  EXPECT_EQ(line.takeSent(), "");
}

TEST_F(DoorLinkTest, ScreenNumbersOutsideTheGamesRangeAreNotRecorded) {
  // 254 and 255 are taken by the link itself, for the universe size and the game's identity. 253
  // is the highest number a screen may use.
  for (int n : {0, 254, 255, 300, -1}) {
    link.beginScreen(n);
    EXPECT_FALSE(link.recording()) << n;
  }
  link.beginScreen(253);
  EXPECT_TRUE(link.recording());
}

TEST_F(DoorLinkTest, ANewBlockFinishesTheOpenOne) {
  screenOf(3, "first");
  // Starting block 4 first sends what block 3 holds; otherwise its text would be lost or mixed
  // with the new one.
  link.beginScreen(4);
  EXPECT_EQ(line.takeSent(), "first");
  EXPECT_TRUE(link.recording());
}

TEST_F(DoorLinkTest, KeysTypedWhileTheDoorWaitsComeBackInOrder) {
  activate();
  screenOf(5, "Sector 42\r\n");
  // Keys arrive before and between the two answers. The door has to pick out the ACKs and keep the
  // other bytes in order.
  line.inject("ab" + kAck + "c" + kAck);
  link.endScreen();
  ASSERT_TRUE(link.keyWaiting());
  EXPECT_EQ(link.takeKey(), 'a');
  EXPECT_EQ(link.takeKey(), 'b');
  EXPECT_EQ(link.takeKey(), 'c');
  EXPECT_FALSE(link.keyWaiting());
  // An empty key store answers -1, which no real key can be.
  EXPECT_EQ(link.takeKey(), -1);
}

TEST_F(DoorLinkTest, NumberedLinesBecomeCodesOnlyWithTheTableAndTheOption) {
  activate();
  EXPECT_FALSE(link.sendLineCode(7, false));  // no line table sent
  dir.write("Vextrion.DEF", "x");
  // Switching on again repeats the handshake and now offers the new file. The last ACK says the
  // terminal already has it, which counts as sent.
  line.inject(kAck + "\x16\x16" + "\x01\x01" + kAck);
  link.linkOn();
  line.takeSent();
  ASSERT_TRUE(link.lineTableSent());
  EXPECT_TRUE(link.sendLineCode(7, false));
  EXPECT_TRUE(link.sendLineCode(7, true));
  EXPECT_TRUE(link.sendLineCode(200, false));
  EXPECT_EQ(line.takeSent(), "\x01W\x07\x5F\x04" "\x01L\x07\x54\x04" "\x01W\xC8\x20\x04"s);
  // One byte carries the number: lines above 255 (and line 0) stay text.
  EXPECT_FALSE(link.sendLineCode(256, false));
  EXPECT_FALSE(link.sendLineCode(300, true));
  EXPECT_FALSE(link.sendLineCode(0, false));
  // Inside a screen block the line is recorded as text.
  link.beginScreen(2);
  EXPECT_FALSE(link.sendLineCode(7, false));
  EXPECT_EQ(line.takeSent(), "");
}

TEST_F(DoorLinkTest, NoLineCodesWithoutTheTerminalsOption) {
  dir.write("Vextrion.DEF", "x");
  // The terminal has the table but reports options 0, so the lines must still go out as text.
  line.inject(kAck + "\x16\x16" + "\x00\x00"s + kAck);
  link.linkOn();
  line.takeSent();
  EXPECT_TRUE(link.lineTableSent());
  EXPECT_FALSE(link.sendLineCode(7, false));
}

TEST_F(DoorLinkTest, MenuCodesNestAndUnwind) {
  activate();
  link.pushMenu(14);
  link.pushMenu(15);
  link.popMenu();
  link.popMenu();
  link.popMenu();
  // Each pop announces the code that applies again: 14 after 15, then 0. A pop with nothing left
  // repeats 0 and does not underflow.
  EXPECT_EQ(line.takeSent(), "\x01H\x0E\x01H\x0F\x01H\x0E\x01H\x00\x01H\x00"s);
}

TEST_F(DoorLinkTest, MenuCodesDeeperThanTenStopAtTheStacksDepth) {
  activate();
  for (int code = 1; code <= 12; ++code) link.pushMenu(static_cast<uint8_t>(code));
  // Each push saves the code it replaces. The codes 0 to 9 fill the ten places, so pushes 11 and
  // 12 change just the current code, and the first pop goes from 12 straight back to 9.
  EXPECT_EQ(link.menuDepth(), 10);
  EXPECT_EQ(link.menuCode(), 12);
  line.takeSent();
  std::string expected;
  for (int code = 9; code >= 0; --code) {
    link.popMenu();
    expected += "\x01H"s + static_cast<char>(code);
  }
  link.popMenu();
  expected += "\x01H\x00"s;
  EXPECT_EQ(line.takeSent(), expected);
  EXPECT_EQ(link.menuDepth(), 0);
}

TEST_F(DoorLinkTest, TimePacket) {
  activate();
  state.minutesAllowed = 60;
  state.timeCredit = 0x0102;
  clock.advanceMs(5 * 60 * 1000 + 30 * 1000);
  link.sendTime();
  // After the 60 minutes allowed comes the current time, 10:05:30 as 0A 05 1E, and then the credit
  // with its high byte first, 01 02.
  EXPECT_EQ(line.takeSent(), "\x01U\x0A\x00\x00\x3C\x0A\x05\x1E\x01\x02\x04"s);
}

TEST_F(DoorLinkTest, MessageTriedThreeTimesWithoutAnswer) {
  activate();
  link.sendMessage(2, "Hello");
  const std::string packet = "\x01M\x02\x02\x05\x05\x00\x00Hello\x04"s;
  // Without an answer the same packet goes out three times; a single ACK ends the tries after the
  // first.
  EXPECT_EQ(line.takeSent(), packet + packet + packet);
  line.inject(kAck);
  link.sendMessage(2, "Hello");
  EXPECT_EQ(line.takeSent(), packet);
}

TEST_F(DoorLinkTest, UniverseSizeAsScreen254) {
  activate();
  line.inject(kAck);
  link.sendUniverseSize(2000);
  // 2000 is 07D0 and travels high byte first, unlike the length in front of it, whose low byte
  // comes first.
  EXPECT_EQ(line.takeSent(), "\x01S\xFE\xFE\x02\x02\x00\x00\x07\xD0\x04"s);
}

TEST_F(DoorLinkTest, SwitchingOffSendsOffTwiceTenMillisecondsApart) {
  activate();
  const int64_t before = clock.monotonicMs();
  link.linkOff();
  EXPECT_EQ(line.takeSent(), "\x01OFF\x01OFF");
  EXPECT_EQ(clock.monotonicMs() - before, 10);
  EXPECT_FALSE(link.active());
  link.linkOff();
  EXPECT_EQ(line.takeSent(), "");
}

TEST_F(DoorLinkTest, RemoteMenuExchange) {
  activate();
  const RemoteMenuBlock block = preferencesMenu(true, false, true, false);
  // One ACK lets the menu start, one confirms the block, and the third reports that the user has
  // finished.
  line.inject(kAck + kAck + kAck);
  EXPECT_TRUE(link.remoteMenu(block.bytes()));
  std::string expected = "\x01" "3" "\x01NN"s;
  expected.append(reinterpret_cast<const char*>(block.bytes().data()), 427);
  unsigned sum = 0;
  // The check byte covers the bytes of the menu block alone, without the \x01NN in front of them.
  for (uint8_t b : block.bytes()) sum += b;
  expected += static_cast<char>(sum & 0xFF);
  expected += '\x04';
  EXPECT_EQ(line.takeSent(), expected);
  // The local screen is back as it was.
  EXPECT_EQ(screen.rowText(12), std::string(80, ' '));

  line.inject("\x05\x05");
  EXPECT_EQ(link.menuOptions(), 5);
  EXPECT_EQ(line.takeSent(), "\x01" "2" "\x01" "2");
  // A value is read as two bytes, high byte first, and asked twice like the version: 07CF is 1999.
  line.inject("\x07\xCF\x07\xCF");
  EXPECT_EQ(link.menuValue(3), 1999);
  EXPECT_EQ(line.takeSent(), "\x01" "4\x03" "\x01" "4\x03");
}

TEST_F(DoorLinkTest, RemoteMenuRefusedWhileTheTerminalHasAWindowOpen) {
  activate();
  // The refusal comes before the block is sent, so just the request itself is on the line.
  line.inject(kNak);
  EXPECT_FALSE(link.remoteMenu(preferencesMenu(false, false, false, false).bytes()));
  EXPECT_EQ(line.takeSent(), "\x01" "3");
}

TEST_F(DoorLinkTest, RemoteMenuNeedsVersion22AndNoTypeAhead) {
  activate(21, 1);
  EXPECT_FALSE(link.remoteMenu(preferencesMenu(false, false, false, false).bytes()));
  activate(22, 1);
  // Commands typed ahead are pending, so the menu is refused without asking the terminal.
  state.typeAhead = "M 5";
  EXPECT_FALSE(link.remoteMenu(preferencesMenu(false, false, false, false).bytes()));
  EXPECT_EQ(line.takeSent(), "");
}

TEST_F(DoorLinkTest, RemoteMenuShowsTheLocalNoticeWhileItWaits) {
  bool seen = false;
  // Look at the local screen while the door waits for the second ACK.
  struct Peek : Waiter {
    Peek(test::FakeClock& c, TextScreen& s, bool& seen) : clock(c), screen(s), seen(seen) {}
    void idle(int ms) override {
      // Once seen, it stays true, because the notice is taken away before the test looks. The text
      // is 32 characters long, so centring it in 80 columns puts it at offset 24.
      seen = seen || screen.rowText(12).find(" Zelink remote menu in progress ") == 24;
      clock.advanceMs(ms);
    }
    test::FakeClock& clock;
    TextScreen& screen;
    bool& seen;
  } peek(clock, screen, seen);
  // A second link on the same line, with the peeking waiter in place of the usual one; it needs
  // its own handshake.
  DoorLink watched({state, channel, clock, peek, screen, keys, files, dir.path()});
  line.inject(kAck + "\x16\x16\x01\x01");
  watched.linkOn();
  line.takeSent();
  line.inject(kAck + kAck);  // the terminal never reports the end
  const int64_t before = clock.monotonicMs();
  EXPECT_FALSE(watched.remoteMenu(preferencesMenu(false, false, false, false).bytes()));
  EXPECT_TRUE(seen);
  EXPECT_EQ(clock.monotonicMs() - before, 12 * 5000);  // twelve waits, then the text menu
  EXPECT_EQ(screen.rowText(12), std::string(80, ' '));
}

TEST_F(DoorLinkTest, LostCarrierEndsEveryWaitAtOnce) {
  activate();
  screenOf(5, "Sector 42\r\n");
  line.carrierOn = false;
  const int64_t before = clock.monotonicMs();
  // No answer can come without a carrier, so neither the screen nor the message may cost any time
  // on the clock.
  link.endScreen();
  link.sendMessage(1, "x");
  EXPECT_EQ(clock.monotonicMs(), before);
}

TEST_F(DoorLinkTest, LineRecordFileHolds301RecordsOf81Bytes) {
  link.recordLines();
  ASSERT_TRUE(link.lineRecording());
  link.recordLine(5, "Hello");
  // Cut to 80 characters so that it cannot run into the next record; its length byte then reads
  // 0x50.
  link.recordLine(300, std::string(90, 'x'));
  // The valid numbers are 0 to 300. Writing 301 would lengthen the file and -1 would land before
  // its start, so both are ignored.
  link.recordLine(301, "beyond");
  link.recordLine(-1, "before");
  link.closeLineRecord();
  const std::string file = dir.read("Vextrion.ONL");
  ASSERT_EQ(file.size(), 301u * 81);
  // A length byte, 5 characters and 75 zeros make 81 bytes, so record n starts at n * 81.
  EXPECT_EQ(file.substr(5 * 81, 81), "\x05Hello"s + std::string(75, '\0'));
  EXPECT_EQ(file.substr(300 * 81, 81), "\x50"s + std::string(80, 'x'));
  EXPECT_EQ(file.substr(0, 81), std::string(81, '\0'));

  // Opened again, the records stay.
  DoorLink again({state, channel, clock, waiter, screen, keys, files, dir.path()});
  again.recordLines();
  again.recordLine(6, "Six");
  again.closeLineRecord();
  const std::string after = dir.read("Vextrion.ONL");
  ASSERT_EQ(after.size(), 301u * 81);
  EXPECT_EQ(after.substr(5 * 81, 6), "\x05Hello");
  EXPECT_EQ(after.substr(6 * 81, 4), "\x03Six");
}

}  // namespace
}  // namespace vx
