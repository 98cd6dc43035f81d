// upgradeData step by step: which changes each data version receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/UpgradeData.h"
#include "tests/support/MemFileSystem.h"

namespace vx {
namespace {

using test::MemFileSystem;

// Starts from values that tell who wrote a field last: ports "Old n" of class 2, current prices of
// 7, old prices of 900 + d and four deaths per player. A field that still has its value was not
// touched by any step.
struct Fixture {
  Fixture() : files(fs) {
    std::vector<PortRecord> ports(11);
    for (int p = 1; p <= 10; ++p) {
      ports[p].class_ = 2;
      ports[p].name.set("Old " + std::to_string(p));
    }
    files.createPorts(ports);
    u.numSectors = 500;
    u.sectors.assign(501, SectorRecord{});
    for (int p = 1; p <= kMaxPlayers; ++p) u.users[p].timesDied = 4;
    for (int d = 1; d <= 100; ++d) u.general.devicePrices[d] = 7;
    for (int d = 1; d <= 30; ++d) u.general.oldDevicePrices[d] = 900 + d;
  }
  // Sets the version and runs the upgrade with two callbacks. The first gives or refuses leave to
  // rebuild the ports, the second does the rebuild. Both count their calls, so a test can see
  // whether a step asked and whether it went ahead.
  UpgradeResult upgrade(const char* version) {
    u.general.dataVersion.set(version);
    return upgradeData(
        u, files,
        [&] {
          ++asked;
          return allowRebuild;
        },
        [&] {
          ++rebuilt;
          // Record 0 is unused, so eleven records hold ten ports. "New n" marks a name that came
          // from the rebuild.
          std::vector<PortRecord> ports(11);
          for (int p = 1; p <= 10; ++p) ports[p].name.set("New " + std::to_string(p));
          files.replacePorts(ports);
        });
  }
  std::string portName(int n) { return files.readPort(n).name.str(); }
  int portClass(int n) { return files.readPort(n).class_; }

  MemFileSystem fs;
  DataFiles files;
  Universe u;
  bool allowRebuild = true;
  int asked = 0, rebuilt = 0;
};

// The current version returns before any step: nothing is written and no leave is asked for.
TEST(UpgradeData, CurrentVersionChangesNothing) {
  Fixture f;
  const auto before = f.fs.snapshot();
  EXPECT_EQ(f.upgrade("7.6"), UpgradeResult::Current);
  EXPECT_EQ(f.fs.snapshot(), before);
  EXPECT_EQ(f.asked, 0);
  EXPECT_EQ(f.u.users[1].timesDied, 4);
}

// 7.36 is past the last step that changes data, so only the version text moves on.
TEST(UpgradeData, From736OnlyTheVersionChanges) {
  Fixture f;
  EXPECT_EQ(f.upgrade("7.36"), UpgradeResult::Upgraded);
  EXPECT_EQ(f.u.general.dataVersion.str(), "7.6");
  EXPECT_EQ(f.portClass(1), 2);
  EXPECT_EQ(f.u.general.devicePrices[1], 7);
  EXPECT_EQ(f.asked, 0);
}

TEST(UpgradeData, From704TheLastStep) {
  Fixture f;
  EXPECT_EQ(f.upgrade("7.04"), UpgradeResult::Upgraded);
  EXPECT_EQ(f.rebuilt, 0);
  // Ports 1 to 7 get classes 8 to 14 and keep their names; only 8 and 9 are renamed as well.
  for (int p = 1; p <= 7; ++p) EXPECT_EQ(f.portClass(p), 7 + p) << p;
  EXPECT_EQ(f.portName(1), "Old 1");
  EXPECT_EQ(f.portName(8), "We-Store-It");
  EXPECT_EQ(f.portClass(8), 15);
  EXPECT_EQ(f.portName(9), "Sanctuary");
  EXPECT_EQ(f.portClass(9), 16);
  EXPECT_EQ(f.portClass(10), 2);
  EXPECT_EQ(f.u.sectors[8].port, 8);
  EXPECT_EQ(f.u.sectors[9].port, 9);
  // This step links sectors 8 and 9 alone. The links of sectors 1 to 7 come from earlier steps.
  EXPECT_EQ(f.u.sectors[7].port, 0);
  // Devices 1 to 30 take their old price (901 is 900 + 1), 31 to 53 their defaults, and 54 shows
  // that the step ends at 53.
  EXPECT_EQ(f.u.general.devicePrices[1], 901);
  EXPECT_EQ(f.u.general.devicePrices[30], 930);
  EXPECT_EQ(f.u.general.devicePrices[31], 50000);
  EXPECT_EQ(f.u.general.devicePrices[53], 250000);
  EXPECT_EQ(f.u.general.devicePrices[54], 7);
  EXPECT_EQ(f.u.users[1].timesDied, 4);
}

TEST(UpgradeData, From60RebuildsThePorts) {
  Fixture f;
  EXPECT_EQ(f.upgrade("6.0"), UpgradeResult::Upgraded);
  EXPECT_EQ(f.asked, 1);
  EXPECT_EQ(f.rebuilt, 1);
  // The renames of the 7.04 step are lost with the rebuild; the 7.36 step follows it.
  EXPECT_EQ(f.portName(6), "New 6");
  EXPECT_EQ(f.portName(7), "New 7");
  // Class 2 was lost with the rebuild; 13 is 7 + 6, set by the step after it.
  EXPECT_EQ(f.portClass(6), 13);
  EXPECT_EQ(f.u.sectors[7].port, 7);
  EXPECT_EQ(f.u.sectors[1].port, 0);  // sectors 1..6 are the below-5 step's
  // The lottery price and the clearing of deaths belong to a step for versions below 6.0, so 6.0
  // itself gets neither.
  EXPECT_EQ(f.u.general.lotteryTicketCost, 0);
  EXPECT_EQ(f.u.users[3].timesDied, 4);
}

TEST(UpgradeData, From5EveryStepAboveIt) {
  Fixture f;
  EXPECT_EQ(f.upgrade("5.0"), UpgradeResult::Upgraded);
  EXPECT_EQ(f.u.general.pulsarBombCost, 0);  // the below-5 step does not run
  // Devices 14..18 got their defaults, then the 7.36 step took the old price slots.
  EXPECT_EQ(f.u.general.devicePrices[14], 914);
  EXPECT_EQ(f.u.general.devicePrices[40], 1000000);
  EXPECT_EQ(f.u.users[100].timesDied, 0);
  EXPECT_EQ(f.u.general.lotteryTicketCost, 500);
}

// "0000" counts as 0, so the steps build on each other: sectors 1 to 6 are linked by the below-5
// step, 7 by the next port step, and 8 and 9 by the last.
TEST(UpgradeData, NoVersionRunsEveryStep) {
  Fixture f;
  EXPECT_EQ(f.upgrade("0000"), UpgradeResult::Upgraded);
  EXPECT_EQ(f.u.general.pulsarBombCost, 215000);
  EXPECT_EQ(f.u.general.transportPassCost, 17500);
  for (int s = 1; s <= 9; ++s) EXPECT_EQ(f.u.sectors[s].port, s) << s;
  EXPECT_EQ(f.rebuilt, 1);
  EXPECT_EQ(f.portName(4), "New 4");
  EXPECT_EQ(f.u.general.dataVersion.str(), "7.6");
}

// Version 4.1 has cheaper changes due before the rebuild, such as the bomb price. That they are
// missing too shows that leave is asked for before the first step and not at the rebuild.
TEST(UpgradeData, RefusedRebuildChangesNothing) {
  Fixture f;
  f.allowRebuild = false;
  const auto before = f.fs.snapshot();
  const GeneralRecord general = f.u.general;
  EXPECT_EQ(f.upgrade("4.1"), UpgradeResult::Refused);
  EXPECT_EQ(f.fs.snapshot(), before);
  EXPECT_EQ(f.u.general.pulsarBombCost, general.pulsarBombCost);
  EXPECT_EQ(f.u.users[1].timesDied, 4);
  EXPECT_EQ(f.u.general.dataVersion.str(), "4.1");
}

// A version that can't be read is reported and left as it stands, since no step can be chosen for
// it.
TEST(UpgradeData, NotANumber) {
  Fixture f;
  EXPECT_EQ(f.upgrade("x.y"), UpgradeResult::BadVersion);
  EXPECT_EQ(f.u.general.dataVersion.str(), "x.y");
}

}  // namespace
}  // namespace vx
