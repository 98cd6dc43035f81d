// The dialler: the box, the dial command, the modem's answers, the countdown, the
// user's blank and ESC, redialling, and the beeps after a connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/Dialer.h"
#include "tests/terminal/ZelinkTestSupport.h"

namespace vx {
namespace {

// Counts bells and ignores the other screen events, so the beeps after a connection can be checked
// as a number.
class BellCounter : public ScreenObserver {
 public:
  void cellWritten(int, int, Cell) override {}
  void cursorMoved(int, int) override {}
  void regionScrolled(int, int, int, int, uint8_t) override {}
  void repaint() override {}
  void bell() override { ++bells; }
  void cursorShown(bool) override {}
  int bells = 0;
};

class DialerTest : public ::testing::Test {
 protected:
  DialerTest() {
    screen.setObserver(&bells);
    // Samples the screen at the moment of each dial. Index 0 therefore shows the box during the
    // first dial, and index 1 shows what the first attempt left behind. A test that sets its own
    // onDial replaces this sampling.
    modem.onDial = [this] {
      dialTimes.push_back(clock.pausedMs());
      lastRows.push_back(screen.rowText(9).substr(10, 20));
      waitingRows.push_back(screen.rowText(8));
    };
  }
  DialOutcome dial(const DialSelection& s = {"Board", "host:23", 9600}) {
    // The lambda notes each speed reported by dialEntry, so an empty list afterwards means that no
    // connection was announced.
    return dialEntry({screen, keys, clock, waiter, serial, colours, {}}, s, [this](long b) { speeds.push_back(b); });
  }

  TextScreen screen;
  BellCounter bells;
  test::ScriptKeys keys;
  test::FakeClock clock;
  // The waiter is built from the clock and the serial port from the modem, so each pair has to
  // stay declared in this order.
  test::FakeWaiter waiter{clock};
  test::ScriptedModem modem;
  test::FakeSerial serial{&modem};
  ZelinkColours colours;
  std::vector<long> speeds;
  std::vector<int64_t> dialTimes;
  std::vector<std::string> lastRows, waitingRows;
};

TEST_F(DialerTest, TheBoxShowsTheEntryAndTheDialCommandIsPaced) {
  modem.answers = {"CONNECT 9600"};
  // Queued before dialling, so the key is already there when the connection comes. It ends the
  // beeping before the first bell and is consumed by it.
  keys.push("x");
  const int64_t start = clock.pausedMs();
  std::vector<std::string> rows;
  modem.onDial = [&] {
    for (int r = 5; r <= 10; ++r) rows.push_back(screen.rowText(r));
  };
  EXPECT_EQ(dial(), DialOutcome::Connected);
  EXPECT_EQ(modem.sent, "ATDThost:23\r");
  // The command is 4 characters of ATDT, 7 of host:23 and the return: 12 characters, so at least
  // 120 ms.
  EXPECT_GE(clock.pausedMs() - start, 12 * 10);  // 10 ms between characters
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].substr(9, 61), "\xC9" + std::string(59, '\xCD') + "\xBB");
  EXPECT_EQ(rows[1].substr(10, 15), "    Name: Board");
  EXPECT_EQ(rows[2].substr(10, 17), "  Number: host:23");
  EXPECT_EQ(rows[3].substr(10, 12), " Waiting: 30");
  EXPECT_EQ(rows[3].substr(39, 10), "   Total: ");
  EXPECT_EQ(rows[4].substr(10, 10), "    Last: ");
  EXPECT_EQ(screen.cell(1, 1).attr, 7);  // the box is gone again
  EXPECT_EQ(speeds, (std::vector<long>{9600}));
  EXPECT_EQ(bells.bells, 0);  // a key was waiting already
  EXPECT_EQ(keys.pending(), 0u);
}

TEST_F(DialerTest, ThirtySecondsWithoutAnAnswerIsATimeoutAndANewAttemptFollows) {
  modem.answers = {"", "CONNECT"};
  EXPECT_EQ(dial(), DialOutcome::Connected);
  ASSERT_EQ(modem.dials.size(), 2u);
  EXPECT_EQ(lastRows[1], "    Last: Timeout   ");
  EXPECT_EQ(waitingRows[1].substr(10, 12), " Waiting:  0");
  EXPECT_EQ(waitingRows[1].substr(39, 15), "   Total:  0:30");
  const int64_t between = dialTimes[1] - dialTimes[0];
  // The 30 s wait plus the pause of about 2 s before redialling gives roughly 32 s, with a second
  // of tolerance either way.
  EXPECT_GE(between, 31'000);
  EXPECT_LE(between, 33'000);
  // Connected without a key: 30 beeps, 500 ms apart.
  EXPECT_EQ(bells.bells, 30);
}

TEST_F(DialerTest, ABlankRecyclesTheAttempt) {
  modem.answers = {"", "CONNECT"};
  keys.push(" ");
  EXPECT_EQ(dial(), DialOutcome::Connected);
  // The command takes 12 characters; the 13th is the blank sent to the modem to break off the
  // attempt.
  EXPECT_EQ(modem.sent.substr(0, 13), "ATDThost:23\r ");
  ASSERT_EQ(modem.dials.size(), 2u);
  EXPECT_EQ(lastRows[1], "    Last: Recycle   ");
  EXPECT_GE(dialTimes[1] - dialTimes[0], 2000);
  EXPECT_LT(dialTimes[1] - dialTimes[0], 3000);
}

TEST_F(DialerTest, EscAbortsSendsABlankAndClosesTheBox) {
  modem.answers = {""};
  keys.push("\x1b");
  EXPECT_EQ(dial(), DialOutcome::Aborted);
  EXPECT_EQ(modem.sent, "ATDThost:23\r ");
  EXPECT_EQ(modem.dials.size(), 1u);
  EXPECT_TRUE(speeds.empty());
  EXPECT_EQ(screen.rowText(9), std::string(80, ' '));
}

TEST_F(DialerTest, BusyAndNoCarrierRedialAndOtherAnswersAreIgnored) {
  // RING does not end the third attempt, which runs on to its timeout. That is why the fourth dial
  // finds Timeout in the box and not the modem's word.
  modem.answers = {"BUSY", "NO CARRIER", "RING", "CONNECT 2400"};
  EXPECT_EQ(dial(), DialOutcome::Connected);
  ASSERT_EQ(lastRows.size(), 4u);
  EXPECT_EQ(lastRows[1], "    Last: Busy      ");
  EXPECT_EQ(lastRows[2], "    Last: No Carrier");
  EXPECT_EQ(lastRows[3], "    Last: Timeout   ");
  EXPECT_LT(dialTimes[1] - dialTimes[0], 3000);  // redialled 2 s after the answer
}

TEST_F(DialerTest, AnEntryWithoutSpeedIsNotDialled) {
  // Speed 0 is refused before a byte reaches the modem.
  EXPECT_EQ(dial({"Empty", "x", 0}), DialOutcome::NotDialled);
  EXPECT_EQ(modem.sent, "");
}

}  // namespace
}  // namespace vx
