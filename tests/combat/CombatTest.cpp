// Ship against ship with the random draws scripted: the engagement and its lines, the
// counter-attack, the emergency warp of either side, the salvage, the explosives of a
// destroyed ship and the blasts they cause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Devices.h"
#include "combat/Engagement.h"
#include "data/AuxFiles.h"
#include "game/Combat.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Plays attacks by player 1 on player 2, both in sector 12, and compares screen text, log, news
// and records with exact expectations. attack() queues the answers to the prompts and runs the
// whole command, while the random draws are queued beforehand in the order the code will ask for
// them. Each draw names its range and its value, so an added, dropped or reordered draw in the
// combat code upsets the scripts. The explosives tests build on the same two players but start at
// the blast itself.
class CombatTest : public GameTest {
 protected:
  CombatTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", 12)), him(addPlayer(2, "JANE DOE", "JANEY", 12)) {
    enter(1);
  }

  int attack(const std::vector<std::string>& replies, const std::string& committed) {
    // The replies answer successive offers, one for each player asked about, and the fighter count
    // is asked only after a yes. A bare "\r" takes the default Y.
    for (const auto& r : replies) after("(Y/N)[Y]?", r);
    after("How many fighters do you wish to use [0]? ", committed);
    auto c = ctx();
    return run([&] { attackCommand(c); });
  }
  std::string log() { return fs.text(kLogFile); }
  VaultRecord vault(int n) { return files.readVault(n); }
  std::vector<std::pair<int, std::string>> news() {
    std::vector<std::pair<int, std::string>> out;
    // Entry 0 is skipped, as it is not one of the messages under test.
    for (int n = 1; n < files.news.count(); ++n) {
      auto r = files.news.read(n);
      out.emplace_back(r.player, r.text.str());
    }
    return out;
  }
  // One mine hit that neither damages the ship nor is deflected.
  void plainHit(int fighterDraw, int holdDraw) {
    // The last two draws set the losses: fighters are 300 plus the draw, so 100 gives 400, and a
    // hold draw of 0 gives 7.
    random.add({{25, 0}, {100, 50}, {100, 50}, {200, fighterDraw}, {6, holdDraw}});
  }

  UserRecord& me;
  UserRecord& him;
};

// Each single exchange takes one draw out of 100: up to 50 kills a defender, 51 and above loses a
// fighter of the pool.
TEST(EngagementTest, ExchangesUntilOneSideIsSpent) {
  struct Case {
    int64_t pool, defenders;
    std::vector<ScriptedRandom::Draw> draws;
    int64_t lost, killed;
  };
  const std::vector<Case> cases = {
      {3, 2, {{100, 10}, {100, 80}, {100, 50}}, 1, 2},  // 50 still wins for the attacker
      {2, 5, {{100, 51}, {100, 99}}, 2, 0},
      // Both above 1000: a bulk exchange of 100 and a single one per round.
      {1200, 1001, {{100, 0}, {100, 99}}, 1, 1001},
  };
  for (const auto& c : cases) {
    ScriptedRandom r;
    for (auto d : c.draws) r.add(d.n, d.value);
    // Draws 0 and 99 make the first round kill 100 in bulk and lose 1 singly, leaving 1199 against
    // 901. A bulk exchange needs both sides above 1000, so 901 more winning draws finish it: 100 +
    // 901 = 1001 killed.
    if (c.pool == 1200) {
      // After the first round the defenders have 901 left: single exchanges only.
      for (int i = 0; i < 901; ++i) r.add(100, 0);
    }
    Exchange e = engage(r, c.pool, c.defenders);
    EXPECT_EQ(c.lost, e.lost) << c.pool;
    EXPECT_EQ(c.killed, e.killed) << c.pool;
    // Nothing left over proves that the exchange stops as soon as one side is spent.
    EXPECT_EQ(0u, r.remaining());
  }
}

TEST(EngagementTest, NoFightersOnEitherSideMeansNoExchange) {
  ScriptedRandom r;  // any draw fails the test
  // A negative pool counts as no fighters, just like zero.
  for (auto [pool, defenders] : {std::pair<int64_t, int64_t>{0, 10}, {10, 0}, {-5, 10}, {0, 0}}) {
    Exchange e = engage(r, pool, defenders);
    EXPECT_EQ(0, e.lost);
    EXPECT_EQ(0, e.killed);
  }
  int32_t mine = 0, theirs = 7;
  // With an empty pool fight must leave both counts as they were.
  fight(r, mine, mine, theirs);
  EXPECT_EQ(0, mine);
  EXPECT_EQ(7, theirs);
}

TEST_F(CombatTest, NobodyToAttack) {
  // One sector away is enough to leave nobody to offer, and the command ends before any prompt or
  // log line.
  him.sector = 13;
  auto c = ctx();
  EXPECT_EQ(-1, run([&] { attackCommand(c); }));
  EXPECT_EQ("<Attack>\nThere is nobody to attack here!\n", text());
  EXPECT_EQ("", log());
}

TEST_F(CombatTest, AWonEngagementDestroysTheShipAndSalvagesItsHolds) {
  him.fighters = 2;
  him.holds = 25;
  random.add({{100, 10}, {100, 80}, {100, 20}});  // killed, lost, killed
  // The salvage percentage is 30 plus the draw, so the range of 70 spans 30% to 99%.
  random.add(70, 20);                              // salvage 50% of 25 holds: 12.5 rounds to 13
  EXPECT_EQ(-1, attack({"\r"}, "3\r"));
  EXPECT_EQ(
      "<Attack>\nAttack Janey (Y/N)[Y]?\nHow many fighters do you wish to use [0]? 3\n"
      "\nYou lost 1 fighters, 199 remain.\nYou destroyed 2 enemy fighters, 0 remain.\n\n"
      "You destroyed his ship.\nYou were able to salvage 13 cargo holds.\n"
      "The holds were forwarded to your personal VAULT for processing.\n",
      text());
  EXPECT_EQ(199, me.fighters);
  EXPECT_EQ(0, him.fighters);
  EXPECT_EQ(kDeadSector, him.sector);
  EXPECT_EQ(1, him.timesDied);
  EXPECT_EQ(13, vault(1).holds);
  EXPECT_EQ("    Johnny attacked Janey\r\n    Janey was destroyed !\r\n", log());
  // Only the loser gets a message; the winner has already seen the result on the screen.
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{2, "You were killed by Johnny"}}), news());
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(CombatTest, PlayersAreOfferedInRecordOrderUntilOneIsPicked) {
  addPlayer(3, "BOB ROE", "BOBBY", 12);
  addPlayer(4, "ANN POE", "ANNIE", 13);  // elsewhere
  // Without fighters Bobby is destroyed with no exchange, so the only draw is for the salvage, and
  // it is taken even with no holds.
  universe.users[3].fighters = 0;
  universe.users[3].holds = 0;
  random.add(70, 0);
  EXPECT_EQ(-1, attack({"n\r", "y\r"}, "1\r"));
  EXPECT_NE(std::string::npos, text().find("Attack Janey (Y/N)[Y]?n\nAttack Bobby (Y/N)[Y]?y\n"));
  EXPECT_EQ(std::string::npos, text().find("Annie"));
  EXPECT_EQ(kDeadSector, universe.users[3].sector);
  EXPECT_EQ(12, him.sector);
}

TEST_F(CombatTest, DeclinedAndRefusedAttacksChangeNothing) {
  // A full copy, so that a change to any compared field of the attacker shows up, not just to the
  // fighters.
  const UserRecord before = me;
  struct Case {
    std::vector<std::string> replies;
    std::string committed;
    std::string tail;
  };
  // The attacker has 200 fighters, so 201 is the first count refused. Empty, zero, negative and
  // non-numeric input ends the attack without a message. 99999999999 does not fit in 32 bits and
  // must still be refused as too many, not wrap to a smaller number.
  const std::vector<Case> cases = {
      {{"n\r"}, "", "Attack Janey (Y/N)[Y]?n\n"},
      {{"\r"}, "0\r", "use [0]? 0\n"},
      {{"\r"}, "\r", "use [0]? \n"},
      {{"\r"}, "-5\r", "use [0]? -5\n"},
      {{"\r"}, "abc\r", "use [0]? abc\n"},
      {{"\r"}, "201\r", "use [0]? 201\nYou only have 200!\n"},
      {{"\r"}, "99999999999\r", "use [0]? 99999999999\nYou only have 200!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    // Limits the text checked below to what this case printed.
    mark();
    // An empty count marks the case that stops at the first question, so no answer is queued for
    // the fighter prompt.
    if (c.committed.empty()) {
      after("(Y/N)[Y]?", c.replies[0]);
      auto g = ctx();
      EXPECT_EQ(-1, run([&] { attackCommand(g); }));
    } else {
      EXPECT_EQ(-1, attack(c.replies, c.committed));
    }
    const std::string out = textSinceMark();
    // Compares only the end of the output. The min keeps the start position from going below zero
    // when less was printed than expected.
    EXPECT_EQ(c.tail, out.substr(out.size() - std::min(out.size(), c.tail.size())));
    EXPECT_EQ(before, me);
    EXPECT_EQ(12, him.sector);
  }
  // The log line about the attack is written only once a valid number of fighters is committed.
  EXPECT_EQ("", log());
}

TEST_F(CombatTest, AVictimWithoutFightersEscapesByEmergencyWarp) {
  him.fighters = 0;
  installDevice(him, kEmergencyWarp);
  // The new sector is the draw plus one, and no exchange draws come before it because there are no
  // defenders.
  random.add(19, 4);  // lands in sector 5
  EXPECT_EQ(-1, attack({"Y\r"}, "10\r"));
  EXPECT_NE(std::string::npos, text().find("use [0]? 10\nHis Emergency Warp Device is activating!\n"));
  EXPECT_EQ(5, him.sector);
  // The device is used up by the jump, so its slot is empty again.
  EXPECT_EQ(0, him.deviceType[1]);
  EXPECT_EQ(200, me.fighters);
  EXPECT_EQ("    Johnny attacked Janey\r\n    Janey's Emergency warp device energized!\r\n", log());
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{2, "Your Emergency Warp device energized!"}}), news());
}

TEST_F(CombatTest, AnAttackerLeftWithoutFightersDiesAfterTheCounterAttack) {
  me.fighters = 2;
  him.fighters = 5;
  // Both draws are above 50, so the whole pool is lost and the victim keeps all 5.
  random.add({{100, 51}, {100, 99}});  // both lost
  // In the range of 10, a 4 is enough for a counter-attack, while the 3 in the next test is not.
  // With no fighters left to meet it, it prints its lines but takes no exchange draws.
  random.add(10, 4);                   // counter-attack, against nothing
  EXPECT_EQ(-1, attack({"\r"}, "2\r"));
  EXPECT_NE(std::string::npos,
            text().find("use [0]? 2\n\nYou lost 2 fighters, 0 remain.\nYou destroyed 0 enemy fighters, 5 remain.\n\n"
                        "Enemy counter-attack!\n\nYou lost 0 fighters, 0 remain.\n"
                        "You destroyed 0 enemy fighters, 5 remain.\n\n"
                        "Your ship has been destroyed. \nYou may start again tomorrow with a new ship.\n"));
  EXPECT_EQ(kDeadSector, me.sector);
  EXPECT_EQ(5, him.fighters);
  EXPECT_EQ(12, him.sector);
  EXPECT_EQ("    Johnny attacked Janey\r\n    Johnny was destroyed !\r\n", log());
  // The attacker is the one who died, so the message goes to player 1 and player 2 gets none.
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{1, "You died while attacking Janey!"}}), news());
}

TEST_F(CombatTest, WithoutACounterAttackTheBeatenAttackerMayWarpAway) {
  me.fighters = 1;
  installDevice(me, kEmergencyWarp);
  him.fighters = 5;
  random.add(100, 70);  // lost
  random.add(10, 3);    // no counter-attack
  // The warp comes in place of the death: the beaten attacker has no fighters but keeps the ship.
  random.add(19, 16);   // to sector 17
  EXPECT_EQ(-1, attack({"\r"}, "1\r"));
  EXPECT_NE(std::string::npos, text().find("5 remain.\n\nYour Emergency Warp Device is activating!\n"));
  EXPECT_EQ(std::string::npos, text().find("counter-attack"));
  EXPECT_EQ(17, me.sector);
  // The session keeps its own copy of the sector, which must follow the player's record.
  EXPECT_EQ(17, session.currentSector);
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(CombatTest, TheCounterAttackCanFinishTheVictim) {
  me.fighters = 10;
  him.fighters = 3;
  him.holds = 0;
  // Committing 4 of 10 fighters leaves 6 at home, and these meet the counter-attack.
  random.add({{100, 0}, {100, 99}, {100, 99}, {100, 99}, {100, 99}});  // 1 killed, all 4 lost
  random.add(10, 9);
  // Low draws still win for the player who attacked first, although the enemy opened this round.
  // The victim's last 2 fighters fall, and the salvage follows as after an ordinary win.
  random.add({{100, 0}, {100, 0}});  // the remaining 2 killed
  random.add(70, 0);
  EXPECT_EQ(-1, attack({"\r"}, "4\r"));
  EXPECT_NE(std::string::npos,
            text().find("You lost 4 fighters, 6 remain.\nYou destroyed 1 enemy fighters, 2 remain.\n\n"
                        "Enemy counter-attack!\n\nYou lost 0 fighters, 6 remain.\n"
                        "You destroyed 2 enemy fighters, 0 remain.\n\nYou destroyed his ship.\n"));
  EXPECT_EQ(kDeadSector, him.sector);
  EXPECT_EQ(6, me.fighters);
}

TEST_F(CombatTest, SalvageDrawsOnlyForSalvageableDevices) {
  him.fighters = 0;
  him.holds = 10;
  him.deviceType[1] = kCloakingDevice;
  // Neither the bomb in slot 2 nor the stun mine in slot 4 takes a salvage draw, so only slots 1,
  // 5 and 6 do.
  him.deviceType[2] = kKryptonBomb;
  him.deviceDamage[2] = 3;  // a damaged bomb does not go off
  him.deviceType[4] = kStunMine;
  him.deviceDamage[4] = 1;
  him.deviceType[5] = kPhaserBank1000;
  him.deviceType[6] = kTitaniumArmor;
  him.deviceDamage[6] = 9;  // damaged devices are salvaged too
  random.add(70, 69);       // 99% of 10 holds: 9.9 rounds to 10
  // Taken in slot order: 51 saves the cloak, 50 loses the phaser bank and 99 saves the armour.
  random.add({{100, 51}, {100, 50}, {100, 99}});
  EXPECT_EQ(-1, attack({"\r"}, "1\r"));
  EXPECT_NE(std::string::npos,
            text().find("You were able to salvage 10 cargo holds.\n"
                        "The holds were forwarded to your personal VAULT for processing.\n"
                        "You salvaged a Cloaking Device!\nYou salvaged a Titanium Armor!\n"
                        "Captured devices have been forwarded to your personal VAULT.\n"));
  VaultRecord v = vault(1);
  EXPECT_EQ(10, v.holds);
  EXPECT_EQ(1, v.storedDevices[kCloakingDevice]);
  EXPECT_EQ(0, v.storedDevices[kPhaserBank1000]);
  EXPECT_EQ(1, v.storedDevices[kTitaniumArmor]);
  EXPECT_EQ(0, v.storedDevices[kKryptonBomb]);
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(CombatTest, NothingSalvagedMeansNoForwardingLine) {
  him.fighters = 0;
  him.deviceType[3] = kCloakingDevice;
  random.add(70, 0);
  // The device is drawn for and lost, so the line about captured devices must not appear although
  // holds were salvaged.
  random.add(100, 0);
  EXPECT_EQ(-1, attack({"\r"}, "1\r"));
  EXPECT_EQ(std::string::npos, text().find("Captured devices"));
  EXPECT_EQ(8, vault(1).holds);  // 30% of 25 holds: 7.5 rounds to 8
}

// ---- explosives and blasts --------------------------------------------------------------

class ExplosivesTest : public CombatTest {
 protected:
  // Calls victimExplosives directly with player 2 as the victim, so no engagement or salvage draws
  // have to be scripted before the blast.
  void explode() {
    auto c = ctx();
    EXPECT_EQ(-1, run([&] { victimExplosives(c, 2); }));
  }
  // A blast on a ship with no devices: the fighter and hold draws and six systems.
  void bareKrypton(int fighterDraw, int holdDraw) {
    random.add({{10000, fighterDraw}, {500, holdDraw}});
    // A draw of 0 costs an unprotected system 5 turns, so the six make 30.
    for (int s = 0; s < 6; ++s) random.add(50, 0);
  }
};

TEST_F(ExplosivesTest, AKryptonBombWithDeflectorsAndArmour) {
  me.fighters = 20000;
  me.holds = 1500;
  me.cargoOre = 1000;
  // Each deflector takes 10% off. The base of 15000 plus the draw of 5000, times 0.7, gives 14000
  // fighters; 1000 holds times 0.7 gives 700.
  for (int s = 1; s <= 3; ++s) me.deviceType[s] = kKryptonDeflect;  // 70% of every draw
  me.deviceType[4] = kLowArmor;
  me.deviceData[4] = 75;
  me.deviceType[5] = kCloakingDevice;
  me.systemDamage[1] = 148;
  him.deviceType[2] = kKryptonBomb;
  random.add({{10000, 5000}, {500, 0}});        // 14000 fighters, 700 holds
  // Slots are drawn for in order, deflectors included. The armour spends its 75 on 35, 35 and 5 of
  // the last 7; the 2 left over harm nothing, since a deflector takes no damage.
  random.add({{50, 45}, {50, 45}, {50, 5}});    // 35, 35, 7: the armour takes 75 of them
  random.add({{50, 0}, {50, 15}});              // the armour's own 4; the cloak's 14
  random.add({{50, 0}, {50, 1}, {50, 2}, {50, 3}, {50, 4}, {50, 5}});  // 4 (cut to 2), 4, 5, 6, 6, 7
  // Queued commands must be thrown away by the blast, so they do not run on after it.
  state.typeAhead = "M;5";
  explode();
  // The 44 turns are 14 on the cloak and 30 on the systems. The first system counts for 2, not 4,
  // and the armour's own 4 is left out.
  EXPECT_EQ(
      "Oh No! He had a krypton bomb!\n   14000  fighters and 700 holds destroyed.\n"
      "   Armor deflects 75 turns of damage!\n   Your ships suffers 44 turns of damage!\n",
      text());
  EXPECT_EQ(6000, me.fighters);
  EXPECT_EQ(800, me.holds);
  EXPECT_EQ(800, me.cargoOre);  // trimmed to the holds left
  EXPECT_EQ(0, me.deviceData[4]);
  EXPECT_EQ(0, me.deviceDamage[4]);
  EXPECT_EQ(0, me.deviceDamage[1]);
  EXPECT_EQ(14, me.deviceDamage[5]);
  // System damage stops at 150, so 148 can take only 2 more.
  EXPECT_EQ((std::vector<int16_t>{150, 4, 5, 6, 6, 7}),
            (std::vector<int16_t>{me.systemDamage[1], me.systemDamage[2], me.systemDamage[3], me.systemDamage[4],
                                  me.systemDamage[5], me.systemDamage[6]}));
  EXPECT_EQ(0, him.deviceType[2]);
  EXPECT_EQ("", state.typeAhead);
  // The volley keeps the losses actually taken, after the deflectors.
  EXPECT_EQ(14000, session.volley.fightersLost);
  EXPECT_EQ(700, session.volley.holdsLost);
  EXPECT_FALSE(session.volley.quiet);
  EXPECT_EQ("    Johnny hit krypton bombs!\r\n", log());
  EXPECT_EQ(0u, random.remaining());
}

TEST_F(ExplosivesTest, EightDeflectorsCutTheBlastToAQuarter) {
  me.fighters = 20000;
  me.holds = 5000;
  // Odd slots get deflectors and even slots Invasion Packs, and both count. Eight times 10% would
  // leave 20%, but a blast is never cut below 25%: 15000 becomes 3750.
  for (int s = 1; s <= 8; ++s) me.deviceType[s] = s % 2 ? kKryptonDeflect : kInvasionPack;
  him.deviceType[1] = kKryptonBomb;
  random.add({{10000, 0}, {500, 0}});
  // Every fitted device takes a draw as well as the six systems, even a deflector that cannot be
  // damaged.
  for (int s = 0; s < 8 + 6; ++s) random.add(50, 0);  // 5 x 25% = 1.25, 1 turn each system
  explode();
  EXPECT_EQ(20000 - 3750, me.fighters);
  EXPECT_EQ(5000 - 250, me.holds);
  EXPECT_EQ(1, me.systemDamage[3]);
  EXPECT_EQ(1, me.deviceDamage[2]);  // an Invasion Pack softens the blast but is not proof against it
  EXPECT_EQ(0, me.deviceDamage[1]);
  EXPECT_NE(std::string::npos, text().find("   3750  fighters and 250 holds destroyed.\n"));
}

TEST_F(ExplosivesTest, TwoBombsBlastTwiceAndLossesStopAtWhatTheShipHas) {
  me.fighters = 100;
  me.holds = 20;
  him.deviceType[3] = kKryptonBomb;
  him.deviceType[9] = kKryptonBomb;
  // The second bomb takes its full set of draws even though no fighters or holds are left to lose.
  bareKrypton(0, 0);
  bareKrypton(0, 0);
  explode();
  EXPECT_EQ(0, me.fighters);
  EXPECT_EQ(0, me.holds);
  // Two blasts of 5 turns add up, while the losses of fighters and holds stop at zero.
  EXPECT_EQ(10, me.systemDamage[6]);
  EXPECT_NE(std::string::npos,
            text().find("   100  fighters and 20 holds destroyed.\n   Your ships suffers 30 turns of damage!\n"
                        "Oh No! He had a krypton bomb!\n   0  fighters and 0 holds destroyed.\n"));
  EXPECT_EQ(0, him.deviceType[3]);
  EXPECT_EQ(0, him.deviceType[9]);
}

TEST_F(ExplosivesTest, AStunMineIsNotSoftenedByDeflectors) {
  me.deviceType[1] = kHeavyArmor;
  me.deviceData[1] = 10;
  me.deviceType[2] = kPhaserBank1000;
  me.deviceType[3] = kKryptonDeflect;
  him.deviceType[7] = kStunMine;
  // Damage is 5 plus the draw, at full strength despite the deflector, and there are no draws for
  // fighters or holds.
  random.add({{50, 20}, {50, 0}, {50, 49}});  // 25 (10 deflected), 5, 54
  for (int s = 0; s < 6; ++s) random.add(50, 0);
  explode();
  // The total of 35 is 5 on the phaser bank and 5 on each of the six systems; what would fall on
  // the armour or the deflector is not counted.
  EXPECT_EQ(
      "You've been hit by a stun mine!\n   Your armor deflects 10 turns of damage!\n"
      "   Your ships suffers 35 turns of damage!\n",
      text());
  EXPECT_EQ(200, me.fighters);
  EXPECT_EQ(5, me.deviceDamage[2]);
  EXPECT_EQ(0, me.deviceDamage[3]);
  EXPECT_EQ(5, me.systemDamage[1]);
  EXPECT_EQ(0, him.deviceType[7]);
  EXPECT_EQ("    Johnny hit stun mines!\r\n", log());
}

TEST_F(ExplosivesTest, DamageSaturatesAtTheFieldsLimit) {
  me.deviceType[1] = kCloakingDevice;
  // A draw of 49 adds 54 turns, and 32760 + 54 = 32814 would overflow a 16-bit field, so the sum
  // has to stop at 32767.
  me.deviceDamage[1] = 32760;
  him.deviceType[1] = kStunMine;
  random.add(50, 49);
  for (int s = 0; s < 6; ++s) random.add(50, 0);
  explode();
  EXPECT_EQ(32767, me.deviceDamage[1]);
}

TEST_F(ExplosivesTest, CargoMinesCanDestroyTheWinner) {
  me.fighters = 500;
  him.mines = 3;
  plainHit(100, 0);  // 400 fighters, 7 holds
  // This hit would cost 300 fighters but only 100 remain, so the report shows 100 and the total
  // 500.
  plainHit(0, 0);    // the last 100
  explode();
  EXPECT_EQ(
      "\nHe had mines in his cargo!\n\n"
      "You've been hit by a space mine!\n   400  fighters and 7 holds destroyed.\n"
      "You've been hit by a space mine!\n   100  fighters and 7 holds destroyed.\n"
      "You lost a total of 500 fighters and 14 holds!\n"
      "Your ship has been destroyed. \nYou may start again tomorrow with a new ship.\n",
      text());
  EXPECT_EQ(kDeadSector, me.sector);
  // The last fighter falls to the second mine, so the third is neither drawn for nor used up.
  EXPECT_EQ(1, him.mines);
  EXPECT_EQ(
      "    Johnny hit mines!\r\n    Lost a total of 500 fighters and 14 holds!\r\n"
      "    Johnny was destroyed!\r\n",
      log());
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{1, "You hit mines while attacking Janey!"}}), news());
}

TEST_F(ExplosivesTest, AWinnerWithoutFightersTakesOneHitWithOneFighter) {
  // The ship is treated as having one fighter, so the first hit is reported as a loss of 1 and
  // ends the run after a single mine.
  me.fighters = 0;
  him.mines = 5;
  plainHit(0, 0);
  explode();
  EXPECT_EQ(
      "\nHe had mines in his cargo!\n\nYou've been hit by a space mine!\n   1  fighters and 7 holds destroyed.\n"
      "You lost a total of 1 fighters and 7 holds!\n"
      "Your ship has been destroyed. \nYou may start again tomorrow with a new ship.\n",
      text());
  EXPECT_EQ(kDeadSector, me.sector);
  EXPECT_EQ(4, him.mines);
}

TEST_F(ExplosivesTest, ManyCargoMinesAgainstABigFleetPrintDots) {
  me.fighters = 20000;
  me.holds = 1000;
  him.mines = 30;
  // All 30 mines hit: 30 x 300 = 9000 fighters and 30 x 7 = 210 holds. The fleet survives, so
  // every mine needs its five draws.
  for (int i = 0; i < 30; ++i) plainHit(0, 0);
  explode();
  EXPECT_NE(std::string::npos, text().find("You are hitting mines! Each \".\" represents one mine hit!\n" +
                                           std::string(30, '.') + "\nYou lost a total of 9000 fighters and 210 holds!\n"));
  EXPECT_EQ(11000, me.fighters);
  EXPECT_EQ(12, me.sector);
  // The dotted form is switched off again afterwards, so later hits are printed in full.
  EXPECT_FALSE(session.volley.compact);
}

}  // namespace
}  // namespace vx::test
