// Use Device: the slot list and sort, refusals, and the handlers of the activated
// devices (fusion cell, transport, diffuser, autopilot, black box, beacons, scans), with
// bad replies at their prompts.
#include <gtest/gtest.h>

#include <string>

#include "combat/Devices.h"
#include "game/DeviceUse.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Each test lays out device slots with put(), sets up the sector around player 1, and runs the Use
// Device command through use() with one reply per prompt. The outcome is read from the printed
// text and from the player, sector and planet records the devices change. Those records persist
// between use() calls, so the later steps of a test build on the earlier ones, and mark()
// separates their output. Actions that belong to other parts of the game, such as the starbase
// transport, the Interstel menu and the collapse of a planet, are reached through hooks in session
// that the tests fill in.
class DeviceUseTest : public GameTest {
 protected:
  DeviceUseTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", 12)) {
    enter(1);
    for (int s = 1; s <= kDeviceSlots; ++s) me.deviceType[s] = 0;
  }
  // Runs command B with the replies, one per prompt, then "Q".
  int use(std::initializer_list<std::pair<const char*, const char*>> steps) {
    // Replies are matched to the tail of a prompt and consumed in order. "[Q]uit ? " also ends the
    // inner prompts of the Device Transport, so there the order alone decides which prompt a reply
    // answers.
    for (const auto& [trigger, keys] : steps) after(trigger, keys);
    // This Q leaves the command itself. A dialogue with its own Q needs that one among the steps.
    after("[Q]uit ? ", "Q\r");
    auto c = ctx();
    return run([&] { useDeviceCommand(c); });
  }
  // Writes the slot directly, without the checks of an installation. The defaults also reset data
  // and damage, so a reused slot keeps nothing of its previous device. The meaning of data depends
  // on the device; damage is the number of turns shown in the status column.
  void put(int slot, int code, uint16_t data = 0, int16_t damage = 0) {
    me.deviceType[slot] = static_cast<int16_t>(code);
    me.deviceData[slot] = data;
    me.deviceDamage[slot] = damage;
  }
  // Looks through everything printed since the test began, so it suits first appearances; repeated
  // dialogues are checked with textSinceMark().
  bool has(const std::string& s) const { return text().find(s) != std::string::npos; }
  UserRecord& me;
};

TEST_F(DeviceUseTest, TheListShowsEverySlot) {
  put(1, kFusionCell, 40);
  put(2, kCloakingDevice, 0, 3);
  put(4, kDeviceTransport, transportData({kCloakingDevice, 2}));
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "l\r"}}));
  // The star marks devices that can be activated; the Cloaking Device has none because it is
  // always enabled. The last column reads the data word by kind: turns for the cell, count and
  // contents for the transport, dashes where it has no meaning.
  EXPECT_TRUE(has("<Use Device>\n\nDevice number, [L]ist, [S]ort, or [Q]uit ? l\n"
                  "<List Devices>\n\n"
                  "##  Name                       Status      Sector/Data\n"
                  "--  -------------------------  ----------  -----------\n"
                  " 1 *Fusion Cell                Working     40 Turns\n"
                  " 2  Cloaking Device            3 turns     ---\n"
                  " 3  Empty\n"
                  " 4 *Device Transport           Working     2 Cloaking Device(s)\n"
                  " 5  Empty\n"))
      << text();
  // Empty slots are listed too, up to the last one, 15.
  EXPECT_TRUE(has("15  Empty\n"));
}

TEST_F(DeviceUseTest, SortPacksSlotsByCodeKeepingDataAndDamage) {
  // Two cells with different data show that the sort is stable: the one from slot 3 must stay
  // ahead of the one from slot 9.
  put(3, kFusionCell, 7);
  put(5, kCloakingDevice, 0, 2);
  put(9, kFusionCell, 9, 1);
  put(12, kStarbaseTeleporter);
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "S\r"}}));
  EXPECT_TRUE(has("? S\n<sorted>\n"));
  // The order is by device code, not by name or former slot.
  EXPECT_EQ(kStarbaseTeleporter, me.deviceType[1]);
  EXPECT_EQ(kFusionCell, me.deviceType[2]);
  // Data and damage have to move along with the type. If they stayed behind, the cells would lose
  // their turns and the damage would pass to another device.
  EXPECT_EQ(7, me.deviceData[2]);
  EXPECT_EQ(kFusionCell, me.deviceType[3]);
  EXPECT_EQ(9, me.deviceData[3]);
  EXPECT_EQ(1, me.deviceDamage[3]);
  EXPECT_EQ(kCloakingDevice, me.deviceType[4]);
  EXPECT_EQ(2, me.deviceDamage[4]);
  // Empty slots hold code 0 but go to the end; a plain ascending sort would put them first.
  for (int s = 5; s <= kDeviceSlots; ++s) EXPECT_EQ(0, me.deviceType[s]);
}

TEST_F(DeviceUseTest, RefusalsAndIgnoredReplies) {
  put(1, kFusionCell, 0, 4);
  put(2, kCloakingDevice);
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "3\r"}, {"[Q]uit ? ", "1\r"}, {"[Q]uit ? ", "2\r"}, {"[Q]uit ? ", "-1\r"},
                     {"[Q]uit ? ", "xyz\r"}, {"[Q]uit ? ", "16\r"}}));
  EXPECT_TRUE(has("? 3\nActivate what ?\n"));
  EXPECT_TRUE(has("? 1\nThat device is damaged!\n"));
  EXPECT_TRUE(has("? 2\nThis device is ALWAYS enabled - no need to activate it.\n"));
  // -1 is read as a number and answered like an empty slot, whereas xyz is no number and just
  // brings the prompt back.
  EXPECT_TRUE(has("? -1\nActivate what ?\n"));
  EXPECT_TRUE(has("? xyz\n\nDevice number"));
  EXPECT_EQ(0, me.deviceType[3]);  // 16 grants nothing while the flags are not armed
  // raw() keeps the terminal sequences that text() leaves out. The message must directly follow a
  // colour sequence ending in 31m, the ANSI code for red, whether or not bold is set in the same
  // sequence.
  EXPECT_TRUE(raw().find("\x1b[1;31mActivate what ?") != std::string::npos ||
              raw().find("31mActivate what ?") != std::string::npos);
}

TEST_F(DeviceUseTest, TheHiddenGrantsInstallPacksFree) {
  // Both flags have to be set for numbers beyond the last slot, 15, to grant anything.
  session.hiddenGrantFirst = session.hiddenGrantSecond = true;
  put(1, kCloakingDevice);
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "16\r"}, {"[Q]uit ? ", "21\r"}, {"[Q]uit ? ", "22\r"}}));
  // Grants fill the first free slots after the Cloaking Device. Three replies yield two devices,
  // so one of the numbers grants nothing, and the credits stay at 35000.
  EXPECT_EQ(kCloakPack, me.deviceType[2]);
  EXPECT_EQ(kBlackBox, me.deviceType[3]);
  EXPECT_EQ(0, me.deviceType[4]);
  EXPECT_EQ(35000, me.credits);
}

TEST_F(DeviceUseTest, FusionCellStoresAndReturnsTurns) {
  put(1, kFusionCell, 30);
  me.turnsLeft = 100;
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"Fusion Cell ? ", "50\r"}}));
  // The cell is emptied into the player's turns before the question: 100 + 30 = 130. Storing 50
  // then leaves 80.
  EXPECT_TRUE(has("<Fusion Cell>\nYou have 130 turns available.\nPlace how many in Fusion Cell ? 50\n"));
  EXPECT_EQ(80, me.turnsLeft);
  EXPECT_EQ(50, me.deviceData[1]);
  for (const char* bad : {"200\r", "-3\r", "0\r", "abc\r"}) {
    SCOPED_TRACE(bad);
    // Both figures are set again on each pass because the previous reply has changed them.
    me.turnsLeft = 80;
    me.deviceData[1] = 50;
    mark();
    EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"Fusion Cell ? ", bad}}));
    const std::string t = textSinceMark();
    EXPECT_TRUE(t.find("<Invalid>") != std::string::npos || t.find("<Abort>") != std::string::npos) << t;
    // A refused reply is not without effect. The 50 stored turns have already been returned, so
    // the player ends with 80 + 50 = 130 and the cell with 0.
    EXPECT_EQ(130, me.turnsLeft);
    EXPECT_EQ(0, me.deviceData[1]);
  }
}

TEST_F(DeviceUseTest, DeviceTransportStoresAndReleasesOneKind) {
  // The slots cover the reasons for refusal: slot 2 can be stored, 3 is damaged, 4 is of a
  // different kind from the one loaded first, 6 is itself a transport, and 5 is a diffuser short
  // of full, kept for the last part.
  put(1, kDeviceTransport);
  put(2, kCloakingDevice);
  put(3, kCloakingDevice, 0, 1);
  put(4, kFusionCell);
  put(5, kMineDiffuser, 99);
  put(6, kDeviceTransport);
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"},
                     {"[Q]uit ? ", "I\r"},
                     {"[Q]uit ? ", "9\r"},
                     {"[Q]uit ? ", "2\r"},
                     {"[Q]uit ? ", "3\r"},
                     {"[Q]uit ? ", "4\r"},
                     {"[Q]uit ? ", "6\r"},
                     {"[Q]uit ? ", "Q\r"},
                     {"[Q]uit ? ", "X\r"},
                     {"[Q]uit ? ", "Q\r"}}));
  EXPECT_TRUE(has("<Device Transport>\nDevice Transport is empty.\nTransfer device [I]n, [O]ut, or [Q]uit ? I\n"
                  "Transport in which device number, [L]ist, or [Q]uit ? 9\nThat device slot is empty!\n"
                  "Transport in which device number, [L]ist, or [Q]uit ? 2\nTransferred.\n"
                  "Transport in which device number, [L]ist, or [Q]uit ? 3\nDamaged devices can not be stored.\n"
                  "Transport in which device number, [L]ist, or [Q]uit ? 4\n"
                  "The Device Transport is only capable of storing one type of device.\n"
                  "Transport in which device number, [L]ist, or [Q]uit ? 6\nDevice Transports cannot be stored!!!\n"
                  "Transport in which device number, [L]ist, or [Q]uit ? Q\n"
                  "Transfer device [I]n, [O]ut, or [Q]uit ? X\n<Abort>\n"))
      << text();
  // The stored device leaves its slot empty; the slots after it do not move up.
  EXPECT_EQ(0, me.deviceType[2]);
  EXPECT_EQ(transportData({kCloakingDevice, 1}), me.deviceData[1]);
  EXPECT_EQ(kCloakingDevice | (1 << 8), me.deviceData[1]);  // low byte the device, high byte the count
  // Out again: too many, none, then one.
  mark();
  // Asking for 2 when 1 is held, or for 0, changes nothing and returns to the transfer menu, so
  // the third request still finds the device.
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"},
                     {"[Q]uit ? ", "O\r"},
                     {"(s) ? ", "2\r"},
                     {"[Q]uit ? ", "O\r"},
                     {"(s) ? ", "0\r"},
                     {"[Q]uit ? ", "O\r"},
                     {"(s) ? ", "1\r"},
                     {"[Q]uit ? ", "O\r"},
                     {"[Q]uit ? ", "Q\r"}}));
  EXPECT_TRUE(textSinceMark().find("Device Transport contains 1 Cloaking Device(s).\n"
                                   "Transfer device [I]n, [O]ut, or [Q]uit ? O\n"
                                   "Transport out how many Cloaking Device(s) ? 2\nThere aren't that many available!\n"
                                   "Transfer device [I]n, [O]ut, or [Q]uit ? O\n"
                                   "Transport out how many Cloaking Device(s) ? 0\n<None>\n"
                                   "Transfer device [I]n, [O]ut, or [Q]uit ? O\n"
                                   "Transport out how many Cloaking Device(s) ? 1\nTransferred.\n"
                                   "Transfer device [I]n, [O]ut, or [Q]uit ? O\nThe Device Transport is empty!\n") !=
              std::string::npos)
      << textSinceMark();
  // The device comes back into the lowest free slot, which is the one it left.
  EXPECT_EQ(kCloakingDevice, me.deviceType[2]);
  // The whole word is cleared with the last device, kind as well as count, so the transport is
  // open to another kind again.
  EXPECT_EQ(0, me.deviceData[1]);
  // Diffusers must be full.
  mark();
  // With the transport empty the rule about one kind cannot interfere: the diffuser is turned away
  // for its 99 alone.
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"[Q]uit ? ", "I\r"}, {"[Q]uit ? ", "5\r"}, {"[Q]uit ? ", "Q\r"},
                     {"[Q]uit ? ", "Q\r"}}));
  EXPECT_TRUE(textSinceMark().find("? 5\nOnly devices at full capacity may be stored.\n") != std::string::npos);
}

TEST_F(DeviceUseTest, MineDiffuserTakesMinesFromTheSector) {
  put(1, kMineDiffuser, 100);
  // Without mines the device reports so and asks nothing, hence no reply for an amount.
  universe.sectorAt(12)->mines = 0;
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));
  EXPECT_TRUE(has("? 1\nThere are no mines in this sector!\n"));
  // The limit is the smaller of the mines present and the capacity left: 40 mines against 100
  // gives 40, so 41 is one too many.
  universe.sectorAt(12)->mines = 40;
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"how many ? ", "41\r"}, {"[Q]uit ? ", "1\r"}, {"how many ? ", "0\r"},
                     {"[Q]uit ? ", "1\r"}, {"how many ? ", "15\r"}}));
  EXPECT_TRUE(textSinceMark().find("There are 40 mines in this sector.\n"
                                   "You can diffuse up to 40 mines. Diffuse how many ? 41\nYou cannot diffuse that many!\n") !=
              std::string::npos)
      << textSinceMark();
  EXPECT_TRUE(textSinceMark().find("Diffuse how many ? 0\n<Abort>\n") != std::string::npos);
  // Only the last reply counts: 40 - 15 = 25 mines remain, and the data word, which holds the
  // remaining capacity, falls from 100 to 85.
  EXPECT_EQ(25, universe.sectorAt(12)->mines);
  EXPECT_EQ(85, me.deviceData[1]);
}

TEST_F(DeviceUseTest, AutopilotLimitAndBlackBox) {
  put(1, kSbAwareAutopilot, 0);
  put(2, kBlackBox);
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"[0] ? ", "500\r"}}));
  EXPECT_TRUE(has("<Starbase Autopilot>\nMaximum cost to set autopilot, or [D] to deactivate [0] ? 500\n"));
  EXPECT_EQ(500, me.deviceData[1]);
  // The prompt still shows [0] although the limit is now 500: the brackets hold the default reply,
  // not the current setting.
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"[0] ? ", "d\r"}}));
  // D stores the largest 16-bit value as the mark for a deactivated autopilot, which keeps it
  // apart from a limit of 0.
  EXPECT_EQ(65535, me.deviceData[1]);
  // A reply that is neither D nor a number sets the default of 0 and so replaces the previous
  // setting.
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"[0] ? ", "what\r"}}));
  EXPECT_EQ(0, me.deviceData[1]);
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "2\r"}, {"Push it (Y/N) ? ", "n\r"}}));
  EXPECT_EQ(kBlackBox, me.deviceType[2]);
  EXPECT_EQ(12, session.currentSector);
  mark();
  // An empty reply counts as yes here; only the n above kept the box.
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "2\r"}, {"Push it (Y/N) ? ", "\r"}}));
  EXPECT_TRUE(textSinceMark().find("<Black Box>\n"
                                   "The black box is equipped with a large red button. Push it (Y/N) ? \n"
                                   "You push the red button and the black box disappears. (I hope you didn't\n"
                                   "pay good money for this thing!!!)\n"
                                   "Wait! Something is different now! We appear to have moved!\n") != std::string::npos)
      << textSinceMark();
  EXPECT_EQ(0, me.deviceType[2]);
  // The player's record and the session both hold the current sector and must change together.
  EXPECT_EQ(1, me.sector);
  EXPECT_EQ(1, session.currentSector);
}

TEST_F(DeviceUseTest, HomingBeaconIsPlacedAndFound) {
  UserRecord& other = addPlayer(2, "ANN LEE", "ANNIE", 12);
  put(1, kHomingBeacon);
  // The first S finds no beacon placed. M then asks twice, and the empty reply to the second
  // question takes its default, Y.
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"[S]can ? ", "S\r"}, {"[Q]uit ? ", "1\r"}, {"[S]can ? ", "M\r"},
                     {"(Y/N) ? ", "Y\r"}, {"(Y/N)[Y]?", "\r"}}));
  EXPECT_TRUE(has("<Homing Beacon>\nBeacon is currently placed on nobody.\n"
                  "Do you wish to [M]ove the Beacon or [S]can ? S\nBeacon not placed!\n"));
  EXPECT_TRUE(has("Move it to a new player (Y/N) ? Y\nPlace it on ANNIE (Y/N)[Y]?\n"));
  // The data word holds the number of the player carrying the beacon, with 0 for nobody.
  EXPECT_EQ(2, me.deviceData[1]);
  // The beacon stores the player, not a place, so a scan must report the sector the player has
  // moved to since.
  other.sector = 7;
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"[S]can ? ", "s\r"}}));
  EXPECT_TRUE(textSinceMark().find("Beacon is currently placed on ANNIE.\n"
                                   "Do you wish to [M]ove the Beacon or [S]can ? s\nScanning.....\n"
                                   "Player is in sector #7\n") != std::string::npos)
      << textSinceMark();
  other.sector = kDeadSector;
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"[S]can ? ", "S\r"}}));
  EXPECT_TRUE(textSinceMark().find("Scanning.....\nPlayer is dead.\n") != std::string::npos);
  // Nobody else here to carry it.
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"[S]can ? ", "M\r"}, {"(Y/N) ? ", "Y\r"}}));
  EXPECT_TRUE(textSinceMark().find("There is nobody to put it on here!\n") != std::string::npos);
}

TEST_F(DeviceUseTest, ShipToShipScanShowsFuzzedFigures) {
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));  // nothing in slot 1
  put(1, kShipToShipScanner);
  mark();
  // Player 1 is alone in sector 12, and the own ship is not offered as a target.
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));
  EXPECT_TRUE(textSinceMark().find("There is nobody to scan here!\n") != std::string::npos);
  UserRecord& other = addPlayer(2, "ANN LEE", "ANNIE", 12);
  other.credits = 10000;
  other.deviceType[1] = kCloakingDevice;
  // Every scanFuzz draws random(50); 25 gives the value itself.
  for (int i = 0; i < 8; ++i) random.add(50, 25);
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"(Y/N)[Y]?", "y\r"}}));
  const std::string t = textSinceMark();
  // With the draws at their midpoint the credits and fighters appear exactly as they stand in the
  // record.
  EXPECT_TRUE(t.find("Scan ANNIE (Y/N)[Y]?y\n\n"
                     "             Name: ANNIE                          Credits: 10000\n"
                     "         Fighters: 200                       Sector Mines: 0\n") != std::string::npos)
      << t;
  EXPECT_TRUE(t.find("            Cargo:   0 Eqp  0 Org  0 Ore\n          Devices: \n           Cloaking Device\n") !=
              std::string::npos)
      << t;
}

TEST_F(DeviceUseTest, TheTeleporterAsksForTheStarbaseTransportFromAnywhere) {
  put(1, kStarbaseTeleporter);
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));  // no transport installed: nothing happens
  EXPECT_EQ(12, session.currentSector);
  bool asked = false;
  // The hook only notes its flag and returns a sector. Moving the player there is left to the
  // device, as the check of currentSector shows; the flag tells the transport that it is called
  // from a teleporter and not at a starbase.
  session.holdings.starbaseTransport = [&](GameContext&, bool teleporter) -> uint16_t {
    asked = teleporter;
    return 7;
  };
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));
  EXPECT_TRUE(asked);
  EXPECT_EQ(7, session.currentSector);
}

TEST_F(DeviceUseTest, SensorBeaconIsPlacedAndScans) {
  put(1, kSensorBeacon);
  // Three rounds: a scan before placement, a move dropped because x is not Y, and a move that is
  // carried out.
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"[S]can ? ", "S\r"}, {"[Q]uit ? ", "1\r"}, {"[S]can ? ", "m\r"},
                     {"(Y/N) ? ", "x\r"}, {"[Q]uit ? ", "1\r"}, {"[S]can ? ", "M\r"}, {"(Y/N) ? ", "Y\r"}}));
  EXPECT_TRUE(has("<Sensor Beacon>\nDo you wish to [M]ove the Beacon or [S]can ? S\nBeacon not placed!\n"));
  EXPECT_TRUE(has("[S]can ? m\nBeacon is currently in sector #0\nMove it to the current sector (Y/N) ? x\n<Abort>\n"));
  // Here the data word is a sector number, and 0, shown as sector #0 above, means not placed.
  EXPECT_EQ(12, me.deviceData[1]);
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"[S]can ? ", "S\r"}}));
  const std::string t = textSinceMark();
  // The sector numbers are searched for from the first frame line on, so that earlier output
  // cannot satisfy the checks.
  const size_t first = t.find("[-------------------------------------]\n");
  const size_t last = t.rfind("[-------------------------------------]\n");
  ASSERT_NE(std::string::npos, first) << t;
  EXPECT_LT(first, last);
  // The beacon's sector and its two neighbours.
  EXPECT_NE(std::string::npos, t.find("12", first));
  EXPECT_NE(std::string::npos, t.find("11", first));
  EXPECT_NE(std::string::npos, t.find("13", first));
}

TEST_F(DeviceUseTest, PlanetaryScanAndTheHomingDetector) {
  put(1, kPlanetaryScanner);
  put(2, kHomingDetector);
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));
  EXPECT_TRUE(has("<Planetary Sensors>\nNo planet in this sector!\n"));
  PlanetRecord& x = universe.planets[5];
  x.active = 1;
  x.name.set("Xeno");
  x.fighters = 1000;
  x.fighterProduction = 20;
  universe.sectorAt(12)->planet = 5;
  // At 100.5% the 1000 fighters read 1005, while the daily 20 becomes 20.1 and prints as 20.
  for (int i = 0; i < 10; ++i) random.add(15, 7);  // 100.5% of each figure
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));
  EXPECT_TRUE(textSinceMark().find("<Planetary Sensors>\n     Name: Xeno\n\n             Current   Daily\n"
                                   " Fighters:      1005      20\n    Mines:         0       0\n") != std::string::npos)
      << textSinceMark();
  // Player 2 here carries a beacon placed on me; player 3 next door carries one too.
  UserRecord& two = addPlayer(2, "ANN LEE", "ANNIE", 12);
  UserRecord& three = addPlayer(3, "BO DIX", "BO", 13);
  for (int s = 1; s <= kDeviceSlots; ++s) two.deviceType[s] = three.deviceType[s] = 0;
  two.deviceType[1] = kHomingBeacon;
  // The data word names the player a beacon is placed on, here player 1, which makes the detector
  // report the own ship.
  two.deviceData[1] = 1;
  three.deviceType[1] = kHomingBeacon;
  // No beacon is placed on player 3, so the line about an adjacent sector has to come from the
  // beacon that player 3 carries.
  three.deviceData[1] = 2;
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "2\r"}}));
  EXPECT_TRUE(textSinceMark().find("<Homing Beacon Detector>\n"
                                   "Homing signals detected eminating from your ship!\n"
                                   "Signal is not being jammed.\n"
                                   "Homing signal eminating from another ship within this sector.\n"
                                   "Homing signal eminating from another ship in an adjacent sector.\n") !=
              std::string::npos)
      << textSinceMark();
}

TEST_F(DeviceUseTest, TheInterstelLinkOpensTheInterstelMenu) {
  put(1, kInterstelLink);
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));  // nothing installed: nothing happens
  int opened = 0;
  // The hook counts its calls, so the check also catches a menu opened twice by one activation.
  session.institutions.interstelMenu = [&](GameContext&) { ++opened; };
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));
  EXPECT_EQ(1, opened);
}

TEST_F(DeviceUseTest, PulsarTubeBombsAPlanetInTheSector) {
  put(1, kPulsarTube);
  // The bombs are checked before the planet: there is no planet here either, but the message is
  // about the bombs.
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));
  EXPECT_TRUE(has("<Launch Pulsar Bomb>\n\nYou have no pulsar bombs!\n"));
  me.pulsarBombs = 3;
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));
  EXPECT_TRUE(textSinceMark().find("There's no planet in this sector!\n") != std::string::npos);
  PlanetRecord& x = universe.planets[5];
  x.active = 1;
  x.name.set("Xeno");
  // A bomb takes up to 500 from each production, so two take up to 1000: ore and organics lose all
  // they have, 700 and 300, and equipment falls from 2000 to 1000.
  x.oreProduction = 700;
  x.orgProduction = 300;
  x.eqpProduction = 2000;
  x.ore = 9000;
  x.org = 100;
  x.eqp = 30000;
  universe.sectorAt(12)->planet = 5;
  int collapsed = 0;
  // Records the number of the planet to be destroyed and leaves the planet record alone.
  session.holdings.destroyPlanet = [&](GameContext&, int n) { collapsed = n; };
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"Xeno ? ", "4\r"}, {"[Q]uit ? ", "1\r"}, {"Xeno ? ", "0\r"},
                     {"[Q]uit ? ", "1\r"}, {"Xeno ? ", "2\r"}}));
  EXPECT_TRUE(textSinceMark().find("3 pulsar bombs available.\nDrop how many pulsar bombs on planet Xeno ? 4\n"
                                   "There aren't that many pulsar bombs available!\n") != std::string::npos)
      << textSinceMark();
  EXPECT_TRUE(textSinceMark().find("Xeno ? 0\n<Abort>\n") != std::string::npos);
  EXPECT_TRUE(textSinceMark().find("Xeno ? 2\nDestroyed: \n   700 production of ore\n"
                                   "   300 production of organics\n   1000 production of equipment\n") !=
              std::string::npos)
      << textSinceMark();
  // Only the two bombs dropped are used up; the refused 4 and the aborted 0 cost none.
  EXPECT_EQ(1, me.pulsarBombs);
  EXPECT_EQ(0, x.oreProduction);
  EXPECT_EQ(0, x.ore);
  EXPECT_EQ(0, x.org);  // cut to 10 x its production
  EXPECT_EQ(1000, x.eqpProduction);
  // Stock may not exceed ten times the remaining production: 10 x 1000 = 10000, down from 30000.
  EXPECT_EQ(10000, x.eqp);
  // Equipment production is still left, so the planet holds even though the other two are gone.
  EXPECT_EQ(0, collapsed);
  EXPECT_NE(std::string::npos, fs.text("LOG.VX").find("    Xeno hit by 2 pulsar bombs!"));
  // Planets 1..3 stand.
  universe.sectorAt(12)->planet = 1;
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));
  EXPECT_TRUE(textSinceMark().find("Earth cannot be hit by pulsar bomb!\n") != std::string::npos);
  // The last production gone: the planet collapses.
  universe.sectorAt(12)->planet = 5;
  // Two more bombs remove the last 1000 of equipment production. With all three at 0 the hook is
  // called with planet 5.
  me.pulsarBombs = 2;
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}, {"Xeno ? ", "2\r"}}));
  EXPECT_EQ(0, me.pulsarBombs);
  EXPECT_EQ(0, x.eqpProduction);
  EXPECT_EQ(5, collapsed);
}

TEST_F(DeviceUseTest, StarbaseScanReadsTheBaseThroughTheSensors) {
  put(1, kStarbaseScanner);
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));
  EXPECT_TRUE(has("<Starbase Sensors>\nNo starbase in this sector!\n"));
  StarbaseRecord base;
  base.active = 1;
  base.name.set("Fort Knox");
  base.phasers = 10000;
  base.fighters = 2000;
  // The daily fighters come from this count, while the daily cloaks, stuns, kryptons and pulsars
  // are worked out from the three productions.
  base.fightersMadeToday = 40;
  // Organics count for half and ore for a quarter, which gives 50000 in all.
  base.eqpProduction = 30000;  // with 20000 org and 40000 ore: 30000 + 10000 + 10000
  base.orgProduction = 20000;
  base.oreProduction = 40000;
  // A single cloak is enough for the interference line, and it widens the spread of the readings.
  base.cloaks = 1;
  files.writeStarbase(4, base);
  // A port of 10000 or more points to a starbase: 10004 is the one written as number 4.
  universe.sectorAt(12)->port = 10004;
  // Spread 15 + 5 for the cloak; every reading draws random(20): 10 reads the value.
  for (int i = 0; i < 11; ++i) random.add(20, 10);
  mark();
  EXPECT_EQ(-1, use({{"[Q]uit ? ", "1\r"}}));
  EXPECT_TRUE(textSinceMark().find("<Starbase Sensors>\nPlanetary cloaking is interfering with scan.\n"
                                   "     Name: Fort Knox\n  Phasers: 10000\n  Shields: 0\n\n"
                                   "             Current   Daily\n"
                                   " Fighters:      2000      40\n"
                                   "    Mines:         0       0\n"
                                   "   Cloaks:         1      16\n"
                                   "    Stuns:         0       5\n"
                                   " Kryptons:         0       1\n"
                                   "  Pulsars:         0       3\n"
                                   "      Eqp:         0   30000\n"
                                   "      Org:         0   20000\n"
                                   "      Ore:         0   40000\n") != std::string::npos)
      << textSinceMark();
}

}  // namespace
}  // namespace vx::test
