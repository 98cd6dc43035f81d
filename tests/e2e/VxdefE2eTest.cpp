// vxdef run as a sysop runs it: in the game directory, turning the line records the game
// wrote into the line table the terminal loads.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Pty.h"

namespace vx::test {
namespace {

// Runs the converter on small record files and checks its exit code and the table it leaves.
// records builds the input: 301 fixed slots of 81 bytes, each a length byte and up to 80 bytes of
// text, with unnamed slots left at length zero. The output is read after the exit, when the table
// is complete.
std::string records(const std::vector<std::pair<int, std::string>>& lines) {
  std::string file(301 * 81, '\0');
  for (const auto& [n, text] : lines) {
    // Slot 3 starts at 3 x 81 = 243, with its text from byte 244.
    file[static_cast<size_t>(n) * 81] = static_cast<char>(text.size());
    file.replace(static_cast<size_t>(n) * 81 + 1, text.size(), text);
  }
  return file;
}

TEST(VxdefE2e, MakesTheLineTableFromTheRecords) {
  TempDir dir;
  dir.write("VEXTRION.ONL", records({{1, "Welcome aboard."}, {3, "Main Command (?=Help) ? "}}));
  PtyProcess vxdef({binPath("vxdef")}, {.cwd = dir.path()});
  EXPECT_TRUE(vxdef.expectText("Vextrion.DEF written")) << vxdef.describe();
  EXPECT_EQ(vxdef.waitExit(), 0);
  // Empty slot 2 becomes a blank line, while slot 0 and the empty slots after the last text add
  // nothing.
  EXPECT_EQ(dir.read("Vextrion.DEF"), "Vextrion line table\r\nWelcome aboard.\r\n\r\nMain Command (?=Help) ? \r\n");
}

TEST(VxdefE2e, ABrokenRecordFileLeavesTheOldTable) {
  TempDir dir;
  // 100 bytes are one record and 19 bytes over.
  dir.write("Vextrion.ONL", std::string(100, 'x'));
  dir.write("Vextrion.DEF", "old table\r\n");
  PtyProcess vxdef({binPath("vxdef")}, {.cwd = dir.path()});
  EXPECT_TRUE(vxdef.expectText("not a whole number of 81-byte records")) << vxdef.describe();
  EXPECT_EQ(vxdef.waitExit(), 1);
  EXPECT_EQ(dir.read("Vextrion.DEF"), "old table\r\n");
  EXPECT_FALSE(dir.exists("Vextrion.DEF.tmp"));
}

TEST(VxdefE2e, NamesGivenOnTheCommandLine) {
  TempDir dir;
  dir.write("GAME.ONL", records({{2, "Two"}}));
  PtyProcess vxdef({binPath("vxdef"), "GAME.ONL", "GAME.DEF"}, {.cwd = dir.path()});
  EXPECT_EQ(vxdef.waitExit(), 0) << vxdef.describe();
  EXPECT_EQ(dir.read("GAME.DEF"), "Vextrion line table\r\n\r\nTwo\r\n");
  PtyProcess missing({binPath("vxdef"), "NONE.ONL", "NONE.DEF"}, {.cwd = dir.path()});
  EXPECT_EQ(missing.waitExit(), 1);
}

}  // namespace
}  // namespace vx::test
