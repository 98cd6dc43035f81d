// A caller builds a starbase in the real vexion over a pseudo-terminal line, leaves
// credits in it and logs off inside; the starbase, sector and player records on disk
// agree, and the next call resumes in the base's menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

constexpr size_t kSector = 30, kUser = 341;

// Sector n: the given warps, the port, no planet and no forces.
void setSector(std::string& sectors, int n, std::initializer_list<int> warps, int port) {
  const size_t at = static_cast<size_t>(n) * kSector;
  sectors.replace(at, kSector, std::string(kSector, '\0'));
  size_t k = 0;
  for (int w : warps) put16(sectors, at + 2 * k++, w);
  put16(sectors, at + 18, port);
}

constexpr size_t kBase = 121;

class StarbaseE2e : public CallerFixture {};

TEST_F(StarbaseE2e, BuildStockLogOffInsideAndResumeThere) {
  dir.seedDefaults();
  start();
  ASSERT_TRUE(expect("]xit ? ", 15000)) << all();
  line().send("E\r");
  ASSERT_EQ(0, vexion->waitExit(8000));
  // Sector 1 leads only to an empty sector 2; a starbase costs 1000 credits.
  std::string sectors = dir.read("SECTORS.VX");
  std::string general = dir.read("GENERAL.VX");
  ASSERT_GT(sectors.size(), 3 * kSector);
  ASSERT_GT(general.size(), 56u);
  const size_t s1 = kSector;
  for (int k = 0; k < 8; ++k) put16(sectors, s1 + 2 * static_cast<size_t>(k), k == 0 ? 2 : 0);
  put32(sectors, s1 + 20, 0);
  put16(sectors, s1 + 24, 0);
  setSector(sectors, 2, {1}, 0);
  put32(general, 52, 1000);
  dir.write("SECTORS.VX", sectors);
  dir.write("GENERAL.VX", general);

  start();
  ASSERT_TRUE(expect("]xit ? ", 15000)) << all();
  line().send("P\r");
  ASSERT_TRUE(expect("Would you like to use an alias? ")) << all();
  line().send("N\r");
  ASSERT_TRUE(expect("Correct? ")) << all();
  line().send("Y\r");
  ASSERT_TRUE(expect("PRESS RETURN")) << all();
  line().send("\r");
  ASSERT_TRUE(expect("Main Command (?=Help) ? ")) << all();
  line().send("M\r");
  ASSERT_TRUE(expect("Move to what sector? ")) << all();
  line().send("2\r");
  ASSERT_TRUE(expect("Main Command (?=Help) ? ")) << all();
  line().send("U\r");
  ASSERT_TRUE(expect("Starbases cost 1000 credits. Build one (Y/N) ? ")) << all();
  line().send("Y\r");
  ASSERT_TRUE(expect("Please enter a name for the starbase: ")) << all();
  line().send("Alpha\r");
  ASSERT_TRUE(expect("Starbase created.\r\n")) << all();
  ASSERT_TRUE(expect("Starbase command (?=Help) ? ")) << all();
  EXPECT_NE(std::string::npos, seen().find("Starbase: Alpha, Selling: Equ\nCredits: 0\n")) << seen();
  line().send("4\r");
  ASSERT_TRUE(expect("34000 credits available, keep how many on ship ? ")) << all();
  line().send("30000\r");
  ASSERT_TRUE(expect("Starbase command (?=Help) ? ")) << all();
  line().send("L\r");
  ASSERT_TRUE(expect("(Y/N) ? ")) << all();
  line().send("Y\r");
  EXPECT_EQ(0, vexion->waitExit(8000)) << vexion->describe();

  const std::string bases = dir.read("STARBA7.VX");
  ASSERT_GE(bases.size(), 2 * kBase);
  EXPECT_EQ(1, bases[kBase]);                                 // active
  EXPECT_EQ(std::string("\x05" "Alpha"), bases.substr(kBase + 1, 6));
  EXPECT_EQ(4000, get32(bases, kBase + 44));                 // credits
  EXPECT_EQ(1, bases[kBase + 89]);                            // owner
  EXPECT_EQ(100, get32(bases, kBase + 91));                   // phasers
  sectors = dir.read("SECTORS.VX");
  EXPECT_EQ(10001, get16(sectors, 2 * kSector + 18));
  std::string users = dir.read("USERS7.VX");
  ASSERT_GE(users.size(), 2 * kUser);
  EXPECT_EQ(10001, get16(users, kUser + 221));
  EXPECT_EQ(30000, get32(users, kUser + 87));

  // The next call resumes inside the base, in its menu.
  start();
  ASSERT_TRUE(expect("]xit ? ", 15000)) << all();
  line().send("P\r");
  ASSERT_TRUE(expect("Starbase command (?=Help) ? ", 10000)) << all();
  line().send("Q\r");
  ASSERT_TRUE(expect("Main Command (?=Help) ? ")) << all();
  EXPECT_NE(std::string::npos, seen().find("<Starbase Maintenance>")) << seen();
  line().send("Q\r");
  ASSERT_TRUE(expect("(Y/N) ? ")) << all();
  line().send("Y\r");
  EXPECT_EQ(0, vexion->waitExit(8000)) << vexion->describe();
  users = dir.read("USERS7.VX");
  EXPECT_EQ(2, get16(users, kUser + 221));
}

}  // namespace
}  // namespace vx::test
