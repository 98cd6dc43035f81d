/*
 * Runs the door's whole start-up and shutdown and checks what the sysop, the caller and the
 * services see of it. A start reads the control file, then the command line and the board's drop
 * file, opens the caller's line, attaches a driver to it and sends the first colours; a fatal
 * condition ends it through ProgramExit. Shutdown is the work left on the exit stack and happens
 * when a test runs that stack. The first fixture uses fakes that keep their records across starts,
 * the second real files, sockets and drivers.
 */
#include "door/DoorStart.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ExitStack.h"
#include "platform/Shell.h"
#include "platform/posix/PosixFileLocator.h"
#include "platform/posix/PosixLineProvider.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/FakeLineProvider.h"
#include "tests/support/FakeSerial.h"
#include "tests/support/Fakes.h"
#include "tests/support/Pty.h"

namespace vx {
namespace {

using test::FakeSerial;

// Counts the local bells; the screen model draws nothing for them.
class BellCounter : public ScreenObserver {
 public:
  // Runs on across starts, so a test that checks the count after several starts has to zero it in
  // between.
  int bells = 0;
  void cellWritten(int, int, Cell) override {}
  void cursorMoved(int, int) override {}
  void regionScrolled(int, int, int, int, uint8_t) override {}
  void repaint() override {}
  void bell() override { bells++; }
  void cursorShown(bool) override {}
};

// A driver that logs its calls into a shared log and can refuse to be ready.
class LoggingSerial : public FakeSerial {
 public:
  // The log is the one the link hooks write to, so a test can check the order of driver and link
  // calls against each other. It must outlive the driver.
  LoggingSerial(std::vector<std::string>& log, bool ready) : log_(log), ready_(ready) {}
  // Logs first and then passes the call on, so the fake's own records of the port stay complete.
  void attachLine(int port, Line* line) override {
    log_.push_back("attach " + std::to_string(port));
    FakeSerial::attachLine(port, line);
  }
  void drain() override {
    log_.push_back("drain");
    FakeSerial::drain();
  }
  void close() override {
    log_.push_back("close");
    FakeSerial::close();
  }
  bool portReady() const override { return ready_ && FakeSerial::portReady(); }

 private:
  std::vector<std::string>& log_;
  bool ready_;
};

// Does nothing but log, which is enough to show when the door calls its link.
class RecordingLink : public LinkHooks {
 public:
  explicit RecordingLink(std::vector<std::string>& log) : log_(log) {}
  void reset() override { log_.push_back("link reset"); }
  void clearChecksums() override { log_.push_back("link clearChecksums"); }
  void closeLineRecord() override { log_.push_back("link closeLineRecord"); }
  void linkOff() override { log_.push_back("link off"); }

 private:
  std::vector<std::string>& log_;
};

class DoorStartTest : public ::testing::Test {
 protected:
  DoorStartTest() { screen.setObserver(&bells); }
  // The session goes while everything it uses still exists. The observer is taken off because the
  // bell counter is destroyed before the screen, which would otherwise keep a pointer to it.
  ~DoorStartTest() override {
    session.reset();
    screen.setObserver(nullptr);
  }

  // Runs the start-up; the exit code when it ended the program, -1 when it returned.
  int start(const std::vector<std::string>& args, const std::string& control = "") {
    // An empty text is still a file that exists. The name is stored in lower case while the door
    // asks for VEXION.CTL, so the search has to ignore case.
    files.files["vexion.ctl"] = control;
    return startWithoutControl(args);
  }
  // Each start is a run of its own: a fresh exit stack and session.
  int startWithoutControl(const std::vector<std::string>& args) {
    // The old session refers to the old exit stack, so it must be gone before the stack is
    // replaced.
    session.reset();
    exits = std::make_unique<ExitStack>();
    session = std::make_unique<DoorSession>(DoorServices{screen, keys, clock, waiter, tones, shell, files, *exits}, lines,
                                            factory);
    // The hooks have to be in place before the start, as resetting the link is part of it.
    session->door().setLink(&link);
    if (beforeStart) beforeStart(session->state());
    try {
      session->start("VEXION.CTL", args);
      return -1;
    } catch (const ProgramExit& e) {
      return e.code;
    }
  }
  bool shows(const std::string& text) const { return screen.text().find(text) != std::string::npos; }
  // Searching backwards from position 0 can match only at the start of the row, which makes this a
  // prefix test.
  bool rowStarts(int row, const std::string& text) const { return screen.rowText(row).rfind(text, 0) == 0; }
  DoorState& st() { return session->state(); }
  // No line has been opened after a local start, and then nothing counts as sent.
  std::string sent() { return lines.last ? lines.last->sent : std::string(); }

  TextScreen screen;
  BellCounter bells;
  test::FakeKeys keys;
  // The paused time adds up over all starts of a test. The clock stands before the waiter because
  // the waiter is built from it.
  test::FakeClock clock;
  test::FakeWaiter waiter{clock};
  test::RecordingToneSink tones;
  NoShell shell;
  test::FakeFiles files;
  test::FakeLineProvider lines;
  std::vector<std::string> log;
  RecordingLink link{log};
  bool serialReady = true;
  // One entry for each driver made, true for FOSSIL; an empty list shows that the start never got
  // as far as a driver.
  std::vector<bool> fossilChoices;
  // Readiness is read when the driver is made, so a test sets it before the start.
  SerialFactory factory = [this](bool fossil, Clock&) -> std::unique_ptr<SerialPort> {
    fossilChoices.push_back(fossil);
    return std::make_unique<LoggingSerial>(log, serialReady);
  };
  std::unique_ptr<ExitStack> exits;
  std::unique_ptr<DoorSession> session;
  std::function<void(DoorState&)> beforeStart;  // applied to each fresh state
};

// Twelve lines in the order of DORINFOx.DEF, the minutes last. The caller's name is in lower case
// so that tests can tell the text as read from the stored upper-case name.
std::string dorInfo(const std::string& port, const std::string& speed, const std::string& minutes = "45") {
  return "THE COPPER KETTLE\r\nORRIN\r\nTALBY\r\n" + port + "\r\n" + speed +
         "\r\n0\r\njohn\r\nsmith\r\nSpringfield\r\n1\r\n100\r\n" + minutes + "\r\n";
}

// ---------------------------------------------------------------------------------------
// Fatal conditions

TEST_F(DoorStartTest, MissingControlFile) {
  // Fatal conditions also end with code 0, so the tests tell them apart by message, bells and
  // pauses.
  EXPECT_EQ(startWithoutControl({}), 0);
  EXPECT_TRUE(shows("Configuration file, VEXION.CTL, is missing!"));
  EXPECT_EQ(bells.bells, 6);
  EXPECT_EQ(clock.pausedMs(), 2000);
  EXPECT_TRUE(lines.requests.empty());
}

TEST_F(DoorStartTest, InvalidParameterShowsTheWholeLine) {
  EXPECT_EQ(start({}, "QUIET\r\n BBSTYPE  Maximus\r\n"), 0);
  // The second blank after the comma belongs to the line itself, which is shown as it was read.
  EXPECT_TRUE(shows("Invalid Parameter,  BBSTYPE  Maximus"));
  // Checked before the second start, which would add its own bells.
  EXPECT_EQ(bells.bells, 10);
  EXPECT_EQ(clock.pausedMs(), 2000);
  EXPECT_EQ(start({}, "STATUS maybe\r\n"), 0);
  EXPECT_TRUE(shows("Invalid Parameter, STATUS maybe"));
}

TEST_F(DoorStartTest, OptionHelp) {
  for (const char* option : {"?", "/?"}) {
    EXPECT_EQ(start({option}), 0) << option;
    // The help text stands on a cleared screen; the rows around it must be wholly blank.
    for (int row : {1, 2, 3, 5, 9}) EXPECT_EQ(screen.rowText(row), std::string(80, ' '));
    EXPECT_TRUE(rowStarts(4, "   Hatchworks -=- Command Line options"));
    EXPECT_TRUE(rowStarts(6, "            /L - Local mode"));
    EXPECT_TRUE(rowStarts(7, "            /M - Maintenance (optional)"));
    EXPECT_TRUE(rowStarts(8, "            /S - Sysop Fast-Logon"));
  }
  EXPECT_EQ(start({"/h"}), -1) << "only ? and /? ask for help";
}

TEST_F(DoorStartTest, DropFilesThatCannotBeOpened) {
  const struct {
    const char* control;
    std::vector<std::string> args;
    const char* message;
    int bells;
  } cases[] = {
      {"BBSTYPE QUICK", {"1"}, "Can't open DORINFO1.DEF", 4},
      {"BBSTYPE RBBS", {"../../etc/x"}, "Can't open DORINFO../../etc/x.DEF", 4},
      {"BBSTYPE PCB14", {}, "...Unable to open PCBoard.Sys file...", 0},
      {"BBSTYPE PCB12", {}, "Can't read system file PCBOARD.SYS", 6},
      {"BBSTYPE WWIV", {}, "Error in opening \"Chain.txt\"", 2},
      {"BBSTYPE PHOENIX", {}, "Error in opening \"info.bbs\"", 2},
      {"BBSTYPE WILDCAT", {}, "Error in opening \"Callinfo.bbs\"", 2},
      {"BBSTYPE DOOR32", {}, "Can't open DOOR32.SYS", 4},
      {"BBSTYPE DOORSYS", {}, "Can't open DOOR.SYS", 4},
  };
  for (const auto& c : cases) {
    // The counter would otherwise carry the bells of the case before into this one.
    bells.bells = 0;
    EXPECT_EQ(start(c.args, c.control), 0) << c.control;
    EXPECT_TRUE(shows(c.message)) << c.message;
    EXPECT_EQ(bells.bells, c.bells) << c.message;
    // The drop file is read before the line is asked for, so a failure here leaves the line
    // untouched.
    EXPECT_TRUE(lines.requests.empty());
  }
  EXPECT_EQ(start({}, "BBSTYPE WWIV"), 0);
  EXPECT_TRUE(shows("Opening file \"Chain.txt\""));
}

TEST_F(DoorStartTest, ShortPcBoardRecordsEndLikeMissingOnes) {
  // One byte short of the 128-byte record that a later test reads with success.
  files.files["PCBOARD.SYS"] = std::string(127, ' ');
  EXPECT_EQ(start({}, "BBSTYPE PCB12"), 0);
  EXPECT_TRUE(shows("Can't read system file PCBOARD.SYS"));
  EXPECT_EQ(start({}, "BBSTYPE PCB14"), 0);
  EXPECT_TRUE(shows("...Unable to open PCBoard.Sys file..."));
}

TEST_F(DoorStartTest, RefusedDoor32NamesTheLineAndOpensNothing) {
  // The second line is the handle. The fake provider has no open handles here, so 7 is refused.
  files.files["door32.sys"] = "2\r\n7\r\n38400\r\nBBS\r\n1\r\nJane Doe\r\nJD\r\n10\r\n60\r\n1\r\n1\r\n";
  EXPECT_EQ(start({}, "BBSTYPE DOOR32"), 0);
  EXPECT_TRUE(shows("DOOR32.SYS, line 2: handle 7 is not an open descriptor"));
  EXPECT_TRUE(lines.requests.empty());
}

TEST_F(DoorStartTest, LineThatCannotBeOpened) {
  files.files["DORINFO1.DEF"] = dorInfo("COM1", "2400 BAUD");
  lines.fail = true;
  EXPECT_EQ(start({"1"}, "BBSTYPE QUICK"), 0);
  EXPECT_TRUE(shows("Can't open the caller's line, /dev/ttyS0: No such device"));
  // The line is opened before a driver is made for it, so a line that fails leaves no driver
  // behind.
  EXPECT_TRUE(fossilChoices.empty());
}

// ---------------------------------------------------------------------------------------
// Local start and system run

TEST_F(DoorStartTest, LocalStartAsksForTheName) {
  // The backspace takes out the x, so the name is john. Enter ends each answer, and the 35 letters
  // of the last name are cut to 30.
  keys.push("jx\bohn");
  keys.pushExtended(59);  // F1 is no text
  keys.push("\r" + std::string(35, 's') + "\r");
  EXPECT_EQ(start({"/L"}, "MAXTIME 10\r\n"), -1);
  EXPECT_TRUE(st().localMode);
  EXPECT_EQ(st().userFirstName, "JOHN");
  EXPECT_EQ(st().userLastName, std::string(30, 'S'));
  EXPECT_EQ(st().nodeNumber, 1);
  EXPECT_EQ(st().graphicsMode, 3);
  EXPECT_TRUE(st().ansiEnabled);
  EXPECT_EQ(st().minutesAllowed, 120) << "a local start ignores MAXTIME";
  EXPECT_EQ(st().accessLevel, 255);
  EXPECT_EQ(screen.rowText(1).substr(0, 29), "Local mode operation enabled.");
  EXPECT_EQ(screen.rowText(3).substr(0, 29), "Please enter your first name:");
  // The screen keeps the name as typed; only the stored one is in upper case.
  EXPECT_EQ(screen.rowText(4).substr(0, 6), ">john ");
  EXPECT_EQ(screen.rowText(5).substr(0, 28), "Please enter your last name:");
  EXPECT_TRUE(lines.requests.empty());
  EXPECT_TRUE(fossilChoices.empty());
}

TEST_F(DoorStartTest, LocalStartArguments) {
  keys.push("a\rb\r");
  // The node number may stand before the option, and the option's letter may be in either case.
  EXPECT_EQ(start({"3", "/l"}), -1);
  EXPECT_EQ(st().nodeNumber, 3);
  EXPECT_EQ(st().userFirstName, "A");

  keys.push("c\rd\r");
  EXPECT_EQ(start({"/L", "/S"}), -1) << "/S second still asks for the name";
  EXPECT_EQ(st().userFirstName, "C");
}

TEST_F(DoorStartTest, SysopFastLogon) {
  // No keys are queued, so the name has to come from the control file, where it was already turned
  // to upper case.
  EXPECT_EQ(start({"/s"}, "SYSOPFIRST ada\r\nSYSOPLAST byron\r\n"), -1);
  EXPECT_EQ(st().userFirstName, "ADA");
  EXPECT_EQ(st().userLastName, "BYRON");
  EXPECT_TRUE(shows("Sysop Fast-Logon. Assuming user name of : ADA BYRON"));
  EXPECT_EQ(keys.pending(), 0u);
}

TEST_F(DoorStartTest, SystemRun) {
  // There is no DORINFO file among the fakes, so trying to read one would end the start with 0.
  EXPECT_EQ(start({"/m"}, "BBSTYPE QUICK\r\n"), -1);
  EXPECT_TRUE(st().localMode);
  EXPECT_EQ(st().userFirstName, "SYSTEM");
  EXPECT_EQ(st().userLastName, "MAINT");
  EXPECT_EQ(st().minutesAllowed, 120);
  EXPECT_EQ(st().accessLevel, 0);
  EXPECT_EQ(st().graphicsMode, 3);
  EXPECT_FALSE(shows("Com port information")) << "no drop file is read";
}

// ---------------------------------------------------------------------------------------
// Remote start

TEST_F(DoorStartTest, RemoteStartWithDorInfo) {
  // The number at the start of the speed line is the speed; the rest is left out. The 1500 minutes
  // are above the default limit of 999.
  files.files["dorinfo2.def"] = dorInfo("COM2", "19200 BAUD,N,8,1", "1500");
  EXPECT_EQ(start({"2"}, "BBSTYPE QUICK\r\nCOMDEVICE 2 /dev/pts/Nine\r\n"), -1);
  EXPECT_FALSE(st().localMode);
  EXPECT_EQ(st().nodeNumber, 2);
  EXPECT_EQ(st().userFirstName, "JOHN");
  EXPECT_EQ(st().userLastName, "SMITH");
  EXPECT_EQ(st().minutesAllowed, 999) << "capped by MAXTIME";
  EXPECT_EQ(st().graphicsMode, 2);
  EXPECT_FALSE(st().ansiEnabled);
  // The device named for port 2 replaces /dev/ttyS1, and its path keeps its capital letter.
  EXPECT_EQ(lines.requests, (std::vector<std::string>{"device /dev/pts/Nine"}));
  EXPECT_EQ(fossilChoices, (std::vector<bool>{true}));
  ASSERT_NE(session->serial(), nullptr);
  EXPECT_EQ(session->door().serial(), session->serial());
  // The cast holds because this fixture's factory makes no other kind of driver.
  auto* serial = static_cast<LoggingSerial*>(session->serial());
  EXPECT_EQ(serial->opens, (std::vector<int>{2}));
  EXPECT_EQ(serial->speeds, (std::vector<long>{19200}));
  EXPECT_EQ(sent(), "") << "no colours for a caller without ANSI";
  EXPECT_EQ(clock.pausedMs(), 1000);

  // The line description, as the sysop sees it.
  const char* block[] = {"Com port information",  "    Baud rate: 19200", "        Local: FALSE",
                         "     Graphics: 2",      "    Time left: 999",   "     Com Port: 2",
                         "         User: john smith", " Access level: 100", "",
                         "      IO Type: FOSSIL"};
  int row = 0;
  // Keeps the last row with the heading. Row 0 would mean it was not found, and the check for more
  // than 1 also makes sure there is a row above to look at.
  for (int r = 1; r <= 24; ++r)
    if (screen.rowText(r).rfind("Com port information", 0) == 0) row = r;
  ASSERT_GT(row, 1);
  EXPECT_EQ(screen.rowText(row - 1), std::string(80, ' '));
  // The name appears here in the drop file's own lower case, although the state already holds it
  // in upper case by the time the test looks.
  for (size_t i = 0; i < std::size(block); ++i) {
    const std::string expected = std::string(block[i]) + std::string(80 - std::string(block[i]).size(), ' ');
    EXPECT_EQ(screen.rowText(row + static_cast<int>(i)), expected);
  }
}

TEST_F(DoorStartTest, CallerGetsTheDefaultColoursAndNamesAreUpperCase) {
  files.files["DORINFO1.DEF"] = dorInfo("COM1", "38400 BAUD", "30");
  EXPECT_EQ(start({"1"}, "BBSTYPE QUICK\r\nCOLOR1\r\nFOREGROUND 3\r\nBACKGROUND 1\r\nREMAPFORE 3 11\r\nMAXTIME 20\r\n"), -1);
  EXPECT_TRUE(st().ansiEnabled);
  EXPECT_EQ(st().minutesAllowed, 20);
  EXPECT_EQ(lines.requests, (std::vector<std::string>{"device /dev/ttyS0"}));
  // Foreground 3 is remapped to 11, bright cyan, which is sent as bold and 36. Background 1 is
  // blue, 44. The current colour is kept after remapping, as 11.
  EXPECT_EQ(sent(), "\x1b[1;36m\x1b[44m");
  EXPECT_EQ(st().currentFore, 11);
  EXPECT_EQ(st().currentBack, 1);
  EXPECT_EQ(st().userFirstName, "JOHN");
}

TEST_F(DoorStartTest, StateAfterStartUp) {
  files.files["DORINFO1.DEF"] = dorInfo("COM1", "2400 BAUD");
  // Fills the fresh state with leftovers, so the checks show that the start itself clears them and
  // does not rely on the defaults.
  beforeStart = [](DoorState& s) {
    s.typeAhead = "x;y";
    s.macroText = "m";
    s.timeCredit = 5;
    s.pagerOn = false;
  };
  EXPECT_EQ(start({"1"}, "BBSTYPE QUICK"), -1);
  EXPECT_TRUE(st().typeAhead.empty());
  EXPECT_TRUE(st().macroText.empty());
  EXPECT_EQ(st().timeCredit, 0);
  EXPECT_TRUE(st().pagerOn);
  EXPECT_EQ(st().pagerLines, 1);
  EXPECT_TRUE(st().timeCheckOn);
  EXPECT_EQ(st().timeThreshold, 1);
  EXPECT_TRUE(st().typeAheadAllowed);
  EXPECT_EQ(st().statusTitle, "Hatchworks");
  EXPECT_EQ(st().startTime.hour, 10);
  EXPECT_EQ(screen.windowBottom(), 24) << "row 25 is the status line";
  // The link is reset before the driver is attached, and its checksums are cleared as the last
  // logged step.
  EXPECT_EQ(log.front(), "link reset");
  EXPECT_EQ(log.back(), "link clearChecksums");
  EXPECT_EQ(exits->runtimeError(), 0);
}

TEST_F(DoorStartTest, TallScreen) {
  EXPECT_EQ(start({"/S"}, "43LINE"), -1);
  EXPECT_EQ(st().screenLines, 50);
  EXPECT_EQ(screen.rows(), 50);
  // The status line takes the bottom row, so the window for the game ends one row above it, at 49
  // of 50.
  EXPECT_EQ(screen.windowBottom(), 49);
}

TEST_F(DoorStartTest, NoDropFileLeavesNoTimeAndNodeOne) {
  // Without BBSTYPE no drop file is read, but the start still counts as remote and makes a driver.
  EXPECT_EQ(start({}, "INTERNAL"), -1);
  EXPECT_EQ(st().minutesAllowed, 0);
  EXPECT_EQ(st().userFirstName, "");
  EXPECT_EQ(st().nodeNumber, 1);
  EXPECT_EQ(fossilChoices, (std::vector<bool>{false}));
  EXPECT_TRUE(shows("      IO Type: INTERNAL"));
}

TEST_F(DoorStartTest, ComPortFromTheControlFileOnlyWhereTheDropFileHasNone) {
  // A record of 128 blanks with just two fields filled in. It names no port, so FORCECOM decides.
  files.files["PCBOARD.SYS"] = [] {
    std::string b(128, ' ');
    b[10] = '9';
    b.replace(14, 4, "JANE");
    return b;
  }();
  EXPECT_EQ(start({}, "FORCECOM 2\r\nBBSTYPE PCB12\r\n"), -1);
  EXPECT_EQ(st().comPort, 2);
  EXPECT_EQ(lines.requests.back(), "device /dev/ttyS1");

  // The third line gives port 3, and that wins over FORCECOM 2. Port n is the device ttyS(n - 1),
  // so 3 opens /dev/ttyS2.
  files.files["INFO.BBS"] = "Jane Doe\r\n2400\r\n3\r\n10\r\nFALSE\r\n\r\n30\r\nTRUE\r\n";
  EXPECT_EQ(start({}, "FORCECOM 2\r\nBBSTYPE PHOENIX\r\n"), -1);
  EXPECT_EQ(st().comPort, 3);
  EXPECT_EQ(lines.requests.back(), "device /dev/ttyS2");
}

TEST_F(DoorStartTest, CommandLineOfEdit) {
  // With this type the arguments are port, speed and minutes in that order, so the first one is
  // not a node number.
  EXPECT_EQ(start({"2", "9600", "33"}, "BBSTYPE EDIT"), -1);
  EXPECT_EQ(st().comPort, 2);
  EXPECT_EQ(st().baudRate, 9600);
  EXPECT_EQ(st().minutesAllowed, 33);
  EXPECT_EQ(st().accessLevel, 255);
  EXPECT_TRUE(st().ansiEnabled);
  EXPECT_EQ(lines.requests, (std::vector<std::string>{"device /dev/ttyS1"}));
}

TEST_F(DoorStartTest, FossilWarningWhenThePortDoesNotAnswer) {
  files.files["DORINFO1.DEF"] = dorInfo("COM1", "2400 BAUD");
  serialReady = false;
  EXPECT_EQ(start({"1"}, "BBSTYPE QUICK"), -1);
  EXPECT_TRUE(shows("Fossil was not initialized properly! You should change to INTERNAL"));
  EXPECT_TRUE(shows("communications routines."));
  EXPECT_EQ(clock.pausedMs(), 2000);  // the line block's second and the warning's

  EXPECT_EQ(start({"1"}, "BBSTYPE QUICK\r\nINTERNAL\r\n"), -1);
  // The clock runs on from the first start: 2000 ms and one more second for the line block.
  EXPECT_EQ(clock.pausedMs(), 3000) << "the built-in driver gives no warning";
}

// ---------------------------------------------------------------------------------------
// The caller's line as boards hand it over

TEST_F(DoorStartTest, LineChoices) {
  const std::string door32 = "2\r\n5\r\n115200\r\nBBS\r\n1\r\nJane Doe\r\nJD\r\n10\r\n60\r\n1\r\n4\r\n";
  files.files["DORINFO1.DEF"] = dorInfo("COM3", "2400 BAUD");
  files.files["Door32.Sys"] = door32;
  // The provider accepts only handles listed here, so 5 has to be entered before a drop file may
  // name it.
  lines.openHandles = {5};
  // A STDIO key wins over the port's device and even over a socket handed over by the board. A
  // line without a port of its own is attached as port 1.
  const struct {
    const char* control;
    const char* request;
    int port;
  } cases[] = {
      {"BBSTYPE QUICK", "device /dev/ttyS2", 3},
      {"BBSTYPE QUICK\r\nCOMDEVICE 3 STDIO", "stdio", 3},
      {"BBSTYPE QUICK\r\nSTDIO", "stdio", 3},
      {"BBSTYPE DOOR32", "socket 5 telnet", 1},
      {"BBSTYPE DOOR32\r\nSTDIO", "stdio", 1},
  };
  for (const auto& c : cases) {
    // Both lists grow across starts; cleared, they show exactly what this case asked for.
    lines.requests.clear();
    log.clear();
    EXPECT_EQ(start({"1"}, c.control), -1) << c.control;
    EXPECT_EQ(lines.requests, (std::vector<std::string>{c.request})) << c.control;
    EXPECT_NE(std::find(log.begin(), log.end(), "attach " + std::to_string(c.port)), log.end()) << c.control;
  }
  // Left by the last case. The node comes from the drop file, 4, and not from the argument 1.
  EXPECT_EQ(st().nodeNumber, 4);
  EXPECT_EQ(st().userLastName, "DOE");

  // Type 1 asks for a serial handle instead of a telnet socket. The last line has no line end and
  // must still be read.
  files.files["Door32.Sys"] = "1\r\n5\r\n0\r\nBBS\r\n1\r\nJane Doe\r\nJD\r\n10\r\n60\r\n0\r\n4";
  lines.requests.clear();
  EXPECT_EQ(start({}, "BBSTYPE DOOR32"), -1);
  EXPECT_EQ(lines.requests, (std::vector<std::string>{"serial 5"}));
  EXPECT_FALSE(st().ansiEnabled);
  // The state keeps the 0 from the drop file; only the driver is given 115200.
  EXPECT_EQ(st().baudRate, 0);
  EXPECT_EQ(static_cast<LoggingSerial*>(session->serial())->speeds, (std::vector<long>{115200}))
      << "a handed-over line without a speed is driven at full speed";

  files.files["DOOR.SYS"] = "COM0:SOCKET5\r\n38400\r\n8\r\n2\r\n\r\n\r\n\r\n\r\n\r\nJane Doe\r\n\r\n\r\n\r\n\r\n20"
                            "\r\n\r\n\r\n\r\n30\r\nGR\r\n";
  lines.requests.clear();
  EXPECT_EQ(start({}, "BBSTYPE DOORSYS"), -1);
  EXPECT_EQ(lines.requests, (std::vector<std::string>{"socket 5 telnet"}));
  EXPECT_EQ(st().minutesAllowed, 30);
}

// ---------------------------------------------------------------------------------------
// Shutdown

TEST_F(DoorStartTest, ShutdownDrainsAndClosesTheLine) {
  files.files["DORINFO1.DEF"] = dorInfo("COM1", "2400 BAUD");
  ASSERT_EQ(start({"1"}, "BBSTYPE QUICK\r\n43LINE"), -1);
  // Hidden on purpose, so that the check below shows the shutdown turning it on again.
  session->door().cursorOff();
  log.clear();
  exits->runAll();
  // The link writes its last record while the line is still open; after that the output is
  // drained, and only then is the port closed. Another order could lose the end of the output.
  EXPECT_EQ(log, (std::vector<std::string>{"link closeLineRecord", "link off", "drain", "close"}));
  EXPECT_EQ(lines.last->drains, 1);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.rows(), 25) << "the local screen's own mode again";
}

TEST_F(DoorStartTest, ShutdownMessageAndLocalShutdown) {
  files.files["DORINFO1.DEF"] = dorInfo("COM1", "2400 BAUD");
  ASSERT_EQ(start({"1"}, "BBSTYPE QUICK"), -1);
  exits->runAll();
  EXPECT_TRUE(shows("De-initializing fossil."));
}

TEST_F(DoorStartTest, LocalShutdownTouchesNoLine) {
  ASSERT_EQ(start({"/S"}), -1);
  log.clear();
  exits->runAll();
  // The link is closed in local mode too, but with no driver there is nothing to drain or close.
  EXPECT_EQ(log, (std::vector<std::string>{"link closeLineRecord", "link off"}));
  EXPECT_FALSE(shows("De-initializing fossil."));
}

// ---------------------------------------------------------------------------------------
// Real drop files in a directory, a real socket and the real drivers.

class RealFilesTest : public ::testing::Test {
 protected:
  // The directory is declared before the locator, so its path exists when the locator is built.
  RealFilesTest() : files(dir.path()) {}
  ~RealFilesTest() override {
    session.reset();
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  // Does not write a control file; the test has to put one in the directory first.
  int start(const std::vector<std::string>& args, bool fossil = true) {
    // The factory ignores the choice it is handed and uses this function's argument, so a test
    // must keep INTERNAL in the control file in step with it.
    session = std::make_unique<DoorSession>(DoorServices{screen, keys, clock, waiter, tones, shell, files, exits},
                                            lines, [fossil](bool, Clock& c) { return makeSerialPort(fossil, c); });
    try {
      session->start("VEXION.CTL", args);
      return -1;
    } catch (const ProgramExit& e) {
      return e.code;
    }
  }
  // What the caller's end of the socket has received: count bytes, or less after a wait.
  std::string callerReceived(size_t count) {
    std::string got;
    pollfd p{fds[1], POLLIN, 0};
    // The two seconds apply to each wait, not to the whole call. A short result means a quiet or
    // closed line, and the caller's comparison then shows what did arrive.
    while (got.size() < count && ::poll(&p, 1, 2000) > 0) {
      char buf[256];
      const ssize_t n = ::read(fds[1], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  test::TempDir dir;
  PosixFileLocator files;
  PosixLineProvider lines;
  TextScreen screen;
  test::FakeKeys keys;
  test::FakeClock clock;
  test::FakeWaiter waiter{clock};
  test::RecordingToneSink tones;
  NoShell shell;
  ExitStack exits;
  int fds[2] = {-1, -1};
  std::unique_ptr<DoorSession> session;
};

TEST_F(RealFilesTest, Door32TelnetSocketThroughBothDrivers) {
  for (bool fossil : {true, false}) {
    session.reset();  // its line closes its descriptor: before the numbers are used again
    for (int& fd : fds)
      if (fd >= 0) ::close(fd);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    dir.write("vexion.ctl", std::string("; board hands over a telnet socket\nBBSTYPE DOOR32\n") + (fossil ? "" : "INTERNAL\n"));
    // The file carries the real number of one end of the socket pair; the test reads the other end
    // as the caller.
    dir.write("door32.sys", "2\n" + std::to_string(fds[0]) + "\n38400\nMystic\n12\nJane Doe\nJD\n20\n45\n1\n3\n");
    ASSERT_EQ(start({}, fossil), -1) << screen.text();
    EXPECT_FALSE(session->state().localMode);
    EXPECT_EQ(session->state().userFirstName, "JANE");
    EXPECT_EQ(session->state().nodeNumber, 3);
    EXPECT_FALSE(screen.text().find("Fossil was not initialized") != std::string::npos);
    // Output may still sit in the driver, so it is pushed to the socket before the caller's end is
    // read.
    session->serial()->flush();
    // Twelve bytes: seven for foreground 7 and five for background 0.
    EXPECT_EQ(callerReceived(12), "\x1b[0;37m\x1b[40m") << (fossil ? "FOSSIL" : "INTERNAL");
    // Both rounds share one exit stack, so each runs its own shutdown before the next session is
    // made.
    exits.runAll();
    EXPECT_NE(screen.text().find("De-initializing fossil."), std::string::npos);
  }
}

TEST_F(RealFilesTest, DorInfoFoundWhateverItsCase) {
  dir.write("VEXION.CTL", "BBSTYPE QUICK\r\n");
  // COM0 marks a local call, so the name and minutes come from the file but no line is opened and
  // no driver exists.
  dir.write("Dorinfo1.def", "BBS\r\nORRIN\r\nTALBY\r\nCOM0\r\nLOCAL\r\n0\r\nJane\r\nDoe\r\nX\r\n1\r\n10\r\n30\r\n");
  ASSERT_EQ(start({"1"}), -1) << screen.text();
  EXPECT_TRUE(session->state().localMode);
  EXPECT_EQ(session->state().userLastName, "DOE");
  EXPECT_EQ(session->state().minutesAllowed, 30);
  EXPECT_EQ(session->serial(), nullptr);
  exits.runAll();
}

TEST_F(RealFilesTest, Door32WithAClosedHandleIsRefused) {
  dir.write("VEXION.CTL", "BBSTYPE DOOR32\n");
  // The real provider asks the system about the handle, so this relies on the test process not
  // having 987 open.
  dir.write("DOOR32.SYS", "1\n987\n38400\nMystic\n12\nJane Doe\nJD\n20\n45\n1\n3\n");
  EXPECT_EQ(start({}), 0);
  EXPECT_NE(screen.text().find("DOOR32.SYS, line 2: handle 987 is not an open descriptor"), std::string::npos);
  exits.runAll();
}

}  // namespace
}  // namespace vx
