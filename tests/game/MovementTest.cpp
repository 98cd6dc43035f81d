// Moving along warps, the turn tick, guard fighters, mines and the emergency warp, with
// the random draws scripted so every line and outcome is exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Devices.h"
#include "data/AuxFiles.h"
#include "game/Movement.h"
#include "game/Trading.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Puts one player in sector 5, whose warps lead to 4 and 6, so most tests need only change sector
// 6 before the move. Replies and random draws are queued first, then the real command runs, then
// records, text and leftover draws are compared.
class MovementTest : public GameTest {
 protected:
  // The player has to exist before enter(1) can start a session for it, and a reference member can
  // be bound only in the initialiser list.
  MovementTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", 5)) { enter(1); }

  void move(const std::string& reply) {
    after("Move to what sector? ", reply);
    auto c = ctx();
    // The same -1 is expected for an arrival, a refusal and a destroyed ship, so it says nothing
    // about the outcome. Each test has to check the sector, the turns and the text itself.
    EXPECT_EQ(-1, run([&] { moveCommand(c); }));
  }
  // For targets held by hostile fighters, where a second prompt asks how many to commit. Both
  // replies are tied to their prompt text, so a changed prompt breaks these tests.
  void battleMove(const std::string& target, const std::string& committed) {
    after("Move to what sector? ", target);
    after("How many fighters do you wish to use [0]? ", committed);
    auto c = ctx();
    EXPECT_EQ(-1, run([&] { moveCommand(c); }));
  }
  // Returns the live record by reference: tests use it both to set up a sector and to see what the
  // move left there.
  SectorRecord& sector(int n) { return universe.sectors[static_cast<size_t>(n)]; }
  std::string log() { return fs.text(kLogFile); }
  // One mine hit that neither damages the ship nor is deflected.
  void plainHit(int fighterDraw, int holdDraw) {
    // Each pair is a bound and the value drawn. The first draw sets the turns of damage, and the
    // two 50s out of 100 miss both devices and systems. Losses are 300 plus the fighter draw and 7
    // plus the hold draw, so plainHit(100, 3) costs 400 fighters and 10 holds.
    random.add({{25, 0}, {100, 50}, {100, 50}, {200, fighterDraw}, {6, holdDraw}});
  }

  UserRecord& me;
};

TEST_F(MovementTest, MoveToANeighbourSpendsATurnAndArrives) {
  move("6\r");
  EXPECT_EQ(6, session.currentSector);
  EXPECT_EQ(6, me.sector);
  EXPECT_EQ(249, me.turnsLeft);
  EXPECT_EQ("<Move>\nWarps lead to: 4, 6\nMove to what sector? 6\n", text());
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(MovementTest, RefusedTargetsChangeNothing) {
  // 9 is a real sector but no neighbour of 5. 65542 is 65536 + 6, which would turn into the
  // neighbour 6 if the number were cut to 16 bits before the check. The 300 digits overflow any
  // integer type.
  for (const std::string& reply : std::vector<std::string>{"9\r", "0\r", "-4\r", "abc\r", "70000\r", "\r", std::string(300, '7') + "\r", "65542\r"}) {
    SCOPED_TRACE(reply.substr(0, 10));
    // Without a new mark the refusal printed for an earlier reply would satisfy the search for a
    // later one.
    mark();
    state.typeAhead = "S;I";
    move(reply);
    EXPECT_NE(std::string::npos, textSinceMark().find("You cannot go to that sector!\n"));
    EXPECT_EQ(5, session.currentSector);
    EXPECT_EQ(250, me.turnsLeft);
    EXPECT_EQ("", state.typeAhead);  // stacked commands are dropped
  }
}

TEST_F(MovementTest, AWarpBeyondTheUniverseIsNoWay) {
  // The listing prints the warp as stored, and only the choice of target is checked against the
  // size of the universe. Being in the warp list is therefore not enough to make a sector
  // reachable.
  sector(5).warps[3] = 300;  // a damaged warp
  move("300\r");
  EXPECT_NE(std::string::npos, text().find("Warps lead to: 4, 6, 300\n"));
  EXPECT_NE(std::string::npos, text().find("You cannot go to that sector!"));
  EXPECT_EQ(5, session.currentSector);
}

TEST_F(MovementTest, TheLastTurnWarnsAndTheNextMoveIsRefused) {
  // The move takes the count from 1 to 0 and still arrives; the warning comes from the same turn
  // tick.
  me.turnsLeft = 1;
  move("6\r");
  EXPECT_EQ(6, session.currentSector);
  EXPECT_NE(std::string::npos, text().find("Warning: 0 turns remaining.\n"));
  mark();
  auto c = ctx();
  EXPECT_EQ(-1, run([&] { moveCommand(c); }));
  EXPECT_EQ("<Move>\nYou have no turns left!\n", textSinceMark());
  // The count is signed, so the test for no turns has to cover negative values and not just zero.
  me.turnsLeft = -3;  // a damaged record
  mark();
  EXPECT_EQ(-1, run([&] { moveCommand(c); }));
  EXPECT_EQ("<Move>\nYou have no turns left!\n", textSinceMark());
  EXPECT_EQ(6, session.currentSector);
}

TEST_F(MovementTest, DamagedWarpEnginesRefuseTheMove) {
  // Slot 1 of systemDamage is the warp engines. The expected text holds no warp list or prompt, so
  // the refusal comes before a target is asked for and no reply is needed.
  me.systemDamage[1] = 4;
  auto c = ctx();
  EXPECT_EQ(-1, run([&] { moveCommand(c); }));
  EXPECT_EQ("<Move>\nWarp Engines damaged.... Please see Damage Control from more information....\n", text());
  EXPECT_EQ(250, me.turnsLeft);
}

TEST_F(MovementTest, WonFighterBattleCountsCabalKillsAndClearsTheStack) {
  sector(6).fighters = 3;
  sector(6).fighterProgram = kCabal;
  // One draw out of 100 settles each single exchange: 0 and 50 destroy an enemy, 99 loses one of
  // the player's. Four draws give three kills and one loss, and the battle ends when the stack is
  // empty.
  random.add({{100, 0}, {100, 99}, {100, 50}, {100, 0}});
  battleMove("6\r", "5\r");
  EXPECT_NE(std::string::npos,
            text().find("<Attack>\nHow many fighters do you wish to use [0]? 5\n\nYou lost 1 fighters, 199 remain.\n"
                        "You destroyed 3 enemy fighters, 0 remain.\n\nYou won!\n"));
  EXPECT_EQ(6, session.currentSector);
  EXPECT_EQ(249, me.turnsLeft);
  // Kills are credited here because the stack's program is the Cabal's; the next test beats
  // another player's stack and leaves this count at 0.
  EXPECT_EQ(3, me.cabalDestroyed);
  EXPECT_EQ(0, sector(6).fighters);
  // The program is cleared along with the last fighter, so an empty stack has no owner.
  EXPECT_EQ(0, sector(6).fighterProgram);
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(MovementTest, BulkExchangesHappenWhileBothSidesHaveMoreThanAThousand) {
  me.fighters = 2000;
  sector(6).fighters = 1100;
  sector(6).fighterProgram = 3;  // another player's
  random.add({{100, 50}, {100, 50}});  // 100 at once, then one: 101 destroyed
  // 1100 - 100 - 1 leaves 999 enemies, each taking one draw. If the bulk rule changed, the number
  // of draws used would change too, and the check on leftover draws would show it.
  for (int i = 0; i < 999; ++i) random.add(100, 0);
  battleMove("6\r", "1001\r");
  EXPECT_NE(std::string::npos,
            text().find("You lost 0 fighters, 2000 remain.\nYou destroyed 1100 enemy fighters, 0 remain.\n\nYou won!"));
  EXPECT_EQ(0, me.cabalDestroyed);
  EXPECT_EQ(6, session.currentSector);
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(MovementTest, LostBattleWithCounterAttackDestroysTheShip) {
  me.fighters = 3;
  sector(6).fighters = 10;
  sector(6).fighterProgram = kCabal;
  // 51 already loses a fighter while 50 in the won battle destroyed one, so the two tests pin the
  // dividing line between them.
  random.add({{100, 0}, {100, 99}, {100, 51}, {100, 99}});  // one destroyed, all three lost
  random.add({{10, 4}});                          // the counter-attack comes: nothing to fight with
  battleMove("6\r", "3\r");
  EXPECT_NE(std::string::npos,
            text().find("You lost 3 fighters, 0 remain.\nYou destroyed 1 enemy fighters, 9 remain.\n\n"
                        "Enemy counter-attack!\n\nYou lost 0 fighters, 0 remain.\n"
                        "You destroyed 0 enemy fighters, 9 remain.\n\n"
                        "Your ship has been destroyed. \nYou may start again tomorrow with a new ship.\n"));
  EXPECT_EQ(kDeadSector, me.sector);
  EXPECT_EQ(1, me.timesDied);
  // Only the player's record goes to the dead sector. The session stays at 5 and no turn is
  // charged, because the ship never arrived in 6.
  EXPECT_EQ(5, session.currentSector);
  EXPECT_EQ(250, me.turnsLeft);
  EXPECT_EQ(1, me.cabalDestroyed);  // the one destroyed counts though the battle was lost
  EXPECT_NE(std::string::npos, log().find("    Johnny was destroyed!\r\n"));
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(MovementTest, EmergencyWarpSavesTheLoserAndIsUsedUp) {
  me.fighters = 2;
  installDevice(me, kEmergencyWarp);
  installDevice(me, kEmergencyWarp);
  sector(6).fighters = 10;
  sector(6).fighterProgram = 4;
  // Two draws lose both fighters. The last pair picks the refuge: 1 + 7 is sector 8.
  random.add({{100, 99}, {100, 99}, {10, 3}, {19, 7}});
  battleMove("6\r", "2\r");
  EXPECT_NE(std::string::npos, text().find("You destroyed 0 enemy fighters, 10 remain.\n\n"
                                           "Your Emergency Warp Device is activating!\n"));
  // The full stop and space after the word matter: they match the ship's destruction message but
  // not the battle line "You destroyed 0 enemy fighters".
  EXPECT_EQ(std::string::npos, text().find("destroyed. "));
  EXPECT_EQ(8, session.currentSector);
  EXPECT_EQ(8, me.sector);
  EXPECT_EQ(kEmergencyWarp, me.deviceType[1]);
  EXPECT_EQ(0, me.deviceType[2]);  // the highest-numbered one goes
  EXPECT_EQ(250, me.turnsLeft);
  EXPECT_NE(std::string::npos, log().find("    Johnny's Emergency warp device energized!\r\n"));
}

TEST_F(MovementTest, DeclinedOrOvercommittedBattleLeavesTheShipWhereItWas) {
  sector(6).fighters = 10;
  sector(6).fighterProgram = 4;
  // Zero, negative, non-numeric, empty and overlong answers all count as committing nothing.
  for (const std::string& committed : std::vector<std::string>{"0\r", "-5\r", "abc\r", "\r", std::string(300, '9') + "\r"}) {
    battleMove("6\r", committed);
    EXPECT_EQ(5, session.currentSector);
  }
  mark();
  battleMove("6\r", "500\r");
  EXPECT_NE(std::string::npos, textSinceMark().find("You only have 200!\n"));
  EXPECT_EQ(5, session.currentSector);
  // This covers the declined attempts above as well: a turn charged in any round would still show
  // here.
  EXPECT_EQ(250, me.turnsLeft);
  EXPECT_EQ(10, sector(6).fighters);
}

TEST_F(MovementTest, OwnAndTeamFightersAndTheRenegadePassLetTheShipThrough) {
  sector(6).fighters = 100;
  sector(6).fighterProgram = 1;  // own
  move("6\r");
  EXPECT_EQ(6, session.currentSector);
  sector(7).fighters = 100;
  sector(7).fighterProgram = kRenegades;
  // The pass is installed only for the second move; the first one gets through because the
  // fighters carry the player's own number. Neither move scripts an answer to the attack prompt.
  installDevice(me, kRenegadePass);
  mark();
  move("7\r");
  EXPECT_NE(std::string::npos,
            textSinceMark().find("Your renegade-pass causes the renegades in this sector allow you to enter!\n"));
  EXPECT_EQ(7, session.currentSector);
  EXPECT_EQ(100, sector(7).fighters);
}

TEST_F(MovementTest, TheFederationStopsItsEnemies) {
  me.fedsDestroyed = 1001;
  sector(6).fighters = 2;
  sector(6).fighterProgram = 299;
  // Both draws of 0 destroy a fighter, so a single committed fighter beats two. That raises the
  // count from 1001 to 1003.
  random.add({{100, 0}, {100, 0}});
  battleMove("6\r", "1\r");
  EXPECT_NE(std::string::npos, text().find("The federation refuses entrance into the sector until you pay your fine.\n"
                                           "<Attack>\n"));
  EXPECT_EQ(1003, me.fedsDestroyed);
  EXPECT_EQ(6, session.currentSector);
  EXPECT_EQ(0, sector(6).fighterProgram);
}

TEST_F(MovementTest, MinesHitUntilSpentAndTheCargoIsTrimmed) {
  me.fighters = 1000;
  // Ore and equipment together fill the 25 holds. The hits destroy 17, leaving 8, so 17 units must
  // go: ore drops from 20 to 3 and equipment is not touched.
  me.cargoOre = 20;
  me.cargoEqp = 5;
  sector(6).mines = 2;
  sector(6).mineProgram = kCabal;
  plainHit(100, 3);  // 400 fighters, 10 holds
  plainHit(0, 0);    // 300 fighters, 7 holds
  move("6\r");
  EXPECT_NE(std::string::npos, text().find("You've been hit by a space mine!\n   400  fighters and 10 holds destroyed.\n"
                                           "You've been hit by a space mine!\n   300  fighters and 7 holds destroyed.\n"
                                           "You lost a total of 700 fighters and 17 holds!\n"));
  EXPECT_EQ(300, me.fighters);
  EXPECT_EQ(8, me.holds);
  EXPECT_EQ(3, me.cargoOre);  // ore goes first
  EXPECT_EQ(5, me.cargoEqp);
  EXPECT_EQ(0, sector(6).mines);
  EXPECT_EQ(0, sector(6).mineProgram);
  EXPECT_NE(std::string::npos, log().find("    Johnny hit sector mines !\r\n    Lost a total of 700 fighters and 17 holds!\r\n"));
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(MovementTest, ADeflectorAbsorbsWhatItHoldsThenTheShipIsHit) {
  me.fighters = 5000;
  installDevice(me, kMineDeflector25);
  // Slot 1 holds the deflector, and its data is the number of mines it can still absorb. Three of
  // the five mines use it up without any random draw; the other two cost 300 fighters each, 5000 -
  // 600 = 4400.
  me.deviceData[1] = 3;
  sector(6).mines = 5;
  sector(6).mineProgram = 2;
  plainHit(0, 0);
  plainHit(0, 0);
  move("6\r");
  const std::string neutral = "You've been hit by a space mine!\n   The mine has been neutralized by your mine-deflector!\n";
  EXPECT_NE(std::string::npos, text().find(neutral + neutral + neutral + "You've been hit by a space mine!\n   300  fighters"));
  EXPECT_EQ(0, me.deviceData[1]);
  EXPECT_EQ(4400, me.fighters);
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(MovementTest, BigVolleysArePrintedAsDots) {
  me.fighters = 20000;
  me.holds = 1000;
  sector(6).mines = 30;
  sector(6).mineProgram = 2;
  // Thirty hits at the minimum cost 30 x 300 = 9000 fighters and 30 x 7 = 210 holds. The ship is
  // given enough of both to survive.
  for (int i = 0; i < 30; ++i) plainHit(0, 0);
  move("6\r");
  EXPECT_NE(std::string::npos, text().find("You are hitting mines! Each \".\" represents one mine hit!\n" +
                                           std::string(30, '.') + "\nYou lost a total of 9000 fighters and 210 holds!\n"));
  EXPECT_EQ(std::string::npos, text().find("You've been hit"));
  EXPECT_EQ(11000, me.fighters);
  // The flag must be off again after the move, or a later small volley would lose its full
  // messages.
  EXPECT_FALSE(session.volley.compact);
}

TEST_F(MovementTest, AShipWithoutFightersGetsOneThenDiesInTheMines) {
  // The ship is given one fighter before the mines go off, and the loss is capped at what is
  // aboard: 1 instead of 300. The first hit therefore ends it, and only one of the four mines is
  // spent.
  me.fighters = 0;
  sector(6).mines = 4;
  sector(6).mineProgram = 2;
  plainHit(0, 0);
  move("6\r");
  EXPECT_NE(std::string::npos, text().find("   1  fighters and 7 holds destroyed.\nYou lost a total of 1 fighters and 7 holds!\n"
                                           "Your ship has been destroyed. \n"));
  EXPECT_EQ(kDeadSector, me.sector);
  EXPECT_EQ(3, sector(6).mines);  // the rest did not go off
  auto news = files.news.read(files.news.count() - 1);
  EXPECT_EQ(1, news.player);
  EXPECT_EQ("You hit mines in sector #6", news.text.str());
}

TEST_F(MovementTest, RenegadeMinesSpareAPassHolderAndTheCargoStays) {
  installDevice(me, kRenegadePass);
  // Forty units would be cut to the 25 holds if the cargo were trimmed, so the unchanged value
  // shows that trimming is skipped when no mine goes off.
  me.cargoOre = 40;  // more than the holds: untouched here
  sector(6).mines = 4;
  sector(6).mineProgram = kRenegades;
  move("6\r");
  EXPECT_NE(std::string::npos, text().find("Your renegade pass causes the renegade mines not to go off!\n"));
  EXPECT_EQ(40, me.cargoOre);
  EXPECT_EQ(4, sector(6).mines);
}

TEST_F(MovementTest, MineDamageToDevicesAndSystemsWithArmourAndCylinders) {
  // Three hits cost at least 900 fighters; with the default 200 the ship would die before the
  // later hits were reached.
  me.fighters = 5000;
  sector(6).mines = 3;
  sector(6).mineProgram = 2;
  installDevice(me, kCloakingDevice);   // slot 1
  installDevice(me, kRedCylinder);      // slot 2
  installDevice(me, kRedCylinder);      // slot 3
  installDevice(me, kTitaniumArmor);    // slot 4
  // Hit 1 uses up all five points, which is why the 8 turns of hit 2 reach the sensors in full.
  me.deviceData[4] = 5;
  // Hit 1: 20 turns at a device; the cylinders cut them to 16, the armour takes 5,
  // slot 1 takes the other 11.
  random.add({{25, 15}, {100, 1}, {14, 0}, {200, 0}, {6, 0}});
  // Hit 2: 10 turns at system 1 + 2 (sensors): 8 after the cylinders.
  random.add({{25, 5}, {100, 2}, {100, 0}, {5, 2}, {200, 0}, {6, 0}});
  // Hit 3: a device roll that lands on an armour slot does nothing.
  random.add({{25, 0}, {100, 0}, {14, 3}, {200, 0}, {6, 0}});
  move("6\r");
  EXPECT_NE(std::string::npos, text().find("You've been hit by a space mine!\n  Your Titanium Armor deflects 5 turns of damage!\n"
                                           "   Your Cloaking Device has been damaged for 11 turns!\n"));
  EXPECT_NE(std::string::npos, text().find("   Your Sensors have been damaged for 8 turns!\n"));
  // Had the tick run after the mines, it would have repaired one turn and left 10.
  EXPECT_EQ(11, me.deviceDamage[1]);  // the move's turn tick came before the mines
  EXPECT_EQ(8, me.systemDamage[3]);
  EXPECT_EQ(0, me.deviceData[4]);
  EXPECT_EQ(5, session.volley.armourDeflected);
  EXPECT_EQ(0, me.deviceDamage[4]);
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(MovementTest, TurnTickRepairsAndRegenerates) {
  me.turnsLeft = 26;
  me.systemDamage[2] = 1;
  me.systemDamage[5] = 3;
  installDevice(me, kCloakingDevice);
  me.deviceDamage[1] = 1;
  installDevice(me, kRegenerativeArmor);
  me.deviceData[2] = 100;
  installDevice(me, kSuperRegenArmor);
  // One point below full: the gain is cut to 1 and the message names the points really added.
  me.deviceData[3] = 499;
  installDevice(me, kMineDeflector);
  me.deviceData[4] = 2;
  installDevice(me, kMineDeflector10);
  me.deviceData[5] = 9;
  installDevice(me, kMineDeflector15);  // damaged: does not regenerate
  me.deviceData[6] = 3;
  me.deviceDamage[6] = 4;
  // Mine shields regain a point only on such a tick. The plain armours gain on other ticks too, as
  // the next call at 29 shows.
  me.turnsLeft = 31;  // 30 after the tick: a multiple of 10
  auto c = ctx();
  run([&] { turnTick(c); });
  EXPECT_EQ("Your Ship Computer has been repaired.\nYour Cloaking Device is repaired.\n"
            "Your Regenerative Armor regenerates 2 points.\nYour Super Regen Armor regenerates 1 points.\n"
            "Your mine shield has regenerated a point.\nYour Mine Deflector (10) has regenerated a point.\n",
            text());
  EXPECT_EQ(30, me.turnsLeft);
  EXPECT_EQ(2, me.systemDamage[5]);
  EXPECT_EQ(102, me.deviceData[2]);
  EXPECT_EQ(500, me.deviceData[3]);
  EXPECT_EQ(3, me.deviceData[4]);
  EXPECT_EQ(10, me.deviceData[5]);
  EXPECT_EQ(3, me.deviceData[6]);
  // The damaged deflector gets its repair turn, 4 to 3, even though it regains no point.
  EXPECT_EQ(3, me.deviceDamage[6]);
  mark();
  run([&] { turnTick(c); });  // 29: no warning; armour at full stays quiet
  EXPECT_EQ("Your Regenerative Armor regenerates 2 points.\n", textSinceMark());
  // 150 is full for this armour, so it stays silent. The cargo bay, set to 3, reaches zero on this
  // third tick, and 26 - 1 = 25 triggers the warning.
  me.deviceData[2] = 150;
  me.turnsLeft = 26;
  mark();
  run([&] { turnTick(c); });
  EXPECT_EQ("Your Cargo Bay has been repaired.\nWarning: 25 turns remaining.\n", textSinceMark());
}

TEST_F(MovementTest, AnotherPlayersEmergencyWarpIsAnnouncedAndReported) {
  UserRecord& other = addPlayer(2, "ADA BYRON", "ADA", 9);
  installDevice(other, kEmergencyWarp);
  // A draw of 0 gives sector 1. Only player 2's record moves; the session belongs to player 1 and
  // stays in 5.
  random.add({{19, 0}});
  auto c = ctx();
  bool saved = false;
  run([&] { saved = emergencyWarp(c, 2); });
  EXPECT_TRUE(saved);
  EXPECT_EQ("His Emergency Warp Device is activating!\n", text());
  EXPECT_EQ(1, other.sector);
  EXPECT_EQ(5, session.currentSector);
  auto news = files.news.read(files.news.count() - 1);
  EXPECT_EQ(2, news.player);
  EXPECT_EQ("Your Emergency Warp device energized!", news.text.str());
  // During a landing the device is used up but the ship stays.
  installDevice(other, kEmergencyWarp);
  session.onPlanet = true;
  // No draw is scripted for this call, since no refuge is chosen while onPlanet is set.
  run([&] { saved = emergencyWarp(c, 2); });
  EXPECT_TRUE(saved);
  EXPECT_EQ(1, other.sector);
  EXPECT_FALSE(hasWorkingDevice(other, kEmergencyWarp));
  // The variable is still true from the call before, so false here can come only from this call
  // finding no device.
  run([&] { saved = emergencyWarp(c, 2); });
  EXPECT_FALSE(saved);
}

TEST(TidySector, SortsWarpsAndClearsEmptyStacks) {
  SectorRecord s;
  // The array counts from 0 and the warp slots from 1, hence k - 1 below. The repeated 17 is kept:
  // sorting only moves the zeros to the end.
  uint16_t warps[] = {0, 17, 0, 5, 17, 0, 0, 2};
  for (int k = 1; k <= 8; ++k) s.warps[k] = warps[k - 1];
  s.fighters = 500;
  s.fighterProgram = 0;
  s.mines = 0;
  s.mineProgram = 298;
  tidySector(s);
  uint16_t sorted[] = {2, 5, 17, 17, 0, 0, 0, 0};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(sorted[k - 1], s.warps[k]);
  EXPECT_EQ(0, s.fighters);
  EXPECT_EQ(0, s.mineProgram);
  // A sector without warps is the exception: its ownerless fighters stay.
  SectorRecord lonely;
  lonely.fighters = 500;
  tidySector(lonely);
  EXPECT_EQ(500, lonely.fighters);
}

TEST(TrimCargo, DropsOreThenOrganicsThenEquipment) {
  UserRecord p;
  p.holds = 10;
  // 3 + 6 + 4 = 13 units in 10 holds is 3 too many, exactly the ore. With 2 holds the excess is 8,
  // which takes all 6 organics and then 2 of the equipment.
  p.cargoOre = 3;
  p.cargoOrg = 6;
  p.cargoEqp = 4;
  trimCargo(p);
  EXPECT_EQ(0, p.cargoOre);
  EXPECT_EQ(6, p.cargoOrg);
  EXPECT_EQ(4, p.cargoEqp);
  p.holds = 2;
  trimCargo(p);
  EXPECT_EQ(0, p.cargoOrg);
  EXPECT_EQ(2, p.cargoEqp);
}

// Reuses the player in sector 5 and the sector helpers, but enters through the transport, where
// the target need not be a neighbour.
class TransportTest : public MovementTest {
 protected:
  void transport(const std::string& reply) {
    after("What sector do you wish to transport to ? ", reply);
    auto c = ctx();
    EXPECT_EQ(-1, run([&] { federationTransport(c); }));
  }
};

TEST_F(TransportTest, JumpsAnywhereForAPass) {
  me.transportPasses = 2;
  transport("17\r");
  EXPECT_EQ("\nWhat sector do you wish to transport to ? 17\n", text());
  EXPECT_EQ(17, session.currentSector);
  EXPECT_EQ(1, me.transportPasses);
  EXPECT_EQ(249, me.turnsLeft);
}

TEST_F(TransportTest, BadTargetsAbortAndKeepThePass) {
  me.transportPasses = 1;
  // 21 is one past the last sector. The single pass has to last through all the replies: if one
  // abort used it up, the next round would be refused before the prompt and print no abort.
  for (const std::string& reply : std::vector<std::string>{"0\r", "21\r", "-3\r", "abc\r", "\r", "70000\r", std::string(300, 'x') + "\r"}) {
    mark();
    transport(reply);
    EXPECT_NE(std::string::npos, textSinceMark().find("<Abort>\n"));
  }
  EXPECT_EQ(1, me.transportPasses);
  EXPECT_EQ(5, session.currentSector);
}

TEST_F(TransportTest, NoPassOrNoTurnsRefuses) {
  auto c = ctx();
  run([&] { federationTransport(c); });
  EXPECT_EQ("You have no transport passes!\n", text());
  me.transportPasses = 1;
  // Each call fails on one condition alone: the first has turns but no pass, the second a pass but
  // no turns.
  me.turnsLeft = 0;
  mark();
  run([&] { federationTransport(c); });
  EXPECT_EQ("You have no turns left!\n", textSinceMark());
}

TEST_F(TransportTest, ALostBattleCostsThePassButNoTurn) {
  me.transportPasses = 1;
  sector(15).fighters = 50;
  sector(15).fighterProgram = 2;
  after("What sector do you wish to transport to ? ", "15\r");
  // Committing nothing counts as failing to enter. The pass is gone by then, while the turn is
  // charged only on arrival.
  after("How many fighters do you wish to use [0]? ", "0\r");
  auto c = ctx();
  run([&] { federationTransport(c); });
  EXPECT_EQ(0, me.transportPasses);
  EXPECT_EQ(250, me.turnsLeft);
  EXPECT_EQ(5, session.currentSector);
}

TEST_F(TransportTest, PortFiveOpensTheTransport) {
  me.transportPasses = 1;
  after("What sector do you wish to transport to ? ", "12\r");
  auto c = ctx();
  run([&] { portCommand(c); });
  EXPECT_NE(std::string::npos, text().find("<Port>\n\n\nDocking, One turn deducted.\n\nTime left: "));
  EXPECT_EQ(12, session.currentSector);
  // 250 - 1 for docking - 1 for the jump. Going through the port costs a turn more than calling
  // the transport directly.
  EXPECT_EQ(248, me.turnsLeft);  // docking and the jump
}

}  // namespace
}  // namespace vx::test
