// Combat and stationed forces in the real vexion over a pseudo-terminal line: a caller
// attacks a logged-off player in the same sector, leaves, programs and takes back
// fighters, lays and programs mines, and repairs at damage control; then the sector,
// the players and the vault are checked on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

constexpr size_t kUserSize = 341, kSectorSize = 30, kVaultSize = 454;
// USERS7.VX fields by offset.
constexpr size_t kActive = 0, kTurns = 1, kRealName = 4, kAlias = 35, kHolds = 75, kFighters = 83, kMines = 205,
                 kTimesDied = 217, kSector = 221, kDeviceType = 231, kDeviceDamage = 291, kSystemDamage = 321;
// SECTORS.VX fields by offset.
constexpr size_t kWarps = 0, kPlanet = 16, kPort = 18, kSectorFighters = 20, kFighterProgram = 24, kSectorMines = 26,
                 kMineProgram = 28;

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
constexpr int kHere = 20;  // the sector of the fight

class CombatCaller : public ::testing::Test {
 protected:
  void SetUp() override { dir.seedDefaults(); }

  void call() {
    line = std::make_unique<PtyPair>();
    dir.write("VEXION.CTL",
              controlFile({"BBSTYPE QUICK", "COMDEVICE 1 " + line->slavePath(), "NUMSECTORS 500"}));
    dir.write("DORINFO1.DEF", dorInfo("Ada", "Byron", 2, 60));
    vexion = startVexion(dir, {"1"});
  }
  // Waits for the text on the caller's line, meanwhile draining the local screen.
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

TEST_F(CombatCaller, AttackLeaveAndTakeFightersLayMinesAndRepair) {
  // A first call makes the universe and the caller's ship.
  call();
  answer(kTitleMenu, "P\r");
  answer("Would you like to use an alias? \x1b[1;37m", "n\r");
  answer("Correct? \x1b[1;37m", "y\r");
  answer("PRESS RETURN", "\r");
  quit();

  // The caller waits in an empty sector with a damaged ship and mines aboard; a
  // logged-off player without fighters is parked there too.
  Records sectors(dir, "SECTORS.VX", kSectorSize);
  ASSERT_TRUE(sectors.has(kHere + 1));
  sectors.clear(kHere);
  sectors.set16(kHere, kWarps, kHere + 1);
  Records users(dir, "USERS7.VX", kUserSize);
  ASSERT_TRUE(users.has(2));
  users.set16(1, kSector, kHere);
  users.set32(1, kFighters, 1000);
  users.set16(1, kMines, 100);
  users.set16(1, kDeviceType, 11);       // slot 1: a Cloaking Device
  users.set16(1, kDeviceDamage, 12);     // out for 12 turns
  users.set16(1, kSystemDamage, 5);      // the engines for 5
  users.clear(2);
  users.set8(2, kActive, 1);
  users.set16(2, kTurns, 250);
  users.setText(2, kRealName, "VICTOR VALE");
  users.setText(2, kAlias, "VICTOR");
  users.set16(2, kHolds, 40);
  users.set16(2, kSector, kHere);
  sectors.save();
  users.save();

  call();
  answer(kTitleMenu, "P\r");
  ASSERT_TRUE(expect("Sector: " + std::to_string(kHere) + "\r\n", 15000)) << seen();

  // The attack: no fighters to defend him, no emergency warp to save him.
  answer(kMainPrompt, "A\r");
  answer("Attack Victor (Y/N)[Y]?", "\r");
  answer("How many fighters do you wish to use [0]? ", "10\r");
  ASSERT_TRUE(expect("You destroyed his ship.\r\nYou were able to salvage ")) << seen();
  ASSERT_TRUE(expect(" cargo holds.\r\nThe holds were forwarded to your personal VAULT for processing.\r\n")) << seen();
  const std::string all = line->received().all();
  const size_t at = all.rfind("You were able to salvage ") + 25;
  const int salvaged = std::stoi(all.substr(at, all.find(' ', at) - at));
  EXPECT_GE(salvaged, 12);  // 30% to 99% of 40 holds
  EXPECT_LE(salvaged, 40);

  // Leave 300 fighters guarding against the Cabal; take them back and leave 120.
  answer(kMainPrompt, "F\r");
  answer("You have [1000] fighters. How many do you want\r\nto defend this sector? ", "300\r");
  ASSERT_TRUE(expect("300 fighters. Program set to <Attack all but self/team for player #1>\r\n")) << seen();
  answer("Fighter command (?=help) ?", "3\r");
  ASSERT_TRUE(expect("Fighter program set\r\n")) << seen();
  answer("Fighter command (?=help) ?", "Q\r");
  answer(kMainPrompt, "F\r");
  answer("You have [1000] fighters. How many do you want\r\nto defend this sector? ", "120\r");
  answer("Fighter command (?=help) ?", "q\r");

  // 40 mines, disabled.
  answer(kMainPrompt, "D\r");
  answer("Drop how many mines ? ", "40\r");
  ASSERT_TRUE(expect("40 mines. Program set to <Attack all but self/team for player #1>\r\n")) << seen();
  answer("Sector mine command (?=help) ?", "4\r");
  ASSERT_TRUE(expect("Mine program set\r\n")) << seen();
  answer("Sector mine command (?=help) ?", "Q\r");

  // Damage control: 70000 turns are more than the ship has; then 8 of the 12 needed.
  answer(kMainPrompt, "H\r");
  ASSERT_TRUE(expect("Engines....................\x1b[1;31mDamaged - 5 turns\r\n")) << seen();
  ASSERT_TRUE(expect("Cloaking Device............\x1b[1;31mDamaged - 12 turns\r\n")) << seen();
  ASSERT_TRUE(expect("To fully repair all systems, 12 turns are required. You \r\nhave 250 turns remaining.")) << seen();
  answer("How many turns do you wish to spend executing repairs (Now) ? \x1b[1;37m", "70000\r");
  ASSERT_TRUE(expect("\x1b[1;36m<Abort>\r\n")) << seen();
  answer(kMainPrompt, "H\r");
  answer("How many turns do you wish to spend executing repairs (Now) ? \x1b[1;37m", "8\r");
  ASSERT_TRUE(expect("Repairing......\r\n")) << seen();
  ASSERT_TRUE(expect("Your Warp Engines have been repaired.\r\n")) << seen();
  quit();

  Records s(dir, "SECTORS.VX", kSectorSize);
  EXPECT_EQ(120, s.i32(kHere, kSectorFighters));
  EXPECT_EQ(1, s.u16(kHere, kFighterProgram));
  EXPECT_EQ(40, s.u16(kHere, kSectorMines));
  EXPECT_EQ(301, s.u16(kHere, kMineProgram));
  EXPECT_EQ(0, s.u16(kHere, kPlanet));
  EXPECT_EQ(0, s.u16(kHere, kPort));

  Records u(dir, "USERS7.VX", kUserSize);
  EXPECT_EQ(880, u.i32(1, kFighters));
  EXPECT_EQ(60, u.u16(1, kMines));
  EXPECT_EQ(242, u.u16(1, kTurns));
  EXPECT_EQ(4, u.u16(1, kDeviceDamage));
  EXPECT_EQ(0, u.u16(1, kSystemDamage));
  EXPECT_EQ(kHere, u.u16(1, kSector));
  EXPECT_EQ(64000, u.u16(2, kSector));
  EXPECT_EQ(1, u.u16(2, kTimesDied));

  Records vaults(dir, "VAULT.VX", kVaultSize);
  EXPECT_EQ(salvaged, vaults.i32(1, 424));  // the holds of vault 1
  const std::string log = dir.read("LOG.VX");
  EXPECT_NE(std::string::npos, log.find("    Ada Byron attacked Victor\r\n    Victor was destroyed !\r\n")) << log;
}

}  // namespace
}  // namespace vx::test
