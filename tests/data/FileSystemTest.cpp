// The file layer's contract, checked on the real POSIX directory and on the in-memory
// fake the other data tests use, so the fake behaves like the real thing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/posix/PosixFileSystem.h"
#include "tests/support/MemFileSystem.h"
#include "tests/support/Pty.h"

namespace vx {
namespace {

// Members are destroyed in reverse order, so fs goes before the directory it works in. For the
// in-memory case dir stays null.
struct Subject {
  std::unique_ptr<test::TempDir> dir;
  std::unique_ptr<FileSystem> fs;
};

// The parameter picks the real directory (true) or the in-memory fake (false). SetUp builds a new
// one for each test, so no files carry over.
class FileSystemContract : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      s_.dir = std::make_unique<test::TempDir>();
      s_.fs = std::make_unique<PosixFileSystem>(s_.dir->path());
    } else {
      s_.fs = std::make_unique<test::MemFileSystem>();
    }
  }
  FileSystem& fs() { return *s_.fs; }
  Subject s_;
};

TEST_P(FileSystemContract, CreatesReadsAndWritesAtOffsets) {
  int err = -1;
  EXPECT_EQ(nullptr, fs().open("A.VX", OpenMode::ReadWrite, &err)) << "never created by a plain open";
  EXPECT_EQ(ENOENT, err);
  auto f = fs().open("A.VX", OpenMode::CreateNew, &err);
  ASSERT_NE(nullptr, f);
  const uint8_t data[] = {1, 2, 3};
  // Writing 3 bytes at offset 5 of an empty file leaves a gap at 0 to 4, which must read back as
  // zeros, and makes the size 8.
  EXPECT_EQ(0, f->writeAt(5, data, 3));
  EXPECT_EQ(8, f->size());
  uint8_t back[10] = {};
  EXPECT_EQ(8, f->readAt(0, back, 10)) << "short only at the end";
  EXPECT_EQ(0, back[4]);
  EXPECT_EQ(3, back[7]);
  EXPECT_EQ(0, f->readAt(8, back, 1));
  EXPECT_EQ(0, f->sync());
  EXPECT_EQ(0, f->truncate(6));
  EXPECT_EQ(6, f->size());
  f.reset();
  EXPECT_EQ(nullptr, fs().open("A.VX", OpenMode::CreateNew, &err));
  EXPECT_EQ(EEXIST, err);
  EXPECT_TRUE(fs().exists("A.VX"));
  EXPECT_FALSE(fs().exists("a.vx")) << "names are exact";
}

TEST_P(FileSystemContract, RenameReplacesAndRemoveDeletes) {
  int err = 0;
  // The handle is a temporary that closes at the end of the statement, so the rename below works
  // on closed files.
  fs().open("OLD", OpenMode::CreateNew, &err)->writeAt(0, reinterpret_cast<const uint8_t*>("old"), 3);
  fs().open("NEW", OpenMode::CreateNew, &err)->writeAt(0, reinterpret_cast<const uint8_t*>("new!"), 4);
  EXPECT_EQ(0, fs().rename("NEW", "OLD"));
  EXPECT_FALSE(fs().exists("NEW"));
  // Four bytes are the length of "new!", which shows that the old three-byte file was replaced.
  EXPECT_EQ(4, fs().open("OLD", OpenMode::ReadOnly, &err)->size());
  EXPECT_EQ(0, fs().syncDirectory());
  EXPECT_EQ(ENOENT, fs().rename("NEW", "X"));
  auto names = fs().list();
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "OLD"));
  EXPECT_EQ(0, fs().remove("OLD"));
  EXPECT_EQ(ENOENT, fs().remove("OLD"));
}

TEST_P(FileSystemContract, TheLockIsExclusiveUntilReleased) {
  int err = 0;
  auto first = fs().tryLock("VEXION.LCK", &err);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(nullptr, fs().tryLock("VEXION.LCK", &err));
  EXPECT_EQ(EWOULDBLOCK, err);
  // Destroying the lock object is what releases the lock.
  first.reset();
  EXPECT_NE(nullptr, fs().tryLock("VEXION.LCK", &err));
}

INSTANTIATE_TEST_SUITE_P(Both, FileSystemContract, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Posix" : "Memory"; });

TEST(MemFileSystem, PowerLossKeepsOnlyWhatWasFlushed) {
  test::MemFileSystem fs;
  fs.putText("T", "old");
  int err = 0;
  auto f = fs.open("T.new", OpenMode::CreateNew, &err);
  f->writeAt(0, reinterpret_cast<const uint8_t*>("new"), 3);
  fs.rename("T.new", "T");
  // A killed process loses nothing already written or renamed, flushed or not. A power loss keeps
  // only flushed state, so the two images differ here.
  EXPECT_EQ("new", fs.killImage().text("T"));
  EXPECT_EQ("old", fs.powerLossImage().text("T")) << "rename not flushed";
  fs.syncDirectory();
  // The directory now names the new file, but its bytes were never flushed, so both old and new
  // text are gone. A save that must survive this has to sync the data before it renames.
  EXPECT_EQ("", fs.powerLossImage().text("T")) << "data not flushed before the rename";
  // The handle follows the file through the rename, so this flushes what is now T.
  f->sync();
  EXPECT_EQ("new", fs.powerLossImage().text("T"));
}

}  // namespace
}  // namespace vx
