// The newspaper: LOG.VX shown in two colours, 23 lines a page, with the full set's
// link screens and stop, and the plain set's "<More>".
#include <gtest/gtest.h>

#include "comms/Newspaper.h"
#include "tests/comms/CommsTestSupport.h"

namespace vx::test {
namespace {

// Gives showNewspaper a LOG.VX made by the test and checks the raw screen output together with the
// calls that reach the link. The fixture attaches a recording link to the door, and show() runs
// the display with either the plain or the full set. Numbered log lines reveal where a page ended,
// for example LINE23 before a pause and LINE24 after it. The log and the keys have to be in place
// before show() is called.
std::string numberedLog(int lines) {
  std::string log;
  for (int i = 1; i <= lines; ++i) log += "LINE" + std::to_string(i) + " happened\r\n";
  return log;
}

class NewspaperTest : public CommsTest {
 protected:
  void SetUp() override {
    addPlayer(1, "ADA REAL", "ADA");
    enter(1);
    // The link is attached for the plain set as well, so an empty call list proves that this set
    // does not use it.
    door->setLink(&link);
  }
  int show(BoardSet set) {
    GameContext c = ctx();
    return run([&] { showNewspaper(c, set); });
  }
  RecordingLink link;
};

TEST_F(NewspaperTest, EventLinesInGreenDetailsInWhite) {
  fs.putText("LOG.VX", "\r\nADA logged on.\r\n    Ada created the Star Hawks\n ab\nx b\nxy\r\n");
  EXPECT_EQ(-1, show(BoardSet::Plain));
  EXPECT_EQ("<Display Newspaper>\n\n\nADA logged on.\n    Ada created the Star Hawks\n ab\nx b\nxy\n\n", text());
  // 2 for a line longer than 2 characters whose second character is not a blank.
  EXPECT_NE(std::string::npos, raw().find("\x1b[0;32mADA logged on.\r\n\x1b[1;37m    Ada created"));
  // " ab" has three characters and an "a" in second place, so it is green. "x b" has a blank
  // there, and "xy" is only two characters long, so both are white.
  EXPECT_NE(std::string::npos, raw().find("\x1b[0;32m ab\r\n\x1b[1;37mx b\r\n\x1b[1;37mxy\r\n\x1b[0;37m\r\n"));
  EXPECT_TRUE(link.calls.empty());
}

TEST_F(NewspaperTest, PlainSetPausesWithMoreAndCannotBeStopped) {
  fs.putText("LOG.VX", numberedLog(30));
  send("S");
  EXPECT_EQ(-1, show(BoardSet::Plain));
  const std::string t = raw();
  const size_t more = t.find("<More>");
  ASSERT_NE(std::string::npos, more);
  EXPECT_LT(t.find("LINE23 "), more);
  EXPECT_GT(t.find("LINE24 "), more);
  // The prompt is erased back to column 1: six times backspace, blank, backspace.
  std::string erase;
  for (int i = 0; i < 6; ++i) erase += "\b \b";
  EXPECT_NE(std::string::npos, t.find("<More>\x1b[0;37m" + erase + "\x1b[0;32mLINE24"));
  EXPECT_NE(std::string::npos, t.find("LINE30 happened"));
  EXPECT_TRUE(link.calls.empty());
}

TEST_F(NewspaperTest, FullSetStopsOnSAndPagesAreLinkScreens) {
  fs.putText("LOG.VX", numberedLog(50));
  send("cs");
  EXPECT_EQ(-1, show(BoardSet::Full));
  const std::string t = text();
  EXPECT_NE(std::string::npos, t.find("LINE46 happened\n[C]ontinue,[S]top ? "));
  EXPECT_EQ(std::string::npos, t.find("LINE47"));
  EXPECT_NE(std::string::npos, raw().find("\x1b[1;36m[C]ontinue,[S]top ? \x1b[0;37m"));
  // A page is closed before its prompt appears, and one more "end" comes when the display
  // finishes. Stopping at a prompt therefore leaves two in a row.
  EXPECT_EQ((std::vector<std::string>{"begin 30", "end", "begin 31", "end", "end"}), link.calls);
}

TEST_F(NewspaperTest, FullSetLastPageAndShortLog) {
  fs.putText("LOG.VX", numberedLog(24));
  // 24 lines make a full page and one line more, so there is a single pause, and the last page
  // ends without one.
  send("\r");
  EXPECT_EQ(-1, show(BoardSet::Full));
  EXPECT_NE(std::string::npos, text().find("LINE23 happened\n[C]ontinue,[S]top ? "));
  EXPECT_NE(std::string::npos, text().find("LINE24 happened\n\n"));
  EXPECT_EQ((std::vector<std::string>{"begin 30", "end", "begin 31", "end"}), link.calls);

  // Exactly one page still pauses after it; no further screen begins.
  link.calls.clear();
  fs.putText("LOG.VX", numberedLog(23));
  send("x");
  EXPECT_EQ(-1, show(BoardSet::Full));
  EXPECT_EQ((std::vector<std::string>{"begin 30", "end", "end"}), link.calls);
}

TEST_F(NewspaperTest, LongLinesAreCutAt255AndAMissingLogShowsNothing) {
  fs.putText("LOG.VX", std::string(300, 'z') + "\r\nnext\r\n");
  EXPECT_EQ(-1, show(BoardSet::Plain));
  // The 45 characters past the limit are dropped, not wrapped, so "next" follows directly on its
  // own line.
  EXPECT_NE(std::string::npos, text().find("\n" + std::string(255, 'z') + "\nnext\n"));
  EXPECT_EQ(std::string::npos, text().find(std::string(256, 'z')));

  fs.remove("LOG.VX");
  mark();
  EXPECT_EQ(-1, show(BoardSet::Plain));
  // The heading and the closing line break still appear when there is no log.
  EXPECT_EQ("<Display Newspaper>\n\n\n", textSinceMark());
}

}  // namespace
}  // namespace vx::test
