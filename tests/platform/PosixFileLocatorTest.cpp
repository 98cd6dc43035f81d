/*
 * Checks how a requested name is matched against directory entries and how whole files are read
 * and appended to. The tests build their files in a temporary directory and compare results with
 * its paths. A search yields a path that is then handed to the read call, and failures come back
 * as an empty optional or false. The current-directory test changes state shared by the whole
 * process and has to put it back.
 */
#include "platform/posix/PosixFileLocator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/Pty.h"

namespace vx {
namespace {

using test::TempDir;

TEST(PosixFileLocator, FindsExactNameFirstThenTheOneCaseInsensitiveMatch) {
  TempDir dir;
  dir.write("door32.sys", "a");
  dir.write("Dorinfo1.def", "b");
  dir.write("VEXION.CTL", "c");
  dir.write("vexion.ctl", "d");
  PosixFileLocator files(dir.path());

  EXPECT_EQ(files.find("DOOR32.SYS"), dir.file("door32.sys"));
  EXPECT_EQ(files.find("dorinfo1.DEF"), dir.file("Dorinfo1.def"));
  // Two entries match ignoring case: the exact one wins ...
  EXPECT_EQ(files.find("vexion.ctl"), dir.file("vexion.ctl"));
  EXPECT_EQ(files.find("VEXION.CTL"), dir.file("VEXION.CTL"));
  // ... and without an exact one neither is meant.
  EXPECT_EQ(files.find("Vexion.Ctl"), std::nullopt);
  EXPECT_EQ(files.find("MISSING.TXT"), std::nullopt);
  EXPECT_EQ(files.find(""), std::nullopt);
}

TEST(PosixFileLocator, DirectoriesAreNotFilesAndPathsKeepTheirDirectoryPart) {
  TempDir dir;
  mkdir(dir.file("Sub").c_str(), 0755);
  mkdir(dir.file("screens").c_str(), 0755);
  dir.write("screens/Title.ANS", "t");
  PosixFileLocator files(dir.path());

  // The only entry that matches is a directory, so the search finds nothing.
  EXPECT_EQ(files.find("sub"), std::nullopt);
  EXPECT_EQ(files.find("screens/TITLE.ANS"), dir.file("screens/Title.ANS"));
  EXPECT_EQ(files.find("SCREENS/Title.ANS"), std::nullopt);  // the directory part is exact
  // An absolute name is used as it stands and not joined to the locator's root; its last part
  // still ignores case.
  EXPECT_EQ(files.find(dir.path() + "/screens/title.ans"), dir.file("screens/Title.ANS"));
}

TEST(PosixFileLocator, TheCurrentDirectoryGivesBareNames) {
  TempDir dir;
  dir.write("Maint.txt", "m");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  PosixFileLocator files;
  auto found = files.find("MAINT.TXT");
  // The result is a bare name, so it must be read before the working directory changes back.
  auto text = found ? files.readAll(*found) : std::nullopt;
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(found, "Maint.txt");
  EXPECT_EQ(text, "m");
}

TEST(PosixFileLocator, ReadsWholeFilesByteForByte) {
  TempDir dir;
  // The length keeps the leading NUL. Altered line ends, or a stop at 1Ah, would spoil the
  // comparison of all 200006 bytes.
  std::string bytes("\x00\x01\xFF\r\n\x1A", 6);
  bytes += std::string(200000, 'x');
  dir.write("DATA.BIN", bytes);
  PosixFileLocator files(dir.path());
  EXPECT_EQ(files.readAll(dir.file("DATA.BIN")), bytes);
  EXPECT_EQ(files.readAll(dir.file("NONE.BIN")), std::nullopt);
  EXPECT_EQ(files.readAll(dir.path()), std::nullopt);
}

TEST(PosixFileLocator, AppendCreatesAndNeverTruncates) {
  TempDir dir;
  PosixFileLocator files(dir.path());
  const std::string log = dir.file("VEXION.ERR");
  ASSERT_TRUE(files.append(log, "first\r\n"));
  ASSERT_TRUE(files.append(log, "second\r\n"));
  EXPECT_EQ(dir.read("VEXION.ERR"), "first\r\nsecond\r\n");
  // A missing file is created, a missing directory is not.
  EXPECT_FALSE(files.append(dir.file("no/such/dir/X"), "x"));
}

}  // namespace
}  // namespace vx
