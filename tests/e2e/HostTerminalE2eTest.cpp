// The real vexion and the sysop's terminal: the alternate screen, a resize, the
// terminal's modes given back on every way out (normal end, hang-up signal, a fatal
// signal with its report and error log line).
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

// vexion run by a shell that then shows the exit code and the terminal's modes.
std::unique_ptr<PtyProcess> vexionThenStty(const TempDir& dir, const std::string& args) {
  const std::string script = "\"$0\" " + args + "; echo \"rc=$?\"; stty -a";
  return std::make_unique<PtyProcess>(std::vector<std::string>{"/bin/sh", "-c", script, binPath("vexion")},
                                      SpawnOptions{.cwd = dir.path()});
}

// The shell's child (vexion), found through /proc.
pid_t childOf(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  pid_t pid = -1;
  children >> pid;
  return pid;
}

bool modesRestored(PtyProcess& p) {
  return p.expectText(" icanon ") && p.expectText(" echo ");
}

TEST(HostTerminal, TheGameDrawsOnTheAlternateScreenAndGivesTheTerminalBack) {
  TempDir dir;
  dir.seedDefaults();
  auto run = vexionThenStty(dir, "/S");
  ASSERT_TRUE(run->expectText("\x1b[?1049h")) << run->describe();
  ASSERT_TRUE(run->expectText("]xit ? ", 10000)) << run->describe();
  // A resize repaints the whole model.
  run->output().skip();
  run->resize(30, 100);
  run->send("\x7f");  // Backspace on an empty reply: the wait loop notices the resize
  ASSERT_TRUE(run->expectText("\x1b[2J")) << run->describe();
  run->output().settle(200);
  EXPECT_TRUE(run->screen().contains("]xit ?")) << run->screen().text();
  run->send("e\r");
  EXPECT_TRUE(run->expectText("\x1b[?1049l")) << run->describe();
  EXPECT_TRUE(run->expectText("rc=0")) << run->describe();
  EXPECT_TRUE(modesRestored(*run)) << run->describe();
  EXPECT_EQ(run->waitExit(), 0);
}

TEST(HostTerminal, AHangUpSignalEndsTheCallAndGivesTheTerminalBack) {
  TempDir dir;
  PtyPair line;
  dir.seedDefaults();
  dir.write("VEXION.CTL", controlFile({"BBSTYPE QUICK", "COMDEVICE 1 " + line.slavePath()}));
  dir.write("DORINFO1.DEF", dorInfo("Ada", "Byron", 2, 60));
  auto run = vexionThenStty(dir, "1");
  ASSERT_TRUE(line.expect("]xit ? ", 10000)) << visible(line.received().all());
  ASSERT_TRUE(run->expectText("\x1b[?1049h")) << run->describe();
  pid_t game = childOf(run->pid());
  ASSERT_GT(game, 0);
  kill(game, SIGTERM);
  EXPECT_TRUE(run->expectText("\x1b[?1049l")) << run->describe();
  EXPECT_TRUE(run->expectText("rc=0")) << run->describe();
  EXPECT_TRUE(modesRestored(*run)) << run->describe();
  EXPECT_EQ(run->waitExit(), 0);
  EXPECT_FALSE(dir.exists("VEXION.ERR"));
}

TEST(HostTerminal, AFatalSignalShowsTheReportLogsItAndGivesTheTerminalBack) {
  TempDir dir;
  dir.seedDefaults();
  auto run = vexionThenStty(dir, "/S");
  ASSERT_TRUE(run->expectText("]xit ? ", 10000)) << run->describe();
  pid_t game = childOf(run->pid());
  ASSERT_GT(game, 0);
  kill(game, SIGSEGV);
  EXPECT_TRUE(run->expectText("\x1b[?1049l")) << run->describe();
  EXPECT_TRUE(run->expectText("A RUNTIME ERROR HAS OCCURRED")) << run->describe();
  EXPECT_TRUE(run->expectText("reported error code is '216'")) << run->describe();
  EXPECT_TRUE(run->expectText("    The error that has occurred can not be determined.")) << run->describe();
  EXPECT_TRUE(run->expectText("rc=216")) << run->describe();
  EXPECT_TRUE(modesRestored(*run)) << run->describe();
  EXPECT_EQ(run->waitExit(), 0);
  const std::string log = dir.read("VEXION.ERR");
  ASSERT_GE(log.size(), 19u);
  EXPECT_EQ(log.substr(19), "  User=ORRIN TALBY  Error=216\r\n") << log;
}

}  // namespace
}  // namespace vx::test
