// A caller flies and trades in the real vexion over a pseudo-terminal line: moves to a
// neighbour and a refused move, a buy and a sell at two ports, quitting; then the port
// and player records on disk are checked against the prices the trades must have had.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

constexpr size_t kSector = 30, kPort = 57, kUser = 341;

// Sector n: the given warps, the port, no planet and no forces.
void setSector(std::string& sectors, int n, std::initializer_list<int> warps, int port) {
  const size_t at = static_cast<size_t>(n) * kSector;
  sectors.replace(at, kSector, std::string(kSector, '\0'));
  size_t k = 0;
  for (int w : warps) put16(sectors, at + 2 * k++, w);
  put16(sectors, at + 18, port);
}

// Port n: class, name, the three stocks and productions of 500, prices at 100%.
void setPort(std::string& ports, int n, int portClass, const std::string& name, int ore, int org, int eqp) {
  const size_t at = static_cast<size_t>(n) * kPort;
  std::string r(kPort, '\0');
  r[0] = static_cast<char>(portClass);
  r[1] = static_cast<char>(name.size());
  r.replace(2, name.size(), name);
  put32(r, 27, eqp);
  put32(r, 31, org);
  put32(r, 35, ore);
  put32(r, 39, 500);
  put32(r, 43, 500);
  put32(r, 47, 500);
  put16(r, 51, 100);
  put16(r, 53, 100);
  put16(r, 55, 100);
  ports.replace(at, kPort, r);
}

class TradeE2e : public CallerFixture {};

TEST_F(TradeE2e, FlyBuyAndSellThenTheFilesAgree) {
  dir.seedDefaults();
  // A first call only makes the universe; then sectors 1 - 2 - 3 become a little
  // route: port 11 in sector 2 sells equipment, port 12 in sector 3 buys it.
  start();
  ASSERT_TRUE(expect("]xit ? ", 15000)) << all();
  line().send("E\r");
  ASSERT_EQ(0, vexion->waitExit(8000));
  std::string sectors = dir.read("SECTORS.VX");
  std::string ports = dir.read("PORTS.VX");
  ASSERT_GT(sectors.size(), 4 * kSector);
  ASSERT_GT(ports.size(), 13 * kPort);
  const size_t s1 = kSector;
  for (int k = 0; k < 8; ++k) put16(sectors, s1 + 2 * static_cast<size_t>(k), k == 0 ? 2 : 0);
  put32(sectors, s1 + 20, 0);  // no guards in the home sector for this flight
  put16(sectors, s1 + 24, 0);
  setSector(sectors, 2, {1, 3}, 11);
  setSector(sectors, 3, {2}, 12);
  setPort(ports, 11, 1, "Dunmore Station", 5000, 5000, 1000);
  setPort(ports, 12, 2, "Pike Market", 5000, 5000, 1000);
  dir.write("SECTORS.VX", sectors);
  dir.write("PORTS.VX", ports);

  start();
  ASSERT_TRUE(expect("]xit ? ", 15000)) << all();
  line().send("P\r");
  ASSERT_TRUE(expect("Would you like to use an alias? ")) << all();
  line().send("N\r");
  ASSERT_TRUE(expect("Your name in the game will be Ada Byron. Correct? ")) << all();
  line().send("Y\r");
  ASSERT_TRUE(expect("PRESS RETURN")) << all();
  line().send("\r");
  ASSERT_TRUE(expect("[ZELINK is off]\r\n")) << all();
  ASSERT_TRUE(expect("Main Command (?=Help) ? ")) << all();

  // A move to a sector that is no neighbour is refused; one to a neighbour arrives.
  line().send("M\r");
  ASSERT_TRUE(expect("Warps lead to: 2\r\nMove to what sector? ")) << all();
  line().send("3\r");
  ASSERT_TRUE(expect("You cannot go to that sector!\r\n")) << all();
  ASSERT_TRUE(expect("Main Command (?=Help) ? ")) << all();
  line().send("M\r");
  ASSERT_TRUE(expect("Move to what sector? ")) << all();
  line().send("2\r");
  ASSERT_TRUE(expect("Sector: 2")) << all();
  ASSERT_TRUE(expect("Main Command (?=Help) ? ")) << all();

  // Buy 10 equipment at 20 + 20 x 0.05 x (5000 - 1000) / 5000 = 20.80 each.
  line().send("P\r");
  ASSERT_TRUE(expect("How many holds of equipment do you want to buy [ 25 ] ?")) << all();
  line().send("10\r");
  ASSERT_TRUE(expect("We'll sell them for 208 credits.\r\nDo you accept ? ")) << all();
  line().send("Y\r");
  ASSERT_TRUE(expect("Main Command (?=Help) ? ")) << all();
  EXPECT_NE(std::string::npos, seen().find("Commerce report for Dunmore Station: ")) << seen();
  EXPECT_NE(std::string::npos, seen().find("Equipment. Selling   20.80    1000        0\n")) << seen();

  // Sell them next door at 25 - 25 x 0.05 x (5000 - 1000) / 5000 = 24.00 each.
  line().send("M\r");
  ASSERT_TRUE(expect("Move to what sector? ")) << all();
  line().send("3\r");
  ASSERT_TRUE(expect("Main Command (?=Help) ? ")) << all();
  line().send("P\r");
  ASSERT_TRUE(expect("How many holds of equipment do you want to sell [ 10 ] ?")) << all();
  line().send("\r");
  ASSERT_TRUE(expect("We'll buy them for 240 credits.\r\nDo you accept ? ")) << all();
  line().send("y\r");
  // Organics are on sale here too; nothing bought.
  ASSERT_TRUE(expect("How many holds of organics do you want to buy [ ")) << all();
  line().send("0\r");
  ASSERT_TRUE(expect("Main Command (?=Help) ? ")) << all();
  EXPECT_NE(std::string::npos, seen().find("Equipment. Buying    24.00    1000       10\n")) << seen();

  line().send("Q\r");
  ASSERT_TRUE(expect("(Y/N) ? ")) << all();
  line().send("Y\r");
  EXPECT_EQ(0, vexion->waitExit(8000)) << vexion->describe();

  ports = dir.read("PORTS.VX");
  EXPECT_EQ(990, get32(ports, 11 * kPort + 27));   // equipment left to sell
  EXPECT_EQ(990, get32(ports, 12 * kPort + 27));   // equipment still wanted
  EXPECT_EQ(5000, get32(ports, 12 * kPort + 31));  // organics untouched
  const std::string users = dir.read("USERS7.VX");
  ASSERT_GE(users.size(), 2 * kUser);
  const size_t u1 = kUser;
  EXPECT_EQ(35000 - 208 + 240, get32(users, u1 + 87));  // credits
  EXPECT_EQ(0, get16(users, u1 + 77));                   // equipment in the holds
  EXPECT_EQ(250 - 4, get16(users, u1 + 1));              // two moves, two dockings
  EXPECT_EQ(3, get16(users, u1 + 221));                  // the sector
}

}  // namespace
}  // namespace vx::test
