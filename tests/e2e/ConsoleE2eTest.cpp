// The door console as a caller on the line and the sysop at the keyboard meet it in the
// real vexion: answers typed ahead, the sysop's chat, the notices of the sysop screens.
#include <gtest/gtest.h>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

class ConsoleCaller : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.seedDefaults();
    dir.write("VEXION.CTL", controlFile({"BBSTYPE QUICK", "COMDEVICE 1 " + line.slavePath()}));
    dir.write("DORINFO1.DEF", dorInfo("Ada", "Byron", 2, 60));
    vexion = startVexion(dir, {"1"});
    ASSERT_TRUE(line.expect("]xit ? ", 8000)) << visible(line.received().all());
  }
  TempDir dir;
  PtyPair line;
  std::unique_ptr<PtyProcess> vexion;
};

TEST_F(ConsoleCaller, AnswersTypedAheadAnswerTheNextPrompts) {
  line.send("R;E\r");
  EXPECT_TRUE(line.expect("R;E\r\n", 3000)) << visible(line.received().all());
  EXPECT_TRUE(line.expect("How to play Vextrion", 3000)) << visible(line.received().all());
  // The menu comes back and takes the "E" at once: the program ends without another key.
  EXPECT_EQ(0, vexion->waitExit(8000));
}

TEST_F(ConsoleCaller, SysopChatReachesTheCallerInTwoColours) {
  vexion->send("\x1b" "c");  // Alt-C
  ASSERT_TRUE(line.expect("\x1b[1;31mChat mode enabled. ESC exits.\r\n\x1b[1;34m", 3000))
      << visible(line.received().all());
  vexion->send("hi");
  ASSERT_TRUE(line.expect("hi", 3000)) << visible(line.received().all());
  line.send("yo");
  ASSERT_TRUE(line.expect("\x1b[1;33myo", 3000)) << visible(line.received().all());
  vexion->output().settle(200);
  vexion->send("\x1b");  // a lone ESC ends the chat
  ASSERT_TRUE(line.expect("\x1b[1;34m\x1b\x1b[0;37m", 3000)) << visible(line.received().all());
  EXPECT_TRUE(vexion->screen().contains("Chat mode enabled. ESC exits.")) << vexion->screen().text();
  EXPECT_TRUE(vexion->screen().contains("hiyo")) << vexion->screen().text();
  line.send("E\r");
  EXPECT_EQ(0, vexion->waitExit());
}

TEST_F(ConsoleCaller, SysopScreensAreAnnouncedToTheCaller) {
  vexion->send("\x1bi");  // Alt-I
  ASSERT_TRUE(line.expect("\r\nSysop using system, please stand-by....\r\n", 3000))
      << visible(line.received().all());
  ASSERT_TRUE(vexion->expectText("Hit any key")) << vexion->describe();
  EXPECT_TRUE(vexion->screen().contains("         User: ADA BYRON")) << vexion->screen().text();
  EXPECT_TRUE(vexion->screen().contains("    Baud rate: 9600"));
  EXPECT_TRUE(vexion->screen().contains("        Local: FALSE"));
  vexion->send(" ");
  vexion->output().settle(300);
  line.send("E\r");
  EXPECT_EQ(0, vexion->waitExit());
}

}  // namespace
}  // namespace vx::test
