// The local console on a real pseudo-terminal, and the signal bridge. The console
// and the fatal-signal report run in a child: this test program runs itself again
// (with VX_CHILD_ROLE set) under the pty harness.
#include "platform/posix/HostConsole.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>

#include "platform/posix/PollWaiter.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/SignalBridge.h"
#include "tests/support/Pty.h"

namespace vx {
namespace {

// readlink adds no terminator, so the string is built from the returned length. A failed call
// gives an empty path.
std::string selfPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// The null check comes first because building a std::string from a null pointer is undefined.
bool isChild(const char* role) {
  const char* r = std::getenv("VX_CHILD_ROLE");
  return r && std::string(r) == role;
}

// --- child roles -------------------------------------------------------------------

TEST(HostConsoleChild, EchoKeys) {
  // In an ordinary run the variable is unset and the role is skipped; the parent test selects it
  // with --gtest_filter and the environment.
  if (!isChild("echo")) GTEST_SKIP() << "runs as a child of HostConsole tests";
  PosixClock clock;
  SignalBridge signals;
  TextScreen screen;
  HostConsole console(screen, clock);
  console.start();
  PollWaiter waiter;
  waiter.add(console.keyboardFd());
  screen.write("ready");
  // Ten seconds bound the loop, so a child that never receives 'q' still ends.
  const int64_t deadline = clock.monotonicMs() + 10000;
  bool done = false;
  while (!done && clock.monotonicMs() < deadline) {
    waiter.idle(10);
    // Drains whatever one wake-up brought. An extended key takes two reads, 0 and then its scan
    // code, so Up prints [0][72]. Setting done does not leave this inner loop, so keys queued
    // behind 'q' are still echoed.
    while (console.keyWaiting()) {
      int k = console.readKey();
      screen.write("[" + std::to_string(k) + "]");
      done = done || k == 'q';
    }
  }
  // Has to come before tcgetattr, which would otherwise read the modes the console uses while
  // running.
  console.shutdown();
  termios t{};
  tcgetattr(0, &t);
  // Line editing, echo and CR-to-NL input translation must all be back on; one missing flag
  // reports modes-raw.
  std::string after = (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_iflag & ICRNL) ? "modes-restored\n"
                                                                                          : "modes-raw\n";
  // Goes straight to descriptor 1 because the console has been shut down by now.
  ASSERT_EQ(write(1, after.data(), after.size()), static_cast<ssize_t>(after.size()));
}

TEST(HostConsoleChild, FatalSignal) {
  const char* sig = std::getenv("VX_SIGNAL");
  if (!isChild("fatal") || !sig) GTEST_SKIP() << "runs as a child of HostConsole tests";
  PosixClock clock;
  SignalBridge signals;
  TextScreen screen;
  HostConsole console(screen, clock);
  console.start();
  screen.write("playing");
  // Armed after the console has started and before the signal is raised, so the report has a
  // terminal to restore. The callback receives the exit code, and the other fields supply the user
  // name, log file and line ending the parent looks for.
  armFatalReport({[](int code) { return "REPORT " + std::to_string(code) + "\n"; }, "Joe Caller", "VEXION.ERR",
                  "\r\n"});
  const std::string which = sig;
  if (which == "abort") std::abort();
  // A name that matches none of the earlier ones falls through to SIGILL, which is how "ill" gets
  // there.
  raise(which == "segv" ? SIGSEGV : which == "fpe" ? SIGFPE : which == "bus" ? SIGBUS : SIGILL);
}

// --- the tests ------------------------------------------------------------------

TEST(HostConsole, RawKeysAreDecodedAndTheTerminalIsGivenBack) {
  test::PtyProcess child({selfPath(), "--gtest_filter=HostConsoleChild.EchoKeys"}, {.env = {"VX_CHILD_ROLE=echo"}});
  ASSERT_TRUE(child.expectText("\x1b[?1049h")) << child.describe();
  ASSERT_TRUE(child.expectText("ready")) << child.describe();
  // Control keys arrive as keys (no signals, no flow control, CR stays CR).
  child.send("a\x03\x13\r\x7f");
  // Ctrl-C (3) and Ctrl-S (19) reach the program as plain bytes, and DEL (127) comes out as
  // Backspace (8).
  EXPECT_TRUE(child.expectText("[97][3][19][13][8]")) << child.describe();
  // Up, F1 and Alt-C, giving the pairs 0 72, 0 59 and 0 46. The literal is split before "c"
  // because c is a hex digit and would be taken into the \x1b escape.
  child.send("\x1b[A\x1bOP\x1b" "c");
  EXPECT_TRUE(child.expectText("[0][72][0][59][0][46]")) << child.describe();
  // Sent alone and waited for: a byte following closely would be read together with the Escape as
  // one sequence.
  child.send("\x1b");
  EXPECT_TRUE(child.expectText("[27]")) << child.describe();
  // The two UTF-8 bytes of e acute become the single code page 437 byte 130, and 'q' (113) ends
  // the child's loop.
  child.send("\xC3\xA9q");
  EXPECT_TRUE(child.expectText("[130][113]")) << child.describe();
  EXPECT_TRUE(child.expectText("\x1b[?1049l")) << child.describe();
  EXPECT_TRUE(child.expectText("modes-restored")) << child.describe();
  EXPECT_EQ(child.waitExit(), 0) << child.describe();
}

TEST(HostConsole, ARepaintFollowsAResize) {
  test::PtyProcess child({selfPath(), "--gtest_filter=HostConsoleChild.EchoKeys"}, {.env = {"VX_CHILD_ROLE=echo"}});
  ASSERT_TRUE(child.expectText("ready")) << child.describe();
  child.resize(30, 100);
  child.send("x");  // the console notices the resize when it next looks for keys
  ASSERT_TRUE(child.expectText("[120]")) << child.describe();
  // Moves past what has been received, so that a clear-screen sent earlier cannot satisfy the
  // check for the one caused by the second resize.
  child.output().skip();
  child.resize(24, 60);
  child.send("y");
  ASSERT_TRUE(child.expectText("\x1b[2J")) << child.describe();
  ASSERT_TRUE(child.expectText("[121]")) << child.describe();
  // Compares just the start of the row, since [121] may already follow. The text written before
  // the resize has to come back from the screen model.
  EXPECT_TRUE(child.screen().rowText(1).rfind("ready[120]", 0) == 0) << child.describe();
  child.send("q");
  EXPECT_EQ(child.waitExit(), 0);
}

TEST(HostConsole, WithoutATerminalItIsHeadless) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  PosixClock clock;
  TextScreen screen;
  {
    // The inner block destroys the console before the output pipe is read, so anything written on
    // the way out would be caught too.
    HostConsole console(screen, clock, {in[0], out[1], false});
    console.start();
    // Input is really waiting in the pipe, so the missing key below shows that it is ignored
    // rather than absent.
    ASSERT_EQ(write(in[1], "abc", 3), 3);
    screen.write("kept");
    EXPECT_TRUE(console.headless());
    EXPECT_EQ(console.keyboardFd(), -1);
    EXPECT_FALSE(console.keyWaiting());
    EXPECT_EQ(console.readKey(), -1);
  }
  // With the write end closed, an empty pipe reads as end of file (0) instead of blocking.
  close(out[1]);
  char buffer[16];
  EXPECT_EQ(read(out[0], buffer, sizeof buffer), 0);  // nothing was drawn
  EXPECT_EQ(screen.rowText(1).substr(0, 4), "kept");
  for (int fd : {in[0], in[1], out[0]}) close(fd);
}

TEST(HostConsole, ForcedHeadlessLeavesATerminalAlone) {
  test::PtyPair tty;
  // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
  int fd = open(tty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  PosixClock clock;
  TextScreen screen;
  // Both descriptors are a real terminal here, so the third value, true, is what makes the console
  // headless.
  HostConsole console(screen, clock, {fd, fd, true});
  console.start();
  screen.write("x");
  tty.send("k");
  EXPECT_FALSE(console.keyWaiting());
  tty.received().settle(50);
  EXPECT_EQ(tty.received().all(), "");
  close(fd);
}

// Pairs the signal name passed in VX_SIGNAL with the exit code expected in the report, the shell
// status and the log.
struct FatalCase {
  const char* signal;
  int code;
};

TEST(SignalBridge, AFatalSignalRestoresTheTerminalShowsTheReportAndLogsIt) {
  for (FatalCase c : {FatalCase{"segv", 216}, {"bus", 216}, {"fpe", 200}, {"ill", 217}, {"abort", 217}}) {
    // A new directory for each case keeps the log at one old line plus one new one, which the
    // exact size check relies on.
    test::TempDir dir;
    dir.write("VEXION.ERR", "earlier line\r\n");
    // The shell outlives the crashed program, so it can print the exit status and the terminal
    // modes left behind. The argument after the script becomes $0, here the test binary. A status
    // of 216 shows a chosen exit code; death by SIGSEGV would show as 139 (128 + 11).
    const std::string script = "\"$0\" --gtest_filter=HostConsoleChild.FatalSignal; echo \"rc=$?\"; stty -a";
    test::PtyProcess child({"/bin/sh", "-c", script, selfPath()},
                           {.cwd = dir.path(), .env = {"VX_CHILD_ROLE=fatal", std::string("VX_SIGNAL=") + c.signal}});
    const std::string code = std::to_string(c.code);
    EXPECT_TRUE(child.expectText("playing")) << child.describe();
    EXPECT_TRUE(child.expectText("\x1b[?1049l")) << child.describe();
    EXPECT_TRUE(child.expectText("REPORT " + code + "\r\n")) << child.describe();
    EXPECT_TRUE(child.expectText("rc=" + code)) << child.describe();
    // The leading space matters: stty prints "-icanon" when the mode is off, and that must not
    // match.
    EXPECT_TRUE(child.expectText(" icanon ")) << child.describe();
    EXPECT_EQ(child.waitExit(), 0);
    // "DD Mon YY  HH:MM:SS  User=... Error=...", the time being now.
    const std::string log = dir.read("VEXION.ERR");
    const std::string tail = "  User=Joe Caller  Error=" + code + "\r\n";
    // 14 is "earlier line" with its CR LF, and 19 is the time stamp: 9 for the date, 2 spaces, 8
    // for the time. The fixed offsets below depend on this length, hence the ASSERT.
    ASSERT_EQ(log.size(), 14 + 19 + tail.size()) << c.signal << ": " << test::visible(log);
    EXPECT_EQ(log.substr(0, 14), "earlier line\r\n");
    EXPECT_EQ(log.substr(33), tail);
    const std::string stamp = log.substr(14, 19);
    // Digits are checked by position, as the time itself varies: day 0-1, year 7-8, then hours,
    // minutes and seconds. The blanks sit at 2, 6, 9 and 10, the colons at 13 and 16.
    for (size_t i : {0, 1, 7, 8, 11, 12, 14, 15, 17, 18}) EXPECT_TRUE(std::isdigit(stamp[i])) << stamp;
    EXPECT_EQ(stamp.substr(2, 1) + stamp.substr(6, 1) + stamp.substr(9, 2), "    ") << stamp;
    EXPECT_EQ(stamp.substr(13, 1) + stamp.substr(16, 1), "::") << stamp;
  }
}

TEST(SignalBridge, LogLineFormatsTheLocalTimeWithATwoDigitYear) {
  char line[128];
  tm t{};
  // tm counts years from 1900 and months from 0, so 126 and 2 mean March 2026.
  t.tm_year = 126;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 18;
  t.tm_min = 2;
  t.tm_sec = 9;
  // timegm reads the fields as UTC, which keeps the expected text independent of the machine's
  // time zone.
  const long long utc = timegm(&t);
  size_t n = formatFatalLogLine(line, sizeof line, utc, 0, "John Smith", 216, "\r\n");
  EXPECT_EQ(std::string(line, n), "05 Mar 26  18:02:09  User=John Smith  Error=216\r\n");
  // The offset is in seconds and is added to the UTC time: 18:02:09 plus 6 hours is 00:02:09 on
  // the next day.
  n = formatFatalLogLine(line, sizeof line, utc, 6 * 3600, "A B", 200, "\n");
  EXPECT_EQ(std::string(line, n), "06 Mar 26  00:02:09  User=A B  Error=200\n");
  t.tm_year = 99;
  t.tm_mon = 11;
  t.tm_mday = 31;
  // A negative offset crosses midnight backwards: 31 December 18:02:09 minus 19 hours is 30
  // December 23:02:09.
  n = formatFatalLogLine(line, sizeof line, timegm(&t), -19 * 3600, "", 217, "");
  EXPECT_EQ(std::string(line, n), "30 Dec 99  23:02:09  User=  Error=217");
  // Ten bytes hold nine characters and the terminator. The result counts what was stored, not the
  // full length as snprintf would.
  n = formatFatalLogLine(line, 10, utc, 0, "x", 1, "");
  EXPECT_EQ(n, 9u);
  EXPECT_STREQ(line, "05 Mar 26");
}

TEST(SignalBridge, HangUpResizeAndBrokenPipesAreFlagsNotDeaths) {
  {
    // Must exist before the raises below, because SIGPIPE, SIGTERM and SIGHUP would by default end
    // the test program.
    SignalBridge signals;
    EXPECT_FALSE(hangupRequested());
    raise(SIGPIPE);
    raise(SIGWINCH);
    // Taking the request clears it, so the second call is false; hangupRequested stays a separate
    // flag that SIGPIPE and SIGWINCH leave alone.
    EXPECT_TRUE(takeResizeRequest());
    EXPECT_FALSE(takeResizeRequest());
    EXPECT_FALSE(hangupRequested());
    raise(SIGTERM);
    EXPECT_TRUE(hangupRequested());
  }
  // The SIGTERM above left the hang-up flag set, and a new bridge has to start with it cleared.
  SignalBridge again;
  EXPECT_FALSE(hangupRequested());
  raise(SIGHUP);
  EXPECT_TRUE(hangupRequested());
}

}  // namespace
}  // namespace vx
