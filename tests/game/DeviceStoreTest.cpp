// The device stores: buying at both stores, selling (with a loaded Device Transport),
// today's special, identification from DEVDESC.TXT, and bad replies at every prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Devices.h"
#include "game/DeviceStore.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// The tests drive the device store through a scripted terminal: replies are queued with after(),
// store() runs the whole dialogue, and then the printed text, the player record and
// universe.general are compared. A trigger is just the tail of a prompt, so replies sharing one
// are told apart by the order in which they are queued, and they must be queued before store() is
// called. Credits, slots and company revenue carry over from one store() call to the next within a
// test, so later phases reset what they depend on and look at textSinceMark().
class DeviceStoreTest : public GameTest {
 protected:
  DeviceStoreTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", 6)) {
    enter(1);
    // Slots count from 1. With them all empty, a first purchase lands in slot 1, which the buying
    // tests rely on.
    for (int s = 1; s <= kDeviceSlots; ++s) me.deviceType[s] = 0;
    universe.general.todaysSpecial = 53;  // no draw unless a test clears it
    // The clock is set so that the heading of the commerce report, with its date and time, can be
    // compared as literal text.
    setClock(DateTime{2026, 12, 22, 2, 14, 5, 9, 0});
  }
  // Plays one visit to store n to its end. The queued replies have to answer each prompt that
  // comes up and finish with Q at the main menu; the tests expect -1 as the result.
  int store(int n) {
    auto c = ctx();
    return run([&] { deviceStore(c, n); });
  }
  // Leaves no free slot, so that a purchase can fail for lack of room. Only the type is written;
  // data and damage stay as they were.
  void fill() {
    for (int s = 1; s <= kDeviceSlots; ++s) me.deviceType[s] = kFusionCell;
  }
  // Searches the output of the whole test, not just the last visit. Once a test makes a second
  // visit, textSinceMark() is needed to avoid matching older text.
  bool has(const std::string& s) const { return text().find(s) != std::string::npos; }
  UserRecord& me;
};

TEST_F(DeviceStoreTest, BuyingAtStoreOneListsTaxedPricesAndInstallsTheDevice) {
  // Replies work in either case: b, y and q do the same as their capitals.
  after("[Q]uit ? ", "b\r");
  after("to quit ? ", "L\r");
  after("to quit ? ", "11\r");
  after("(Y/N) ? ", "y\r");
  after("to quit ? ", "q\r");
  after("[Q]uit ? ", "Q\r");
  EXPECT_EQ(-1, store(1));
  EXPECT_TRUE(has("The Federation is charging a tax of 0 percent !\n\n"
                  "Commerce report for Amazing Devices 1: 122226 14:05:09\n\n"
                  "Device number to buy, [L] to list, or [Q] to quit ? L\n\n"
                  "##  Name                       Price   \n"
                  "--  -------------------------  --------\n"
                  " 1  Starbase Teleporter          100000\n"))
      << text();
  EXPECT_TRUE(has("11  Cloaking Device               18000\n"));
  EXPECT_TRUE(has("18  Mine Diffuser "));
  // Store 1 ends at device 18. The reply 19 is accordingly ignored as out of range in the test of
  // bad replies.
  EXPECT_FALSE(has("19  "));
  EXPECT_TRUE(has("Device number to buy, [L] to list, or [Q] to quit ? 11\nBuy a Cloaking Device (Y/N) ? y\n")) << text();
  EXPECT_EQ(kCloakingDevice, me.deviceType[1]);
  EXPECT_EQ(0, me.deviceDamage[1]);
  // The player starts with 35000, so 17000 remain.
  EXPECT_EQ(35000 - 18000, me.credits);
  // With the tax at 0 percent the full price is booked as revenue of companies[5].
  EXPECT_EQ(18000, universe.general.companies[5].revenue);
}

TEST_F(DeviceStoreTest, StoreTwoNumbersItsDevicesFromOne) {
  // The starting 35000 would not cover the 50000 asked for a Stun Mine.
  me.credits = 100000;
  after("[Q]uit ? ", "B\r");
  // The same reply 1 that means a Starbase Teleporter in store 1 buys a Stun Mine here.
  after("to quit ? ", "1\r");
  after("(Y/N) ? ", "Y\r");
  after("to quit ? ", "Q\r");
  after("[Q]uit ? ", "Q\r");
  EXPECT_EQ(-1, store(2));
  EXPECT_TRUE(has("Commerce report for Amazing Devices 2: "));
  EXPECT_TRUE(has("Buy a Stun Mine (Y/N) ? Y"));
  EXPECT_EQ(kStunMine, me.deviceType[1]);
  EXPECT_EQ(100000 - 50000, me.credits);
}

TEST_F(DeviceStoreTest, PurchasesAreRefusedWithoutRoomOrCreditsAndOnBadReplies) {
  me.credits = 100;
  after("[Q]uit ? ", "B\r");
  // Not numbers, out of range and negative numbers are ignored; "N" declines.
  for (const char* reply : {"x\r", "0\r", "19\r", "-1\r", "99999999999999999999\r", "\r"}) after("to quit ? ", reply);
  // A valid number at last, but the device costs 100000 against 100 credits. The refusal comes
  // before the confirmation, so no Y/N reply is queued.
  after("to quit ? ", "1\r");
  after("to quit ? ", "Q\r");
  after("[Q]uit ? ", "Z\r");
  after("[Q]uit ? ", "Q\r");
  EXPECT_EQ(-1, store(1));
  EXPECT_TRUE(has("? 1\nYou don't have enough credits! \n"));
  // Shows that neither the ignored replies nor the unaffordable device got as far as the
  // confirmation.
  EXPECT_FALSE(has("Buy a"));
  EXPECT_EQ(100, me.credits);
  me.credits = 100000;
  fill();
  mark();
  after("[Q]uit ? ", "B\r");
  after("to quit ? ", "2\r");
  after("(Y/N) ? ", "n\r");
  after("to quit ? ", "Q\r");
  after("[Q]uit ? ", "Q\r");
  // One slot is reopened after fill(), before the store runs. Device 2 therefore reaches its
  // confirmation, and the n is what leaves slot 15 empty and the credits whole.
  me.deviceType[15] = 0;
  EXPECT_EQ(-1, store(1));
  EXPECT_TRUE(textSinceMark().find("Buy a Early Warning Sensor (Y/N) ? n") != std::string::npos) << textSinceMark();
  EXPECT_EQ(0, me.deviceType[15]);
  EXPECT_EQ(100000, me.credits);
  // Third visit: the credits equal the price of device 1 exactly, 100000, so the missing room is
  // the one thing left to refuse the sale.
  fill();
  mark();
  after("[Q]uit ? ", "B\r");
  after("to quit ? ", "1\r");
  after("to quit ? ", "Q\r");
  after("[Q]uit ? ", "Q\r");
  EXPECT_EQ(-1, store(1));
  EXPECT_TRUE(textSinceMark().find("No room! You'll have to sell one of your other devices first!\n") != std::string::npos);
  EXPECT_EQ(0, universe.general.companies[5].revenue);
}

TEST_F(DeviceStoreTest, SellingALoadedTransportPaysForItsLoad) {
  me.deviceType[3] = kDeviceTransport;
  me.deviceData[3] = transportData({kCloakingDevice, 3});
  me.deviceType[5] = kStunMine;
  after("[Q]uit ? ", "S\r");
  after("to quit ? ", "L\r");
  after("to quit ? ", "4\r");   // empty
  after("to quit ? ", "16\r");  // no slot: ignored
  after("to quit ? ", "3\r");
  after("(Y/N) ? ", "Y\r");
  after("to quit ? ", "Q\r");
  after("[Q]uit ? ", "Q\r");
  EXPECT_EQ(-1, store(1));
  // A device sells for a quarter of its value, and a working transport counts its load: 25000 + 3
  // x 18000 = 79000, a quarter of which is 19750. The Stun Mine follows the same rule, 50000 / 4 =
  // 12500.
  const int32_t paid = (25000 + 3 * 18000) / 4;
  EXPECT_TRUE(has("Device number to sell, [L] to list, or [Q] to quit ? L\n\n"
                  "##  Name                       Price   \n"
                  "--  -------------------------  --------\n"
                  " 3  Device Transport              19750\n"
                  " 5  Stun Mine                     12500\n"))
      << text();
  EXPECT_TRUE(has("? 4\nSell What? \n"));
  EXPECT_TRUE(has("Sell your Device Transport (Y/N) ? Y\n"));
  EXPECT_EQ(35000 + paid, me.credits);
  // The load goes with the transport, and the other devices keep their slots.
  EXPECT_EQ(0, me.deviceType[3]);
  EXPECT_EQ(kStunMine, me.deviceType[5]);
  // A damaged transport is worth only itself.
  me.deviceType[3] = kDeviceTransport;
  me.deviceDamage[3] = 2;
  // The damage takes the price down to 25000 / 4 = 6250, from 19750 when working and loaded.
  EXPECT_EQ(25000 / 4, deviceSellPrice(universe.general, me, 3));
}

TEST_F(DeviceStoreTest, TodaysSpecialIsDrawnOnceAndSoldAtThreeTimesItsValue) {
  // Zero means that nothing has been drawn yet; the first T draws a device and stores it for later
  // visits, in either store.
  universe.general.todaysSpecial = 0;
  // Each pair is a range and the value drawn from it. 200 and 36 are rejected and drawn again, and
  // 49 is accepted. The script holds draws for the first T alone, since the second offers the
  // stored device.
  random.add({{255, 200}, {255, 36}, {255, 49}});
  after("[Q]uit ? ", "T\r");
  after("(Y/N) ? ", "Y\r");
  after("[Q]uit ? ", "T\r");
  after("(Y/N) ? ", "N\r");
  after("[Q]uit ? ", "Q\r");
  // Exactly the tripled price, so the deal goes through and leaves 0 credits.
  me.credits = 3 * universe.general.devicePrices[kScannerPack];
  EXPECT_EQ(-1, store(1));
  EXPECT_EQ(kScannerPack, universe.general.todaysSpecial);
  const std::string price = std::to_string(3 * universe.general.devicePrices[kScannerPack]);
  EXPECT_TRUE(has("<Today's Special>\n\n"
                  "   Today's special is a Scanner Pack. We captured a load of these\n"
                  "gadgets from the cabal just last week. They've checked out to be relatively\n"
                  "stable, but we are still unsure about the capabilities of this device.\n"
                  "Due to the work we had to do to get this thing, we're going to have\n"
                  "to charge a bit extra. We'll sell it to you for " + price + " credits.\n\n"
                  "Is it a deal (Y/N) ? Y\n"
                  "Congradulations, you are now the proud owner of a new Scanner Pack!\n"))
      << text();
  EXPECT_EQ(kScannerPack, me.deviceType[1]);
  EXPECT_EQ(0, me.credits);
  // Unlike an ordinary purchase, the special brings companies[5] no revenue.
  EXPECT_EQ(0, universe.general.companies[5].revenue);
  // Too poor, then no room.
  mark();
  // The special asks for the deal before it looks at credits or room, so even with 0 credits a Y/N
  // reply is needed.
  after("[Q]uit ? ", "T\r");
  after("(Y/N) ? ", "Y\r");
  after("[Q]uit ? ", "Q\r");
  EXPECT_EQ(-1, store(2));
  EXPECT_TRUE(textSinceMark().find("Sorry, but you don't have enough credits!\n") != std::string::npos);
  me.credits = 10000000;
  fill();
  mark();
  after("[Q]uit ? ", "T\r");
  after("(Y/N) ? ", "y\r");
  after("[Q]uit ? ", "Q\r");
  EXPECT_EQ(-1, store(2));
  EXPECT_TRUE(textSinceMark().find("Sorry, but your out of room. Sell one of your other devices first!\n") !=
              std::string::npos);
  EXPECT_EQ(10000000, me.credits);
}

TEST_F(DeviceStoreTest, IdentifyingShowsTheDescriptionAndCharges) {
  // An entry starts with $ and the device number on a line of its own and runs to the next such
  // line. The first entry ends its lines with CR LF and the second with LF alone; both must print
  // alike. Looking up 1 must not run on into 11.
  fs.putText("DEVDESC.TXT", "$1\r\nStarbase Teleporter\r\nCarries you.\r\nAnywhere.\r\n$11\nCloaking Device\nHides you.\n");
  me.deviceType[2] = kCloakingDevice;
  me.deviceType[4] = kFusionCell;
  after("[Q]uit ? ", "I\r");
  after("our store ? ", "i\r");
  after("to quit ? ", "L\r");
  after("to quit ? ", "3\r");
  after("to quit ? ", "2\r");
  after("(Y/N) ? ", "Y\r");
  after("to quit ? ", "4\r");
  after("(Y/N) ? ", "Y\r");
  after("to quit ? ", "Q\r");
  after("[Q]uit ? ", "I\r");
  after("our store ? ", "A\r");
  // In the store branch the number is one from the store's own list, not a ship slot: 1 is the
  // Starbase Teleporter although slot 1 is empty.
  after("to quit ? ", "1\r");
  after("(Y/N) ? ", "Y\r");
  after("to quit ? ", "Q\r");
  after("[Q]uit ? ", "I\r");
  after("our store ? ", "X\r");
  after("[Q]uit ? ", "Q\r");
  EXPECT_EQ(-1, store(1));
  EXPECT_TRUE(has("<Identify Device>\n\n"
                  "The price to identify a device is 1000 credits. Identify a device\n"
                  "[I]n your ship or [A]t our store ? i\n\n"
                  "Device number to ID, [L] to list, or [Q] to quit ? L\n\n"
                  "##  Name                       Price   \n"
                  "--  -------------------------  --------\n"
                  " 2  Cloaking Device                1000\n"
                  " 4  Fusion Cell                    1000\n\n"
                  "Device number to ID, [L] to list, or [Q] to quit ? 3\nID What? \n\n"
                  "Device number to ID, [L] to list, or [Q] to quit ? 2\nID your Cloaking Device (Y/N) ? Y\n\n"
                  "Cloaking Device\nHides you.\n\n"
                  "Device number to ID, [L] to list, or [Q] to quit ? 4\nID your Fusion Cell (Y/N) ? Y\n"
                  "Sorry, we have no information on that device.\n"))
      << text();
  EXPECT_TRUE(has("Identify a Starbase Teleporter (Y/N) ? Y\n\nStarbase Teleporter\nCarries you.\nAnywhere.\n\n"));
  EXPECT_TRUE(has("[I]n your ship or [A]t our store ? X\n<Abort>\n"));
  // Two descriptions were shown at 1000 each. The Fusion Cell has no entry in the book and costs
  // nothing.
  EXPECT_EQ(35000 - 2000, me.credits);
  // No book at all: nothing is charged.
  fs.remove("DEVDESC.TXT");
  mark();
  after("[Q]uit ? ", "I\r");
  after("our store ? ", "A\r");
  after("to quit ? ", "5\r");
  after("(Y/N) ? ", "Y\r");
  after("to quit ? ", "Q\r");
  after("[Q]uit ? ", "Q\r");
  EXPECT_EQ(-1, store(2));
  EXPECT_TRUE(textSinceMark().find("Identify a Phaser Shield-1000 (Y/N) ? Y\n"
                                   "Sorry, the cabal stole our book of device descriptions....\n") != std::string::npos)
      << textSinceMark();
  EXPECT_EQ(35000 - 2000, me.credits);
}

TEST_F(DeviceStoreTest, IdentifyingNeedsAThousandCredits) {
  // One credit short. The ship branch warns at once and again when a device is picked, yet keeps
  // its prompt open; the store branch refuses at the number with a different message. No
  // confirmation is reached in either.
  me.credits = 999;
  me.deviceType[1] = kCloakingDevice;
  after("[Q]uit ? ", "I\r");
  after("our store ? ", "I\r");
  after("to quit ? ", "1\r");
  after("to quit ? ", "Q\r");
  after("[Q]uit ? ", "I\r");
  after("our store ? ", "A\r");
  after("to quit ? ", "1\r");
  after("to quit ? ", "Q\r");
  after("[Q]uit ? ", "Q\r");
  EXPECT_EQ(-1, store(1));
  EXPECT_TRUE(has("[I]n your ship or [A]t our store ? I\nYou don't have 1000 credits!\n\n"
                  "Device number to ID, [L] to list, or [Q] to quit ? 1\nYou don't have 1000 credits!\n"))
      << text();
  EXPECT_TRUE(has("? 1\nYou don't have enough credits! \n"));
  EXPECT_EQ(999, me.credits);
}

TEST(DeviceAnswers, NumbersAreReadAsWords) {
  EXPECT_EQ(std::optional<uint16_t>(12), wordAnswer("12"));
  // The result is a 16-bit word, so -1 becomes 65535, and a number too long to hold ends there
  // too. Zero is a proper answer, distinct from nullopt, which stands for an empty reply, a letter
  // or trailing characters.
  EXPECT_EQ(std::optional<uint16_t>(65535), wordAnswer("-1"));
  EXPECT_EQ(std::optional<uint16_t>(65535), wordAnswer("123456789012345678901234"));
  EXPECT_EQ(std::optional<uint16_t>(0), wordAnswer("0"));
  EXPECT_EQ(std::nullopt, wordAnswer(""));
  EXPECT_EQ(std::nullopt, wordAnswer("L"));
  EXPECT_EQ(std::nullopt, wordAnswer("1x"));
}

TEST(DeviceAnswers, TheSpecialIsAlwaysAPackOrAHeavyDevice) {
  // 0 and 254 are passed over and 37 is taken, while the store test above rejects 36, so 37 sits
  // right on the lower edge.
  ScriptedRandom r{{255, 0}, {255, 254}, {255, 37}};
  EXPECT_EQ(37, randomSpecial(r));
}

}  // namespace
}  // namespace vx::test
