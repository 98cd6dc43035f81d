/*
 * Checks that a local shell can borrow the terminal and give it back. The parent test starts this
 * same program again on a pseudo-terminal, choosing by filter and environment the one test that
 * plays the child. The child draws a screen, runs the shell and writes what happened, which the
 * parent reads from the terminal output. A further test checks the order of shells without
 * starting one.
 */
#include "platform/posix/PosixShell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/PosixClock.h"
#include "platform/posix/SignalBridge.h"
#include "tests/support/Pty.h"

namespace vx {
namespace {

std::string selfPath() {
  char path[4096];
  // readlink adds no terminating NUL, so the returned length marks the end of the path.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

TEST(PosixShellChild, RunShell) {
  const char* role = std::getenv("VX_CHILD_ROLE");
  // In an ordinary run the role is not set and this does nothing.
  if (!role || std::string(role) != "shell") GTEST_SKIP() << "runs as a child of PosixShell tests";
  PosixClock clock;
  SignalBridge signals;
  TextScreen screen;
  HostConsole console(screen, clock);
  console.start();
  screen.write("before");
  // The first choice does not exist, so the shell has to come from the second.
  PosixShell shell(console, "/no/such/command.com", std::getenv("VX_TEST_SHELL"));
  bool ran = shell.run();
  screen.write(ran ? " back-ran" : " back-failed");
  screen.write(hangupRequested() ? " hung-up" : " still-on");
  console.shutdown();
}

TEST(PosixShell, HandsTheTerminalToTheShellAndTakesItBack) {
  test::PtyProcess child({selfPath(), "--gtest_filter=PosixShellChild.RunShell"},
                         {.env = {"VX_CHILD_ROLE=shell", "VX_TEST_SHELL=/bin/sh", "PS1=$ "}});
  ASSERT_TRUE(child.expectText("before")) << child.describe();
  ASSERT_TRUE(child.expectText("\x1b[?1049l")) << child.describe();
  // The quotes keep the echoed input apart from the result: only the command's output contains
  // "in-shell" in one piece.
  child.send("echo in-sh''ell\r");
  EXPECT_TRUE(child.expectText("in-shell")) << child.describe();  // cooked: the shell echoes
  // $PPID is the child test's process. An interrupt sent there while the shell runs must not count
  // as a hang-up, hence "still-on" below.
  child.send("kill -INT $PPID; exit\r");
  EXPECT_TRUE(child.expectText("\x1b[?1049h")) << child.describe();
  EXPECT_TRUE(child.expectText("before")) << child.describe();  // the model is drawn again
  EXPECT_TRUE(child.expectText(" back-ran still-on")) << child.describe();
  EXPECT_EQ(child.waitExit(), 0) << child.describe();
}

TEST(PosixShell, ChoosesComspecThenShellThenBinSh) {
  PosixClock clock;
  TextScreen screen;
  HostConsole console(screen, clock, {0, 1, true});
  EXPECT_EQ(PosixShell(console, "/bin/bash", "/bin/zsh").candidates(),
            (std::vector<std::string>{"/bin/bash", "/bin/zsh", "/bin/sh"}));
  // Empty settings are left out, and /bin/sh remains as the last choice.
  EXPECT_EQ(PosixShell(console, "", "").candidates(), (std::vector<std::string>{"/bin/sh"}));
  // Headless: no local keyboard, so no shell.
  EXPECT_FALSE(PosixShell(console, "", "").run());
}

}  // namespace
}  // namespace vx
