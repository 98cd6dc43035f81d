// The ship computer in the real vexion over a pseudo-terminal line: a caller finds a
// route, excludes a sector in the middle of it (after which the route is gone), and buys
// one turn's sector information; the turns are checked on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

// Plays a first call just to get a universe and a player on disk, rewrites four sectors and the
// ship's position while the program is stopped, and plays a second call in that known corner of
// the map. RecordBytes does the rewriting on a copy of one record file, which reaches the disk
// with save(). Because the corridor has a single way through, excluding one sector on it must make
// the route fail. The player record read at the end shows what the computer's commands cost.
constexpr size_t kUserSize = 341, kSectorSize = 30;
constexpr size_t kTurns = 1, kSector = 221;  // USERS7.VX
constexpr size_t kWarps = 0;                 // SECTORS.VX

// Little-endian fields of a record file, by record and offset.
class RecordBytes {
 public:
  // The file is read under name_, since the parameter has been moved from by then. This relies on
  // name_ being declared before bytes_, as members are initialised in order of declaration.
  RecordBytes(const TempDir& dir, std::string name, size_t size)
      : dir_(dir), name_(std::move(name)), size_(size), bytes_(dir.read(name_)) {}
  bool has(int n) const { return bytes_.size() >= (static_cast<size_t>(n) + 1) * size_; }
  int u8(int n, size_t at) const { return static_cast<uint8_t>(bytes_[n * size_ + at]); }
  int u16(int n, size_t at) const { return u8(n, at) | (u8(n, at + 1) << 8); }
  void set16(int n, size_t at, int v) {
    bytes_[n * size_ + at] = static_cast<char>(v & 0xFF);
    bytes_[n * size_ + at + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  // Puts in as many zero bytes as it takes out, so the records behind it stay where they are.
  void clear(int n) { bytes_.replace(n * size_, size_, std::string(size_, '\0')); }
  void save() const { dir_.write(name_, bytes_); }

 private:
  const TempDir& dir_;
  std::string name_;
  size_t size_;
  std::string bytes_;
};

const std::string kTitleMenu = "]xit ? \x1b[1;37m";
const std::string kMainPrompt = "Main Command (?=Help) ? \x1b[1;37m";
const std::string kComputerPrompt = "Computer command (?=Help) ? \x1b[1;37m";
constexpr int kStart = 30, kEnd = 33;  // a corridor 30 - 31 - 32 - 33, both ways

class ShipComputerCaller : public ::testing::Test {
 protected:
  void SetUp() override { dir.seedDefaults(); }

  void call() {
    line = std::make_unique<PtyPair>();
    dir.write("VEXION.CTL", controlFile({"BBSTYPE QUICK", "COMDEVICE 1 " + line->slavePath(), "NUMSECTORS 500"}));
    dir.write("DORINFO1.DEF", dorInfo("Ada", "Byron", 2, 60));
    vexion = startVexion(dir, {"1"});
  }
  // Each round takes about 60 ms, 50 on the line and 10 on the console, which is read so that the
  // program does not stall on its local output.
  bool expect(const std::string& text, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 60) {
      if (line->expect(text, 50)) return true;
      vexion->output().settle(10);
    }
    return false;
  }
  std::string seen() { return visible(line->received().all()); }
  void answer(const std::string& prompt, const std::string& reply) {
    ASSERT_TRUE(expect(prompt)) << seen();
    line->send(reply);
  }
  void quit() {
    answer(kMainPrompt, "Q\r");
    answer("Are you sure (Y/N) ? ", "Y\r");
    EXPECT_EQ(0, vexion->waitExit(8000)) << seen();
  }

  // Declared first and so destroyed last, after the process and its line.
  TempDir dir;
  std::unique_ptr<PtyPair> line;
  std::unique_ptr<PtyProcess> vexion;
};

TEST_F(ShipComputerCaller, ARouteIsFoundUntilItsMiddleIsExcluded) {
  call();
  answer(kTitleMenu, "P\r");
  answer("Would you like to use an alias? \x1b[1;37m", "n\r");
  answer("Correct? \x1b[1;37m", "y\r");
  answer("PRESS RETURN", "\r");
  quit();

  RecordBytes sectors(dir, "SECTORS.VX", kSectorSize);
  // Asks for one record more than is edited, so sectors 30 to 33 surely lie inside the file.
  ASSERT_TRUE(sectors.has(kEnd + 1));
  for (int s = kStart; s <= kEnd; ++s) {
    // Clearing the record first removes the old warps along with anything else the universe had
    // put there.
    sectors.clear(s);
    int slot = 0;
    // The slot moves on only when a warp is written, so the list has no gap at the front: sector
    // 30 gets 31, sector 31 gets 32 and 30, and sector 33 gets 32 in its first slot.
    if (s < kEnd) sectors.set16(s, kWarps + 2 * slot++, s + 1);
    if (s > kStart) sectors.set16(s, kWarps + 2 * slot++, s - 1);
  }
  sectors.save();
  RecordBytes users(dir, "USERS7.VX", kUserSize);
  ASSERT_TRUE(users.has(1));
  // The second call finds this player and resumes at the start of the corridor, with no questions
  // about a name.
  users.set16(1, kSector, kStart);
  users.save();

  call();
  answer(kTitleMenu, "P\r");
  ASSERT_TRUE(expect("Sector: " + std::to_string(kStart) + "\r\n", 15000)) << seen();
  answer(kMainPrompt, "C\r");
  ASSERT_TRUE(expect("<Computer>")) << seen();
  answer(kComputerPrompt, "A\r");
  answer("Sector number ? ", "33\r");
  ASSERT_TRUE(expect("The shortest path from sector 30 to sector 33 is:")) << seen();
  ASSERT_TRUE(expect(" 30 - 31 - 32 - 33 \r\n")) << seen();

  answer(kComputerPrompt, "X\r");
  ASSERT_TRUE(expect("<Set eXcludes>")) << seen();
  answer("Set which exclude [1..5], [L] to list, [Q] to quit ? ", "1\r");
  // Sector 31 leads only to 30 and 32, so without 32 there is no way on to 33.
  answer("Exclude sector number ? ", "32\r");
  answer("Set which exclude [1..5], [L] to list, [Q] to quit ? ", "L\r");
  ASSERT_TRUE(expect("1. 32\r\n")) << seen();
  answer("Set which exclude [1..5], [L] to list, [Q] to quit ? ", "Q\r");

  answer(kComputerPrompt, "A\r");
  answer("Sector number ? ", "33\r");
  ASSERT_TRUE(expect("No Solution!!!!")) << seen();

  answer(kComputerPrompt, "I\r");
  answer("Get info on what sector ? ", "31\r");
  ASSERT_TRUE(expect("It'll take one turn to gather the info. One turn deducted.\r\n")) << seen();
  // Sector 31 was cleared apart from its warps, so there is nothing to tell, yet the turn is still
  // charged.
  ASSERT_TRUE(expect("No information available.\r\n")) << seen();
  answer(kComputerPrompt, "Q\r");
  quit();

  RecordBytes u(dir, "USERS7.VX", kUserSize);
  // One turn below the 250 of a new player: the information cost it, and the two route searches
  // were free.
  EXPECT_EQ(249, u.u16(1, kTurns));
  EXPECT_EQ(kStart, u.u16(1, kSector));
}

}  // namespace
}  // namespace vx::test
