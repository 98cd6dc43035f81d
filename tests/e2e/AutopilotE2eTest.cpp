// The autopilot and a scout in the real vexion over a pseudo-terminal line: a caller
// enters a three-hop course, flies it until a guarded sector's fight is declined, then
// sends a scout into the guards; the ship, the guards and the log are checked on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

constexpr size_t kUserSize = 341, kSectorSize = 30;
// USERS7.VX fields by offset.
constexpr size_t kActive = 0, kTurns = 1, kRealName = 4, kAlias = 35, kFighters = 83, kSector = 221;
// SECTORS.VX fields by offset.
constexpr size_t kWarps = 0, kSectorFighters = 20, kFighterProgram = 24;

// A record file held in memory, its little-endian fields read and written by offset.
class Records {
 public:
  Records(const TempDir& dir, std::string name, size_t size)
      : dir_(dir), name_(std::move(name)), size_(size), bytes_(dir.read(name_)) {}
  bool has(int n) const { return bytes_.size() >= (static_cast<size_t>(n) + 1) * size_; }
  int u8(int n, size_t at) const { return static_cast<uint8_t>(bytes_[n * size_ + at]); }
  int u16(int n, size_t at) const { return u8(n, at) | (u8(n, at + 1) << 8); }
  int32_t i32(int n, size_t at) const {
    return static_cast<int32_t>(static_cast<uint32_t>(u16(n, at)) | (static_cast<uint32_t>(u16(n, at + 2)) << 16));
  }
  void set8(int n, size_t at, int v) { bytes_[n * size_ + at] = static_cast<char>(v & 0xFF); }
  void set16(int n, size_t at, int v) {
    set8(n, at, v);
    set8(n, at + 1, v >> 8);
  }
  void set32(int n, size_t at, int32_t v) {
    set16(n, at, static_cast<int>(static_cast<uint32_t>(v) & 0xFFFF));
    set16(n, at + 2, static_cast<int>(static_cast<uint32_t>(v) >> 16));
  }
  void setText(int n, size_t at, const std::string& t) {
    set8(n, at, static_cast<int>(t.size()));
    for (size_t i = 0; i < t.size(); ++i) set8(n, at + 1 + i, static_cast<uint8_t>(t[i]));
  }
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
// A corridor 30 -> 31 -> 32 -> 33 (each way back too), the guards of player 2 in 32.
constexpr int kStart = 30, kGuarded = 32, kEnd = 33;

class AutopilotCaller : public ::testing::Test {
 protected:
  void SetUp() override { dir.seedDefaults(); }

  void call() {
    line = std::make_unique<PtyPair>();
    dir.write("VEXION.CTL", controlFile({"BBSTYPE QUICK", "COMDEVICE 1 " + line->slavePath(), "NUMSECTORS 500"}));
    dir.write("DORINFO1.DEF", dorInfo("Ada", "Byron", 2, 60));
    vexion = startVexion(dir, {"1"});
  }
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

  TempDir dir;
  std::unique_ptr<PtyPair> line;
  std::unique_ptr<PtyProcess> vexion;
};

TEST_F(AutopilotCaller, ACourseStopsAtADeclinedGuardAndAScoutIsLostThere) {
  call();
  answer(kTitleMenu, "P\r");
  answer("Would you like to use an alias? \x1b[1;37m", "n\r");
  answer("Correct? \x1b[1;37m", "y\r");
  answer("PRESS RETURN", "\r");
  quit();

  Records sectors(dir, "SECTORS.VX", kSectorSize);
  ASSERT_TRUE(sectors.has(kEnd + 1));
  for (int s = kStart; s <= kEnd; ++s) {
    sectors.clear(s);
    int slot = 0;
    if (s < kEnd) sectors.set16(s, kWarps + 2 * slot++, s + 1);
    if (s > kStart) sectors.set16(s, kWarps + 2 * slot++, s - 1);
  }
  sectors.set32(kGuarded, kSectorFighters, 50);
  sectors.set16(kGuarded, kFighterProgram, 2);  // player 2's, attacking all but their own
  Records users(dir, "USERS7.VX", kUserSize);
  ASSERT_TRUE(users.has(2));
  users.set16(1, kSector, kStart);
  users.set32(1, kFighters, 1000);
  users.clear(2);
  users.set8(2, kActive, 1);
  users.setText(2, kRealName, "VICTOR VALE");
  users.setText(2, kAlias, "VICTOR");
  users.set16(2, kSector, 9999);  // logged off in sanctuary
  sectors.save();
  users.save();

  call();
  answer(kTitleMenu, "P\r");
  ASSERT_TRUE(expect("Sector: " + std::to_string(kStart) + "\r\n", 15000)) << seen();

  answer(kMainPrompt, "Y\r");
  answer("What sector do you wish to go to ? ", std::to_string(kEnd) + "\r");
  ASSERT_TRUE(expect("The shortest path from sector 30 to sector 33 is:\r\n\x1b[1;36m 30 - 31 - 32 - 33 \r\n")) << seen();
  ASSERT_TRUE(expect("Course will take 3 turns. You have 250 turns left.\r\n")) << seen();
  answer("Enter course into autopilot (Y/N) ? ", "y\r");
  // The course flies itself: the first move, then the guards ask for a fight.
  ASSERT_TRUE(expect("Move to what sector? \x1b[1;37m31\r\n")) << seen();
  ASSERT_TRUE(expect("Sector: 31\r\n")) << seen();
  ASSERT_TRUE(expect("Move to what sector? \x1b[1;37m32\r\n")) << seen();
  answer("How many fighters do you wish to use [0]? ", "0\r");
  // Declined: the rest of the course is gone and the caller has the prompt again.
  ASSERT_TRUE(expect(kMainPrompt)) << seen();
  const std::string afterDecline = line->received().all();
  EXPECT_EQ(std::string::npos, afterDecline.find("Move to what sector? \x1b[1;37m33")) << seen();

  // A scout into the guards: lost whatever it does.
  line->send("G\r");
  answer("What sector do you wish to send a battle group to ? ", std::to_string(kEnd) + "\r");
  ASSERT_TRUE(expect(" 31 - 32 - 33 \r\n")) << seen();
  answer("How many ships do you wish to send (1=scout) ? ", "1\r");
  ASSERT_TRUE(expect("One turn deducted.\r\n")) << seen();
  ASSERT_TRUE(expect("Sector 32 -=- \r\n")) << seen();
  ASSERT_TRUE(expect("    50 fighters belonging to Victor\r\n")) << seen();
  ASSERT_TRUE(expect("    Your battle group has been destroyed!\r\n")) << seen();
  quit();

  Records u(dir, "USERS7.VX", kUserSize);
  EXPECT_EQ(31, u.u16(1, kSector));
  EXPECT_EQ(248, u.u16(1, kTurns));  // one move and one group
  EXPECT_EQ(999, u.i32(1, kFighters));
  Records s(dir, "SECTORS.VX", kSectorSize);
  const int guards = s.i32(kGuarded, kSectorFighters);
  EXPECT_TRUE(guards == 48 || guards == 49) << guards;  // the scout takes 1 or 2 with it
  EXPECT_EQ(2, s.u16(kGuarded, kFighterProgram));
  const std::string log = dir.read("LOG.VX");
  EXPECT_NE(std::string::npos, log.find("    Ada Byron's battle group attacked Victor's defense force !\r\n")) << log;
}

}  // namespace
}  // namespace vx::test
