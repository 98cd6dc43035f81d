// The start-up's lines on the local screen of a real door console: layout, colours on a
// colour and on a mono screen, and nothing for the caller.
#include <gtest/gtest.h>

#include <string>

#include "data/StartUp.h"
#include "door/DoorConsole.h"
#include "platform/ExitStack.h"
#include "platform/Shell.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/FakeSerial.h"
#include "tests/support/Fakes.h"
#include "tests/support/MemFileSystem.h"

namespace vx {
namespace {

// Stands in for the shell that DoorConsole needs: it reports success and starts nothing.
class NoShell : public Shell {
 public:
  bool run() override { return true; }
};

// Joins a real DoorConsole to fake keys, clock and serial line, then runs the start-up on an
// in-memory directory. ANSI is on and the line is open, so text meant for the caller would show up
// in line.sent.
struct ConsoleStart {
  explicit ConsoleStart(bool colour) {
    state.localColour = colour;
    state.ansiEnabled = true;
    state.baudRate = 2400;
    door = std::make_unique<DoorConsole>(state, DoorServices{screen, keys, clock, waiter, tones, shell, files, exits});
    door->setSerial(&serial);
    serial.open(1);
    fs.putText("VEXION.CTL", "NUMSECTORS 500\r\n");
    std::string names;
    // 200 names are more than the 106 that a universe of 500 sectors needs.
    for (int i = 1; i <= 200; ++i) names += "Port " + std::to_string(i) + "\r\n";
    fs.putText("PORTNAME.TXT", names);
  }
  bool run() {
    StartUpConsoleScreen local(*door);
    DataFiles data(fs);
    Universe u;
    SeededRandom random(3);
    StartUpContext ctx{fs, data, u, random, clock, local, kDefaultEditorPassword, {}, false, false};
    return startUp(ctx);
  }
  // Drops the trailing blanks, so an expected row can be given as its text alone and an unused row
  // compares as "".
  std::string row(int r) const {
    std::string t = screen.rowText(r);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  // The low four bits of a text attribute are the foreground colour; background and blink are
  // masked off.
  uint8_t attr(int r, int c) const { return screen.cell(r, c).attr & 15; }

  test::FakeClock clock;
  test::FakeWaiter waiter{clock};
  test::FakeKeys keys;
  test::RecordingToneSink tones;
  NoShell shell;
  test::FakeFiles files;
  ExitStack exits;
  TextScreen screen{25};
  test::FakeLine line;
  test::FakeSerial serial{&line};
  DoorState state;
  std::unique_ptr<DoorConsole> door;
  test::MemFileSystem fs;
};

TEST(StartUpScreen, LinesAndColours) {
  ConsoleStart s(true);
  ASSERT_TRUE(s.run());
  EXPECT_EQ(s.row(1), "Startup of Vextrion version 7.6");
  EXPECT_EQ(s.attr(1, 1), 7);
  // Rows and columns count from 1. "Startup of Vextrion version " fills columns 1 to 28, so column
  // 29 is the "7" of the version, where grey changes to green.
  EXPECT_EQ(s.attr(1, 29), 2);
  EXPECT_EQ(s.row(2), std::string(80, '\xC4'));
  EXPECT_EQ(s.attr(2, 80), 15);
  EXPECT_EQ(s.row(3), "");
  EXPECT_EQ(s.row(4), " \xFE Creating user file.");
  EXPECT_EQ(s.attr(4, 2), 15);
  EXPECT_EQ(s.attr(4, 4), 2);
  EXPECT_EQ(s.row(5), " \xFE Creating general info file.");
  // Eleven status lines starting at row 4 end at row 14.
  EXPECT_EQ(s.row(14), " \xFE Creating spy file.");
  EXPECT_EQ(s.row(15), "");
  EXPECT_EQ(s.line.sent, "");  // the local screen only
}

TEST(StartUpScreen, MonoShowsGreenAsGrey) {
  ConsoleStart s(false);
  ASSERT_TRUE(s.run());
  // Without colour, green (2) comes out as grey (7), while bright white (15) stays as it is.
  EXPECT_EQ(s.attr(1, 29), 7);
  EXPECT_EQ(s.attr(2, 1), 15);
  EXPECT_EQ(s.attr(4, 2), 15);
  EXPECT_EQ(s.attr(4, 4), 7);
}

}  // namespace
}  // namespace vx
