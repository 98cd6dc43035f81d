// The device catalogue and the shared device tests.
#include <gtest/gtest.h>

#include "combat/Devices.h"
#include "tests/support/ScriptedRandom.h"

namespace vx::test {
namespace {

// Calls the catalogue and slot functions directly on fresh records, with no door or session. A
// slot is one index shared by the type, data and damage arrays: installing writes all three, and
// the later queries read them back, passing over a slot whose damage is not zero. The data number
// has no meaning of its own; the device type decides whether it is read as a sector, a player, a
// count, a price limit or a packed load. Tests that need chance script each draw as a range and a
// result.
TEST(DeviceCatalogue, NamesValuesAndKinds) {
  EXPECT_EQ("Starbase Teleporter", deviceName(1));
  EXPECT_EQ("B-Group ACloak + 25%", deviceName(33));
  EXPECT_EQ("Cloak/Anticloak pack", deviceName(48));
  EXPECT_EQ("Black Box", deviceName(53));
  EXPECT_EQ("", deviceName(0));
  EXPECT_EQ("", deviceName(54));
  EXPECT_EQ(nullptr, deviceInfo(-1));
  for (int d = 1; d <= kDeviceTypes; ++d) {
    SCOPED_TRACE(d);
    ASSERT_NE(nullptr, deviceInfo(d));
    EXPECT_EQ(d, deviceInfo(d)->code);
    EXPECT_EQ(defaultDevicePrice(d), deviceInfo(d)->baseValue);
    EXPECT_LE(deviceName(d).size(), 40u);
  }
  EXPECT_EQ(1000000, deviceInfo(kMineDeflector25)->baseValue);
  EXPECT_TRUE(deviceInfo(kFusionCell)->activated);
  EXPECT_FALSE(deviceInfo(kCloakingDevice)->activated);
  EXPECT_EQ(DeviceDataKind::transportLoad, deviceInfo(kDeviceTransport)->data);
}

TEST(DeviceCatalogue, InstallFillsTheFirstEmptySlotWithTheStartingData) {
  // Slot 1 is taken, so the search stops at slot 2. Its leftover damage of 9 must be cleared, or
  // the new device would arrive broken.
  UserRecord p;
  p.deviceType[1] = kCloakingDevice;
  p.deviceDamage[2] = 9;  // an empty slot with old damage
  EXPECT_TRUE(installDevice(p, kHeavyArmor));
  EXPECT_EQ(kHeavyArmor, p.deviceType[2]);
  EXPECT_EQ(1000, p.deviceData[2]);
  EXPECT_EQ(0, p.deviceDamage[2]);
  EXPECT_TRUE(installDevice(p, kSbAwareAutopilot));
  // For this device 65535 is the mark for switched off, so it starts deactivated.
  EXPECT_EQ(65535, p.deviceData[3]);
  const std::pair<int, int> starts[] = {{10, 5},  {18, 100}, {31, 150}, {32, 150}, {37, 10}, {38, 15}, {39, 20},
                                        {40, 25}, {41, 75},  {42, 250}, {44, 500}, {9, 0},   {16, 0}};
  for (auto [d, data] : starts) EXPECT_EQ(data, initialDeviceData(d)) << d;
  // Slots 1 to 3 are in use, so these twelve installs fill 4 to 15, the last slot.
  for (int s = 4; s <= 15; ++s) EXPECT_TRUE(installDevice(p, kEmergencyWarp));
  EXPECT_TRUE(slotsFull(p));
  // The copy shows that a refused install leaves the whole record as it was.
  UserRecord before = p;
  EXPECT_FALSE(installDevice(p, kEmergencyWarp));
  EXPECT_EQ(before, p);
  EXPECT_FALSE(installDevice(p, 99));
  // Slots 0 and 16 lie outside 1 to 15 and report as not empty, so nobody takes them for free
  // space.
  EXPECT_FALSE(slotEmpty(p, 0));
  EXPECT_FALSE(slotEmpty(p, 16));
}

TEST(DeviceTests, PacksAnswerForTheirContentsWhileUndamaged) {
  UserRecord p;
  p.deviceType[4] = kScannerPack;
  for (int d : {2, 3, 4, 8, 27}) EXPECT_TRUE(hasWorkingDevice(p, d)) << d;
  EXPECT_TRUE(hasWorkingDevice(p, kScannerPack));
  EXPECT_FALSE(hasWorkingDevice(p, kCloakingDevice));
  // One point of damage is enough to silence a pack, and its contents go with it.
  p.deviceDamage[4] = 1;
  for (int d : {2, 3, 4, 8, 27, 49}) EXPECT_FALSE(hasWorkingDevice(p, d)) << d;
  p.deviceType[5] = kCloakPack;
  for (int d : {6, 11, 12}) EXPECT_TRUE(hasWorkingDevice(p, d)) << d;
  p.deviceType[6] = kInvasionPack;
  for (int d : {36, 45, 46}) EXPECT_TRUE(hasWorkingDevice(p, d)) << d;
  // Code 0 must not match, even though this record still has unfilled slots.
  EXPECT_FALSE(hasWorkingDevice(p, 0));
}

TEST(DeviceTests, PhasersShieldsAndHolograms) {
  UserRecord p;
  p.deviceType[1] = kPhaserBank1000;
  p.deviceType[2] = kPhaserBank5000;
  p.deviceType[3] = kPhaserBank10000;
  p.deviceType[4] = kInvasionPack;
  p.deviceType[5] = kPhaserShield20000;
  p.deviceType[6] = kPhaserShield1000;
  p.deviceType[7] = kPhaserShield5000;
  p.deviceType[8] = kPhaserShield10000;
  p.deviceType[9] = kHolographicImager;
  p.deviceType[10] = kHolographicImager;
  p.deviceType[11] = kPhaserBank1000;
  p.deviceDamage[11] = 3;  // damaged: does not count
  // The three working banks give 16000 and the Invasion Pack adds 10000. The damaged second 1000
  // bank is left out.
  EXPECT_EQ(26000, shipPhasers(p));
  // The four shields give 36000, and the Invasion Pack adds 10000 here as well.
  EXPECT_EQ(46000, shipShields(p));
  EXPECT_EQ(20000, holoFighters(p));
}

TEST(DeviceTests, SensorReadingSpreadsAroundTheValue) {
  // A reading is the value times (100 + half the spread - draw) percent. Half of 15 stays 7.5, so
  // draw 0 gives 107.5% of 1000, or 1075, and draw 14 gives 93.5%, or 935.
  ScriptedRandom r{{15, 0}, {15, 14}, {200, 199}, {15, 7}};
  EXPECT_EQ(1075, sensorReading(r, 1000, 15));
  EXPECT_EQ(935, sensorReading(r, 1000, 15));
  EXPECT_EQ(10, sensorReading(r, 1000, 500));  // the spread is cut to 200: x (100 + 100 - 199) / 100
  EXPECT_EQ(101, sensorReading(r, 100, 15));  // 100.5 rounds up
  EXPECT_EQ(1000, sensorReading(r, 1000, 0));  // no spread, no draw
  EXPECT_EQ(0u, r.remaining());
}

TEST(DeviceTests, NarrowSpreadAndScanFuzz) {
  UserRecord p;
  EXPECT_EQ(15, narrowSpread(p, 15));
  p.deviceType[1] = kDistortionMinimizer;
  p.deviceType[2] = kScannerPack;
  EXPECT_EQ(8, narrowSpread(p, 15));  // 15 -> 12 -> 10 -> 8
  p.deviceDamage[2] = 1;
  // With the pack damaged its two steps drop out, and the separate minimizer still brings 15 down
  // to 12.
  EXPECT_EQ(12, narrowSpread(p, 15));
  ScriptedRandom r{{50, 0}, {50, 49}};
  // The range of 50 centres on the value: draw 0 gives 125%, draw 49 gives 76%.
  EXPECT_EQ(1250, scanFuzz(r, 1000));
  EXPECT_EQ(760, scanFuzz(r, 1000));
}

TEST(DeviceTests, DamageSaturatesAndTransportLoadsNormalise) {
  UserRecord p;
  p.deviceDamage[3] = 32000;
  // 32000 + 5000 would pass the signed 16-bit limit and turn negative, so the sum is held at
  // 32767.
  addDeviceDamage(p, 3, 5000);
  EXPECT_EQ(32767, p.deviceDamage[3]);
  addDeviceDamage(p, 16, 5);  // no such slot: nothing
  p.systemDamage[1] = 30000;
  addSystemDamage(p, 1, 1000000);
  EXPECT_EQ(32767, p.systemDamage[1]);
  // The high byte is the count and the low byte the device: 0x030B is 3 of device 11.
  EXPECT_EQ(3, transportLoad(0x030B).count);
  EXPECT_EQ(11, transportLoad(0x030B).device);
  EXPECT_EQ(0, transportLoad(0x000B).device);  // count 0: empty
  EXPECT_EQ(0, transportLoad(0x0300).count);   // device 0: empty
  EXPECT_EQ(0x030B, transportData({11, 3}));
  EXPECT_EQ(0, transportData({11, 0}));
}

TEST(DeviceTests, DataTexts) {
  Universe u;
  u.users[7].alias.set("ZORRO");
  EXPECT_EQ("---", deviceDataText(u, kCloakingDevice, 5));
  EXPECT_EQ("Sector 12", deviceDataText(u, kSensorBeacon, 12));
  EXPECT_EQ("5 Turns", deviceDataText(u, kFusionCell, 5));
  EXPECT_EQ("ZORRO", deviceDataText(u, kHomingBeacon, 7));
  EXPECT_EQ("3 left", deviceDataText(u, kMineDeflector, 3));
  EXPECT_EQ("Max=$500", deviceDataText(u, kSbAwareAutopilot, 500));
  EXPECT_EQ("Deactivated", deviceDataText(u, kSbAwareAutopilot, 65535));
  // 0x020B unpacks to 2 of device 11, whose catalogue name is put into the text.
  EXPECT_EQ("2 Cloaking Device(s)", deviceDataText(u, kDeviceTransport, 0x020B));
  EXPECT_EQ("Empty", deviceDataText(u, kDeviceTransport, 0));
  EXPECT_EQ("", deviceDataText(u, kHomingBeacon, 500));  // no such player
}

}  // namespace
}  // namespace vx::test
