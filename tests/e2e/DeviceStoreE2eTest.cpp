// A caller buys a device at the device store of port 6 in the real vexion and then
// lists it through Use Device; the device slot and the credits are checked in
// USERS7.VX and the store's revenue in GENERAL.VX.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

constexpr size_t kSector = 30, kUser = 341;

class DeviceStoreE2e : public CallerFixture {};

TEST_F(DeviceStoreE2e, BuyACloakingDeviceAndListIt) {
  dir.seedDefaults();
  start();
  ASSERT_TRUE(expect("]xit ? ", 15000)) << all();
  line().send("E\r");
  ASSERT_EQ(0, vexion->waitExit(8000));
  // Sector 1 leads to sector 2, which holds the device store of port 6.
  std::string sectors = dir.read("SECTORS.VX");
  ASSERT_GT(sectors.size(), 3 * kSector);
  for (int k = 0; k < 8; ++k) put16(sectors, kSector + 2 * static_cast<size_t>(k), k == 0 ? 2 : 0);
  put32(sectors, kSector + 20, 0);
  put16(sectors, kSector + 24, 0);
  const size_t s2 = 2 * kSector;
  sectors.replace(s2, kSector, std::string(kSector, '\0'));
  put16(sectors, s2, 1);
  put16(sectors, s2 + 18, 6);
  dir.write("SECTORS.VX", sectors);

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
  line().send("P\r");
  ASSERT_TRUE(expect("[B]uy, [S]ell, [T]odays Special, [I]d, or [Q]uit ? ")) << all();
  line().send("B\r");
  ASSERT_TRUE(expect("Device number to buy, [L] to list, or [Q] to quit ? ")) << all();
  line().send("11\r");
  ASSERT_TRUE(expect("Buy a Cloaking Device (Y/N) ? ")) << all();
  line().send("Y\r");
  ASSERT_TRUE(expect("to quit ? ")) << all();
  line().send("Q\r");
  ASSERT_TRUE(expect("[I]d, or [Q]uit ? ")) << all();
  line().send("Q\r");
  ASSERT_TRUE(expect("Main Command (?=Help) ? ")) << all();
  line().send("B\r");
  ASSERT_TRUE(expect("Device number, [L]ist, [S]ort, or [Q]uit ? ")) << all();
  line().send("L\r");
  ASSERT_TRUE(expect(" 2  Empty")) << all();
  line().send("Q\r");
  ASSERT_TRUE(expect("Main Command (?=Help) ? ")) << all();
  EXPECT_NE(std::string::npos, seen().find("Commerce report for Amazing Devices 1: ")) << seen();
  EXPECT_NE(std::string::npos, seen().find(" 1  Cloaking Device            Working     ---\n")) << seen();
  line().send("Q\r");
  ASSERT_TRUE(expect("(Y/N) ? ")) << all();
  line().send("Y\r");
  EXPECT_EQ(0, vexion->waitExit(8000)) << vexion->describe();

  const std::string users = dir.read("USERS7.VX");
  ASSERT_GE(users.size(), 2 * kUser);
  EXPECT_EQ(35000 - 18000, get32(users, kUser + 87));  // credits
  EXPECT_EQ(11, get16(users, kUser + 231));            // device slot 1: a Cloaking Device
  EXPECT_EQ(0, get16(users, kUser + 291));             // undamaged
  EXPECT_EQ(0, get16(users, kUser + 233));             // slot 2 empty
  const std::string general = dir.read("GENERAL.VX");
  ASSERT_GE(general.size(), 5152u);
  EXPECT_EQ(18000, get32(general, 82 + 4 * 65 + 57));  // company 5's revenue
}

}  // namespace
}  // namespace vx::test
