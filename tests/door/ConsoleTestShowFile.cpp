// Screen files: which file is chosen, paging, the caller's stop keys, a missing file.
#include "tests/door/ConsoleTestHarness.h"

namespace vx::test {
namespace {

// The leading zero gives each line up to 99 the same length and makes a trigger such as "L05"
// match one line only. A shorter result is the beginning of a longer one, which the paging tests
// use to cut out single pages.
std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "L" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  return text;
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const std::string kPrompt = "Continue,Stop,Non-stop ? ";
const std::string kErase(26, '\b');

// Mode 3 takes the .ANS file, mode 2 the .ASC file and mode 1 the bare name, whatever the case of
// the stored name. When the preferred file is gone the next plainer one is used.
TEST_F(ConsoleTest, ShowFileChoosesByGraphicsMode) {
  files.files = {{"VXINSTR.ANS", "ansi"}, {"vxinstr.asc", "ascii"}, {"VxInstr", "plain"}};
  struct Case {
    int graphics;
    const char* bytes;
  };
  for (const Case& c : {Case{3, "ansi"}, Case{2, "ascii"}, Case{1, "plain"}}) {
    state.graphicsMode = static_cast<int16_t>(c.graphics);
    door->doorShowFile("VXINSTR");
    EXPECT_EQ(sent(), std::string(c.bytes) + "\x1b[0;37m") << "graphics " << c.graphics;
  }
  files.files.erase("VXINSTR.ANS");
  state.graphicsMode = 3;
  door->doorShowFile("VXINSTR");
  EXPECT_EQ(sent(), "ascii\x1b[0;37m");
  files.files.erase("vxinstr.asc");
  door->doorShowFile("VXINSTR");
  EXPECT_EQ(sent(), "plain\x1b[0;37m");
}

// The second file is a decoy: it would be picked if .ANS were appended to a name that already has
// an extension.
TEST_F(ConsoleTest, ShowFileUsesANameWithExtensionUnchanged) {
  files.files = {{"maint.txt", "text"}, {"MAINT.TXT.ANS", "wrong"}};
  door->doorShowFile("MAINT.TXT");
  EXPECT_EQ(sent(), "text\x1b[0;37m");
}

TEST_F(ConsoleTest, ShowFileMissing) {
  door->doorShowFile("NOPE");
  EXPECT_EQ(sent(), "File NOPE missing - please inform sysop\r\n");
}

TEST_F(ConsoleTest, ShowFileRestoresPagerAndLocalAnsi) {
  files.files = {{"COLOUR.ANS", "\x1b[1;31mred"}};
  door->doorShowFile("COLOUR");
  EXPECT_TRUE(state.pagerOn);
  EXPECT_FALSE(state.localAnsi);
  EXPECT_EQ(row(1), "red");                      // the local copy went through the interpreter
  EXPECT_EQ(screen.cell(1, 1).attr & 0x0F, 12);
}

TEST_F(ConsoleTest, PlainFilePagesAndStops) {
  files.files = {{"LONG", numberedLines(60)}};
  line.after(kPrompt, "s");
  door->doorShowFile("LONG");
  EXPECT_EQ(sent(), numberedLines(23) + kPrompt + kErase + "\x1b[0;37m");
  EXPECT_EQ(screen.text().find("Continue"), std::string::npos);
}

// The line looks for the second prompt only beyond the first, so the blank answers one and N the
// other. The pages are L01 to L23 and L24 to L46, and L47 to L60 then run to the end.
TEST_F(ConsoleTest, PlainFilePagesAgainOrRunsNonStop) {
  files.files = {{"LONG", numberedLines(60)}};
  line.after(kPrompt, " ");
  line.after(kPrompt, "N");
  door->doorShowFile("LONG");
  const std::string out = sent();
  EXPECT_EQ(occurrences(out, kPrompt), 2u);
  EXPECT_EQ(out, numberedLines(23) + kPrompt + kErase + numberedLines(46).substr(numberedLines(23).size()) +
                     kPrompt + kErase + numberedLines(60).substr(numberedLines(46).size()) + "\x1b[0;37m");
}

TEST_F(ConsoleTest, AnsiScreenIsNotPaged) {
  files.files = {{"BIG.ANS", numberedLines(60)}};
  door->doorShowFile("BIG");
  EXPECT_EQ(sent(), numberedLines(60) + "\x1b[0;37m");
}

// The key becomes readable once "L05" has gone out and is noticed before the next byte of the
// file. The line end that follows comes from the abort.
TEST_F(ConsoleTest, CtrlKAbortsAndDiscardsPendingOutput) {
  files.files = {{"LONG.ANS", numberedLines(60)}};
  line.after("L05", "\x0b");
  door->doorShowFile("LONG");
  EXPECT_EQ(sent(), numberedLines(4) + "L05\r\n");  // no colour after an abort
  EXPECT_EQ(line.outputPurges, 1);
}

// A local key works as well as the caller's. It is waiting before the first byte, so nothing of
// the file is sent.
TEST_F(ConsoleTest, CtrlCAbortsToo) {
  files.files = {{"LONG.ANS", numberedLines(10)}};
  keys.push("\x03");
  door->doorShowFile("LONG");
  EXPECT_EQ(sent(), "\r\n");
}

// The gate holds the local key back until 3000 ms have been spent pausing, so the file can only
// finish if the output really stopped. The key that resumes it is used up and leaves no trace in
// the output.
TEST_F(ConsoleTest, CtrlSPausesUntilTheNextKey) {
  files.files = {{"LONG.ANS", numberedLines(5)}};
  line.after("L02", "\x13");
  keys.pushWhen([&] { return clock.pausedMs() >= 3000; }, 'x');
  door->doorShowFile("LONG");
  EXPECT_GE(clock.pausedMs(), 3000);
  EXPECT_EQ(sent(), numberedLines(5) + "\x1b[0;37m");
}

}  // namespace
}  // namespace vx::test
