// The door (its real console with the link attached) and the terminal end against each
// other in one thread: the wire between them holds what one end sent until the other
// reads it, and whenever the door waits, the terminal handles what has arrived.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "door/DoorConsole.h"
#include "platform/ExitStack.h"
#include "platform/Shell.h"
#include "platform/TextScreen.h"
#include "platform/posix/PosixFileLocator.h"
#include "terminal/ConsoleLink.h"
#include "terminal/TerminalLink.h"
#include "tests/support/FakeSerial.h"
#include "tests/support/Fakes.h"
#include "tests/support/Pty.h"
#include "tests/terminal/LinkTestSupport.h"

namespace vx {
namespace {

using std::string_literals::operator""s;

// The two directions are separate queues. doorSent is a log that reading does not empty, so tests
// clear it before the step they measure.
struct Wire {
  std::deque<uint8_t> toTerminal, toDoor;
  bool carrier = true;
  std::string doorSent;  // every byte the door put on the wire
};

class WireEnd : public Line {
 public:
  WireEnd(Wire& wire, bool door) : wire_(wire), door_(door) {}
  int receive() override {
    // Each end reads from the queue that the other one fills; the door flag alone decides which is
    // which.
    auto& in = door_ ? wire_.toDoor : wire_.toTerminal;
    if (in.empty()) return -1;
    const int b = in.front();
    in.pop_front();
    return b;
  }
  bool byteWaiting() override { return !(door_ ? wire_.toDoor : wire_.toTerminal).empty(); }
  void send(const uint8_t* bytes, size_t count) override {
    // Without a carrier the bytes vanish, and they are not logged either.
    if (!wire_.carrier) return;
    auto& out = door_ ? wire_.toTerminal : wire_.toDoor;
    out.insert(out.end(), bytes, bytes + count);
    if (door_) wire_.doorSent.append(reinterpret_cast<const char*>(bytes), count);
  }
  using Line::send;
  void flush() override {}
  bool carrier() override { return wire_.carrier; }
  void drain() override {}
  void purgeInput() override { (door_ ? wire_.toDoor : wire_.toTerminal).clear(); }
  void purgeOutput() override {}

 private:
  Wire& wire_;
  bool door_;
};

// The door's idling: the terminal gets its turn; time passes only when it has nothing.
class PumpWaiter : public Waiter {
 public:
  PumpWaiter(test::FakeClock& clock, Wire& wire) : clock_(clock), wire_(wire) {}
  void idle(int ms) override {
    // Typed keys go on the wire before the terminal gets its turn, so they reach the door ahead of
    // the answer it is waiting for.
    if (!typing.empty()) {
      for (char c : typing) wire_.toDoor.push_back(static_cast<uint8_t>(c));
      typing.clear();
    }
    if (terminal && !wire_.toTerminal.empty()) {
      // Returns without moving the clock, so the door can look for the answer before its wait runs
      // out.
      terminal->serviceLine();
      return;
    }
    idled_ += ms;
    // Ends a test with an exception when the door has idled for over ten minutes in total; an
    // endless wait would otherwise hang the run.
    if (idled_ > 10 * 60 * 1000) throw test::IdleBudgetExceeded{};
    clock_.advanceMs(ms);
  }
  TerminalLink* terminal = nullptr;
  std::string typing;  // keys the caller types at the terminal while the door waits

 private:
  test::FakeClock& clock_;
  Wire& wire_;
  int64_t idled_ = 0;
};

// 60 lines of 11 bytes make 660, or 0x0294, which the Z packet shows as 94 94 02 02.
const std::string kScreen = [] {
  std::string s;
  for (int i = 0; i < 60; ++i) s += "Sector 42\r\n";
  return s;
}();

class LinkPairTest : public ::testing::Test {
 protected:
  LinkPairTest() {
    state.statusTitle = "Vextrion";
    state.baudRate = 19200;
    state.ansiEnabled = true;
    state.pagerOn = false;
    state.minutesAllowed = 60;  // the console ends a call whose time is up
    state.startTime = clock.now();
    console.setSerial(&serial);
    link = std::make_unique<ConsoleLink>(console, doorDir.path());
    startTerminal();
  }

  // A terminal program starting up (again) in its directory.
  void startTerminal() {
    // The assignment destroys the previous terminal, so the pump has to be pointed at the new one
    // right away. The directory stays, and with it the cached files.
    term = std::make_unique<TerminalLink>(
        TerminalLinkServices{termChannel, clock, termWaiter, termScreen, termKeys, display, termDir.path()});
    // Without this option the door would send numbered lines as text, even if the terminal has the
    // table.
    term->setOptions(1);
    pump.terminal = term.get();
  }

  // The main loop's prompt invites the terminal, which answers with the word that
  // switches the link on.
  void activate() {
    console.doorWrite("[ZELINK is off] Command: ");
    // The terminal must handle the prompt before the door reads, since its answer is the line the
    // door expects.
    term->serviceLine();
    ASSERT_EQ(console.doorReadLine(), "ZELINKON");
    door().linkOn();
    term->serviceLine();
    ASSERT_TRUE(door().active());
    ASSERT_TRUE(term->linkMode());
    // Throws away the prompt and anything else shown so far, so later checks start from an empty
    // display.
    display.takeShown();
  }

  void screenBlock(int n, const std::string& text) {
    door().beginScreen(n);
    console.doorWrite(text);
    // While this waits for answers, the pump runs the terminal. The call after it handles whatever
    // the door sent last.
    door().endScreen();
    term->serviceLine();
  }

  DoorLink& door() { return link->link(); }

  test::TempDir doorDir, termDir;
  Wire wire;
  WireEnd doorEnd{wire, true}, termEnd{wire, false};
  test::FakeClock clock;

  DoorState state;
  TextScreen doorScreen;
  test::FakeKeys doorKeys;
  test::RecordingToneSink tones;
  NoShell shell;
  PosixFileLocator doorFiles{doorDir.path()};
  ExitStack exits;
  PumpWaiter pump{clock, wire};
  // The console keeps working with the services declared above it, and the link is attached to the
  // console, so this order has to be kept.
  DoorConsole console{state, DoorServices{doorScreen, doorKeys, clock, pump, tones, shell, doorFiles, exits}};
  test::FakeSerial serial{&doorEnd};
  std::unique_ptr<ConsoleLink> link;

  LineChannel termChannel{termEnd};
  test::FakeWaiter termWaiter{clock};
  TextScreen termScreen;
  test::FakeKeys termKeys;
  test::RecordingDisplay display;
  std::unique_ptr<TerminalLink> term;
};

TEST_F(LinkPairTest, AnIdenticalScreenCostsOnlyTestAndDisplayTheSecondTime) {
  activate();
  wire.doorSent.clear();
  screenBlock(5, kScreen);
  EXPECT_EQ(wire.doorSent, "\x01T\x05\x05\x78\x68\x00\x00\x04" "\x01Z\x05\x05\x94\x94\x02\x02"s + kScreen + "\x04");
  EXPECT_EQ(display.takeShown(), kScreen);
  // The terminal stores the block under its screen number; this file is what lets it accept the T
  // packet next time.
  EXPECT_TRUE(std::filesystem::exists(termDir.file("Vextrion.5")));

  wire.doorSent.clear();
  screenBlock(5, kScreen);
  EXPECT_EQ(wire.doorSent, "\x01T\x05\x05\x78\x68\x00\x00\x04" "\x01" "D\x05\x05\x04"s);
  EXPECT_EQ(display.takeShown(), kScreen);
}

TEST_F(LinkPairTest, OneChangedByteSendsTheBlockWithZ) {
  activate();
  screenBlock(5, kScreen);
  display.takeShown();
  std::string changed = kScreen;
  // The length stays at 660, so only the check bytes can reveal the change: they go from 78 68 to
  // 5A 8D.
  changed[300] = 'X';
  wire.doorSent.clear();
  screenBlock(5, changed);
  EXPECT_EQ(wire.doorSent, "\x01T\x05\x05\x5A\x8D\x00\x00\x04" "\x01Z\x05\x05\x94\x94\x02\x02"s + changed + "\x04");
  EXPECT_EQ(display.takeShown(), changed);
}

TEST_F(LinkPairTest, TheCacheFileSurvivesARestartOfTheTerminal) {
  activate();
  screenBlock(5, kScreen);
  door().linkOff();
  term->serviceLine();
  EXPECT_FALSE(term->linkMode());

  startTerminal();  // a new call, days later
  display.takeShown();
  // The new terminal object knows nothing of the old call and must be invited again; the screen
  // comes from the file alone.
  activate();
  wire.doorSent.clear();
  screenBlock(5, kScreen);
  EXPECT_EQ(wire.doorSent, "\x01T\x05\x05\x78\x68\x00\x00\x04" "\x01" "D\x05\x05\x04"s);
  EXPECT_EQ(display.takeShown(), kScreen);
}

TEST_F(LinkPairTest, KeysTypedWhileTheDoorWaitsArriveLaterInOrder) {
  activate();
  // The keys enter the wire during the door's first wait in endScreen(). The console must later
  // return them as if they had just been typed.
  pump.typing = "m5\r";
  screenBlock(5, kScreen);
  EXPECT_EQ(console.doorGetKey(), 'm');
  EXPECT_EQ(console.doorGetKey(), '5');
  EXPECT_EQ(console.doorGetKey(), '\r');
  EXPECT_FALSE(console.doorKeyWaiting());
}

TEST_F(LinkPairTest, NumberedLinesFromTheTerminalsTableAndNothingForALineItLacks) {
  // The door's table, and the copy the terminal received earlier (whole Xmodem blocks).
  const std::string table = "Vextrion line table\r\nWelcome aboard, pilot.\r\n";
  doorDir.write("Vextrion.DEF", table);
  // The table has 45 bytes, so 83 fill bytes bring the copy to 128, the rounded size the door
  // offers.
  termDir.write("Vextrion.DEF", table + std::string(128 - table.size(), '\x1A'));
  activate();
  ASSERT_TRUE(door().lineTableSent());
  wire.doorSent.clear();
  console.doorWriteLineNumbered(1, "Welcome aboard, pilot.");
  console.doorWriteNumbered(2, "Not in the table");
  console.doorWriteNumbered(256, "Beyond one byte");
  term->serviceLine();
  EXPECT_EQ(wire.doorSent, "\x01L\x01\x4E\x04" "\x01W\x02\x5A\x04" "Beyond one byte"s);
  EXPECT_EQ(display.takeShown(), "Welcome aboard, pilot.\r\nBeyond one byte");
  // The sysop still sees every line.
  EXPECT_NE(doorScreen.text().find("Not in the table"), std::string::npos);
}

TEST_F(LinkPairTest, ColoursBecomeCodesOutsideScreenBlocks) {
  activate();
  wire.doorSent.clear();
  console.doorSetColor(3);
  door().beginScreen(8);
  console.doorSetColor(14);
  console.doorWrite("x");
  door().endScreen();
  term->serviceLine();
  EXPECT_EQ(wire.doorSent.substr(0, 3), "\x01" "F\x03");
  // Colour 14 is missing here because inside the block it became part of the recorded text.
  EXPECT_EQ(display.fores, std::vector<int>{3});
  EXPECT_EQ(display.takeShown(), "\x1b[1;33mx");  // recorded as ANSI inside the block
}

TEST_F(LinkPairTest, ThePreferenceMenuRoundTrips) {
  activate();
  termKeys.push("\r");        // starbase report off
  termKeys.pushExtended(80);
  termKeys.pushExtended(80);
  termKeys.pushExtended(80);
  termKeys.push("\r");        // hexadecimal mode on
  termKeys.pushExtended(72);
  termKeys.pushExtended(72);
  termKeys.pushExtended(72);
  termKeys.pushExtended(72);  // up from item 1 wraps to DONE
  termKeys.push("\r");
  EXPECT_TRUE(door().remoteMenu(preferencesMenu(true, false, true, false).bytes()));
  // The menu starts with items 1 and 3 on, which is 0x05. Switching item 1 off and item 4 on
  // leaves bits 2 and 3: 0x0C.
  EXPECT_EQ(door().menuOptions(), 0x0C);
  EXPECT_EQ(term->menuChoice(), 6);
  EXPECT_EQ(doorScreen.rowText(12), std::string(80, ' '));  // the local notice is gone again
}

TEST_F(LinkPairTest, TheSectorExcludeMenuRoundTrips) {
  activate();
  const uint16_t excluded[5] = {12, 0, 1999, 7, 300};
  termKeys.pushExtended(80);
  termKeys.push("\r42\r");  // exclude #2 := 42
  termKeys.pushExtended(80);
  termKeys.pushExtended(80);
  // The first return opens the field and the second accepts it empty, which turns the 7 into 0.
  termKeys.push("\r\r");    // exclude #4 := 0
  termKeys.pushExtended(80);
  termKeys.pushExtended(80);
  termKeys.pushExtended(80);
  termKeys.push("\r");      // DONE
  EXPECT_TRUE(door().remoteMenu(sectorExcludesMenu(excluded).bytes()));
  const uint16_t expected[5] = {12, 42, 1999, 0, 300};
  // Menu values count from 1, the array from 0.
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(door().menuValue(k), expected[k - 1]) << k;
  EXPECT_EQ(term->menuChoice(), 7);
}

TEST_F(LinkPairTest, MessagesTimeAndMenuCodesReachTheTerminal) {
  activate();
  // Queued in advance, because the message box waits for a key while the door is still waiting for
  // its answer.
  termKeys.push(" ");
  state.minutesAllowed = 45;
  door().sendMessage(1, "You have mail.");
  door().sendTime();
  door().pushMenu(14);
  door().pushMenu(15);
  door().popMenu();
  term->serviceLine();
  EXPECT_EQ(term->counters().message.count, 1);
  // The call began at the clock's present time, so the full 45 minutes, 2700 seconds, are still
  // left.
  EXPECT_EQ(term->remainingSeconds(), 45 * 60);
  // The pop after 15 announces 14 again, which the terminal takes as its current help topic.
  EXPECT_EQ(term->helpTopic(), 14);
  EXPECT_FALSE(termKeys.keyWaiting());  // the message box took the key
}

TEST_F(LinkPairTest, UniverseSizeAndGameIdentity) {
  activate();
  door().sendUniverseSize(2000);
  // The name came with screen 255 when the link was switched on, the size with screen 254. The
  // terminal handled the latter while the door waited, so no extra serviceLine() is needed.
  EXPECT_EQ(display.gameId, "Vextrion");
  EXPECT_EQ(display.sectors, 2000);
}

}  // namespace
}  // namespace vx
